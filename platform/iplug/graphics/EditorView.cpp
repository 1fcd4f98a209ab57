#include "platform/iplug/graphics/EditorView.h"

#include "platform/iplug/IPlugBase.h"
#include "platform/iplug/graphics/IGraphicsLinux.h"
#include "platform/vst3/FUnknownImpl.h"
#include "platform/vst3/Guard.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/IRunLoop.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using namespace Steinberg;

namespace
{
// The editor of one plug-in instance as a host-facing view. It is its own
// run-loop handler: the host calls onFDIsSet when the display connection
// has data and onTimer at the frame rate. Every method runs on the host's
// UI thread, except the fallback thread's loop, which stands in for the
// host's run loop while the window is open.
class EditorView final : public FUnknownImpl<IPlugView, Linux::IEventHandler, Linux::ITimerHandler>,
                         public IGraphicsLinux::Owner
{
public:
  EditorView(IPlugBase* plug, IGraphicsLinux* graphics)
    : mPlug(plug)
    , mGraphics(graphics)
  {
    mGraphics->SetOwner(this);
  }

  // --- IPlugView --------------------------------------------------------------

  tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
  {
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
  }

  // A window that can't open or a driver that can't start gives
  // kResultFalse, with the window closed again.
  tresult PLUGIN_API attached(void* parent, FIDString type) override
  {
    VST3_GUARD(parent && isPlatformTypeSupported(type) == kResultTrue, kInvalidArgument);
    VST3_GUARD(mGraphics && !mGraphics->WindowIsOpen(), kResultFalse);
    bool refused = false;
    const tresult result = guardedCall(kResultFalse, [&]() -> tresult {
      std::string error;
      if (!mGraphics->OpenWindow(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)), &error))
      {
        refused = true;
        Report(error.c_str());
        return kResultFalse;
      }
      return StartRunLoop() ? kResultOk : kResultFalse;
    });
    if (result != kResultOk && !refused)
      guardedCall([&] {
        StopRunLoop();
        mGraphics->CloseWindow();
      });
    return result;
  }

  tresult PLUGIN_API removed() override
  {
    VST3_GUARD(mGraphics && mGraphics->WindowIsOpen(), kResultFalse);
    // Unregistering may drop the run loop's references to us.
    IPtr<IPlugView> self = IPtr<IPlugView>::share(this);
    return guardedCall(kResultFalse, [&]() -> tresult {
      StopRunLoop();
      mGraphics->CloseWindow();
      return kResultOk;
    });
  }

  // The editor's own window receives the wheel and no keys are used.
  tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
  tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
  tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }

  tresult PLUGIN_API getSize(ViewRect* size) override
  {
    VST3_GUARD(size, kInvalidArgument);
    *size = ViewRect{0, 0, mWidth, mHeight};
    return kResultTrue;
  }

  // The size is fixed: any other size is refused.
  tresult PLUGIN_API onSize(ViewRect* newSize) override
  {
    VST3_GUARD(newSize, kInvalidArgument);
    return newSize->right - newSize->left == mWidth && newSize->bottom - newSize->top == mHeight ? kResultTrue
                                                                                                 : kResultFalse;
  }

  tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }

  tresult PLUGIN_API setFrame(IPlugFrame* frame) override
  {
    mFrame = IPtr<IPlugFrame>::share(frame);
    return kResultOk;
  }

  tresult PLUGIN_API canResize() override { return kResultFalse; }

  tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) override
  {
    VST3_GUARD(rect, kInvalidArgument);
    rect->right = rect->left + mWidth;
    rect->bottom = rect->top + mHeight;
    return kResultTrue;
  }

  // --- Linux::IEventHandler, Linux::ITimerHandler -----------------------------

  // Both may still come after the graphics went, until the run loop lets
  // go of the handlers.
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override
  {
    guardedCall([&] {
      if (mGraphics)
        mGraphics->ProcessEvents();
    });
  }

  void PLUGIN_API onTimer() override
  {
    guardedCall([&] {
      if (!mGraphics)
        return;
      // Xlib may hold events it read while sending: the descriptor no
      // longer signals them, so the timer takes them too.
      mGraphics->ProcessEvents();
      mGraphics->RepaintDirty();
    });
  }

private:
  ~EditorView() override
  {
    if (mGraphics)
    {
      StopRunLoop();
      mGraphics->CloseWindow();
      mGraphics->SetOwner(nullptr);
    }
  }

  void GraphicsDestroyed() override
  {
    IPtr<IPlugView> self = IPtr<IPlugView>::share(this);
    StopRunLoop();
    mGraphics = nullptr;
    mPlug = nullptr;
  }

  // Allocates nothing, so it is safe inside a handler of bad_alloc.
  void Report(const char* reason, const char* detail = "") const noexcept
  {
    std::fprintf(stderr, "%s editor: %s%s\n", mPlug ? mPlug->GetEffectName() : "plug-in", reason, detail);
  }

  // Hands the display connection and the frame timer to the host's run
  // loop, or to a thread of our own when the frame offers no run loop or
  // refuses either registration. False when neither can drive the editor.
  bool StartRunLoop()
  {
    if (IPtr<Linux::IRunLoop> runLoop = queryAs<Linux::IRunLoop>(mFrame.get()))
    {
      const bool events = runLoop->registerEventHandler(static_cast<Linux::IEventHandler*>(this),
                                                        mGraphics->ConnectionFileDescriptor()) == kResultOk;
      const bool timer =
          events && runLoop->registerTimer(static_cast<Linux::ITimerHandler*>(this), TimerInterval()) == kResultOk;
      if (timer)
      {
        mRunLoop = std::move(runLoop);
        return true;
      }
      if (events)
        runLoop->unregisterEventHandler(static_cast<Linux::IEventHandler*>(this));
    }
    return StartThread();
  }

  void StopRunLoop()
  {
    if (mRunLoop)
    {
      mRunLoop->unregisterTimer(static_cast<Linux::ITimerHandler*>(this));
      mRunLoop->unregisterEventHandler(static_cast<Linux::IEventHandler*>(this));
      mRunLoop.reset();
    }
    StopThread();
  }

  Linux::TimerInterval TimerInterval() const { return Linux::TimerInterval(1000 / mGraphics->FPS()); }

  // The fallback: waits on the connection and a wake-up pipe, handles
  // events as they come and repaints at the frame rate. False, with the
  // reason reported, when the pipe or the thread can't be made.
  bool StartThread()
  {
    if (pipe(mWakePipe) != 0)
    {
      Report("cannot start the editor's repaint thread: no wake-up pipe");
      mWakePipe[0] = mWakePipe[1] = -1;
      return false;
    }
    mStop = false;
    const int fd = mGraphics->ConnectionFileDescriptor();
    const auto interval = std::chrono::milliseconds(TimerInterval());
    try
    {
      mThread = std::thread([this, fd, interval] { RunThread(fd, interval); });
    }
    catch (const std::exception& e)
    {
      Report("cannot start the editor's repaint thread: ", e.what());
      StopThread();
      return false;
    }
    return true;
  }

  // The fallback thread's loop, until StopThread.
  void RunThread(int fd, std::chrono::milliseconds interval)
  {
    auto next = std::chrono::steady_clock::now() + interval;
    while (!mStop.load())
    {
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
      pollfd fds[2] = {{fd, POLLIN, 0}, {mWakePipe[0], POLLIN, 0}};
      poll(fds, 2, int(std::max<long long>(0, wait.count())));
      if (mStop.load())
        break;
      // The run loop's guarded handlers, so nothing escapes the thread.
      if (fds[0].revents & POLLIN)
        onFDIsSet(fd);
      if (std::chrono::steady_clock::now() >= next)
      {
        onTimer();
        next += interval;
      }
    }
  }

  void StopThread()
  {
    if (mThread.joinable())
    {
      mStop = true;
      const char wake = 1;
      [[maybe_unused]] const ssize_t written = write(mWakePipe[1], &wake, 1);
      mThread.join();
    }
    for (int& fd : mWakePipe)
      if (fd >= 0)
      {
        close(fd);
        fd = -1;
      }
  }

  IPlugBase* mPlug;
  IGraphicsLinux* mGraphics; // null once the graphics is gone
  const int32 mWidth = mGraphics->Width();
  const int32 mHeight = mGraphics->Height();
  IPtr<IPlugFrame> mFrame;
  IPtr<Linux::IRunLoop> mRunLoop; // while our handlers are registered
  std::thread mThread;
  std::atomic<bool> mStop{false};
  int mWakePipe[2] = {-1, -1};
};
} // namespace

IPlugView* CreateEditorView(IPlugBase* plug, IGraphics* graphics)
{
  const char* name = plug ? plug->GetEffectName() : "plug-in";
  auto* editor = dynamic_cast<IGraphicsLinux*>(graphics);
  if (!editor)
  {
    std::fprintf(stderr, "%s editor: no Linux editor graphics to show\n", name);
    return nullptr;
  }
  if (!editor->ImagesLoaded())
  {
    std::fprintf(stderr, "%s editor: not available, %s\n", name, editor->LoadError().c_str());
    return nullptr;
  }
  if (editor->GetOwner())
  {
    std::fprintf(stderr, "%s editor: a view of the editor exists already\n", name);
    return nullptr;
  }
  return new EditorView(plug, editor);
}

IPlugView* GetEditorView(IGraphics* graphics)
{
  auto* editor = dynamic_cast<IGraphicsLinux*>(graphics);
  auto* view = editor ? dynamic_cast<EditorView*>(editor->GetOwner()) : nullptr;
  return view ? static_cast<IPlugView*>(view) : nullptr;
}
