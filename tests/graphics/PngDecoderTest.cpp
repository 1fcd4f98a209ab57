/*
 * Decodes the editor's own images and small files written on the spot, and compares their size and
 * pixels with known values. Pixels are 32-bit premultiplied ARGB with alpha in the top byte. Most
 * of the failing inputs are made from a good file by cutting it or changing its bytes, and each
 * must empty the image and give a message that names the path.
 */
#include "platform/iplug/graphics/PngDecoder.h"

#include "tests/graphics/TestImages.h"

#include <png.h>

#include <gtest/gtest.h>

namespace
{
// Components must already be within 0 to 255: nothing is masked, so a larger one would spill into
// its neighbour.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
  return (a << 24) | (r << 16) | (g << 8) | b;
}

TEST(PngDecoderTest, DecodesTheEditorBackgroundAsAnOpaque438By100Image)
{
  PixelBuffer image;
  std::string error;
  ASSERT_TRUE(DecodePngFile(SourceImagesFolder() + "/Background.png", &image, &error)) << error;
  EXPECT_EQ(image.Width(), 438);
  EXPECT_EQ(image.Height(), 100);
  // The fatal check stops at the first pixel that is not opaque, instead of reporting up to 43800
  // of them.
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      ASSERT_EQ(image.Pixel(x, y) >> 24, 255u) << x << "," << y;
}

TEST(PngDecoderTest, DecodesTheKnobStripWithTransparentCornersAndOpaqueCentres)
{
  PixelBuffer image;
  std::string error;
  ASSERT_TRUE(DecodePngFile(SourceImagesFolder() + "/KNB02uni43.png", &image, &error)) << error;
  ASSERT_LE(image.Width(), 68);
  // The frames must fill the height exactly, since the loop takes row i * frame as the top of
  // frame i.
  ASSERT_EQ(image.Height() % 43, 0);
  const int frame = image.Height() / 43;
  ASSERT_LE(frame, 69);
  for (int i = 0; i < 43; ++i)
  {
    EXPECT_EQ(image.Pixel(0, i * frame), 0u) << "frame " << i + 1; // fully transparent, premultiplied
    EXPECT_EQ(image.Pixel(image.Width() / 2, i * frame + frame / 2) >> 24, 255u) << "frame " << i + 1;
  }
}

// Each colour type and depth that libpng writes decodes to the same
// premultiplied pixels.
TEST(PngDecoderTest, DecodesGreyRgbRgbaAndPalettedFiles)
{
  const unsigned char grey[2 * 2] = {0, 128, 255, 10};
  const unsigned char rgb[2 * 1 * 3] = {255, 0, 0, 1, 2, 3};
  // The first pixel has alpha 128, so its green of 128 becomes 128 * 128 / 255, rounded to 64. The
  // second has alpha 0 and must decode to 0, losing its nines.
  const unsigned char rgba[2 * 1 * 4] = {255, 128, 0, 128, 9, 9, 9, 0};
  // The order differs from the palette's, so a decoder that ignored the indices would fail: the
  // first pixel is entry 2, which is 70, 80, 90.
  const unsigned char indices[3] = {2, 0, 1};
  const unsigned char palette[3 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90};

  struct Case
  {
    const char* name;
    int w, h;
    unsigned format;
    const void* pixels;
    const void* colormap;
    int entries;
    // Row by row from the top: in the 2 x 2 grey image, entry 3 is the pixel at x = 1, y = 1.
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"grey",
       2,
       2,
       PNG_FORMAT_GRAY,
       grey,
       nullptr,
       0,
       {Argb(255, 0, 0, 0), Argb(255, 128, 128, 128), Argb(255, 255, 255, 255), Argb(255, 10, 10, 10)}},
      {"rgb", 2, 1, PNG_FORMAT_RGB, rgb, nullptr, 0, {Argb(255, 255, 0, 0), Argb(255, 1, 2, 3)}},
      {"rgba", 2, 1, PNG_FORMAT_RGBA, rgba, nullptr, 0, {Argb(128, 128, 64, 0), 0}},
      {"palette",
       3,
       1,
       PNG_FORMAT_RGB_COLORMAP,
       indices,
       palette,
       3,
       {Argb(255, 70, 80, 90), Argb(255, 10, 20, 30), Argb(255, 40, 50, 60)}},
  };
  for (const Case& c : cases)
  {
    const std::string path = TempPath(std::string("_") + c.name + ".png");
    WriteTestPng(path, c.w, c.h, c.format, c.pixels, c.colormap, c.entries);
    PixelBuffer image;
    std::string error;
    ASSERT_TRUE(DecodePngFile(path, &image, &error)) << c.name << ": " << error;
    ASSERT_EQ(image.Width(), c.w) << c.name;
    ASSERT_EQ(image.Height(), c.h) << c.name;
    for (int i = 0; i < c.w * c.h; ++i)
      EXPECT_EQ(image.Pixel(i % c.w, i / c.w), c.expected[size_t(i)]) << c.name << " pixel " << i;
    std::remove(path.c_str());
  }
}

// A file that is missing, not a PNG, cut short or damaged fails with a
// reason and leaves the image empty, whatever it held before.
TEST(PngDecoderTest, BadFilesFailCleanlyWithAReason)
{
  const std::vector<unsigned char> good = ReadFile(SourceImagesFolder() + "/Background.png");
  // Also keeps the damage loop below inside the file: at 1001 bytes it ends before 333 + 64 = 397.
  ASSERT_GT(good.size(), 1000u);
  std::vector<unsigned char> truncated(good.begin(), good.begin() + long(good.size() / 2));
  std::vector<unsigned char> damaged = good;
  // XOR with a value other than zero changes every one of these 64 bytes, whatever they held.
  for (size_t i = good.size() / 3; i < good.size() / 3 + 64; ++i)
    damaged[i] ^= 0x5A;
  const std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'};
  // A PNG file opens with an 8-byte signature, so this input looks like a PNG but has no header
  // after it.
  const std::vector<unsigned char> signatureOnly(good.begin(), good.begin() + 8);

  struct Case
  {
    const char* name;
    const std::vector<unsigned char>* bytes; // null: no file at all
    const char* reason;
  };
  const Case cases[] = {
      {"missing", nullptr, "cannot open"},
      {"text", &text, "not a readable PNG"},
      {"signature only", &signatureOnly, "not a readable PNG"},
      {"truncated", &truncated, "could not be decoded"},
      {"damaged", &damaged, ""},
  };
  for (const Case& c : cases)
  {
    const std::string path = TempPath("_bad.png");
    if (c.bytes)
      WriteFile(path, *c.bytes);
    // Starts with a size, so that Empty() afterwards proves the failed decode cleared it.
    PixelBuffer image(3, 3);
    std::string error;
    EXPECT_FALSE(DecodePngFile(path, &image, &error)) << c.name;
    EXPECT_TRUE(image.Empty()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    std::remove(path.c_str());
  }
}
} // namespace
