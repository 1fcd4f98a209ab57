#pragma once

#include "platform/iplug/graphics/IRECT.h"

#include <cstdint>
#include <vector>

// An image in memory: rows of 32-bit pixels, premultiplied alpha, packed as
// 0xAARRGGBB. Owns its pixels; copying copies them.
class PixelBuffer
{
public:
  // An empty buffer (0 x 0).
  PixelBuffer() = default;

  // A width x height buffer filled with `fill`.
  PixelBuffer(int width, int height, uint32_t fill = 0);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  bool Empty() const { return mWidth <= 0 || mHeight <= 0; }
  IRECT Bounds() const { return IRECT(0, 0, mWidth, mHeight); }

  // Pixel (x, y); the coordinates must lie inside.
  uint32_t Pixel(int x, int y) const { return mPixels[Index(x, y)]; }
  void SetPixel(int x, int y, uint32_t premultipliedArgb) { mPixels[Index(x, y)] = premultipliedArgb; }

  // Row y: Width() pixels.
  uint32_t* Row(int y) { return &mPixels[Index(0, y)]; }
  const uint32_t* Row(int y) const { return &mPixels[Index(0, y)]; }

  // Sets every pixel of `rect` (clipped to the buffer) to `premultipliedArgb`.
  void Fill(const IRECT& rect, uint32_t premultipliedArgb);

  // Composites the pixels of `source` inside `sourceRect` over this buffer
  // (source over destination), the rectangle's top-left corner landing at
  // (destX, destY). Only destination pixels inside `clip` and both buffers
  // change.
  void Blend(const PixelBuffer& source, const IRECT& sourceRect, int destX, int destY, const IRECT& clip);

  // Premultiplied pixel from straight 8-bit components.
  static uint32_t Premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

  // Straight 8-bit components of a premultiplied pixel (all 0 where a = 0).
  static void Unpremultiply(uint32_t premultipliedArgb, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a);

  // `source` over `dest`, both premultiplied, rounded per component.
  static uint32_t Over(uint32_t source, uint32_t dest);

private:
  size_t Index(int x, int y) const { return size_t(y) * size_t(mWidth) + size_t(x); }

  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels;
};
