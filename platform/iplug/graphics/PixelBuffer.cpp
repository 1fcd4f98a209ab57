/*
 * Fills and composites rectangles of 32-bit premultiplied ARGB pixels. Blend clips the source and
 * then the target, and hands partly transparent pixels to Over, which scales the target with
 * Mul255.
 */
#include "platform/iplug/graphics/PixelBuffer.h"

namespace
{
// x * y / 255, rounded to nearest, for x, y in 0..255.
inline uint32_t Mul255(uint32_t x, uint32_t y)
{
  // Replaces the division by shifts: 255 * 255 + 128 = 65153, plus 254, shifted right by 8 gives
  // 255.
  const uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}
} // namespace

PixelBuffer::PixelBuffer(int width, int height, uint32_t fill)
  : mWidth(width > 0 && height > 0 ? width : 0)
  , mHeight(width > 0 && height > 0 ? height : 0)
  , mPixels(size_t(mWidth) * size_t(mHeight), fill)
{
}

void PixelBuffer::Fill(const IRECT& rect, uint32_t premultipliedArgb)
{
  const IRECT r = rect.Intersect(Bounds());
  for (int y = r.T; y < r.B; ++y)
  {
    uint32_t* row = Row(y);
    for (int x = r.L; x < r.R; ++x)
      row[x] = premultipliedArgb;
  }
}

void PixelBuffer::Blend(const PixelBuffer& source, const IRECT& sourceRect, int destX, int destY, const IRECT& clip)
{
  const IRECT src = sourceRect.Intersect(source.Bounds());
  if (src.Empty())
    return;
  // Where the (clipped) source rectangle lands, intersected with the clip and this buffer.
  const int dx = destX + (src.L - sourceRect.L), dy = destY + (src.T - sourceRect.T);
  const IRECT dst = IRECT(dx, dy, dx + src.W(), dy + src.H()).Intersect(clip).Intersect(Bounds());
  for (int y = dst.T; y < dst.B; ++y)
  {
    // Offset so that in[x] can be indexed by the target column: with src.L = 10 and dx = 100,
    // in[100] reads source column 10.
    const uint32_t* in = source.Row(src.T + (y - dy)) + (src.L - dx);
    uint32_t* out = Row(y);
    for (int x = dst.L; x < dst.R; ++x)
    {
      const uint32_t s = in[x];
      const uint32_t a = s >> 24;
      // Opaque pixels replace the target and all-zero ones leave it alone, so only the rest pay
      // for Over.
      if (a == 255)
        out[x] = s;
      else if (s != 0)
        out[x] = Over(s, out[x]);
    }
  }
}

uint32_t PixelBuffer::Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
  return (uint32_t(a) << 24) | (Mul255(r, a) << 16) | (Mul255(g, a) << 8) | Mul255(b, a);
}

void PixelBuffer::Unpremultiply(uint32_t p, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a)
{
  const uint32_t alpha = p >> 24;
  *a = uint8_t(alpha);
  if (alpha == 0)
  {
    *r = *g = *b = 0;
    return;
  }
  // Adding alpha / 2 rounds to nearest: c = 64 at alpha 128 gives 16384 / 128 = 128. The cap
  // covers a component larger than its alpha.
  auto un = [alpha](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha)); };
  *r = un((p >> 16) & 0xFF);
  *g = un((p >> 8) & 0xFF);
  *b = un(p & 0xFF);
}

uint32_t PixelBuffer::Over(uint32_t s, uint32_t d)
{
  const uint32_t k = 255 - (s >> 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
  {
    // Alpha takes the same path as colour, so an opaque target stays opaque: source alpha 100
    // gives 100 + 155 = 255.
    const uint32_t c = ((s >> shift) & 0xFF) + Mul255((d >> shift) & 0xFF, k);
    // Without the cap, a sum above 255 would carry into the next component.
    out |= std::min<uint32_t>(c, 255) << shift;
  }
  return out;
}
