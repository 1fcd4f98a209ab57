#pragma once

#include "platform/vst3/VstTypes.h"

namespace Steinberg
{
/// The interface name of `iid` ("IComponent", "Linux::IRunLoop", ...), or
/// null when it is no interface this layer knows. `iid` points to 16 bytes.
const char* iidName(const TUID iid);

/// `iid` as 32 upper-case hex digits into `text` (33 bytes with the zero).
void iidText(const TUID iid, char text[33]);

/// The name of `iid` for logs: iidName, or its 32 hex digits when unknown.
/// The text lives in `buffer` (at least 33 bytes) when it is the hex form.
const char* iidDescription(const TUID iid, char buffer[33]);
} // namespace Steinberg
