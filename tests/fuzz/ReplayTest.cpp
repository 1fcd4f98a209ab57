// Replays every committed input of one fuzz target, its seed corpus and the
// regression inputs of fixed findings, as ordinary test cases: a broken
// promise fails the case instead of aborting.
#include "tests/fuzz/FuzzHost.h"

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

class Replay : public ::testing::TestWithParam<std::string>
{
};

TEST_P(Replay, KeepsEveryPromise)
{
  std::ifstream file(GetParam(), std::ios::binary);
  ASSERT_TRUE(file) << GetParam();
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  FuzzHost::SetFailureHandler(FailCurrentTest);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  FuzzHost::SetFailureHandler(nullptr);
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
