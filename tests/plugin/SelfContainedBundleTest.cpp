// The bundle as users copy it to machines that have only what every Linux
// desktop has: what the module asks of the system, what it ships beside
// itself, and a copy of it run by a separate host with the system's SLEEF
// hidden.
#include "tests/plugin/DynamicSection.h"
#include "tests/plugin/PluginFixture.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace PluginTest
{
namespace
{
namespace fs = std::filesystem;

// glibc, libstdc++, libgcc, libX11, libpng16 and zlib.
const std::set<std::string> kSystemLibraries = {
    "libc.so.6",      "libm.so.6",     "libpthread.so.0", "libdl.so.2",     "librt.so.1", "ld-linux-x86-64.so.2",
    "libstdc++.so.6", "libgcc_s.so.1", "libX11.so.6",     "libpng16.so.16", "libz.so.1"};
// What the bundle may carry beside the module.
const std::set<std::string> kShippable = {"libsleef.so.3"};

// Names are matched by prefix because the version after it varies. Without VESK_INSTRUMENTED_BUILD
// the answer is false for every name, so a sanitizer runtime in an ordinary build counts as
// foreign.
bool IsSanitizerRuntime(const std::string& name)
{
#ifdef VESK_INSTRUMENTED_BUILD
  for (const char* prefix : {"libasan.so", "libubsan.so", "libtsan.so", "libclang_rt."})
    if (name.rfind(prefix, 0) == 0)
      return true;
#endif
  (void)name;
  return false;
}

// A failed lookup is recorded as a non-fatal failure and the empty path is still returned, since
// gtest's ASSERT macros cannot be used in a function that returns a value.
std::string ModulePath(const std::string& bundle)
{
  std::string error;
  const std::string path = Vst3Module::LibraryPathFor(bundle, &error);
  EXPECT_FALSE(path.empty()) << error;
  return path;
}

std::string ReadFile(const std::string& path)
{
  // A file that cannot be opened reads as an empty string, so a missing licence fails the text
  // searches below.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

TEST(SelfContainedBundle, ModuleNeedsOnlyDesktopLibrariesAndWhatItShips)
{
  const std::string module = ModulePath(BundlePath());
  const fs::path folder = fs::path(module).parent_path();
  DynamicSection dynamic;
  std::string error;
  ASSERT_TRUE(ReadDynamicSection(module, &dynamic, &error)) << error;

  std::vector<std::string> shipped, foreign;
  for (const std::string& name : dynamic.needed)
  {
    if (kSystemLibraries.count(name) || IsSanitizerRuntime(name))
      continue;
    // Being on the shippable list is not enough: the file must lie beside the module. Otherwise
    // the loader would have to find it on the user's system, so it counts as foreign.
    if (kShippable.count(name) && fs::is_regular_file(folder / name))
      shipped.push_back(name);
    else
      foreign.push_back(name);
  }
  EXPECT_TRUE(foreign.empty()) << "needed from the system: " << ::testing::PrintToString(foreign);

  EXPECT_TRUE(dynamic.rPath.empty()) << "DT_RPATH would outrank LD_LIBRARY_PATH: "
                                     << ::testing::PrintToString(dynamic.rPath);
#ifdef VESK_INSTRUMENTED_BUILD
  // An instrumented build may carry further run paths, so $ORIGIN only has to be among them; the
  // ordinary build below must have it as its single entry.
  EXPECT_NE(std::find(dynamic.runPath.begin(), dynamic.runPath.end(), "$ORIGIN"), dynamic.runPath.end())
      << ::testing::PrintToString(dynamic.runPath);
#else
  EXPECT_EQ(dynamic.runPath, std::vector<std::string>{"$ORIGIN"}) << "no path of the build machine";
#endif

  for (const std::string& name : shipped)
  {
    SCOPED_TRACE(name);
    DynamicSection library;
    ASSERT_TRUE(ReadDynamicSection((folder / name).string(), &library, &error)) << error;
    // The loader identifies a library by its soname, so this must equal the name the module asks
    // for and the file carries.
    EXPECT_EQ(library.soname, name);
    // The same demand one level down, but stricter: a shipped library may need system libraries
    // only, neither another shipped one nor a sanitizer runtime.
    for (const std::string& need : library.needed)
      EXPECT_TRUE(kSystemLibraries.count(need)) << name << " needs " << need;
  }
  if (std::find(shipped.begin(), shipped.end(), "libsleef.so.3") != shipped.end())
  {
    const std::string license = ReadFile(std::string(BundlePath()) + "/Contents/Resources/SLEEF-LICENSE.txt");
    EXPECT_NE(license.find("Boost Software License - Version 1.0"), std::string::npos)
        << "the licence of the shipped SLEEF";
    EXPECT_NE(license.find("Naoki Shibata"), std::string::npos) << "its copyright notice";
  }
}

// A copy of the bundle in a fresh folder, removed afterwards.
class CopiedBundle
{
public:
  // A constructor has no result to return, so failure shows as an empty Path(). When only the copy
  // fails, folder_ stays set and the destructor still removes what was copied so far.
  CopiedBundle()
  {
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vesk-bundle-XXXXXX";
    if (!mkdtemp(pattern))
      return;
    folder_ = pattern;
    path_ = folder_ + "/" + fs::path(BundlePath()).filename().string();
    std::error_code failed;
    fs::copy(BundlePath(), path_, fs::copy_options::recursive, failed);
    if (failed)
      path_.clear();
  }
  ~CopiedBundle()
  {
    if (!folder_.empty())
    {
      // The error_code overload reports failure without a filesystem_error, which must not escape
      // a destructor.
      std::error_code ignored;
      fs::remove_all(folder_, ignored);
    }
  }
  const std::string& Path() const { return path_; }

private:
  std::string folder_;
  std::string path_;
};

// Runs the bundle runner in a private mount namespace with /dev/null bound
// over `hidden`; answers its exit status (kRefused when the namespace or the
// mount is refused) and its output.
constexpr int kRefused = 77;
// Answers -1 when the pipe, the fork or the wait fails and when the child dies by a signal, and
// 127 when the runner cannot be started. `output` is appended to, not cleared.
int RunWithLibraryHidden(const std::string& hidden, const std::vector<std::string>& arguments, std::string* output)
{
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0)
    return -1;
  // Built before the fork so that the child need not allocate. The pointers borrow from
  // `arguments`, which outlives the call.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(VESK_BUNDLE_RUNNER));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0)
  {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    const auto refuse = [](const char* step) {
      // Read first, because the writes that follow may change errno.
      const char* reason = std::strerror(errno);
      (void)!write(STDOUT_FILENO, step, std::strlen(step));
      (void)!write(STDOUT_FILENO, ": ", 2);
      (void)!write(STDOUT_FILENO, reason, std::strlen(reason));
      // _exit skips the exit handlers and stdio buffers inherited from the test program, which
      // would otherwise run or be flushed a second time in the child.
      _exit(kRefused);
    };
    if (unshare(CLONE_NEWNS) != 0)
      refuse("a private mount namespace (unshare -m)");
    // A new namespace can still propagate mounts to the one it was copied from. Without this step
    // the bind below could hide the library from the whole machine.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      refuse("making the mounts private");
    // The path still exists but no longer holds a loadable library, so a host that falls back to
    // the system's copy cannot get it.
    if (mount("/dev/null", hidden.c_str(), nullptr, MS_BIND, nullptr) != 0)
      refuse("binding /dev/null over the system's library");
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop its own write end, or the read loop would never see the end of the output
  // and would hang.
  close(pipeEnds[1]);
  if (child < 0)
  {
    close(pipeEnds[0]);
    return -1;
  }
  char chunk[4096];
  // The pipe is drained before waiting: a child with more output than the pipe holds would block
  // in write while the parent blocked in waitpid.
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
    output->append(chunk, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

TEST(SelfContainedBundle, CopyRunsInASeparateHostWithTheSystemSleefHidden)
{
  const std::string systemSleef = VESK_SYSTEM_SLEEF;
  if (systemSleef.empty())
    GTEST_SKIP() << "the module is built without SLEEF: nothing to hide";

  CopiedBundle copy;
  ASSERT_FALSE(copy.Path().empty()) << "copying " << BundlePath();
  std::string output;
  const int status = RunWithLibraryHidden(systemSleef, {copy.Path(), "libsleef.so.3"}, &output);
  // Lacking the right to mount says nothing about the bundle, so the test is skipped and not
  // failed; `output` then names the refused step and its reason.
  if (status == kRefused)
    GTEST_SKIP() << "cannot hide " << systemSleef << " here (needs root): " << output;
  EXPECT_EQ(status, 0) << output;
  // The expected path lies in the temporary copy, so a library taken from the original bundle does
  // not match.
  EXPECT_NE(output.find("shipped: " + copy.Path() + "/Contents/x86_64-linux/libsleef.so.3"), std::string::npos)
      << output;
  EXPECT_NE(output.find("\nok\n"), std::string::npos) << output;
}
} // namespace PluginTest
