#pragma once

#include "platform/vst3/VstTypes.h"

#include <cstddef>

namespace Steinberg
{
/// Copies UTF-8 `src` (at most `srcBytes` bytes, stopping earlier at a zero)
/// into UTF-16 `dst` of `dstUnits` units. Always terminates when dstUnits
/// > 0, never splits a surrogate pair, and turns an invalid sequence into
/// U+FFFD. Answers the units written, without the terminator.
size_t utf8ToUtf16(char16* dst, size_t dstUnits, const char* src, size_t srcBytes);

/// Copies UTF-16 `src` (at most `srcUnits` units, stopping earlier at a
/// zero) into UTF-8 `dst` of `dstBytes` bytes. Always terminates when
/// dstBytes > 0, never splits a character, and turns an unpaired surrogate
/// into U+FFFD. Answers the bytes written, without the terminator.
size_t utf16ToUtf8(char* dst, size_t dstBytes, const char16* src, size_t srcUnits);

/// Zero-terminated UTF-8 into a UTF-16 field of `dstUnits` units.
inline size_t strncpy16(char16* dst, const char* src, size_t dstUnits)
{
  return utf8ToUtf16(dst, dstUnits, src ? src : "", static_cast<size_t>(-1));
}

/// Zero-terminated UTF-8 into a String128 field (128 units), the size of
/// every name and text the interface hands over.
inline size_t strncpy16(Vst::String128 dst, const char* src)
{
  return strncpy16(dst, src, sizeof(Vst::String128) / sizeof(Vst::TChar));
}

/// Zero-terminated UTF-16 into an 8-bit field of `dstBytes` bytes, as UTF-8.
inline size_t strncpy8(char* dst, const char16* src, size_t dstBytes)
{
  return utf16ToUtf8(dst, dstBytes, src ? src : u"", static_cast<size_t>(-1));
}

/// A fixed 8-bit text field (`srcBytes` bytes, maybe unterminated) into a
/// fixed UTF-16 field.
template<size_t DstUnits, size_t SrcBytes>
size_t copyField16(char16 (&dst)[DstUnits], const char (&src)[SrcBytes])
{
  return utf8ToUtf16(dst, DstUnits, src, SrcBytes);
}

/// The length of zero-terminated UTF-16 `text`, in units.
size_t strlen16(const char16* text);
} // namespace Steinberg
