#pragma once

#include "platform/vst3/VstTypes.h"

/// Checks a condition at a host entry point: when it fails, logs it with
/// file:line to standard error (and to the guard hook) and returns `result`
/// from the enclosing function. Use it for every check of host input or
/// lifecycle state, so a test can assert that a session caused none.
#define VST3_GUARD(condition, result)                                                                              \
  do                                                                                                               \
  {                                                                                                                \
    if (!(condition))                                                                                              \
    {                                                                                                              \
      ::Steinberg::guardFailed(#condition, __FILE__, __LINE__);                                                    \
      return result;                                                                                               \
    }                                                                                                              \
  } while (0)

namespace Steinberg
{
/// Called with the failed condition's text, file and line.
using GuardHook = void (*)(const char* condition, const char* file, int line);

/// Reports a failed guard: one line on standard error, then the hook.
/// [any thread]
void guardFailed(const char* condition, const char* file, int line);

/// Installs `hook` (null: none) and answers the previous one; for tests.
GuardHook setGuardHook(GuardHook hook);

/// Turns the standard-error line off (`quiet`) or on; the hook is still
/// called. For tests that provoke guards on purpose.
void setGuardQuiet(bool quiet);
} // namespace Steinberg
