/*
 * Decodes a PNG through libpng's simplified interface: read the header, ask for RGBA, decode to a
 * byte array, then premultiply pixel by pixel. The result is built in a local buffer and moved to
 * the caller last.
 */
#include "platform/iplug/graphics/PngDecoder.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct FileCloser
{
  void operator()(FILE* f) const { std::fclose(f); }
};

// Frees libpng's decoder state on every path out.
struct ImageGuard
{
  png_image* image;
  ~ImageGuard() { png_image_free(image); }
};
} // namespace

bool DecodePngFile(const std::string& path, PixelBuffer* image, std::string* error)
{
  *image = PixelBuffer();
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file)
  {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }

  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  // Declared after `file`, so libpng's state is freed before the file closes.
  ImageGuard guard{&png};
  if (!png_image_begin_read_from_stdio(&png, file.get()))
  {
    *error = path + " is not a readable PNG file: " + png.message;
    return false;
  }
  // Set after the header read, which fills in the file's own format; both the size below and the
  // conversion depend on it.
  png.format = PNG_FORMAT_RGBA; // straight 8-bit sRGB components
  // At the limit, 16384 * 16384 * 4 is 1,073,741,824 bytes, which still fits 32-bit arithmetic.
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384)
  {
    *error = path + " has an unsupported size";
    return false;
  }
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr))
  {
    *error = path + " could not be decoded: " + png.message;
    return false;
  }

  PixelBuffer decoded(int(png.width), int(png.height));
  for (int y = 0; y < decoded.Height(); ++y)
  {
    const uint8_t* in = &rgba[size_t(y) * png.width * 4];
    uint32_t* out = decoded.Row(y);
    for (int x = 0; x < decoded.Width(); ++x, in += 4)
      out[x] = PixelBuffer::Premultiply(in[0], in[1], in[2], in[3]);
  }
  *image = std::move(decoded);
  return true;
}
