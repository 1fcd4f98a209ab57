#include "platform/vst3/Guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
struct Failure
{
  std::string condition;
  std::string file;
  int line;
};

std::vector<Failure> gFailures;

void recordFailure(const char* condition, const char* file, int line)
{
  gFailures.push_back({condition, file, line});
}

tresult checkedCall(const int* pointer, int& lineOfGuard)
{
  lineOfGuard = __LINE__ + 1;
  VST3_GUARD(pointer != nullptr, kInvalidArgument);
  return kResultOk;
}

class GuardTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gFailures.clear();
    mPrevious = setGuardHook(recordFailure);
  }
  void TearDown() override { setGuardHook(mPrevious); }

  GuardHook mPrevious = nullptr;
};

TEST_F(GuardTest, FailedGuardReturnsItsResultAndReportsWhere)
{
  int line = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(checkedCall(nullptr, line), kInvalidArgument);
  const std::string logged = testing::internal::GetCapturedStderr();
  ASSERT_EQ(gFailures.size(), 1u);
  EXPECT_EQ(gFailures[0].condition, "pointer != nullptr");
  EXPECT_NE(gFailures[0].file.find("GuardTest.cpp"), std::string::npos);
  EXPECT_EQ(gFailures[0].line, line);
  EXPECT_NE(logged.find("GuardTest.cpp:" + std::to_string(line)), std::string::npos) << logged;
  EXPECT_NE(logged.find("pointer != nullptr"), std::string::npos) << logged;
}

TEST_F(GuardTest, PassingGuardReportsNothing)
{
  int value = 1;
  int line = 0;
  EXPECT_EQ(checkedCall(&value, line), kResultOk);
  EXPECT_TRUE(gFailures.empty());
}

TEST_F(GuardTest, QuietGuardStillCallsTheHook)
{
  int line = 0;
  setGuardQuiet(true);
  testing::internal::CaptureStderr();
  checkedCall(nullptr, line);
  const std::string logged = testing::internal::GetCapturedStderr();
  setGuardQuiet(false);
  EXPECT_TRUE(logged.empty()) << logged;
  EXPECT_EQ(gFailures.size(), 1u);
}

TEST_F(GuardTest, SetGuardHookAnswersThePreviousHook)
{
  EXPECT_EQ(setGuardHook(nullptr), &recordFailure);
  EXPECT_EQ(setGuardHook(recordFailure), nullptr);
}
} // namespace
