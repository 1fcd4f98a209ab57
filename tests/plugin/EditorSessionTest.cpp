// The real bundle's editor driven as a host drives it: a private X server,
// a host window, the view attached through IPlugView with a frame that
// answers the Linux run loop (the test turns that loop itself), screenshots
// of the window and synthetic pointer events sent to it.
#include "tests/graphics/X11TestHost.h"
#include "tests/plugin/PluginFixture.h"
#include "tests/support/OfflineChain.h"

#include "platform/iplug/graphics/PixelBuffer.h"
#include "platform/iplug/graphics/PngDecoder.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IRunLoop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

// After the test framework and the interface headers: Xlib defines macros
// such as None, Bool and Status.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace PluginTest
{
namespace
{
constexpr int kWidth = 438;
constexpr int kHeight = 100;
constexpr int kFrames = 43;
constexpr int kKnobLeft[6] = {25, 94, 163, 232, 301, 370};
constexpr int kKnobTop = 31;
constexpr int kBlock = 256;

using CompressorParameterTable::PlainFromNormalized;

double DefaultNormalized(int index)
{
  return CompressorParameterTable::kParameters[index].defaultNormalized;
}

// The strip frame (1 at the top) a knob shows for the normalised value v.
int FrameFor(double v)
{
  const int i = static_cast<int>((kFrames - 1) * v + 0.5);
  return i < 0 ? 1 : i < kFrames ? i + 1 : kFrames;
}

// Quiet, then loud: in the second block the gain falls, so the "Attack"
// time shapes the output.
double Signal(int i)
{
  const double amplitude = i < kBlock ? 0.1 : 2.0;
  return amplitude * std::sin(2 * M_PI * 330.0 * i / 44100.0);
}

// The host's frame around the view, also its Linux run loop: it records the
// handlers the view registers (holding a reference to each, as a host does)
// and the test calls them.
class HostFrame : public FUnknownImpl<IPlugFrame, Linux::IRunLoop>
{
public:
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }

  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
  {
    if (!handler || events)
      return kInvalidArgument;
    handler->addRef();
    events = handler;
    eventsFd = fd;
    return kResultOk;
  }

  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
  {
    if (!handler || handler != events)
      return kInvalidArgument;
    events = nullptr;
    eventsFd = -1;
    handler->release();
    return kResultOk;
  }

  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
  {
    if (!handler || timer)
      return kInvalidArgument;
    handler->addRef();
    timer = handler;
    timerMs = ms;
    return kResultOk;
  }

  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
  {
    if (!handler || handler != timer)
      return kInvalidArgument;
    timer = nullptr;
    handler->release();
    return kResultOk;
  }

  Linux::IEventHandler* events = nullptr;
  Linux::FileDescriptor eventsFd = -1;
  Linux::ITimerHandler* timer = nullptr;
  Linux::TimerInterval timerMs = 0;
};

using Kind = RecordingComponentHandler::Kind;
using Event = RecordingComponentHandler::Event;

std::string Describe(const std::vector<Event>& events)
{
  std::string out;
  for (const Event& e : events)
    out += "(kind " + std::to_string(static_cast<int>(e.kind)) + ", id " + std::to_string(e.id) + ", value " +
           std::to_string(e.value) + ") ";
  return out;
}
} // namespace

// One compressor instance, active, with its editor open in a host window
// on a private X server.
class EditorSession : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { X11TestHost::StartServer(); }
  static void TearDownTestSuite() { X11TestHost::StopServer(); }

  void SetUp() override
  {
    x11 = std::make_unique<X11TestHost>(500, 160, 0x405060);
    ASSERT_TRUE(x11->Ok()) << x11->Error();
    host = x11->Connection();
    parent = x11->Parent();
    std::string error;
    ASSERT_TRUE(DecodePngFile(std::string(VESK_SOURCE_IMAGES) + "/Background.png", &background, &error)) << error;
    ASSERT_TRUE(DecodePngFile(std::string(VESK_SOURCE_IMAGES) + "/KNB02uni43.png", &strip, &error)) << error;
    frameHeight = strip.Height() / kFrames;

    module = Vst3Module::Load(BundlePath(), &error);
    ASSERT_TRUE(module) << error;
    plug = PluginInstance::Create(*module, ClassId().data(), &error);
    ASSERT_TRUE(plug) << error;
    ASSERT_TRUE(plug->Controller());
    ASSERT_EQ(plug->Initialize(), kResultOk);
    handler = IPtr<RecordingComponentHandler>(new RecordingComponentHandler(true));
    ASSERT_EQ(plug->Controller()->setComponentHandler(handler.get()), kResultOk);
    ASSERT_EQ(plug->Setup(44100., kBlock, kSample64), kResultOk);
    ASSERT_EQ(plug->Component()->setActive(true), kResultOk);
    ASSERT_EQ(plug->Processor()->setProcessing(true), kResultOk);

    frame = IPtr<HostFrame>(new HostFrame());
    ASSERT_NO_FATAL_FAILURE(OpenView());
  }

  void TearDown() override
  {
    if (view)
      CloseView();
    if (plug)
    {
      EXPECT_EQ(plug->Processor()->setProcessing(false), kResultOk);
      EXPECT_EQ(plug->Component()->setActive(false), kResultOk);
      EXPECT_EQ(plug->ReleaseAll(), 0u);
    }
    plug.reset();
    module.reset();
    if (handler)
    {
      EXPECT_EQ(handler->refCount(), 1u) << "the plug-in kept a reference to the component handler";
    }
    if (frame)
    {
      EXPECT_EQ(frame->refCount(), 1u) << "the view kept a reference to the frame";
    }
    x11.reset();
  }

  // createView and the SDK editor host's order: getSize, canResize,
  // isPlatformTypeSupported, setFrame, attached. Then waits until the
  // editor's window is mapped in the host window.
  void OpenView()
  {
    view = plug->Controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), kWidth);
    EXPECT_EQ(size.getHeight(), kHeight);
    EXPECT_NE(view->canResize(), kResultTrue);
    ASSERT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
    ASSERT_EQ(view->attached(x11->ParentHandle(), "X11EmbedWindowID"), kResultOk);

    // The editor runs on our loop: the display connection and a 25 Hz timer.
    ASSERT_NE(frame->events, nullptr);
    ASSERT_GE(frame->eventsFd, 0);
    ASSERT_NE(frame->timer, nullptr);
    EXPECT_EQ(frame->timerMs, 40u);

    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(host, parent, &root, &up, &children, &count));
    std::vector<Window> found(children, children + count);
    if (children)
      XFree(children);
    ASSERT_EQ(found.size(), 1u) << "the editor opens exactly one child window";
    child = found[0];
    XWindowAttributes attributes{};
    ASSERT_TRUE(Until(
        [&] { return XGetWindowAttributes(host, child, &attributes) && attributes.map_state == IsViewable; }, true));
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
  }

  // The SDK editor host's closing order: setFrame(null), removed, release.
  void CloseView()
  {
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(frame->events, nullptr) << "removed() leaves the event handler registered";
    EXPECT_EQ(frame->timer, nullptr) << "removed() leaves the timer registered";
    EXPECT_EQ(view->release(), 0u);
    view = nullptr;
    child = 0;
  }

  // The view's descriptor handler, when the connection has data.
  void ServeConnection()
  {
    if (!frame->events)
      return;
    pollfd p{frame->eventsFd, POLLIN, 0};
    if (poll(&p, 1, 5) > 0 && (p.revents & POLLIN))
      frame->events->onFDIsSet(frame->eventsFd);
  }

  // One timer tick, as the host's loop fires it.
  void Tick()
  {
    ASSERT_NE(frame->timer, nullptr);
    frame->timer->onTimer();
  }

  // Waits up to three seconds for `done`. With `turnLoop`, serves the
  // connection and ticks the timer meanwhile; without it, the plug-in gets
  // no call (what it sent before must be enough).
  bool Until(const std::function<bool()>& done, bool turnLoop)
  {
    std::function<void()> turn;
    if (turnLoop)
      turn = [this] {
        XSync(host, False);
        ServeConnection();
        if (frame->timer)
          frame->timer->onTimer();
      };
    return x11->Until(done, turn, std::chrono::seconds(3), std::chrono::milliseconds(5)) || done();
  }

  // Serves the connection (no timer) until `done`.
  bool ServeUntil(const std::function<bool()>& done)
  {
    const auto serve = [this] {
      XSync(host, False);
      ServeConnection();
    };
    return x11->Until(done, serve, std::chrono::seconds(3), std::chrono::milliseconds(0)) || done();
  }

  // The editor window's pixels as the X server holds them, opaque
  // 0xFFRRGGBB; empty while it is not viewable.
  PixelBuffer Screenshot() { return x11->Screenshot(child, kWidth, kHeight); }

  // The background as the editor draws it: over opaque black.
  uint32_t BackgroundAt(int x, int y) const { return PixelBuffer::Over(background.Pixel(x, y), 0xFF000000u); }

  bool InKnob(int x, int y) const
  {
    for (int left : kKnobLeft)
      if (x >= left && x < left + strip.Width() && y >= kKnobTop && y < kKnobTop + frameHeight)
        return true;
    return false;
  }

  // Pixels outside the knobs that differ from the background.
  int BackgroundMismatches(const PixelBuffer& shot) const
  {
    if (shot.Empty())
      return kWidth * kHeight;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (!InKnob(x, y) && shot.Pixel(x, y) != BackgroundAt(x, y))
          ++wrong;
    return wrong;
  }

  // Whether knob k shows strip frame `f` (1 at the top) composited over
  // the background.
  bool KnobShows(const PixelBuffer& shot, int k, int f) const
  {
    for (int y = 0; y < frameHeight; ++y)
      for (int x = 0; x < strip.Width(); ++x)
      {
        const int sx = kKnobLeft[k] + x, sy = kKnobTop + y;
        if (shot.Pixel(sx, sy) != PixelBuffer::Over(strip.Pixel(x, (f - 1) * frameHeight + y), BackgroundAt(sx, sy)))
          return false;
      }
    return true;
  }

  // The frame knob k shows, or 0 when it shows none of them.
  int ShownFrame(int k)
  {
    const PixelBuffer shot = Screenshot();
    if (shot.Empty())
      return 0;
    for (int f = 1; f <= kFrames; ++f)
      if (KnobShows(shot, k, f))
        return f;
    return 0;
  }

  // Knob k's centre in the editor window.
  int KnobX(int k) const { return kKnobLeft[k] + strip.Width() / 2; }
  int KnobY() const { return kKnobTop + frameHeight / 2; }

  // Sends a pointer event to the editor window. Every event is a second
  // later than the one before, so two presses never make a double-click.
  void Send(int type, unsigned button, int x, int y, unsigned state)
  {
    time += 1000;
    if (type == MotionNotify)
      ASSERT_TRUE(x11->SendMotion(child, x, y, state, time));
    else
      ASSERT_TRUE(x11->SendButton(child, type, button, x, y, state, time));
  }

  // A press, a move by dy pixels and a release of button 1 on knob k, with
  // the modifier `state` held.
  void Drag(int k, int dy, unsigned state)
  {
    const int x = KnobX(k), y = KnobY();
    Send(ButtonPress, Button1, x, y, state);
    Send(MotionNotify, 0, x, y + dy, state | Button1Mask);
    Send(ButtonRelease, Button1, x, y + dy, state | Button1Mask);
  }

  // One wheel notch on knob k (button 4 up, 5 down).
  void Wheel(int k, unsigned button, unsigned state)
  {
    Send(ButtonPress, button, KnobX(k), KnobY(), state);
    Send(ButtonRelease, button, KnobX(k), KnobY(), state | (button == Button4 ? Button4Mask : Button5Mask));
  }

  // Waits until the handler has seen `n` events or more; answers them.
  std::vector<Event> EventsAfterServing(size_t n)
  {
    ServeUntil([&] { return handler->Events().size() >= n; });
    return handler->Events();
  }

  // Processes one block of the test signal from `pos` through the
  // plug-in, with `changes` as the host's parameter changes.
  void Process(ProcessBuffers& buffers, int pos, ParameterChanges* changes = nullptr)
  {
    for (int i = 0; i < kBlock; ++i)
      buffers.SetInput(0, i, Signal(pos + i));
    buffers.FillOutputs(0.0);
    buffers.Data().inputParameterChanges = changes;
    ASSERT_EQ(plug->Processor()->process(buffers.Data()), kResultOk);
    buffers.Data().inputParameterChanges = nullptr;
  }

  // The reference's output for the block from `pos`.
  static std::vector<double> Expected(OfflineChain& reference, int pos)
  {
    std::vector<double> in(kBlock), out(kBlock);
    for (int i = 0; i < kBlock; ++i)
      in[static_cast<size_t>(i)] = Signal(pos + i);
    reference.Process(in.data(), out.data(), kBlock);
    return out;
  }

  // Samples of the last processed block that differ from `expected`.
  static int Mismatches(const ProcessBuffers& buffers, const std::vector<double>& expected)
  {
    int wrong = 0;
    for (int i = 0; i < kBlock; ++i)
      if (buffers.Output(0, i) != expected[static_cast<size_t>(i)])
        ++wrong;
    return wrong;
  }

  std::unique_ptr<X11TestHost> x11;
  PixelBuffer background, strip;
  int frameHeight = 0;
  Display* host = nullptr;
  Window parent = 0;
  Window child = 0;
  Time time = 0;
  std::unique_ptr<Vst3Module> module;
  std::unique_ptr<PluginInstance> plug;
  IPtr<RecordingComponentHandler> handler;
  IPtr<HostFrame> frame;
  IPlugView* view = nullptr; // one reference, ours
};

TEST_F(EditorSession, WindowShowsTheBackgroundAndEachKnobAtItsDefault)
{
  ASSERT_EQ(frameHeight, 64);
  ASSERT_EQ(FrameFor(DefaultNormalized(0)), 14);
  Until(
      [&] {
        if (BackgroundMismatches(Screenshot()) != 0)
          return false;
        for (int k = 0; k < 6; ++k)
          if (ShownFrame(k) != FrameFor(DefaultNormalized(k)))
            return false;
        return true;
      },
      true);
  EXPECT_EQ(BackgroundMismatches(Screenshot()), 0);
  EXPECT_EQ(ShownFrame(0), 14) << "\"Attack\"";
  for (int k = 1; k < 6; ++k)
    EXPECT_EQ(ShownFrame(k), FrameFor(DefaultNormalized(k))) << "knob " << k;
  // The frames tell each other apart, so the match above is meaningful.
  const PixelBuffer shot = Screenshot();
  EXPECT_FALSE(KnobShows(shot, 0, 13));
  EXPECT_FALSE(KnobShows(shot, 0, 15));
}

struct DragCase
{
  const char* name;
  unsigned state;
  int dy;
  double gearing;
};

void PrintTo(const DragCase& c, std::ostream* os)
{
  *os << c.name;
}

class EditorDrag : public EditorSession, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(EditorDrag, ReachesTheHostTheFilterAndTheKnob)
{
  const DragCase& c = GetParam();
  OfflineChain reference(44100.), unchanged(44100.);
  ProcessBuffers buffers(kSample64, 1, 1, kBlock);
  ASSERT_NO_FATAL_FAILURE(Process(buffers, 0));
  ASSERT_EQ(Mismatches(buffers, Expected(reference, 0)), 0);
  Expected(unchanged, 0);
  ASSERT_TRUE(Until([&] { return ShownFrame(0) == 14; }, true));

  const double before = plug->Controller()->getParamNormalized(0);
  handler->ClearEvents();
  ASSERT_NO_FATAL_FAILURE(Drag(0, c.dy, c.state));
  const std::vector<Event> events = EventsAfterServing(3);

  // Moving up raises the value: dy / (top - bottom) / gearing.
  const double expected = before + double(c.dy) / double(-frameHeight) / c.gearing;
  ASSERT_EQ(events.size(), 3u) << Describe(events);
  EXPECT_EQ(events[0].kind, Kind::kBegin);
  EXPECT_EQ(events[0].id, 0u);
  EXPECT_EQ(events[1].kind, Kind::kPerform);
  EXPECT_EQ(events[1].id, 0u);
  EXPECT_NEAR(events[1].value, expected, 1e-12);
  EXPECT_EQ(events[2].kind, Kind::kEnd);
  EXPECT_EQ(events[2].id, 0u);
  const double v = events[1].value;
  // The controller reads it back through the plain value.
  EXPECT_NEAR(plug->Controller()->getParamNormalized(0), v, 1e-12);

  // The next block already runs with the new "Attack".
  reference.SetValue(0, PlainFromNormalized(0, v));
  ASSERT_NO_FATAL_FAILURE(Process(buffers, kBlock));
  EXPECT_EQ(Mismatches(buffers, Expected(reference, kBlock)), 0);
  EXPECT_GT(Mismatches(buffers, Expected(unchanged, kBlock)), 0) << "the edit made no audible difference";

  // One tick repaints the knob.
  ASSERT_NO_FATAL_FAILURE(Tick());
  Until([&] { return ShownFrame(0) == FrameFor(v); }, false);
  EXPECT_EQ(ShownFrame(0), FrameFor(v));
  EXPECT_EQ(BackgroundMismatches(Screenshot()), 0);
}

// 20 pixels up at gearing 4 moves "Attack" from frame 14 to 17.
const DragCase kDragCases[] = {
    {"Up", 0, -20, 4.0},
    {"DownByOneFrameHeight", 0, 64, 4.0},
    {"UpWithControl", ControlMask, -20, 40.0},
    {"DownWithShift", ShiftMask, 30, 40.0},
};

INSTANTIATE_TEST_SUITE_P(Gearing, EditorDrag, ::testing::ValuesIn(kDragCases),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

struct WheelCase
{
  const char* name;
  int knob;
  unsigned button;
  unsigned state;
  double step; // signed change per notch, before clamping
};

void PrintTo(const WheelCase& c, std::ostream* os)
{
  *os << c.name;
}

class EditorWheel : public EditorSession, public ::testing::WithParamInterface<WheelCase>
{
};

TEST_P(EditorWheel, NotchChangesTheValueByItsStep)
{
  const WheelCase& c = GetParam();
  const ParamID id = static_cast<ParamID>(c.knob);
  const double before = plug->Controller()->getParamNormalized(id);
  handler->ClearEvents();
  ASSERT_NO_FATAL_FAILURE(Wheel(c.knob, c.button, c.state));
  const std::vector<Event> events = EventsAfterServing(3);

  const double expected = std::min(1.0, std::max(0.0, before + c.step));
  ASSERT_EQ(events.size(), 3u) << Describe(events);
  EXPECT_EQ(events[0].kind, Kind::kBegin);
  EXPECT_EQ(events[1].kind, Kind::kPerform);
  EXPECT_EQ(events[2].kind, Kind::kEnd);
  for (const Event& e : events)
    EXPECT_EQ(e.id, id);
  EXPECT_NEAR(events[1].value, expected, 1e-12);
  EXPECT_NEAR(plug->Controller()->getParamNormalized(id), expected, 1e-12);
}

// "Softness" starts at sqrt(0.5), "Makeup Gain" at 0.
const WheelCase kWheelCases[] = {
    {"Up", 4, Button4, 0, 0.01},
    {"Down", 4, Button5, 0, -0.01},
    {"UpWithControl", 4, Button4, ControlMask, 0.001},
    {"DownWithControl", 4, Button5, ControlMask, -0.001},
    {"UpWithShift", 4, Button4, ShiftMask, 0.001},
    {"DownStopsAtZero", 5, Button5, 0, -0.01},
};

INSTANTIATE_TEST_SUITE_P(Steps, EditorWheel, ::testing::ValuesIn(kWheelCases),
                         [](const ::testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

TEST_F(EditorSession, RightClickAsksTheHostForAMenuAndStartsNoEdit)
{
  const double before = plug->Controller()->getParamNormalized(1);
  handler->ClearEvents();
  ASSERT_NO_FATAL_FAILURE(Send(ButtonPress, Button3, KnobX(1), KnobY(), 0));
  ASSERT_NO_FATAL_FAILURE(Send(MotionNotify, 0, KnobX(1), KnobY() - 30, Button3Mask));
  ASSERT_NO_FATAL_FAILURE(Send(ButtonRelease, Button3, KnobX(1), KnobY() - 30, Button3Mask));
  // A wheel notch on another knob afterwards: once its edit is seen, every
  // event before it has been handled.
  ASSERT_NO_FATAL_FAILURE(Wheel(3, Button4, 0));
  const std::vector<Event> events = EventsAfterServing(4);

  ASSERT_EQ(events.size(), 4u) << Describe(events);
  EXPECT_EQ(events[0].kind, Kind::kContextMenu);
  EXPECT_EQ(events[0].id, 1u);
  EXPECT_EQ(events[0].view, view) << "the menu is asked for on behalf of the open view";
  for (size_t i = 1; i < 4; ++i)
    EXPECT_EQ(events[i].id, 3u) << "only the wheel's edit follows the right-click";
  ASSERT_NE(handler->LastMenu(), nullptr);
  EXPECT_EQ(handler->LastMenu()->Popups(), 1);
  EXPECT_EQ(handler->LastMenu()->LastX(), KnobX(1));
  EXPECT_EQ(handler->LastMenu()->LastY(), KnobY());
  EXPECT_EQ(plug->Controller()->getParamNormalized(1), before);
}

TEST_F(EditorSession, HostAutomationMovesItsKnobAtTheNextTick)
{
  ASSERT_TRUE(Until([&] { return ShownFrame(2) == kFrames; }, true));
  handler->ClearEvents();

  ProcessBuffers buffers(kSample64, 1, 1, kBlock);
  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(2, 0, 0.8);
  ASSERT_NO_FATAL_FAILURE(Process(buffers, 0, changes.get()));
  EXPECT_TRUE(handler->Events().empty()) << "the host is told of its own automation: " << Describe(handler->Events());

  // Nothing is drawn outside the editor's loop.
  XSync(host, False);
  EXPECT_EQ(ShownFrame(2), kFrames);
  ASSERT_NO_FATAL_FAILURE(Tick());
  Until([&] { return ShownFrame(2) == FrameFor(0.8); }, false);
  EXPECT_EQ(ShownFrame(2), FrameFor(0.8));
  EXPECT_EQ(ShownFrame(0), 14) << "another knob moved";
}

// Hosts call setParamNormalized on the controller to show a value in the
// editor (their own automation lanes, generic panels, undo).
TEST_F(EditorSession, ControllerValueFromTheHostMovesItsKnobOpenOrLater)
{
  ASSERT_TRUE(Until([&] { return ShownFrame(3) == FrameFor(DefaultNormalized(3)); }, true));
  handler->ClearEvents();
  ASSERT_EQ(plug->Controller()->setParamNormalized(3, 0.9), kResultOk);
  ASSERT_NO_FATAL_FAILURE(Tick());
  Until([&] { return ShownFrame(3) == FrameFor(0.9); }, false);
  EXPECT_EQ(ShownFrame(3), FrameFor(0.9));
  EXPECT_EQ(ShownFrame(0), 14) << "another knob moved";
  EXPECT_TRUE(handler->Events().empty()) << "the host is told of its own value: " << Describe(handler->Events());

  ASSERT_NO_FATAL_FAILURE(CloseView());
  ASSERT_EQ(plug->Controller()->setParamNormalized(4, 0.2), kResultOk);
  ASSERT_NO_FATAL_FAILURE(OpenView());
  Until([&] { return ShownFrame(4) == FrameFor(0.2); }, true);
  EXPECT_EQ(ShownFrame(4), FrameFor(0.2));
  EXPECT_EQ(ShownFrame(3), FrameFor(0.9));
}

TEST_F(EditorSession, ReopenedViewShowsTheCurrentValues)
{
  ASSERT_NO_FATAL_FAILURE(Drag(0, -20, 0));
  const std::vector<Event> events = EventsAfterServing(3);
  ASSERT_EQ(events.size(), 3u) << Describe(events);
  const double attack = events[1].value;
  ASSERT_NE(FrameFor(attack), 14);

  ProcessBuffers buffers(kSample64, 1, 1, kBlock);
  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(2, 0, 0.8);
  ASSERT_NO_FATAL_FAILURE(Process(buffers, 0, changes.get()));

  ASSERT_NO_FATAL_FAILURE(CloseView());
  // The closed editor's window is gone from the host window.
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XSync(host, False);
  ASSERT_TRUE(XQueryTree(host, parent, &root, &up, &children, &count));
  if (children)
    XFree(children);
  EXPECT_EQ(count, 0u);

  ASSERT_NO_FATAL_FAILURE(OpenView());
  Until([&] { return ShownFrame(0) == FrameFor(attack) && ShownFrame(2) == FrameFor(0.8); }, true);
  EXPECT_EQ(ShownFrame(0), FrameFor(attack));
  EXPECT_EQ(ShownFrame(2), FrameFor(0.8));
  for (int k : {1, 3, 4, 5})
    EXPECT_EQ(ShownFrame(k), FrameFor(DefaultNormalized(k))) << "knob " << k;
  EXPECT_EQ(BackgroundMismatches(Screenshot()), 0);

  // The reopened editor still edits.
  handler->ClearEvents();
  ASSERT_NO_FATAL_FAILURE(Wheel(0, Button4, 0));
  const std::vector<Event> after = EventsAfterServing(3);
  ASSERT_EQ(after.size(), 3u) << Describe(after);
  EXPECT_NEAR(after[1].value, attack + 0.01, 1e-12);
}
} // namespace PluginTest
