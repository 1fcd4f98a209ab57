/*
 * Checks how a value selects a strip frame, and how mouse input becomes value changes and edit
 * events. Most tests call the editor's mouse handlers at fixed coordinates, then compare the
 * knob's value, the parameter's normalized value and the events the plug-in recorded. An edit is
 * expected to open with Begin, report each change as Perform then Apply, and close with End. Tests
 * that compare exact values or event lists set the start value first, which also clears the
 * record.
 */
#include "tests/graphics/EditorTestPlug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace
{
using Kind = EditorTestPlug::Kind;

// --- Frame choice ---------------------------------------------------------

struct FrameCase
{
  double value;
  int frame;
};

// Names the case in test listings and failure messages.
void PrintTo(const FrameCase& c, std::ostream* os)
{
  *os << "value " << c.value << ": frame " << c.frame;
}

class KnobFrameTest : public testing::TestWithParam<FrameCase>
{
};

// The expected frame is 1 + round(value * 42), kept within 1 to 43. For 0.5 that is 1 + 21 = 22.
// 1/84 gives exactly half a step and rounds up to frame 2, while the next smaller double stays on
// frame 1.
TEST_P(KnobFrameTest, ValueSelectsTheRoundedFrame)
{
  // A strip without pixels is enough, because the choice of frame depends on the value and the
  // frame count, not on the image.
  IBitmap strip(nullptr, 102, 43, false);
  EXPECT_EQ(strip.FrameForValue(GetParam().value), GetParam().frame);
}

// The values of 1e300 either way do not fit an int, so they pass only if the value is limited
// before it is converted to a frame number.
INSTANTIATE_TEST_SUITE_P(Values, KnobFrameTest,
                         testing::Values(FrameCase{0.0, 1}, FrameCase{1.0 / 84.0, 2},
                                         FrameCase{std::nextafter(1.0 / 84.0, 0.0), 1}, FrameCase{0.5, 22},
                                         FrameCase{1.0, 43}, FrameCase{0.30151134457776363, 14},
                                         FrameCase{std::nextafter(1.0, 0.0), 43}, FrameCase{-0.5, 1},
                                         FrameCase{-1e300, 1}, FrameCase{2.0, 43}, FrameCase{1e300, 43}));

TEST(KnobFrameTest, FrameRectanglesTileTheStrip)
{
  auto pixels = std::make_shared<PixelBuffer>(64, 43 * 64 + 5); // 5 spare rows are never shown
  // The frame height is the whole-number quotient: 2757 rows / 43 = 64, remainder 5.
  IBitmap vertical(pixels, 1, 43, false);
  EXPECT_EQ(vertical.FrameHeight(), 64);
  EXPECT_EQ(vertical.FrameRect(1), IRECT(0, 0, 64, 64));
  EXPECT_EQ(vertical.FrameRect(43), IRECT(0, 42 * 64, 64, 43 * 64));
  // Frame numbers start at 1, and numbers outside the strip fall back to the nearest end: 99 acts
  // as 43, and 0 as 1.
  EXPECT_EQ(vertical.FrameRect(99), vertical.FrameRect(43));
  EXPECT_EQ(vertical.FrameRect(0), vertical.FrameRect(1));
  // A horizontal strip divides its width instead: 30 / 3 = 10, so frame 2 covers columns 10 to 19,
  // the right edge being exclusive.
  IBitmap horizontal(std::make_shared<PixelBuffer>(30, 7), 2, 3, true);
  EXPECT_EQ(horizontal.FrameRect(2), IRECT(10, 0, 20, 7));
}

// --- Mouse behaviour on the editor's knobs ------------------------------

// The compressor's editor on a recording plug-in; knob k's centre is at
// (kKnobLeft[k] + 32, 63) and its frames are 64 pixels high.
class KnobMouseTest : public testing::Test
{
protected:
  KnobMouseTest()
    : plug(std::make_unique<EditorTestPlug>())
  {
    graphics = AttachTestEditor(plug.get());
    // The cast is unchecked and relies on the order of attachment: control 0 is the background and
    // control 1 the knob of parameter 0. SetUp() confirms the position before a test uses the
    // pointer.
    knob = static_cast<IKnobMultiControl*>(graphics->GetControl(1));
  }

  void SetUp() override
  {
    // These checks are here and not in the constructor because a fatal GoogleTest assertion
    // returns from its function, which a constructor does not allow.
    ASSERT_TRUE(graphics->ImagesLoaded()) << graphics->LoadError();
    ASSERT_EQ(knob->GetRECT(), IRECT(25, 31, 89, 95));
  }

  // Parameter 0's knob starts at `value`, with nothing recorded yet.
  void Start(double value)
  {
    plug->GetParam(0)->SetNormalizedValue(value);
    // The parameter is set directly, so the controls must be refreshed to take over the value. The
    // record is cleared last, to drop anything these two steps add.
    plug->RefreshParameterControls();
    plug->events.clear();
  }

  double ParamValue() const { return plug->GetParam(0)->GetNormalizedValue(); }

  // The centre of the rectangle checked in SetUp(): (25 + 89) / 2 = 57 and (31 + 95) / 2 = 63.
  static constexpr int kX = 57, kY = 63;
  std::unique_ptr<EditorTestPlug> plug;
  IGraphicsLinux* graphics = nullptr; // owned by the plug-in
  // Borrowed from the editor, so it must not be used once `plug` is gone.
  IKnobMultiControl* knob = nullptr;
};

// The buttons and keys a case holds, as " with ..." (empty for none).
std::string Modifiers(const IMouseMod& mod)
{
  std::string text;
  const std::pair<bool, const char*> held[] = {{mod.L, "left"},    {mod.R, "right"}, {mod.S, "Shift"},
                                               {mod.C, "Control"}, {mod.A, "Alt"},   {mod.Cmd, "Command"}};
  // The first held key brings " with " and later ones "+", so left and Shift give " with
  // left+Shift".
  for (const auto& h : held)
    if (h.first)
      text += (text.empty() ? " with " : "+") + std::string(h.second);
  return text;
}

struct DragCase
{
  double start;
  // Pixels from the press to the one drag event; positive is down, which lowers the value.
  int dy;
  IMouseMod mod;
  double expected;
};

// Names the case in test listings and failure messages.
void PrintTo(const DragCase& c, std::ostream* os)
{
  *os << "from " << c.start << ", " << c.dy << " pixels" << Modifiers(c.mod) << ": " << c.expected;
}

class KnobDragTest : public KnobMouseTest, public testing::WithParamInterface<DragCase>
{
};

// A full sweep takes four frame heights, 256 pixels, or ten times that with Shift or Control. So
// 64 pixels up from 0.5 adds 64 / 256 = 0.25, and 1000 pixels up with Control adds 1000 / 2560 =
// 0.390625.
TEST_P(KnobDragTest, DragMovesTheValueByTheGearedDistanceAndClamps)
{
  const DragCase& c = GetParam();
  Start(c.start);
  // The press is a plain left click in every case; the modifiers come with the drag event, so the
  // gearing must be read there.
  graphics->OnMouseDown(kX, kY, IMouseMod(true, false));
  graphics->OnMouseDrag(kX, kY + c.dy, c.mod);
  graphics->OnMouseUp(kX, kY + c.dy, IMouseMod());
  EXPECT_NEAR(knob->GetValue(), c.expected, 1e-12);
  EXPECT_NEAR(ParamValue(), c.expected, 1e-12);
}

// The arguments are left, right, Shift, Control, Alt and Command, in that order; trailing ones can
// be left out.
const IMouseMod kLeft(true, false);
const IMouseMod kShift(true, false, true, false);
const IMouseMod kControl(true, false, false, true);

INSTANTIATE_TEST_SUITE_P(Cases, KnobDragTest,
                         testing::Values(DragCase{0.5, -64, kLeft, 0.75},          // up one frame height: a quarter
                                         DragCase{0.5, 32, kLeft, 0.375},          // down half a frame height
                                         DragCase{0.5, -64, kControl, 0.525},      // ten times finer
                                         DragCase{0.5, -64, kShift, 0.525},        //
                                         DragCase{0.5, 64, kShift, 0.475},         //
                                         DragCase{0.9, -64, kLeft, 1.0},           // stops at 1
                                         DragCase{0.1, 64, kLeft, 0.0},            // stops at 0
                                         DragCase{0.0, -256, kLeft, 1.0},          // four heights sweep the whole range
                                         DragCase{0.0, -1000, kControl, 0.390625}, //
                                         DragCase{0.99, -64, kControl, 1.0}));

TEST_F(KnobMouseTest, SmallDragStepsAddUpAndSidewaysMovesChangeNothing)
{
  Start(0.25);
  graphics->OnMouseDown(kX, kY, kLeft);
  // Each event moves one pixel further up and is worth 1/256, so 64 of them add 0.25. An error
  // repeated in each step would show in the sum.
  for (int i = 1; i <= 64; ++i)
    graphics->OnMouseDrag(kX, kY - i, kLeft);
  EXPECT_NEAR(knob->GetValue(), 0.5, 1e-12);
  graphics->OnMouseDrag(kX + 30, kY - 64, kLeft);
  EXPECT_NEAR(knob->GetValue(), 0.5, 1e-12);
  graphics->OnMouseUp(kX + 30, kY - 64, IMouseMod());
  // Moving without a button held is no drag.
  graphics->OnMouseDrag(kX, kY + 40, IMouseMod());
  EXPECT_NEAR(knob->GetValue(), 0.5, 1e-12);
}

struct WheelCase
{
  double start;
  double notches; // per event, ten events
  IMouseMod mod;
  double expected;
};

// Names the case in test listings and failure messages.
void PrintTo(const WheelCase& c, std::ostream* os)
{
  *os << "from " << c.start << ", ten events of " << c.notches << " notches" << Modifiers(c.mod) << ": " << c.expected;
}

class KnobWheelTest : public KnobMouseTest, public testing::WithParamInterface<WheelCase>
{
};

// A notch is worth 0.01, or 0.001 with Shift or Control. Ten events of one notch take 0.5 to 0.6,
// and ten of three notches take it to 0.8.
TEST_P(KnobWheelTest, EachNotchMovesByTheStepAndTheValueClamps)
{
  const WheelCase& c = GetParam();
  Start(c.start);
  for (int i = 0; i < 10; ++i)
    graphics->OnMouseWheel(kX, kY, c.mod, c.notches);
  EXPECT_NEAR(knob->GetValue(), c.expected, 1e-12);
  EXPECT_NEAR(ParamValue(), c.expected, 1e-12);
}

const IMouseMod kNone;
// Unlike kShift and kControl above, these hold no button, as when the wheel is turned without a
// press.
const IMouseMod kWheelShift(false, false, true, false);
const IMouseMod kWheelControl(false, false, false, true);

INSTANTIATE_TEST_SUITE_P(Cases, KnobWheelTest,
                         testing::Values(WheelCase{0.5, 1, kNone, 0.6}, WheelCase{0.5, -1, kNone, 0.4},
                                         WheelCase{0.5, 1, kWheelControl, 0.51}, WheelCase{0.5, 1, kWheelShift, 0.51},
                                         WheelCase{0.5, -1, kWheelShift, 0.49}, WheelCase{0.95, 1, kNone, 1.0},
                                         WheelCase{0.05, -1, kNone, 0.0}, WheelCase{0.5, 3, kNone, 0.8}));

TEST_F(KnobMouseTest, WheelNotchIsOneEditOfItsOwn)
{
  Start(0.5);
  graphics->OnMouseWheel(kX, kY, kNone, 1);
  // With no drag under way, the wheel event has to open and close the edit itself.
  EXPECT_EQ(plug->Kinds(), (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::Apply, Kind::End}));
  // During a drag of the same knob it joins that edit.
  plug->events.clear();
  graphics->OnMouseDown(kX, kY, kLeft);
  // The press has already sent Begin and the release will send End, so the wheel may add only
  // Perform and Apply. A second pair would nest one edit inside another.
  graphics->OnMouseWheel(kX, kY, kNone, 1);
  graphics->OnMouseUp(kX, kY, kNone);
  EXPECT_EQ(plug->Kinds(), (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::Apply, Kind::End}));
}

TEST_F(KnobMouseTest, EditReachesThePlugInAsBeginPerformApplyUnderLockAndEnd)
{
  Start(0.5);
  graphics->OnMouseDown(kX, kY, kLeft);
  // The press alone opens the edit, before any value has changed.
  EXPECT_EQ(plug->Kinds(), std::vector<Kind>{Kind::Begin});
  graphics->OnMouseDrag(kX, kY - 64, kLeft);
  graphics->OnMouseDrag(kX, kY - 96, kLeft);
  graphics->OnMouseUp(kX, kY - 96, kNone);
  // This must be a fatal check, since the lines below index into the events and rely on this exact
  // order.
  ASSERT_EQ(plug->Kinds(),
            (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::Apply, Kind::Perform, Kind::Apply, Kind::End}));
  for (const auto& e : plug->events)
    EXPECT_EQ(e.idx, 0);
  EXPECT_DOUBLE_EQ(plug->events[1].value, 0.75);
  // Both drags count from the press at kY: 96 pixels up in all is 96 / 256 = 0.375, and 0.5 +
  // 0.375 = 0.875.
  EXPECT_DOUBLE_EQ(plug->events[3].value, 0.875);
  // For an Apply event, `value` tells whether the lock was held, not the parameter's value.
  EXPECT_EQ(plug->events[2].value, 1.0) << "applied under the instance lock";
  EXPECT_EQ(plug->events[4].value, 1.0) << "applied under the instance lock";
}

TEST_F(KnobMouseTest, DoubleClickLeavesTheValue)
{
  Start(0.3);
  graphics->OnMouseDown(kX, kY, kLeft);
  graphics->OnMouseUp(kX, kY, kNone);
  // The double-click event stands in for the second press, so no OnMouseDown comes before it.
  graphics->OnMouseDblClick(kX, kY, kLeft);
  graphics->OnMouseDrag(kX, kY - 64, kLeft); // the second press captures nothing
  graphics->OnMouseUp(kX, kY - 64, kNone);
  // Compared exactly, unlike the drag results: the value must not have been recalculated at all.
  EXPECT_EQ(knob->GetValue(), 0.3);
  EXPECT_EQ(ParamValue(), 0.3);
  EXPECT_EQ(plug->Kinds(), (std::vector<Kind>{Kind::Begin, Kind::End}));
}

struct MenuCase
{
  const char* name;
  IMouseMod mod;
  // When false, the click must start an ordinary edit instead.
  bool opensMenu;
};

// Names the case in test listings and failure messages.
void PrintTo(const MenuCase& c, std::ostream* os)
{
  *os << c.name;
}

class KnobMenuTest : public KnobMouseTest, public testing::WithParamInterface<MenuCase>
{
};

TEST_P(KnobMenuTest, RightOrCommandClickAsksForTheContextMenuAndStartsNoEdit)
{
  const MenuCase& c = GetParam();
  Start(0.5);
  // A point away from the knob's centre, so the menu event shows that the click position itself is
  // passed on.
  const int x = kKnobLeft[3] + 10, y = 40;
  graphics->OnMouseDown(x, y, c.mod);
  // Had the press captured the knob, this drag would move the value by a quarter and record an
  // edit.
  graphics->OnMouseDrag(x, y - 64, c.mod);
  graphics->OnMouseUp(x, y - 64, kNone);
  if (c.opensMenu)
  {
    ASSERT_EQ(plug->Kinds(), std::vector<Kind>{Kind::Menu});
    EXPECT_EQ(plug->events[0].idx, 3);
    EXPECT_EQ(plug->events[0].x, x);
    EXPECT_EQ(plug->events[0].y, y);
    // The background is control 0, so the knob of parameter 3 is control 4.
    EXPECT_EQ(graphics->GetControl(4)->GetValue(), plug->GetParam(3)->GetNormalizedValue());
  }
  else
  {
    // Only the ends are checked, because the drag puts Perform and Apply between them.
    EXPECT_EQ(plug->Kinds().front(), Kind::Begin);
    EXPECT_EQ(plug->Kinds().back(), Kind::End);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, KnobMenuTest,
    testing::Values(MenuCase{"right", IMouseMod(false, true), true},
                    MenuCase{"command", IMouseMod(true, false, false, false, false, true), true},
                    MenuCase{"shift command", IMouseMod(true, false, true, false, false, true), true},
                    MenuCase{"control command", IMouseMod(true, false, false, true, false, true), true},
                    MenuCase{"control shift alt command", IMouseMod(true, false, true, true, true, true), true},
                    MenuCase{"control", IMouseMod(true, false, false, true, false, false), false},
                    MenuCase{"alt", IMouseMod(true, false, false, false, true, false), false}),
    [](const testing::TestParamInfo<MenuCase>& info) {
      // GoogleTest takes only letters, digits and underscores in a case name, so "shift command"
      // becomes "shift_command".
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ')
          ch = '_';
      return name;
    });

TEST_F(KnobMouseTest, ClicksOutsideTheKnobsReachNoParameter)
{
  graphics->OnMouseDown(5, 5, kLeft); // background
  graphics->OnMouseDrag(5, -60, kLeft);
  graphics->OnMouseUp(5, -60, kNone);
  graphics->OnMouseDown(600, 50, kLeft); // outside the editor
  graphics->OnMouseUp(600, 50, kNone);
  graphics->OnMouseDown(5, 5, IMouseMod(false, true)); // right-click on the background
  graphics->OnMouseWheel(5, 5, kNone, 1);
  // The record was not cleared first, so attaching the editor must not have recorded anything
  // either.
  EXPECT_TRUE(plug->events.empty());
}

// A control appended over a knob takes the click: hit testing runs from the
// last control to the first.
TEST_F(KnobMouseTest, LaterControlsTakeTheClickFirst)
{
  IBitmap strip = knob->GetBitmap();
  // The new knob starts 32 pixels further right and so covers the right half of the first one. At
  // kX + 10 the two overlap; at kX - 10 only the first is hit.
  graphics->AttachEditorControl(new IKnobMultiControl(plug.get(), kKnobLeft[0] + 32, kKnobTop, 5, &strip));
  EXPECT_EQ(graphics->FindControl(kX + 10, kY), 7);
  EXPECT_EQ(graphics->FindControl(kX - 10, kY), 1);
  EXPECT_EQ(graphics->FindControl(5, 5), 0);
  EXPECT_EQ(graphics->FindControl(-1, 5), -1);
  graphics->OnMouseDown(kX + 10, kY, kLeft);
  graphics->OnMouseUp(kX + 10, kY, kNone);
  ASSERT_FALSE(plug->events.empty());
  // The new knob is bound to parameter 5 and the covered one to parameter 0, so the index tells
  // which of them took the click.
  EXPECT_EQ(plug->events.front().idx, 5);
}

TEST_F(KnobMouseTest, ReleasingTheCaptureEndsTheEdit)
{
  Start(0.5);
  graphics->OnMouseDown(kX, kY, kLeft);
  ASSERT_TRUE(graphics->HasMouseCapture());
  graphics->ReleaseMouseCapture();
  EXPECT_FALSE(graphics->HasMouseCapture());
  EXPECT_EQ(plug->Kinds(), (std::vector<Kind>{Kind::Begin, Kind::End}));
  // With nothing captured a release does nothing, so the edit does not get a second End.
  graphics->ReleaseMouseCapture();
  EXPECT_EQ(plug->events.size(), 2u);
}
} // namespace
