#include "tests/graphics/X11EditorFixture.h"
#include "tests/graphics/XvfbServer.h"

#include <gtest/gtest.h>

// After the test framework: Xlib defines macros such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
using Kind = EditorTestPlug::Kind;

// The editor in a window of its own inside the host's window, driven by
// the test on the editor's event handling.
class X11WindowTest : public X11EditorFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(X11EditorFixture::SetUp());
    host = x11->Connection();
    parent = x11->Parent();
  }

  // Runs the editor's event handling until `done` holds or two seconds pass.
  bool PumpUntil(const std::function<bool()>& done)
  {
    return x11->Until(
        done,
        [this] {
          graphics->ProcessEvents();
          graphics->RepaintDirty();
        },
        std::chrono::seconds(2), std::chrono::milliseconds(5));
  }

  // The editor's window contents as the X server holds them, as opaque
  // pixels; blank while the window is not viewable.
  PixelBuffer Screenshot(unsigned long window)
  {
    const PixelBuffer shot = x11->Screenshot(window, 438, 100);
    return shot.Empty() ? PixelBuffer(438, 100) : shot;
  }

  // Differing pixels between the window and the editor's own pixel buffer.
  int ScreenMismatches()
  {
    const PixelBuffer shot = Screenshot(graphics->WindowID());
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 438; ++x)
        wrong += shot.Pixel(x, y) != graphics->GetCanvas().Pixel(x, y);
    return wrong;
  }

  bool ShowsCanvas()
  {
    return PumpUntil([this] { return ScreenMismatches() == 0; });
  }

  void Open()
  {
    std::string error;
    ASSERT_TRUE(graphics->OpenWindow(parent, &error)) << error;
    ASSERT_TRUE(PumpUntil([this] { return x11->Viewable(graphics->WindowID()); }));
  }

  // Sends a pointer event to the editor's window as the X server would.
  void SendButton(int type, unsigned button, int x, int y, unsigned state = 0, Time time = CurrentTime)
  {
    x11->SendButton(graphics->WindowID(), type, button, x, y, state, time);
  }

  void SendMotion(int x, int y, unsigned state) { x11->SendMotion(graphics->WindowID(), x, y, state); }

  bool Recorded(Kind kind)
  {
    return PumpUntil([this, kind] {
      for (const auto& e : plug->events)
        if (e.kind == kind)
          return true;
      return false;
    });
  }

  Display* host = nullptr;
  ::Window parent = 0;
};

constexpr int kX = 57, kY = 63; // centre of the "Attack" knob

TEST_F(X11WindowTest, OpensAnEmbeddedChildWindowShowingTheEditor)
{
  Open();
  const ::Window child = graphics->WindowID();
  ::Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(host, child, &root, &up, &children, &count));
  if (children)
    XFree(children);
  EXPECT_EQ(up, parent);

  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(host, child, &a));
  EXPECT_EQ(a.width, 438);
  EXPECT_EQ(a.height, 100);

  const Atom xembed = XInternAtom(host, "_XEMBED_INFO", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(host, child, xembed, 0, 2, False, xembed, &type, &format, &items, &after, &data),
            Success);
  ASSERT_EQ(items, 2u);
  EXPECT_EQ(reinterpret_cast<long*>(data)[1], 1) << "mapped flag";
  XFree(data);

  EXPECT_TRUE(ShowsCanvas()) << ScreenMismatches() << " pixels differ";
  // The canvas itself is the editor: the panel's grey, not the parent's colour.
  EXPECT_NE(Screenshot(child).Pixel(200, 5), 0xFF203040u);
}

TEST_F(X11WindowTest, SyntheticPointerEventsDriveAKnob)
{
  Open();
  ASSERT_TRUE(ShowsCanvas());
  plug->GetParam(0)->SetNormalizedValue(0.5);
  plug->RefreshParameterControls();
  ASSERT_TRUE(ShowsCanvas());
  const PixelBuffer before = Screenshot(graphics->WindowID());
  plug->events.clear();

  SendButton(ButtonPress, Button1, kX, kY);
  SendMotion(kX, kY - 32, Button1Mask);
  SendMotion(kX, kY - 64, Button1Mask);
  SendButton(ButtonRelease, Button1, kX, kY - 64, Button1Mask);
  ASSERT_TRUE(Recorded(Kind::End));
  EXPECT_EQ(plug->Kinds(),
            (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::Apply, Kind::Perform, Kind::Apply, Kind::End}));
  EXPECT_DOUBLE_EQ(plug->GetParam(0)->GetNormalizedValue(), 0.75);

  // The repaint shows the new frame, and only the knob changed.
  ASSERT_TRUE(ShowsCanvas()) << ScreenMismatches() << " pixels differ";
  const PixelBuffer after = Screenshot(graphics->WindowID());
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 438; ++x)
      (graphics->GetControl(1)->GetRECT().Contains(x, y) ? changedInside : changedOutside) +=
          after.Pixel(x, y) != before.Pixel(x, y);
  EXPECT_GT(changedInside, 20);
  EXPECT_EQ(changedOutside, 0);
}

TEST_F(X11WindowTest, WheelModifiersAndDoubleClickArriveAsEditorEvents)
{
  Open();
  plug->GetParam(0)->SetNormalizedValue(0.5);
  plug->RefreshParameterControls();
  plug->events.clear();

  for (int i = 0; i < 10; ++i)
  {
    SendButton(ButtonPress, Button4, kX, kY);
    SendButton(ButtonRelease, Button4, kX, kY);
  }
  ASSERT_TRUE(PumpUntil([this] { return plug->GetParam(0)->GetNormalizedValue() > 0.6 - 1e-9; }));
  EXPECT_NEAR(plug->GetParam(0)->GetNormalizedValue(), 0.6, 1e-12);
  for (int i = 0; i < 10; ++i)
    SendButton(ButtonPress, Button5, kX, kY, ControlMask);
  ASSERT_TRUE(PumpUntil([this] { return plug->GetParam(0)->GetNormalizedValue() < 0.59 + 1e-9; }));
  EXPECT_NEAR(plug->GetParam(0)->GetNormalizedValue(), 0.59, 1e-12);

  // Shift makes a drag ten times finer.
  plug->events.clear();
  SendButton(ButtonPress, Button1, kX, kY, 0, 1000);
  SendMotion(kX, kY - 64, Button1Mask | ShiftMask);
  SendButton(ButtonRelease, Button1, kX, kY - 64, Button1Mask, 1100);
  ASSERT_TRUE(Recorded(Kind::End));
  EXPECT_NEAR(plug->GetParam(0)->GetNormalizedValue(), 0.615, 1e-12);

  // A second press 200 ms after the first is a double-click: no edit, no change.
  plug->events.clear();
  SendButton(ButtonPress, Button1, kX, kY, 0, 5000);
  SendButton(ButtonRelease, Button1, kX, kY, Button1Mask, 5050);
  SendButton(ButtonPress, Button1, kX, kY, 0, 5200);
  SendMotion(kX, kY - 64, Button1Mask);
  SendButton(ButtonRelease, Button1, kX, kY - 64, Button1Mask, 5300);
  SendButton(ButtonPress, Button3, kX, kY, 0, 9000); // then a right-click, to know all arrived
  ASSERT_TRUE(Recorded(Kind::Menu));
  EXPECT_EQ(plug->Kinds(), (std::vector<Kind>{Kind::Begin, Kind::End, Kind::Menu}));
  EXPECT_NEAR(plug->GetParam(0)->GetNormalizedValue(), 0.615, 1e-12);

  // The Super key is Command: its click opens the menu too.
  plug->events.clear();
  SendButton(ButtonPress, Button1, kKnobLeft[5] + 32, kY, Mod4Mask, 20000);
  SendButton(ButtonRelease, Button1, kKnobLeft[5] + 32, kY, Button1Mask | Mod4Mask, 20050);
  ASSERT_TRUE(Recorded(Kind::Menu));
  EXPECT_EQ(plug->events.front().idx, 5);
  EXPECT_EQ(plug->Kinds(), std::vector<Kind>{Kind::Menu});

  // With Control as well.
  plug->events.clear();
  SendButton(ButtonPress, Button1, kKnobLeft[4] + 32, kY, ControlMask | Mod4Mask, 21000);
  SendMotion(kKnobLeft[4] + 32, kY - 64, Button1Mask | ControlMask | Mod4Mask);
  SendButton(ButtonRelease, Button1, kKnobLeft[4] + 32, kY - 64, Button1Mask | ControlMask | Mod4Mask, 21050);
  ASSERT_TRUE(Recorded(Kind::Menu));
  EXPECT_EQ(plug->events.front().idx, 4);
  EXPECT_EQ(plug->Kinds(), std::vector<Kind>{Kind::Menu});
}

TEST_F(X11WindowTest, ClosingAndReopeningKeepsControlsAndValues)
{
  Open();
  graphics->SetParameterFromPlug(3, 0.8);
  ASSERT_TRUE(ShowsCanvas());

  // Closing in the middle of a drag ends the edit.
  SendButton(ButtonPress, Button1, kX, kY);
  ASSERT_TRUE(Recorded(Kind::Begin));
  graphics->CloseWindow();
  EXPECT_EQ(plug->Kinds().back(), Kind::End);
  EXPECT_FALSE(graphics->WindowIsOpen());
  EXPECT_EQ(graphics->ConnectionFileDescriptor(), -1);
  ::Window root = 0, up = 0, *children = nullptr;
  unsigned count = 1;
  XSync(host, False);
  ASSERT_TRUE(XQueryTree(host, parent, &root, &up, &children, &count));
  if (children)
    XFree(children);
  EXPECT_EQ(count, 0u) << "the child window is gone";

  // Values that change while closed show when the editor comes back.
  graphics->SetParameterFromPlug(4, 0.1);
  Open();
  EXPECT_EQ(graphics->NControls(), 7);
  EXPECT_EQ(graphics->GetControl(4)->GetValue(), 0.8);
  EXPECT_EQ(graphics->GetControl(5)->GetValue(), 0.1);
  EXPECT_TRUE(ShowsCanvas()) << ScreenMismatches() << " pixels differ";
}

TEST_F(X11WindowTest, UnusableParentOrDisplayFailsWithAReason)
{
  std::string error;
  EXPECT_FALSE(graphics->OpenWindow(0x3fffff1, &error));
  EXPECT_NE(error.find("parent window"), std::string::npos) << error;
  EXPECT_FALSE(graphics->WindowIsOpen());

  const std::string display = X11TestHost::Server()->Display();
  setenv("DISPLAY", ":999", 1);
  error.clear();
  EXPECT_FALSE(graphics->OpenWindow(parent, &error));
  EXPECT_NE(error.find("cannot open the X display"), std::string::npos) << error;
  setenv("DISPLAY", display.c_str(), 1);

  // The editor still opens afterwards.
  Open();
}
} // namespace
