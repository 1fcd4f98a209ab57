// A plug-in without an editor (the test gain plug-in, on the same framework
// as the compressor) carries none of the editor's libraries: the framework
// reaches the editor only through its own interface.
#include "tests/host/Vst3Module.h"
#include "tests/plugin/DynamicSection.h"

#include <gtest/gtest.h>

#include <string>

namespace PluginTest
{
namespace
{
using Vst3TestHost::Vst3Module;

TEST(EditorlessModule, NeedsNeitherX11NorPng)
{
  std::string error;
  const std::string module = Vst3Module::LibraryPathFor(VESK_TEST_BUNDLE, &error);
  ASSERT_FALSE(module.empty()) << error;
  DynamicSection dynamic;
  ASSERT_TRUE(ReadDynamicSection(module, &dynamic, &error)) << error;
  ASSERT_FALSE(dynamic.needed.empty());
  for (const std::string& name : dynamic.needed)
  {
    EXPECT_NE(name.rfind("libX11.so", 0), 0u) << name;
    EXPECT_NE(name.rfind("libpng", 0), 0u) << name;
  }
}
} // namespace
} // namespace PluginTest
