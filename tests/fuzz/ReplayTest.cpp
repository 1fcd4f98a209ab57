// Replays every committed input of one fuzz target, its seed corpus and the
// regression inputs of fixed findings, as ordinary test cases: a broken
// promise fails the case instead of aborting. Each input also gives the same
// observations in a new instance and in one every other input ran in.
#include "tests/fuzz/FuzzHost.h"
#include "tests/fuzz/KeptInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
// Every regular file of the target's corpus and regression folders, dot
// files excepted, sorted.
std::vector<std::string> InputFiles()
{
  std::vector<std::string> files;
  for (const std::string dir : {VESK_FUZZ_CORPUS_DIR, VESK_FUZZ_REGRESSION_DIR})
  {
    DIR* handle = ::opendir(dir.c_str());
    if (!handle)
      continue;
    while (const dirent* entry = ::readdir(handle))
      if (entry->d_name[0] != '.' && entry->d_type != DT_DIR)
        files.push_back(dir + "/" + entry->d_name);
    ::closedir(handle);
  }
  std::sort(files.begin(), files.end());
  return files;
}

void FailCurrentTest(const char* message)
{
  ADD_FAILURE() << "fuzz finding: " << message;
}

std::vector<uint8_t> Read(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Runs `bytes` as the fuzzer does and answers what it observed.
uint64_t RunInput(const std::vector<uint8_t>& bytes)
{
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return FuzzHost::Observed();
}

class Replay : public ::testing::TestWithParam<std::string>
{
protected:
  void SetUp() override { FuzzHost::SetFailureHandler(FailCurrentTest); }
  void TearDown() override { FuzzHost::SetFailureHandler(nullptr); }
};

TEST_P(Replay, KeepsEveryPromise)
{
  RunInput(Read(GetParam()));
}

TEST_P(Replay, ObservesTheSameInANewAndAUsedInstance)
{
  const std::vector<uint8_t> bytes = Read(GetParam());
  KeptInstance::Discard();
  const uint64_t fresh = RunInput(bytes);
  std::vector<std::string> others = InputFiles();
  for (const std::string& path : others)
    RunInput(Read(path));
  EXPECT_EQ(RunInput(bytes), fresh) << "after every committed input";
  for (auto path = others.rbegin(); path != others.rend(); ++path)
    RunInput(Read(*path));
  EXPECT_EQ(RunInput(bytes), fresh) << "after every committed input, backwards";
  EXPECT_EQ(RunInput(bytes), fresh) << "right after itself";
}

// "corpus_<file>" or "regressions_<file>", with every other character an underscore.
std::string InputName(const ::testing::TestParamInfo<std::string>& info)
{
  const std::string& path = info.param;
  const size_t slash = path.rfind('/');
  const size_t parent = path.rfind('/', slash - 1);
  const size_t grand = path.rfind('/', parent - 1);
  std::string name = path.substr(grand + 1, parent - grand - 1) + "_" + path.substr(slash + 1);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Replay, ::testing::ValuesIn(InputFiles()), InputName);
} // namespace
