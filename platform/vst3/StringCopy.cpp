/*
 * Converts text between UTF-8 and UTF-16 in bounded buffers. Each direction takes one character at
 * a time to a code point, encodes it again, and stores it only if it fits whole with room left for
 * the terminator, so a cut falls between characters. Malformed input becomes U+FFFD and conversion
 * carries on.
 */
#include "platform/vst3/StringCopy.h"

namespace Steinberg
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character from src[0..avail) (avail >= 1, src[0] != 0);
// answers its length in bytes (at least 1) and the code point in `cp`.
size_t decodeUtf8(const unsigned char* src, size_t avail, char32_t& cp)
{
  const unsigned char lead = src[0];
  size_t length;
  char32_t min;
  if (lead < 0x80)
  {
    cp = lead;
    return 1;
  }
  // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to the one-byte
  // replacement below, like stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF)
  {
    length = 2;
    cp = lead & 0x1F;
    min = 0x80;
  }
  else if (lead >= 0xE0 && lead <= 0xEF)
  {
    length = 3;
    cp = lead & 0x0F;
    min = 0x800;
  }
  else if (lead >= 0xF0 && lead <= 0xF4)
  {
    length = 4;
    cp = lead & 0x07;
    min = 0x10000;
  }
  else
  {
    cp = kReplacement;
    return 1;
  }
  for (size_t i = 1; i < length; ++i)
  {
    // Only the i bytes before the offending one are consumed, so that byte is decoded next as a
    // lead: E2 41 gives U+FFFD, then 'A'.
    if (i >= avail || (src[i] & 0xC0) != 0x80)
    {
      cp = kReplacement;
      return i;
    }
    cp = (cp << 6) | (src[i] & 0x3F);
  }
  // Well-formed bits can still encode a forbidden value: E0 80 80 yields 0, below the three-byte
  // minimum 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    cp = kReplacement;
  return length;
}
} // namespace

size_t utf8ToUtf16(char16* dst, size_t dstUnits, const char* src, size_t srcBytes)
{
  if (!dst || dstUnits == 0)
    return 0;
  size_t written = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(src ? src : "");
  size_t pos = 0;
  while (pos < srcBytes && bytes[pos] != 0)
  {
    // Counting stops at a zero, so the decoder never reads past the terminator even when srcBytes
    // is the largest size_t.
    size_t avail = 1;
    while (avail < 4 && pos + avail < srcBytes && bytes[pos + avail] != 0)
      ++avail;
    char32_t cp;
    pos += decodeUtf8(bytes + pos, avail, cp);
    const size_t units = cp >= 0x10000 ? 2 : 1;
    if (written + units >= dstUnits)
      break;
    if (units == 2)
    {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      cp -= 0x10000;
      dst[written++] = static_cast<char16>(0xD800 + (cp >> 10));
      dst[written++] = static_cast<char16>(0xDC00 + (cp & 0x3FF));
    }
    else
      dst[written++] = static_cast<char16>(cp);
  }
  dst[written] = 0;
  return written;
}

size_t utf16ToUtf8(char* dst, size_t dstBytes, const char16* src, size_t srcUnits)
{
  if (!dst || dstBytes == 0)
    return 0;
  size_t written = 0;
  if (!src)
    src = u"";
  size_t pos = 0;
  while (pos < srcUnits && src[pos] != 0)
  {
    char32_t cp = src[pos++];
    if (cp >= 0xD800 && cp <= 0xDBFF)
    {
      // The second unit is consumed only when it completes the pair; otherwise it stays for the
      // next turn.
      if (pos < srcUnits && src[pos] >= 0xDC00 && src[pos] <= 0xDFFF)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (src[pos++] - 0xDC00);
      else
        cp = kReplacement;
    }
    else if (cp >= 0xDC00 && cp <= 0xDFFF)
      cp = kReplacement;

    unsigned char out[4];
    size_t length;
    // The shortest form is chosen by range: U+20AC takes three bytes, E2 82 AC.
    if (cp < 0x80)
    {
      out[0] = static_cast<unsigned char>(cp);
      length = 1;
    }
    else if (cp < 0x800)
    {
      out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
      out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      length = 2;
    }
    else if (cp < 0x10000)
    {
      out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
      out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      length = 3;
    }
    else
    {
      out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
      out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
      out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      length = 4;
    }
    // Equality also stops, since the terminator needs the last byte.
    if (written + length >= dstBytes)
      break;
    for (size_t i = 0; i < length; ++i)
      dst[written++] = static_cast<char>(out[i]);
  }
  dst[written] = '\0';
  return written;
}

// Null counts as empty and gives 0.
size_t strlen16(const char16* text)
{
  size_t length = 0;
  if (text)
    while (text[length] != 0)
      ++length;
  return length;
}
} // namespace Steinberg
