/*
 * Pins down the byte layout and position rules of ByteChunk. Put calls append and answer the new
 * size; Get calls read at a given position and answer the next one, or -1 on failure, so reads
 * chain by passing the answer on.
 */
#include "platform/iplug/ByteChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(const ByteChunk& chunk)
{
  return std::vector<uint8_t>(chunk.Data(), chunk.Data() + chunk.Size());
}
} // namespace

TEST(ByteChunkTest, DoublesAreLittleEndianBinary64)
{
  ByteChunk chunk;
  EXPECT_EQ(chunk.PutDouble(10.0), 8);
  EXPECT_EQ(chunk.PutDouble(-2.0), 16);
  // 10.0 is 0x4024000000000000, so its two nonzero bytes come last.
  EXPECT_EQ(Bytes(chunk), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xC0}));
}

TEST(ByteChunkTest, Int32IsLittleEndianTwosComplement)
{
  ByteChunk chunk;
  chunk.PutInt32(1);
  chunk.PutInt32(-2);
  EXPECT_EQ(Bytes(chunk), (std::vector<uint8_t>{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
  int32_t value = 0;
  EXPECT_EQ(chunk.GetInt32(&value, 4), 8);
  EXPECT_EQ(value, -2);
}

TEST(ByteChunkTest, RoundTripKeepsEveryBitPattern)
{
  const double values[] = {
      0.0, -0.0, 1.0 / 3.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(), -1e300};
  ByteChunk chunk;
  for (double v : values)
    chunk.PutDouble(v);
  int pos = 0;
  for (double expected : values)
  {
    double v = 42.0;
    pos = chunk.GetDouble(&v, pos);
    ASSERT_GT(pos, 0);
    // Compares bytes, because == would accept 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0);
  }
  EXPECT_EQ(pos, chunk.Size());
}

TEST(ByteChunkTest, ReadPastTheEndFailsAndLeavesTheOutput)
{
  ByteChunk chunk;
  chunk.PutDouble(1.0);
  double v = 7.0;
  // From position 1 only 7 of the 8 bytes remain, so nothing may be read, not even partly.
  EXPECT_EQ(chunk.GetDouble(&v, 1), -1);
  EXPECT_EQ(chunk.GetDouble(&v, -1), -1);
  EXPECT_EQ(chunk.GetDouble(&v, 8), -1);
  EXPECT_EQ(v, 7.0);
  int32_t i = 9;
  EXPECT_EQ(chunk.GetInt32(&i, 5), -1);
  EXPECT_EQ(i, 9);
}

TEST(ByteChunkTest, ResizeZeroFillsAndClearEmpties)
{
  ByteChunk chunk;
  chunk.PutInt32(-1);
  EXPECT_EQ(chunk.Resize(6), 6);
  EXPECT_EQ(Bytes(chunk), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
  // A negative size counts as 0, and an empty chunk has no data pointer.
  EXPECT_EQ(chunk.Resize(-3), 0);
  EXPECT_EQ(chunk.Data(), nullptr);
  chunk.PutInt32(5);
  chunk.Clear();
  EXPECT_EQ(chunk.Size(), 0);
}
