#pragma once

// Basic types, result codes and interface IDs of the VST 3 binary interface
// (Linux x86-64, Itanium C++ ABI, non-COM). Needs only the C++ standard
// library.

#include <cstdint>
#include <cstring>

// Calling convention of interface methods: the System V default on Linux.
#define PLUGIN_API

// Default visibility for the module's exported C entry points.
#define VST3_EXPORT __attribute__((visibility("default")))

// The 16 bytes of an interface or class ID from its four 32-bit words, each
// word most significant byte first (the non-COM layout).
#define VST3_UID_BYTE(word, shift) static_cast<char>(((word) >> (shift)) & 0xFFu)
#define VST3_UID_WORD(word)                                                                                            \
  VST3_UID_BYTE(word, 24), VST3_UID_BYTE(word, 16), VST3_UID_BYTE(word, 8), VST3_UID_BYTE(word, 0)
#define VST3_UID(l1, l2, l3, l4)                                                                                       \
  {                                                                                                                    \
    VST3_UID_WORD(l1), VST3_UID_WORD(l2), VST3_UID_WORD(l3), VST3_UID_WORD(l4)                                         \
  }

namespace Steinberg
{
using int8 = char;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TSize = int64;

// A host may send any byte here, so it is no C++ bool.
using TBool = uint8;

using char8 = char;
using char16 = char16_t;
using tchar = char16;

using tresult = int32;

// 16 raw bytes; needs no alignment.
using TUID = char[16];

// An 8-bit string, or a pointer to a TUID.
using FIDString = const char8*;

// In this namespace a CString is UTF-16.
using CString = const tchar*;

// Result codes (non-COM values). Note that "true" is 0 and "false" is 1.
enum : tresult
{
  kNoInterface = -1,
  kResultOk = 0,
  kResultTrue = kResultOk,
  kResultFalse = 1,
  kInvalidArgument = 2,
  kNotImplemented = 3,
  kInternalError = 4,
  kNotInitialized = 5,
  kOutOfMemory = 6
};

/// True when the 16 bytes of `a` and `b` are equal.
inline bool iidEqual(const void* a, const void* b)
{
  return std::memcmp(a, b, sizeof(TUID)) == 0;
}

namespace Vst
{
using TChar = char16;
using String128 = TChar[128];
using CString = const char8*;

using ParamID = uint32;
using ParamValue = double;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using KnobMode = int32;
using CtrlNumber = int16;
using TSamples = int64;
using TQuarterNotes = double;
using NoteExpressionTypeID = uint32;
} // namespace Vst

static_assert(sizeof(TBool) == 1, "TBool is one unsigned byte");
static_assert(sizeof(char16) == 2, "UTF-16 code units are 2 bytes");
static_assert(sizeof(TUID) == 16 && alignof(TUID) == 1, "TUID is 16 unaligned bytes");
static_assert(sizeof(Vst::String128) == 256, "String128 holds 128 UTF-16 units");
static_assert(sizeof(tresult) == 4 && sizeof(TSize) == 8, "type widths");
} // namespace Steinberg
