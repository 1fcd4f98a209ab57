#include "tests/graphics/EditorTestPlug.h"
#include "tests/graphics/TestImages.h"

#include "platform/iplug/graphics/PngDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace
{
// The editor of a fresh plug-in instance, drawn once, beside the decoded
// source images to compare it with.
class EditorDrawTest : public testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(DecodePngFile(SourceImagesFolder() + "/Background.png", &background, &error)) << error;
    ASSERT_TRUE(DecodePngFile(SourceImagesFolder() + "/KNB02uni43.png", &strip, &error)) << error;
    plug = std::make_unique<EditorTestPlug>();
    graphics = AttachTestEditor(plug.get());
    ASSERT_TRUE(graphics->ImagesLoaded()) << graphics->LoadError();
    // A new editor waits to be drawn whole.
    IRECT dirty;
    ASSERT_TRUE(graphics->CollectDirty(&dirty));
    ASSERT_EQ(dirty, IRECT(0, 0, 438, 100));
    graphics->Draw(dirty);
  }

  // What the editor must show at (x, y) when knob `k` (or no knob, -1)
  // covers it with frame `frame`.
  uint32_t Expected(int x, int y, int k, int frame) const
  {
    const uint32_t under = background.Pixel(x, y);
    if (k < 0)
      return under;
    const int fh = strip.Height() / 43;
    return PixelBuffer::Over(strip.Pixel(x - kKnobLeft[k], (frame - 1) * fh + (y - kKnobTop)), under);
  }

  // Counts the pixels of knob k's rectangle that differ from frame `frame`.
  int KnobMismatches(int k, int frame) const
  {
    const IRECT r = graphics->GetControl(k + 1)->GetRECT();
    int wrong = 0;
    for (int y = r.T; y < r.B; ++y)
      for (int x = r.L; x < r.R; ++x)
        wrong += graphics->GetCanvas().Pixel(x, y) != Expected(x, y, k, frame);
    return wrong;
  }

  PixelBuffer background, strip;
  std::unique_ptr<EditorTestPlug> plug;
  IGraphicsLinux* graphics = nullptr; // owned by the plug-in
};

TEST_F(EditorDrawTest, LayoutFollowsTheImages)
{
  ASSERT_EQ(graphics->NControls(), 7);
  EXPECT_EQ(graphics->GetControl(0)->GetRECT(), IRECT(0, 0, 438, 100));
  EXPECT_EQ(graphics->GetControl(0)->ParamIdx(), -1);
  const int w = strip.Width(), fh = strip.Height() / 43;
  for (int k = 0; k < 6; ++k)
  {
    EXPECT_EQ(graphics->GetControl(k + 1)->GetRECT(), IRECT(kKnobLeft[k], 31, kKnobLeft[k] + w, 31 + fh));
    EXPECT_EQ(graphics->GetControl(k + 1)->ParamIdx(), k);
  }
  EXPECT_EQ(graphics->FPS(), 25);
  EXPECT_STREQ(graphics->GetBundleID(), "com.Pellamor.vst3.EditorTest");
}

TEST_F(EditorDrawTest, FreshEditorShowsTheBackgroundAndEachKnobAtItsDefaultFrame)
{
  // Background outside the knobs, pixel for pixel.
  int wrong = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 438; ++x)
      if (graphics->FindControl(x, y) == 0)
        wrong += graphics->GetCanvas().Pixel(x, y) != Expected(x, y, -1, 0);
  EXPECT_EQ(wrong, 0);

  for (int k = 0; k < 6; ++k)
  {
    const auto* knob = static_cast<const IKnobMultiControl*>(graphics->GetControl(k + 1));
    const double v = plug->GetParam(k)->GetNormalizedValue();
    EXPECT_EQ(knob->GetValue(), v) << "knob " << k;
    EXPECT_EQ(KnobMismatches(k, knob->CurrentFrame()), 0) << "knob " << k;
  }
  // "Attack": 10 ms of 1..100 with shape 2 is 0.3015..., frame 14, which
  // differs visibly from its neighbours.
  EXPECT_NEAR(plug->GetParam(0)->GetNormalizedValue(), 0.30151134457776363, 1e-15);
  EXPECT_EQ(static_cast<const IKnobMultiControl*>(graphics->GetControl(1))->CurrentFrame(), 14);
  EXPECT_EQ(KnobMismatches(0, 14), 0);
  EXPECT_GT(KnobMismatches(0, 13), 20);
  EXPECT_GT(KnobMismatches(0, 15), 20);
}

TEST_F(EditorDrawTest, AutomationRepaintsOnlyItsKnob)
{
  IRECT dirty;
  EXPECT_FALSE(graphics->CollectDirty(&dirty)) << "drawn once, nothing waits";
  // "Threshold" starts at its top (0 dB, normalised 1) and moves to the bottom.
  ASSERT_EQ(plug->GetParam(2)->GetNormalizedValue(), 1.0);
  graphics->SetParameterFromPlug(2, 0.0);
  ASSERT_TRUE(graphics->CollectDirty(&dirty));
  EXPECT_EQ(dirty, graphics->GetControl(3)->GetRECT());
  graphics->Draw(dirty);
  EXPECT_EQ(KnobMismatches(2, 1), 0);
  EXPECT_FALSE(graphics->CollectDirty(&dirty));
  // The same value again changes nothing to repaint.
  graphics->SetParameterFromPlug(2, 0.0);
  EXPECT_FALSE(graphics->CollectDirty(&dirty));
  // A value for no knob's parameter neither.
  graphics->SetParameterFromPlug(17, 0.5);
  EXPECT_FALSE(graphics->CollectDirty(&dirty));
}

// The audio thread pushes automation while the editor repaints: the last
// value pushed is what the next repaint shows.
TEST_F(EditorDrawTest, ValuesPushedFromAnotherThreadReachTheNextRepaint)
{
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int i = 0; i <= 2000; ++i)
      graphics->SetParameterFromPlug(i % 6, (i % 43) / 42.0);
    done = true;
  });
  IRECT dirty;
  while (!done)
    if (graphics->CollectDirty(&dirty))
      graphics->Draw(dirty);
  audio.join();
  if (graphics->CollectDirty(&dirty))
    graphics->Draw(dirty);
  for (int k = 0; k < 6; ++k)
  {
    const int last = 1998 + k - (k > 2 ? 6 : 0); // the last i with i % 6 == k
    const double v = (last % 43) / 42.0;
    EXPECT_EQ(graphics->GetControl(k + 1)->GetValue(), v) << "knob " << k;
    EXPECT_EQ(KnobMismatches(k, last % 43 + 1), 0) << "knob " << k;
  }
}

TEST_F(EditorDrawTest, StateRestoreRefreshesEveryKnob)
{
  for (int k = 0; k < 6; ++k)
    plug->GetParam(k)->SetNormalizedValue(k / 5.0);
  plug->RefreshParameterControls();
  IRECT dirty;
  ASSERT_TRUE(graphics->CollectDirty(&dirty));
  graphics->Draw(dirty);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(KnobMismatches(k, IBitmap(nullptr, 0, 43, false).FrameForValue(k / 5.0)), 0) << "knob " << k;
}

TEST_F(EditorDrawTest, RedrawingPartOfTheEditorKeepsTheRest)
{
  const PixelBuffer before = graphics->GetCanvas();
  graphics->SetParameterFromPlug(0, 1.0);
  graphics->Draw(IRECT(0, 0, 57, 100)); // the left half of the Attack knob only
  const PixelBuffer& after = graphics->GetCanvas();
  int changedRight = 0, changedLeft = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 438; ++x)
      (x < 57 ? changedLeft : changedRight) += after.Pixel(x, y) != before.Pixel(x, y);
  EXPECT_EQ(changedRight, 0);
  EXPECT_GT(changedLeft, 20);
}

// --- Images that can't be loaded ----------------------------------------

TEST(EditorMissingImagesTest, MissingImagesLeaveAnEmptyEditorThatSaysWhy)
{
  auto plug = std::make_unique<EditorTestPlug>();
  IGraphicsLinux* g =
      AttachTestEditor(plug.get(), "resources/img/NoBackground.png", "resources/img/NoKnob.png", 9101, 9102);
  EXPECT_FALSE(g->ImagesLoaded());
  EXPECT_NE(g->LoadError().find("NoBackground.png"), std::string::npos) << g->LoadError();
  EXPECT_NE(g->LoadError().find("NoKnob.png"), std::string::npos) << g->LoadError();
  ASSERT_EQ(g->NControls(), 7);
  EXPECT_TRUE(g->GetControl(0)->GetRECT().Empty());
  EXPECT_TRUE(g->GetControl(1)->GetRECT().Empty());
  // Values still arrive and drawing is harmless.
  g->SetParameterFromPlug(0, 0.7);
  EXPECT_EQ(g->GetControl(1)->GetValue(), 0.7);
  g->Draw(IRECT(0, 0, 438, 100));
  EXPECT_EQ(g->GetCanvas().Pixel(100, 50), 0xFF000000u);
  g->OnMouseDown(57, 63, IMouseMod(true, false));
  g->OnMouseDrag(57, 0, IMouseMod(true, false));
  g->OnMouseUp(57, 0, IMouseMod());
  EXPECT_TRUE(plug->events.empty());
  std::string error;
  EXPECT_FALSE(g->OpenWindow(1, &error));
  EXPECT_NE(error.find("NoKnob.png"), std::string::npos) << error;
}

TEST(EditorMissingImagesTest, WrongExtensionOrCorruptFileIsReported)
{
  const std::string corrupt = TestResourcesFolder() + "/CorruptKnob.png";
  std::vector<unsigned char> bytes = ReadFile(SourceImagesFolder() + "/KNB02uni43.png");
  bytes.resize(bytes.size() / 3);
  WriteFile(corrupt, bytes);
  auto plug = std::make_unique<EditorTestPlug>();
  IGraphicsLinux* g =
      AttachTestEditor(plug.get(), "resources/img/Background.gif", "resources/img/CorruptKnob.png", 9103, 9104);
  std::remove(corrupt.c_str());
  EXPECT_FALSE(g->ImagesLoaded());
  EXPECT_NE(g->LoadError().find("Background.gif\" is not a PNG file name"), std::string::npos) << g->LoadError();
  EXPECT_NE(g->LoadError().find("CorruptKnob.png could not be decoded"), std::string::npos) << g->LoadError();
}
} // namespace
