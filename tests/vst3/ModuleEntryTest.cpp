/*
 * Exercises the counted ModuleEntry and ModuleExit pair, and the uncounted bundleEntry and
 * bundleExit pair, against fake plug-in hooks defined here. The hooks count their calls and answer
 * from globals, so a test can make initialisation or teardown fail. The entry count outlives a
 * test, so each one must end with the module fully exited.
 */
#include "platform/vst3/ModuleEntry.h"

#include <gtest/gtest.h>

namespace
{
// Globals, because the hooks take no argument through which a test could pass its own state.
int gInitCalls = 0;
int gDeinitCalls = 0;
bool gInitResult = true;
bool gDeinitResult = true;
} // namespace

// The plug-in's module hooks, as counting fakes.
bool InitPluginModule()
{
  ++gInitCalls;
  return gInitResult;
}

bool DeinitPluginModule()
{
  ++gDeinitCalls;
  return gDeinitResult;
}

namespace
{
class ModuleEntryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gInitCalls = 0;
    gDeinitCalls = 0;
    gInitResult = true;
    gDeinitResult = true;
  }
  void TearDown() override
  {
    // Every test leaves the module as it found it: not entered.
    gDeinitResult = true;
    EXPECT_FALSE(ModuleExit()) << "the test left an entry open";
  }

  // Only its address is used, as the module handle.
  int mHandle = 0;
};

TEST_F(ModuleEntryTest, ExitWithoutEntryAnswersFalseAndTearsNothingDown)
{
  EXPECT_FALSE(ModuleExit());
  EXPECT_EQ(gDeinitCalls, 0);
}

TEST_F(ModuleEntryTest, OnePairInitialisesAndTearsDownOnce)
{
  ASSERT_TRUE(ModuleEntry(&mHandle));
  EXPECT_EQ(gInitCalls, 1);
  EXPECT_EQ(Steinberg::moduleHandle(), &mHandle);
  ASSERT_TRUE(ModuleExit());
  EXPECT_EQ(gDeinitCalls, 1);
  EXPECT_EQ(Steinberg::moduleHandle(), nullptr);
}

TEST_F(ModuleEntryTest, NestedPairsInitialiseOnlyFirstAndTearDownOnlyLast)
{
  // The entries count 1, 2, 3 and the exits 2, 1, 0. Only the step up to 1 and the step down to 0
  // call a hook.
  ASSERT_TRUE(ModuleEntry(&mHandle));
  ASSERT_TRUE(ModuleEntry(&mHandle));
  ASSERT_TRUE(ModuleEntry(&mHandle));
  EXPECT_EQ(gInitCalls, 1);
  ASSERT_TRUE(ModuleExit());
  ASSERT_TRUE(ModuleExit());
  EXPECT_EQ(gDeinitCalls, 0);
  EXPECT_EQ(Steinberg::moduleHandle(), &mHandle);
  ASSERT_TRUE(ModuleExit());
  EXPECT_EQ(gDeinitCalls, 1);
  EXPECT_FALSE(ModuleExit());
  EXPECT_EQ(gDeinitCalls, 1);
  // A new first entry initialises again.
  ASSERT_TRUE(ModuleEntry(&mHandle));
  EXPECT_EQ(gInitCalls, 2);
  ASSERT_TRUE(ModuleExit());
  EXPECT_EQ(gDeinitCalls, 2);
}

TEST_F(ModuleEntryTest, FailedFirstEntryCountsNothing)
{
  gInitResult = false;
  EXPECT_FALSE(ModuleEntry(&mHandle));
  EXPECT_EQ(gInitCalls, 1);
  // The host's unload path still calls ModuleExit.
  EXPECT_FALSE(ModuleExit());
  EXPECT_EQ(gDeinitCalls, 0);
  gInitResult = true;
  ASSERT_TRUE(ModuleEntry(&mHandle));
  EXPECT_EQ(gInitCalls, 2);
  ASSERT_TRUE(ModuleExit());
}

TEST_F(ModuleEntryTest, FailedTearDownAnswersFalseAndKeepsTheModule)
{
  ASSERT_TRUE(ModuleEntry(&mHandle));
  gDeinitResult = false;
  EXPECT_FALSE(ModuleExit());
  EXPECT_EQ(gDeinitCalls, 1);
  EXPECT_EQ(Steinberg::moduleHandle(), &mHandle) << "bundleExit stops when the plug-in's hook says no";
  gDeinitResult = true;
  // The failed ModuleExit has already given up its entry, so another one would answer false.
  // Calling bundleExit directly is what clears the handle.
  EXPECT_TRUE(bundleExit());
  EXPECT_EQ(Steinberg::moduleHandle(), nullptr);
}

TEST_F(ModuleEntryTest, BundleHooksCallThePluginHooksEveryTime)
{
  // There is no nesting count here: three rounds give three calls of each hook.
  for (int i = 1; i <= 3; ++i)
  {
    ASSERT_TRUE(bundleEntry(&mHandle));
    EXPECT_EQ(gInitCalls, i);
    EXPECT_EQ(Steinberg::moduleHandle(), &mHandle);
    ASSERT_TRUE(bundleExit());
    EXPECT_EQ(gDeinitCalls, i);
  }
  gInitResult = false;
  EXPECT_FALSE(bundleEntry(&mHandle)) << "bundleEntry answers the hook's result";
  EXPECT_TRUE(bundleExit());
}
} // namespace
