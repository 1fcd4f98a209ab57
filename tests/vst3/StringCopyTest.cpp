/*
 * Checks the bounded, terminated string conversions between UTF-8 and UTF-16. Two tables of cases
 * drive parameterized tests that prefill a local buffer with a marker, convert into it, then
 * compare the text, the returned length and, for short fields, the unit just past the limit. Plain
 * tests at the end cover a field without a terminator and null or zero-sized arguments.
 */
#include "platform/vst3/StringCopy.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;

namespace
{
struct Utf8Case
{
  // Also becomes the test name suffix, so it must be unique in its table and made of letters and
  // digits.
  const char* label;
  std::string utf8;
  // Capacity including the terminator, from 1 to 128 because the test's buffer holds 128 units.
  size_t dstUnits;
  std::u16string expected;
};

// Names the case in test listings and failure messages.
void PrintTo(const Utf8Case& c, std::ostream* os)
{
  *os << c.label;
}

// Some literals are split because a hex escape takes every hex digit that follows: "\xAC5" would
// be one escape, not a byte and '5'. In PairNotSplitAtEnd, "ab" and the terminator use 3 of 4
// units, so the two-unit pair is dropped whole.
const Utf8Case kUtf8Cases[] = {
    {"Ascii", "Main Input", 128, u"Main Input"},
    {"Empty", "", 128, u""},
    {"TwoByte", "G\xC3\xA4in", 128, u"G\u00E4in"},
    {"ThreeByte",
     "\xE2\x82\xAC"
     "5",
     128, u"\u20AC5"},
    {"FourByteBecomesPair", "a\xF0\x9F\x8E\xB5", 128, u"a\U0001F3B5"},
    {"CutAtField", "Output", 4, u"Out"},
    {"PairNotSplitAtEnd", "ab\xF0\x9F\x8E\xB5", 4, u"ab"},
    {"LoneContinuation",
     "a\x80"
     "b",
     128, u"a\uFFFDb"},
    {"TruncatedSequence", "a\xE2\x82", 128, u"a\uFFFD"},
    {"Overlong", "\xC0\xAF", 128, u"\uFFFD\uFFFD"},
    {"EncodedSurrogate", "\xED\xA0\x80", 128, u"\uFFFD"},
    {"OneUnitHoldsOnlyTheTerminator", "x", 1, u""},
};

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8ToUtf16Test, ConvertsBoundedAndTerminated)
{
  const Utf8Case& c = GetParam();
  char16 field[128];
  std::fill(std::begin(field), std::end(field), char16(0x5A5A));
  const size_t written = strncpy16(field, c.utf8.c_str(), c.dstUnits);
  EXPECT_EQ(std::u16string(field), c.expected);
  EXPECT_EQ(written, c.expected.size());
  EXPECT_EQ(field[written], 0);
  ASSERT_LT(written, c.dstUnits);
  // Full-size cases have no unit beyond the limit: field[128] would lie outside the array.
  if (c.dstUnits < 128)
  {
    EXPECT_EQ(field[c.dstUnits], 0x5A5A) << "wrote past the field";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16Test, ::testing::ValuesIn(kUtf8Cases),
                         [](const ::testing::TestParamInfo<Utf8Case>& info) { return info.param.label; });

struct Utf16Case
{
  const char* label;
  std::u16string utf16;
  // Counts bytes, terminator included, up to 64. With 5, "ab" leaves room for two bytes before the
  // terminator, so the three-byte euro sign is left out.
  size_t dstBytes;
  std::string expected;
};

// Names the case in test listings and failure messages.
void PrintTo(const Utf16Case& c, std::ostream* os)
{
  *os << c.label;
}

const Utf16Case kUtf16Cases[] = {
    {"Ascii", u"Bypass", 64, "Bypass"},
    {"TwoByte", u"G\u00E4in", 64, "G\xC3\xA4in"},
    {"Pair", u"\U0001F3B5", 64, "\xF0\x9F\x8E\xB5"},
    {"CutAtField", u"Preset", 4, "Pre"},
    {"MultiByteNotSplit", u"ab\u20AC", 5, "ab"},
    {"LoneHighSurrogate",
     u"a\xD800"
     u"b",
     64,
     "a\xEF\xBF\xBD"
     "b"},
    {"LoneLowSurrogate", u"\xDC00", 64, "\xEF\xBF\xBD"},
};

class Utf16ToUtf8Test : public ::testing::TestWithParam<Utf16Case>
{
};

TEST_P(Utf16ToUtf8Test, ConvertsBoundedAndTerminated)
{
  const Utf16Case& c = GetParam();
  char field[64];
  std::fill(std::begin(field), std::end(field), 'Z');
  const size_t written = strncpy8(field, c.utf16.c_str(), c.dstBytes);
  EXPECT_EQ(std::string(field), c.expected);
  EXPECT_EQ(written, c.expected.size());
  if (c.dstBytes < 64)
  {
    EXPECT_EQ(field[c.dstBytes], 'Z') << "wrote past the field";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf16ToUtf8Test, ::testing::ValuesIn(kUtf16Cases),
                         [](const ::testing::TestParamInfo<Utf16Case>& info) { return info.param.label; });

TEST(StringCopyTest, UnterminatedFixedFieldStopsAtItsWidth)
{
  char name[8];
  std::memcpy(name, "ABCDEFGH", 8); // full width, no terminator
  char16 wide[64];
  // The result 8 shows that reading stopped at the array's width, since no terminator marks the
  // end.
  EXPECT_EQ(copyField16(wide, name), 8u);
  EXPECT_EQ(std::u16string(wide), u"ABCDEFGH");
}

TEST(StringCopyTest, NullAndZeroSizedArgumentsAreHarmless)
{
  char16 wide[4] = {1, 2, 3, 4};
  EXPECT_EQ(strncpy16(wide, nullptr, 4), 0u);
  // The initial 1 must have been replaced, so a null source still yields an empty string.
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(strncpy16(wide, "abc", 0), 0u);
  EXPECT_EQ(utf8ToUtf16(nullptr, 4, "abc", 3), 0u);
  char narrow[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(strncpy8(narrow, nullptr, 4), 0u);
  EXPECT_EQ(narrow[0], '\0');
  EXPECT_EQ(strlen16(nullptr), 0u);
  EXPECT_EQ(strlen16(u"four"), 4u);
}
} // namespace
