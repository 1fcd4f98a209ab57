/*
 * Tests the VST3_GUARD check and the guardedCall exception barrier, which turn a failed condition
 * or a thrown exception into a result code and report it to a hook. The fixture installs a hook
 * that appends to gFailures, and the tests then compare the recorded condition, file and line with
 * what the failing call noted about itself. Quiet mode silences stderr but not the hook, so it
 * must be switched back off after use.
 */
#include "platform/vst3/Guard.h"

#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <stdexcept>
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

// Global because recordFailure takes no context argument. SetUp clears it, so each test counts its
// own failures from zero.
std::vector<Failure> gFailures;

void recordFailure(const char* condition, const char* file, int line)
{
  // The texts are copied into strings, so they can be compared after the reporting call has
  // returned.
  gFailures.push_back({condition, file, line});
}

tresult checkedCall(const int* pointer, int& lineOfGuard)
{
  // Names the line of the guard right below, so the two lines must stay adjacent or the line
  // checks fail.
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
  // Each call answers the hook it replaces: first the recorder, then null. The second call also
  // puts the recorder back.
  EXPECT_EQ(setGuardHook(nullptr), &recordFailure);
  EXPECT_EQ(setGuardHook(recordFailure), nullptr);
}

// A host entry point's work, failing the way `how` says.
enum class Throws
{
  None,
  StdException,
  OutOfMemory,
  Other
};

tresult entryPoint(Throws how, int& lineOfCall)
{
  // The reported line is expected to be that of the guardedCall below, not of the throw inside the
  // lambda, so nothing may come between these two lines.
  lineOfCall = __LINE__ + 1;
  return guardedCall(kInternalError, kOutOfMemory, [&]() -> tresult {
    if (how == Throws::StdException)
      throw std::runtime_error("disk on fire");
    if (how == Throws::OutOfMemory)
      throw std::bad_alloc();
    // An int carries no message, so its case expects the report to say "unknown".
    if (how == Throws::Other)
      throw 7;
    return kResultTrue;
  });
}

struct CaughtCase
{
  const char* label;
  Throws how;
  tresult expected;
  const char* reported; // part of the reported condition, or null: no report
};

void PrintTo(const CaughtCase& c, std::ostream* os)
{
  *os << c.label;
}

class GuardedCallTest : public GuardTest, public ::testing::WithParamInterface<CaughtCase>
{
};

TEST_P(GuardedCallTest, AnswersTheBodyOrReportsTheExceptionAtTheCall)
{
  const CaughtCase& c = GetParam();
  setGuardQuiet(true);
  int line = 0;
  // Starts at a value that no case expects, so a result that was never assigned can't pass.
  tresult result = kResultFalse;
  EXPECT_NO_THROW(result = entryPoint(c.how, line));
  setGuardQuiet(false);
  EXPECT_EQ(result, c.expected);
  if (!c.reported)
  {
    EXPECT_TRUE(gFailures.empty());
    return;
  }
  ASSERT_EQ(gFailures.size(), 1u);
  EXPECT_NE(gFailures[0].condition.find(c.reported), std::string::npos) << gFailures[0].condition;
  EXPECT_NE(gFailures[0].file.find("GuardTest.cpp"), std::string::npos);
  EXPECT_EQ(gFailures[0].line, line);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardedCallTest,
                         ::testing::Values(CaughtCase{"NoException", Throws::None, kResultTrue, nullptr},
                                           CaughtCase{"StdException", Throws::StdException, kInternalError,
                                                      "disk on fire"},
                                           CaughtCase{"OutOfMemory", Throws::OutOfMemory, kOutOfMemory, "bad_alloc"},
                                           CaughtCase{"AnythingElse", Throws::Other, kInternalError, "unknown"}),
                         [](const ::testing::TestParamInfo<CaughtCase>& info) { return info.param.label; });

TEST_F(GuardTest, GuardedCallWithOneErrorResultAnswersItForEveryException)
{
  setGuardQuiet(true);
  // With no separate out-of-memory result given, bad_alloc gets the general one.
  EXPECT_EQ(guardedCall(kInternalError, []() -> tresult { throw std::bad_alloc(); }), kInternalError);
  EXPECT_EQ(guardedCall(static_cast<int*>(nullptr), []() -> int* { throw 1; }), nullptr);
  bool ran = false;
  // A void body has no result to check, so the flag and the third report show that it ran and that
  // its exception was caught.
  guardedCall([&] {
    ran = true;
    throw std::logic_error("void entry point");
  });
  setGuardQuiet(false);
  EXPECT_TRUE(ran);
  ASSERT_EQ(gFailures.size(), 3u);
  EXPECT_NE(gFailures[2].condition.find("void entry point"), std::string::npos);
}
} // namespace
