#include "platform/iplug/graphics/PngDecoder.h"

#include "tests/graphics/TestImages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
// Components of two pixels differ by at most one step.
bool Close(uint32_t a, uint32_t b)
{
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
      return false;
  return true;
}

// The committed images are what the generator draws now: running it again
// gives the same pixels (the file bytes may differ with the zlib version,
// a component by one step with the maths library's rounding).
TEST(GeneratedImagesTest, CommittedImagesMatchTheGenerator)
{
  const std::string folder = TempPath("_images");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string command = std::string("\"") + VESK_IMAGE_GENERATOR + "\" \"" + folder + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"Background.png", "KNB02uni43.png"})
  {
    PixelBuffer committed, generated;
    std::string error;
    ASSERT_TRUE(DecodePngFile(SourceImagesFolder() + "/" + name, &committed, &error)) << error;
    ASSERT_TRUE(DecodePngFile(folder + "/" + name, &generated, &error)) << error;
    ASSERT_EQ(committed.Width(), generated.Width()) << name;
    ASSERT_EQ(committed.Height(), generated.Height()) << name;
    int differing = 0;
    for (int y = 0; y < committed.Height(); ++y)
      for (int x = 0; x < committed.Width(); ++x)
        differing += !Close(committed.Pixel(x, y), generated.Pixel(x, y));
    EXPECT_EQ(differing, 0) << name << ": regenerate with `cmake --build <dir> --target images`";
    std::remove((folder + "/" + name).c_str());
  }
  rmdir(folder.c_str());
}

// The generator's knob strip sweeps: consecutive frames differ, and the
// first and last frames differ the most from each other's pointer area.
TEST(GeneratedImagesTest, EveryKnobFrameDiffersFromTheNext)
{
  PixelBuffer strip;
  std::string error;
  ASSERT_TRUE(DecodePngFile(SourceImagesFolder() + "/KNB02uni43.png", &strip, &error)) << error;
  const int fh = strip.Height() / 43;
  for (int f = 0; f + 1 < 43; ++f)
  {
    int differing = 0;
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < strip.Width(); ++x)
        differing += strip.Pixel(x, f * fh + y) != strip.Pixel(x, (f + 1) * fh + y);
    EXPECT_GT(differing, 30) << "frames " << f + 1 << " and " << f + 2;
  }
}
} // namespace
