/*
 * Drives IPlugBase through RecordingPlug, a plug-in with six parameters, and checks what saved
 * state, presets and editor edits do to their values. The state tests feed hand-built chunks to
 * LoadParameterState or compare the bytes SaveParameterState appends, one 8-byte double per
 * parameter in index order. The preset tests copy the current values into slots and restore them,
 * so the order of Set and snapshot calls decides what a slot holds. RecordingPlug logs applied
 * parameters with the lock state, RecordingGraphics logs what reaches the editor, and the
 * expectations read those logs.
 */
#include "tests/iplug/RecordingPlug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies the chunk into a vector so that two chunks compare by content.
std::vector<uint8_t> Bytes(const ByteChunk& chunk)
{
  return std::vector<uint8_t>(chunk.Data(), chunk.Data() + chunk.Size());
}

ByteChunk Doubles(std::initializer_list<double> values)
{
  ByteChunk chunk;
  for (double v : values)
    chunk.PutDouble(v);
  return chunk;
}

std::vector<double> Values(const IPlugBase& plug)
{
  std::vector<double> values;
  for (int i = 0; i < plug.NParams(); ++i)
    values.push_back(plug.GetParam(i)->Value());
  return values;
}

// Every parameter applied once, in index order, under the lock.
void ExpectAllAppliedInOrder(const RecordingPlug& plug)
{
  // A failed ASSERT leaves only this helper, not the calling test; it is needed here because the
  // loop indexes `applied` by parameter.
  ASSERT_EQ(plug.applied.size(), static_cast<size_t>(plug.NParams()));
  for (int i = 0; i < plug.NParams(); ++i)
  {
    EXPECT_EQ(plug.applied[i].index, i);
    EXPECT_TRUE(plug.applied[i].locked);
    // The value seen at the time of the call must equal the final one, so clamping has to be
    // finished before a parameter is applied.
    EXPECT_EQ(plug.applied[i].value, plug.GetParam(i)->Value());
  }
}

// Indexed by parameter; a change to the defaults in RecordingPlug must be repeated here and in the
// byte table of the save test.
const std::vector<double> kDefaults = {10, 10, 0, 2, -2, 0};
} // namespace

TEST(IPlugBaseTest, ConstructionGivesTheDeclaredShape)
{
  RecordingPlug plug;
  EXPECT_EQ(plug.NParams(), 6);
  // Six parameters have indexes 0 to 5, so 6 and -1 are the nearest misses on either side.
  EXPECT_EQ(plug.GetParam(6), nullptr);
  EXPECT_EQ(plug.GetParam(-1), nullptr);
  EXPECT_EQ(plug.NInChannels(), 1);
  EXPECT_EQ(plug.NOutChannels(), 1);
  EXPECT_EQ(plug.NPresets(), 1);
  EXPECT_EQ(plug.GetSampleRate(), 44100.0);
  EXPECT_FALSE(plug.IsBypassed());
  EXPECT_EQ(plug.GetEffectVersion(), 0x00010001);
  EXPECT_STREQ(plug.GetMfrName(), "Maker");
}

TEST(IPlugBaseStateTest, SaveWritesTheValuesLittleEndian)
{
  RecordingPlug plug;
  ByteChunk chunk;
  ASSERT_TRUE(plug.SaveParameterState(&chunk));
  // As IEEE doubles 10.0 is 0x4024000000000000, 2.0 is 0x4000000000000000 and -2.0 is
  // 0xC000000000000000; with the low byte first, the telling bytes come last in each group of
  // eight.
  const std::vector<uint8_t> expected = {
      0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0,    0x40, 0, 0, 0, 0, 0, 0, 0,    0xC0, 0, 0, 0, 0, 0, 0, 0, 0,
  };
  EXPECT_EQ(Bytes(chunk), expected);
}

TEST(IPlugBaseStateTest, SaveAppendsAfterWhatIsThere)
{
  RecordingPlug plug;
  ByteChunk chunk;
  chunk.PutInt32(7);
  ASSERT_TRUE(plug.SaveParameterState(&chunk));
  EXPECT_EQ(chunk.Size(), 4 + 48);
  double first = 0;
  chunk.GetDouble(&first, 4);
  EXPECT_EQ(first, 10.0);
}

TEST(IPlugBaseStateTest, LoadClampsIntoEachRange)
{
  RecordingPlug plug;
  const ByteChunk chunk = Doubles({500.0, -7.0, 3.0, 0.5, -4.5, 41.0});
  // The result is the position after the last byte read: 6 doubles of 8 bytes from position 0 give
  // 48.
  EXPECT_EQ(plug.LoadParameterState(&chunk, 0), 48);
  EXPECT_EQ(Values(plug), (std::vector<double>{100, 1, 0, 1, -4, 40}));
  ExpectAllAppliedInOrder(plug);
}

TEST(IPlugBaseStateTest, LoadFromAnOffset)
{
  RecordingPlug plug;
  ByteChunk chunk;
  chunk.PutInt32(0);
  for (double v : {20.0, 30.0, -10.0, 4.0, -1.0, 6.0})
    chunk.PutDouble(v);
  // The result counts from the start of the chunk, not from the offset: 4 + 48 = 52.
  EXPECT_EQ(plug.LoadParameterState(&chunk, 4), 52);
  EXPECT_EQ(Values(plug), (std::vector<double>{20, 30, -10, 4, -1, 6}));
}

TEST(IPlugBaseStateTest, ShortChunkGivesZeroToTheParameterWhereItEnds)
{
  RecordingPlug plug;
  // Differs from the default 0, so the test can tell a kept value from one reset to its default.
  plug.GetParam(2)->Set(-5.0);
  // 8 whole bytes for "Attack", 4 stray bytes where "Release" would be.
  ByteChunk chunk = Doubles({50.0});
  chunk.PutInt32(1);
  // The second double would need bytes 8 to 15, but the chunk ends after 12, so the load reports
  // failure although "Attack" has already taken its 50.
  EXPECT_EQ(plug.LoadParameterState(&chunk, 0), -1);
  // "Release" gets 0.0 clamped to its minimum; the rest keep their values.
  EXPECT_EQ(Values(plug), (std::vector<double>{50, 1, -5, 2, -2, 0}));
  ExpectAllAppliedInOrder(plug);
}

TEST(IPlugBaseStateTest, NegativeStartReadsNothingButAppliesAll)
{
  RecordingPlug plug;
  const ByteChunk chunk = Doubles({50.0});
  EXPECT_EQ(plug.LoadParameterState(&chunk, -1), -1);
  EXPECT_EQ(Values(plug), kDefaults);
  ExpectAllAppliedInOrder(plug);
}

TEST(IPlugBaseStateTest, NanKeepsTheValueInfinitiesClamp)
{
  RecordingPlug plug;
  const ByteChunk chunk = Doubles({kNaN, kInf, -kInf, kNaN, 1.0, -0.0});
  EXPECT_EQ(plug.LoadParameterState(&chunk, 0), 48);
  // 1.0 lies above the fifth parameter's maximum and becomes 0; -0.0 compares equal to the
  // expected 0.
  EXPECT_EQ(Values(plug), (std::vector<double>{10, 100, -40, 2, 0, 0}));
  for (double v : Values(plug))
    EXPECT_FALSE(std::isnan(v));
  ExpectAllAppliedInOrder(plug);
}

TEST(IPlugBaseStateTest, SaveAfterLoadWritesTheClampedValues)
{
  RecordingPlug plug;
  const ByteChunk in = Doubles({500.0, 10, 3.0, 0.5, -2, 0});
  plug.LoadParameterState(&in, 0);
  ByteChunk out;
  plug.SaveParameterState(&out);
  EXPECT_EQ(Bytes(out), Bytes(Doubles({100, 10, 0, 1, -2, 0})));
}

TEST(IPlugBasePresetTest, DefaultPresetHoldsTheCurrentValues)
{
  RecordingPlug plug(2);
  ASSERT_TRUE(plug.MakeDefaultPresetFromCurrent("-", 1));
  EXPECT_TRUE(plug.IsPresetInitialized(0));
  EXPECT_FALSE(plug.IsPresetInitialized(1));
  EXPECT_STREQ(plug.GetPresetName(0), "-");
  // A second call fills the next slot; without a name it is "Empty".
  ASSERT_TRUE(plug.MakeDefaultPresetFromCurrent(nullptr, 1));
  EXPECT_STREQ(plug.GetPresetName(1), "Empty");
  // Both slots are taken by now, so there is no room for a third preset.
  EXPECT_FALSE(plug.MakeDefaultPresetFromCurrent("x", 1));
  EXPECT_STREQ(plug.GetPresetName(7), "");
}

TEST(IPlugBasePresetTest, CountFillsThatManySlots)
{
  RecordingPlug plug(3);
  ASSERT_TRUE(plug.MakeDefaultPresetFromCurrent("p", 2));
  EXPECT_TRUE(plug.IsPresetInitialized(1));
  EXPECT_FALSE(plug.IsPresetInitialized(2));
}

TEST(IPlugBasePresetTest, RestoreLoadsAppliesAndRefreshesTheEditor)
{
  RecordingPlug plug(2);
  plug.MakeDefaultPresetFromCurrent("-", 1);
  plug.GetParam(0)->Set(70.0);
  plug.MakeDefaultPresetFromCurrent("seventy", 1);
  bool alive = false;
  auto* graphics = new RecordingGraphics(&alive, &plug.InstanceLock);
  plug.AttachEditorGraphics(graphics);
  // Attaching has already pushed all six values; without this the count after the restore would
  // include them.
  graphics->pushed.clear();

  plug.RestorePresetAt(0);
  EXPECT_EQ(Values(plug), kDefaults);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
  ExpectAllAppliedInOrder(plug);
  ASSERT_EQ(graphics->pushed.size(), 6u);
  // Parameter 0 runs from 1 to 100 with shape 2, so 10 sits at the square root of (10 - 1) / 99,
  // about 0.3015.
  EXPECT_DOUBLE_EQ(graphics->pushed[0].second, 0.30151134457776363);

  plug.applied.clear();
  plug.RestorePresetAt(1);
  EXPECT_EQ(plug.GetParam(0)->Value(), 70.0);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);
  EXPECT_FALSE(graphics->pushedUnlocked);
}

TEST(IPlugBasePresetTest, RestoreIgnoresMissingAndEmptySlots)
{
  RecordingPlug plug(2);
  plug.MakeDefaultPresetFromCurrent("-", 1);
  plug.GetParam(0)->Set(70.0);
  // Index 1 is within range but was never filled; the other three lie outside the two slots.
  for (int idx : {-1, 2, 1000, 1})
    plug.RestorePresetAt(idx);
  EXPECT_TRUE(plug.applied.empty());
  EXPECT_EQ(plug.GetParam(0)->Value(), 70.0);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
}

TEST(IPlugBaseEditorTest, GuiEditSetsInformsAndAppliesUnderTheLock)
{
  RecordingPlug plug;
  plug.SetParameterFromGUI(0, 0.5);
  // The shape squares the position: 1 + 99 * 0.5 * 0.5 = 25.75. The host is still told the
  // unshaped 0.5.
  EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 25.75);
  ASSERT_EQ(plug.informed.size(), 1u);
  EXPECT_EQ(plug.informed[0].index, 0);
  EXPECT_EQ(plug.informed[0].normalized, 0.5);
  EXPECT_TRUE(plug.informedBeforeApply);
  ASSERT_EQ(plug.applied.size(), 1u);
  EXPECT_TRUE(plug.applied[0].locked);
  EXPECT_DOUBLE_EQ(plug.applied[0].value, 25.75);
}

TEST(IPlugBaseEditorTest, GuiEditOfAnUnknownIndexDoesNothing)
{
  RecordingPlug plug;
  plug.SetParameterFromGUI(6, 0.5);
  plug.SetParameterFromGUI(-1, 0.5);
  EXPECT_TRUE(plug.applied.empty());
  EXPECT_TRUE(plug.informed.empty());
}

TEST(IPlugBaseEditorTest, AttachPushesValuesAndTheBaseOwnsTheGraphics)
{
  // Declared outside the inner block so that `second` can still be read after the plug is
  // destroyed.
  bool first = false, second = false;
  {
    RecordingPlug plug;
    plug.GetParam(2)->Set(-10.0);
    auto* graphics = new RecordingGraphics(&first, &plug.InstanceLock);
    plug.AttachEditorGraphics(graphics);
    EXPECT_EQ(plug.GetGUI(), graphics);
    ASSERT_EQ(graphics->pushed.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
      EXPECT_EQ(graphics->pushed[i].first, i);
      EXPECT_DOUBLE_EQ(graphics->pushed[i].second, plug.GetParam(i)->GetNormalizedValue());
    }
    EXPECT_FALSE(graphics->pushedUnlocked);

    // Attaching a replacement deletes the graphics held before, so `graphics` dangles from here
    // on.
    plug.AttachEditorGraphics(new RecordingGraphics(&second));
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
  }
  EXPECT_FALSE(second);
}
