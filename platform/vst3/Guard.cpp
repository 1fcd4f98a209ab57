/*
 * Sends failed checks and caught exceptions through guardFailed, which prints unless quiet and
 * then calls the hook; both settings are atomic, so they can change while other threads report.
 */
#include "platform/vst3/Guard.h"

#include <atomic>
#include <cstdio>

namespace Steinberg
{
namespace
{
std::atomic<GuardHook> gGuardHook{nullptr};
std::atomic<bool> gGuardQuiet{false};
} // namespace

void guardFailed(const char* condition, const char* file, int line)
{
  if (!gGuardQuiet.load(std::memory_order_relaxed))
    std::fprintf(stderr, "vst3: %s:%d: check failed: %s\n", file, line, condition);
  // Loaded once, so a concurrent setGuardHook(nullptr) cannot null it between test and call.
  if (GuardHook hook = gGuardHook.load(std::memory_order_acquire))
    hook(condition, file, line);
}

GuardHook setGuardHook(GuardHook hook)
{
  return gGuardHook.exchange(hook, std::memory_order_acq_rel);
}

void setGuardQuiet(bool quiet)
{
  gGuardQuiet.store(quiet, std::memory_order_relaxed);
}

void exceptionCaught(const char* what, const char* file, int line)
{
  // A stack buffer avoids allocating after std::bad_alloc; longer text is cut to 191 characters.
  char condition[192];
  if (what)
    std::snprintf(condition, sizeof condition, "no exception (caught: %s)", what);
  else
    std::snprintf(condition, sizeof condition, "no exception (caught one of unknown type)");
  guardFailed(condition, file, line);
}
} // namespace Steinberg
