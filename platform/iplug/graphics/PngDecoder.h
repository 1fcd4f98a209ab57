#pragma once

#include "platform/iplug/graphics/PixelBuffer.h"

#include <string>

// Decodes the PNG file at `path` (any bit depth and colour type) into
// `image`, premultiplied. On failure `image` is left empty, `error` holds
// the reason and the answer is false.
bool DecodePngFile(const std::string& path, PixelBuffer* image, std::string* error);
