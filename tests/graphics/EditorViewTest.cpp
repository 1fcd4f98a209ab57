#include "platform/iplug/graphics/EditorView.h"

#include "tests/graphics/EditorTestPlug.h"
#include "tests/graphics/TestImages.h"
#include "tests/graphics/X11EditorFixture.h"

#include "platform/iplug/graphics/PngDecoder.h"

#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IRunLoop.h"

#include <gtest/gtest.h>

// After the test framework: Xlib defines macros such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
// While set, no thread can start in this program (see pthread_create below).
std::atomic<bool> gThreadsCannotStart{false};
} // namespace

// The program's own pthread_create comes before the C library's, also for
// std::thread: it fails as a process at its thread limit does, on demand.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (gThreadsCannotStart.load() || !next)
    return EAGAIN;
  return next(thread, attr, start, arg);
}

namespace
{
using Kind = EditorTestPlug::Kind;

// The host's side of a view: a frame that may answer the Linux run loop,
// which records what the view registers and lets the test fire it.
class TestFrame : public IPlugFrame, public Linux::IRunLoop
{
public:
  enum class Loop
  {
    Absent,        // the frame answers no IRunLoop
    Working,       // registrations succeed
    NotImplemented // like the validator's: every call answers kNotImplemented
  };

  explicit TestFrame(Loop loop)
    : mLoop(loop)
  {
  }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, IPlugFrame::iid))
      *obj = static_cast<IPlugFrame*>(this);
    else if (mLoop != Loop::Absent && iidEqual(iid, Linux::IRunLoop::iid))
      *obj = static_cast<Linux::IRunLoop*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override { return ++refs; }
  uint32 PLUGIN_API release() override { return --refs; }

  tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }

  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* h, Linux::FileDescriptor fd) override
  {
    if (mLoop == Loop::NotImplemented)
      return kNotImplemented;
    handler = h;
    handlerFd = fd;
    h->addRef();
    return kResultOk;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* h) override
  {
    if (mLoop == Loop::NotImplemented)
      return kNotImplemented;
    if (h != handler)
      return kInvalidArgument;
    handler->release();
    handler = nullptr;
    return kResultOk;
  }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* t, Linux::TimerInterval ms) override
  {
    if (mLoop == Loop::NotImplemented)
      return kNotImplemented;
    timer = t;
    timerMs = ms;
    t->addRef();
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* t) override
  {
    if (mLoop == Loop::NotImplemented)
      return kNotImplemented;
    if (t != timer)
      return kInvalidArgument;
    timer->release();
    timer = nullptr;
    return kResultOk;
  }

  // One turn of the host's loop: the descriptor handler, then the timer.
  void Run()
  {
    if (handler)
      handler->onFDIsSet(handlerFd);
    if (timer)
      timer->onTimer();
  }

  int refs = 1;
  Linux::IEventHandler* handler = nullptr;
  Linux::FileDescriptor handlerFd = -1;
  Linux::ITimerHandler* timer = nullptr;
  Linux::TimerInterval timerMs = 0;

private:
  Loop mLoop;
};

// Names the case in test listings and failure messages.
void PrintTo(TestFrame::Loop loop, std::ostream* os)
{
  switch (loop)
  {
  case TestFrame::Loop::Absent:
    *os << "no run loop";
    break;
  case TestFrame::Loop::Working:
    *os << "a working run loop";
    break;
  case TestFrame::Loop::NotImplemented:
    *os << "a run loop answering kNotImplemented";
    break;
  }
}

// The editor as a view a host attaches to its window.
class EditorViewTest : public X11EditorFixture
{
protected:
  void* ParentHandle() const { return x11->ParentHandle(); }

  // Waits up to two seconds for `done`, turning the host's loop when there is one.
  bool Until(const std::function<bool()>& done, TestFrame* frame = nullptr)
  {
    std::function<void()> turn;
    if (frame)
      turn = [frame] { frame->Run(); };
    return x11->Until(done, turn, std::chrono::seconds(2), std::chrono::milliseconds(5));
  }

  // The window's pixels as the X server holds them (empty if there is none).
  PixelBuffer Screenshot() { return x11->Screenshot(graphics->WindowID(), 438, 100); }

  // Whether the window equals the editor's pixel buffer. [only while no
  // thread of the view draws]
  bool WindowShowsCanvas()
  {
    const PixelBuffer shot = Screenshot();
    if (shot.Empty())
      return false;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 438; ++x)
        if (shot.Pixel(x, y) != graphics->GetCanvas().Pixel(x, y))
          return false;
    return true;
  }

  // Whether knob k shows frame `frame` in the window, computed from the
  // source images alone.
  bool WindowShowsKnobFrame(int k, int frame)
  {
    PixelBuffer background, strip;
    std::string error;
    if (!DecodePngFile(SourceImagesFolder() + "/Background.png", &background, &error) ||
        !DecodePngFile(SourceImagesFolder() + "/KNB02uni43.png", &strip, &error))
      return false;
    const PixelBuffer shot = Screenshot();
    if (shot.Empty())
      return false;
    const int fh = strip.Height() / 43;
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < strip.Width(); ++x)
        if (shot.Pixel(kKnobLeft[k] + x, kKnobTop + y) !=
            PixelBuffer::Over(strip.Pixel(x, (frame - 1) * fh + y), background.Pixel(kKnobLeft[k] + x, kKnobTop + y)))
          return false;
    return true;
  }

  void SendButton(int type, unsigned button, int x, int y, unsigned state = 0)
  {
    x11->SendButton(graphics->WindowID(), type, button, x, y, state);
  }
};

TEST_F(EditorViewTest, ViewHasTheEditorsFixedSizeAndOnlyTheX11PlatformType)
{
  IPlugView* view = CreateEditorView(plug.get(), graphics);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GetEditorView(graphics), view);
  ViewRect r{1, 2, 3, 4};
  EXPECT_EQ(view->getSize(&r), kResultTrue);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 438);
  EXPECT_EQ(r.bottom, 100);
  EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
  EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
  EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
  EXPECT_EQ(view->canResize(), kResultFalse);
  ViewRect bigger{10, 20, 900, 700};
  EXPECT_EQ(view->checkSizeConstraint(&bigger), kResultTrue);
  EXPECT_EQ(bigger.right - bigger.left, 438);
  EXPECT_EQ(bigger.bottom - bigger.top, 100);
  ViewRect same{0, 0, 438, 100};
  EXPECT_EQ(view->onSize(&same), kResultTrue);
  EXPECT_EQ(view->attached(ParentHandle(), "HWND"), kInvalidArgument);
  EXPECT_FALSE(graphics->WindowIsOpen());
  EXPECT_EQ(view->removed(), kResultFalse) << "never attached";

  void* obj = nullptr;
  EXPECT_EQ(view->queryInterface(IPlugView::iid, &obj), kResultOk);
  EXPECT_EQ(obj, view);
  view->release();
  EXPECT_EQ(view->queryInterface(IPlugFrame::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(view->release(), 0u);
  EXPECT_EQ(GetEditorView(graphics), nullptr);
}

// The SDK editor host's order: createView, getSize, isPlatformTypeSupported,
// setFrame, attached; to close setFrame(nullptr), removed, release.
TEST_F(EditorViewTest, HostRunLoopDrivesEventsAndRepaintsUntilRemoved)
{
  TestFrame frame(TestFrame::Loop::Working);
  IPlugView* view = CreateEditorView(plug.get(), graphics);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk);
  EXPECT_TRUE(graphics->WindowIsOpen());
  EXPECT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultFalse) << "already attached";
  ASSERT_NE(frame.handler, nullptr);
  ASSERT_NE(frame.timer, nullptr);
  EXPECT_EQ(frame.handlerFd, graphics->ConnectionFileDescriptor());
  EXPECT_EQ(frame.timerMs, 40u);
  EXPECT_TRUE(Until([&] { return WindowShowsCanvas(); }, &frame));

  // Pointer events reach the knob only when the host's loop runs.
  plug->GetParam(0)->SetNormalizedValue(0.5);
  plug->RefreshParameterControls();
  plug->events.clear();
  for (int i = 0; i < 10; ++i)
    SendButton(ButtonPress, Button4, 57, 63);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(plug->events.empty());
  ASSERT_TRUE(Until([&] { return plug->GetParam(0)->GetNormalizedValue() > 0.6 - 1e-9; }, &frame));
  EXPECT_NEAR(plug->GetParam(0)->GetNormalizedValue(), 0.6, 1e-12);
  EXPECT_TRUE(Until([&] { return WindowShowsCanvas(); }, &frame));

  EXPECT_EQ(view->setFrame(nullptr), kResultOk);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(frame.handler, nullptr);
  EXPECT_EQ(frame.timer, nullptr);
  EXPECT_FALSE(graphics->WindowIsOpen());
  EXPECT_EQ(view->release(), 0u);
  EXPECT_EQ(frame.refs, 1) << "the view keeps no reference to the frame";

  // A new view shows the same controls and values.
  IPlugView* again = CreateEditorView(plug.get(), graphics);
  ASSERT_NE(again, nullptr);
  again->setFrame(&frame);
  ASSERT_EQ(again->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk);
  EXPECT_NEAR(graphics->GetControl(1)->GetValue(), 0.6, 1e-12);
  EXPECT_TRUE(Until([&] { return WindowShowsCanvas(); }, &frame));
  again->setFrame(nullptr);
  again->removed();
  EXPECT_EQ(again->release(), 0u);
}

class EditorViewFallbackTest : public EditorViewTest, public testing::WithParamInterface<TestFrame::Loop>
{
};

TEST_P(EditorViewFallbackTest, WithoutAHostRunLoopTheViewRepaintsOnItsOwnThread)
{
  TestFrame frame(GetParam());
  IPlugView* view = CreateEditorView(plug.get(), graphics);
  ASSERT_NE(view, nullptr);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk);
  EXPECT_EQ(frame.handler, nullptr);
  EXPECT_EQ(frame.timer, nullptr);
  const double release = plug->GetParam(1)->GetNormalizedValue();
  EXPECT_TRUE(Until([&] { return WindowShowsKnobFrame(1, IBitmap(nullptr, 0, 43, false).FrameForValue(release)); }));

  // Automation arrives; the view's thread repaints, and handles the mouse.
  graphics->SetParameterFromPlug(1, 1.0);
  EXPECT_TRUE(Until([&] { return WindowShowsKnobFrame(1, 43); }));
  SendButton(ButtonPress, Button3, kKnobLeft[4] + 32, 63);
  EXPECT_TRUE(Until([&] { return plug->EventCount() > 0; }));

  view->setFrame(nullptr);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_FALSE(graphics->WindowIsOpen());
  EXPECT_EQ(view->release(), 0u);
  ASSERT_EQ(plug->events.size(), 1u);
  EXPECT_EQ(plug->events[0].kind, Kind::Menu);
  EXPECT_EQ(plug->events[0].idx, 4);
}

INSTANTIATE_TEST_SUITE_P(Frames, EditorViewFallbackTest,
                         testing::Values(TestFrame::Loop::Absent, TestFrame::Loop::NotImplemented),
                         [](const testing::TestParamInfo<TestFrame::Loop>& info) {
                           return info.param == TestFrame::Loop::Absent ? "NoRunLoop" : "RunLoopNotImplemented";
                         });

// A host that releases the view without removing it first.
// Without a host run loop the view needs a thread of its own; when none can
// start, attached answers kResultFalse and no window is left in the host's.
TEST_F(EditorViewTest, AThreadThatCannotStartFailsTheAttachAndLeavesNoWindow)
{
  TestFrame frame(TestFrame::Loop::Absent);
  IPlugView* view = CreateEditorView(plug.get(), graphics);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  gThreadsCannotStart = true;
  const tresult result = view->attached(ParentHandle(), "X11EmbedWindowID");
  gThreadsCannotStart = false;
  EXPECT_EQ(result, kResultFalse);
  EXPECT_FALSE(graphics->WindowIsOpen());

  Display* host = x11->Connection();
  XSync(host, False);
  ::Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(host, ::Window(x11->Parent()), &root, &up, &children, &count));
  int mapped = 0;
  for (unsigned i = 0; i < count; ++i)
  {
    XWindowAttributes a{};
    if (XGetWindowAttributes(host, children[i], &a) && a.map_state != IsUnmapped)
      ++mapped;
  }
  if (children)
    XFree(children);
  EXPECT_EQ(mapped, 0) << "a mapped child window is left behind";

  // Once threads start again, the same view opens.
  ASSERT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk);
  const unsigned long window = graphics->WindowID();
  EXPECT_TRUE(Until([&] { return x11->Viewable(window); }));
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(EditorViewTest, ReleasingAnAttachedViewClosesItsWindow)
{
  IPlugView* view = CreateEditorView(plug.get(), graphics);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk); // own thread: no frame
  EXPECT_TRUE(graphics->WindowIsOpen());
  EXPECT_EQ(view->release(), 0u);
  EXPECT_FALSE(graphics->WindowIsOpen());
  EXPECT_EQ(GetEditorView(graphics), nullptr);
}

// The run loop's references to the handlers may be the last ones.
TEST_F(EditorViewTest, RemovedSurvivesTheRunLoopLettingGoOfTheLastReference)
{
  TestFrame frame(TestFrame::Loop::Working);
  IPlugView* view = CreateEditorView(plug.get(), graphics);
  ASSERT_NE(view, nullptr);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 2u) << "held by the two registrations";
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_FALSE(graphics->WindowIsOpen());
  EXPECT_EQ(frame.handler, nullptr);
  EXPECT_EQ(frame.timer, nullptr);
  EXPECT_EQ(GetEditorView(graphics), nullptr) << "the view is gone";
}

TEST_F(EditorViewTest, PlugInDestroyedWhileItsViewIsOpenLeavesAHarmlessView)
{
  IPlugView* view = CreateEditorView(plug.get(), graphics);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultOk); // own thread: no frame
  plug.reset();
  EXPECT_EQ(view->removed(), kResultFalse);
  EXPECT_EQ(view->attached(ParentHandle(), "X11EmbedWindowID"), kResultFalse);
  ViewRect r;
  EXPECT_EQ(view->getSize(&r), kResultTrue);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(EditorViewTest, OneViewAtATime)
{
  IPlugView* view = CreateEditorView(plug.get(), graphics);
  ASSERT_NE(view, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CreateEditorView(plug.get(), graphics), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists already"), std::string::npos);
  view->release();
  IPlugView* next = CreateEditorView(plug.get(), graphics);
  EXPECT_NE(next, nullptr);
  next->release();
}

TEST(EditorViewMissingImagesTest, NoViewAndTheReasonOnStandardError)
{
  auto plug = std::make_unique<EditorTestPlug>();
  IGraphicsLinux* g =
      AttachTestEditor(plug.get(), "resources/img/Missing.png", "resources/img/KNB02uni43.png", 9301, 9302);
  testing::internal::CaptureStderr();
  IPlugView* view = CreateEditorView(plug.get(), g);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(view, nullptr);
  EXPECT_NE(message.find("EditorTest editor"), std::string::npos) << message;
  EXPECT_NE(message.find("Missing.png"), std::string::npos) << message;

  testing::internal::CaptureStderr();
  EXPECT_EQ(CreateEditorView(plug.get(), nullptr), nullptr);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}
} // namespace
