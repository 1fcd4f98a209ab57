#pragma once

// Every control the editor offers.
#include "platform/iplug/graphics/IBitmapControl.h"
#include "platform/iplug/graphics/IControl.h"
#include "platform/iplug/graphics/IKnobControl.h"
#include "platform/iplug/graphics/IKnobMultiControl.h"
