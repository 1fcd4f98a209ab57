#pragma once

#include "platform/iplug/graphics/PixelBuffer.h"

#include <memory>
#include <string>

// The process-wide store of decoded images, keyed by resource identifier.
// The first successful load of an identifier decodes its file; every later
// load of that identifier, from any instance and any thread, shares the
// decoded image, whatever path it names. A failed decode is not stored, so
// a later load tries again. All calls take one process-wide lock.
class ImageCache
{
public:
  // The image for `id`, decoding the PNG file at `path` if `id` is not
  // stored yet. Null when the file can't be read or decoded; `error` then
  // holds the reason.
  static std::shared_ptr<const PixelBuffer> Load(int id, const std::string& path, std::string* error);

  // How many files this process has decoded successfully so far.
  static int DecodeCount();
};
