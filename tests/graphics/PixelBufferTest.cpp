#include "platform/iplug/graphics/PixelBuffer.h"

#include <gtest/gtest.h>

namespace
{
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
  return (a << 24) | (r << 16) | (g << 8) | b;
}

struct OverCase
{
  uint32_t source, dest, expected;
};

// Names the case in test listings and failure messages.
void PrintTo(const OverCase& c, std::ostream* os)
{
  *os << std::hex << "0x" << c.source << " over 0x" << c.dest << ": 0x" << c.expected << std::dec;
}

class PixelOverTest : public testing::TestWithParam<OverCase>
{
};

TEST_P(PixelOverTest, CompositesSourceOverDestinationRoundedPerComponent)
{
  EXPECT_EQ(PixelBuffer::Over(GetParam().source, GetParam().dest), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelOverTest,
    testing::Values(OverCase{Argb(255, 10, 20, 30), Argb(255, 200, 100, 50), Argb(255, 10, 20, 30)}, // opaque replaces
                    OverCase{0, Argb(255, 200, 100, 50), Argb(255, 200, 100, 50)},                   // clear keeps
                    // half-covered white over opaque black: 128 + 0
                    OverCase{Argb(128, 128, 128, 128), Argb(255, 0, 0, 0), Argb(255, 128, 128, 128)},
                    // premultiplied red at alpha 51 over opaque blue: blue keeps 204/255 of itself
                    OverCase{Argb(51, 51, 0, 0), Argb(255, 0, 0, 255), Argb(255, 51, 0, 204)},
                    // over a transparent destination the source is unchanged
                    OverCase{Argb(100, 40, 50, 60), 0, Argb(100, 40, 50, 60)}));

TEST(PixelBufferTest, PremultiplyRoundsAndUnpremultiplyInvertsWhereAlphaAllows)
{
  EXPECT_EQ(PixelBuffer::Premultiply(255, 128, 0, 255), Argb(255, 255, 128, 0));
  EXPECT_EQ(PixelBuffer::Premultiply(255, 128, 0, 128), Argb(128, 128, 64, 0));
  EXPECT_EQ(PixelBuffer::Premultiply(200, 100, 50, 0), 0u);

  uint8_t r, g, b, a;
  PixelBuffer::Unpremultiply(Argb(128, 128, 64, 0), &r, &g, &b, &a);
  EXPECT_EQ(a, 128);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(b, 0);
  PixelBuffer::Unpremultiply(0, &r, &g, &b, &a);
  EXPECT_EQ(r | g | b | a, 0);
}

// A 4 x 3 source whose pixels name their own position, blended onto an
// opaque grey 6 x 5 destination.
class PixelBlendTest : public testing::Test
{
protected:
  static constexpr uint32_t kGrey = 0xFF808080u;

  PixelBlendTest()
    : source(4, 3)
    , dest(6, 5, kGrey)
  {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        source.SetPixel(x, y, Argb(255, uint32_t(x), uint32_t(y), 7));
  }

  // Which destination pixels now hold a source pixel, as "x,y" of the source or ".".
  std::string Map() const
  {
    std::string s;
    for (int y = 0; y < dest.Height(); ++y)
    {
      for (int x = 0; x < dest.Width(); ++x)
      {
        const uint32_t p = dest.Pixel(x, y);
        s += p == kGrey ? std::string(".") : std::to_string((p >> 16) & 0xFF) + std::to_string((p >> 8) & 0xFF);
        s += ' ';
      }
      s += '\n';
    }
    return s;
  }

  PixelBuffer source, dest;
};

TEST_F(PixelBlendTest, CopiesTheSourceRectangleToTheDestinationPosition)
{
  dest.Blend(source, IRECT(1, 1, 3, 3), 2, 0, dest.Bounds());
  EXPECT_EQ(Map(), ". . 11 21 . . \n"
                   ". . 12 22 . . \n"
                   ". . . . . . \n"
                   ". . . . . . \n"
                   ". . . . . . \n");
}

TEST_F(PixelBlendTest, ClipsToTheClipRectangleAndToBothBuffers)
{
  // The source rectangle reaches past the source's right edge, the
  // destination past the destination's bottom edge, and the clip cuts the
  // left column.
  dest.Blend(source, IRECT(2, 0, 6, 3), 3, 3, IRECT(4, 0, 6, 5));
  EXPECT_EQ(Map(), ". . . . . . \n"
                   ". . . . . . \n"
                   ". . . . . . \n"
                   ". . . . 30 . \n"
                   ". . . . 31 . \n");
}

TEST_F(PixelBlendTest, NegativePositionsAndEmptyRectanglesAreSafe)
{
  dest.Blend(source, IRECT(0, 0, 4, 3), -3, -2, dest.Bounds());
  EXPECT_EQ(dest.Pixel(0, 0), Argb(255, 3, 2, 7));
  EXPECT_EQ(dest.Pixel(1, 0), kGrey);
  const std::string before = Map();
  dest.Blend(source, IRECT(), 0, 0, dest.Bounds());
  dest.Blend(source, IRECT(0, 0, 4, 3), 10, 10, dest.Bounds());
  dest.Blend(PixelBuffer(), IRECT(0, 0, 4, 3), 0, 0, dest.Bounds());
  EXPECT_EQ(Map(), before);
}

TEST_F(PixelBlendTest, FillChangesOnlyTheClippedRectangle)
{
  dest.Fill(IRECT(4, 3, 9, 9), 0xFF000000u);
  int black = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      black += dest.Pixel(x, y) == 0xFF000000u;
  EXPECT_EQ(black, 4);
  EXPECT_EQ(dest.Pixel(5, 4), 0xFF000000u);
}
} // namespace
