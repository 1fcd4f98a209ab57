#pragma once

#include "platform/vst3/VstTypes.h"

#include <exception>
#include <new>
#include <type_traits>

/// Checks a condition at a host entry point: when it fails, logs it with
/// file:line to standard error (and to the guard hook) and returns `result`
/// from the enclosing function. Use it for every check of host input or
/// lifecycle state, so a test can assert that a session caused none.
#define VST3_GUARD(condition, result)                                                                                  \
  do                                                                                                                   \
  {                                                                                                                    \
    if (!(condition))                                                                                                  \
    {                                                                                                                  \
      ::Steinberg::guardFailed(#condition, __FILE__, __LINE__);                                                        \
      return result;                                                                                                   \
    }                                                                                                                  \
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

/// Reports an exception caught at a host entry point as a failed guard
/// whose condition names the exception (`what`, or null when unknown).
/// [any thread; allocates nothing]
void exceptionCaught(const char* what, const char* file, int line);

namespace detail
{
template<typename Body>
using EntryResult = std::invoke_result_t<Body&>;

template<typename Result, typename Body>
Result runEntry(Body& body, Result onError, Result onOutOfMemory, const char* file, int line) noexcept
{
  try
  {
    return body();
  }
  catch (const std::bad_alloc& e)
  {
    exceptionCaught(e.what(), file, line);
    return onOutOfMemory;
  }
  catch (const std::exception& e)
  {
    exceptionCaught(e.what(), file, line);
  }
  catch (...)
  {
    exceptionCaught(nullptr, file, line);
  }
  return onError;
}
} // namespace detail

/// Runs `body`, the work of a host entry point, and answers its result. No
/// exception leaves: one is reported through exceptionCaught with this
/// call's file:line, and `onError` is answered instead. Every method a host
/// can call runs its work this way:
///   return guardedCall(kInternalError, [&]() -> tresult { ... });
template<typename Body>
detail::EntryResult<Body> guardedCall(detail::EntryResult<Body> onError, Body&& body,
                                      const char* file = __builtin_FILE(), int line = __builtin_LINE()) noexcept
{
  return detail::runEntry(body, onError, onError, file, line);
}

/// The same, answering `onOutOfMemory` for std::bad_alloc.
template<typename Body>
detail::EntryResult<Body> guardedCall(detail::EntryResult<Body> onError, detail::EntryResult<Body> onOutOfMemory,
                                      Body&& body, const char* file = __builtin_FILE(),
                                      int line = __builtin_LINE()) noexcept
{
  return detail::runEntry(body, onError, onOutOfMemory, file, line);
}

/// The same for an entry point that answers nothing.
template<typename Body, typename = std::enable_if_t<std::is_void_v<detail::EntryResult<Body>>>>
void guardedCall(Body&& body, const char* file = __builtin_FILE(), int line = __builtin_LINE()) noexcept
{
  auto answering = [&body]() -> bool {
    body();
    return true;
  };
  detail::runEntry(answering, false, false, file, line);
}
} // namespace Steinberg
