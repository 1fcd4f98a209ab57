/*
 * Loads a probe module and calls its exported functions, to check that resources are looked up in
 * the bundle of the module holding the code, not in that of the running program. The module is
 * open only from SetUp() to TearDown(), so nothing obtained from it may be used after the test.
 */
#include "platform/iplug/graphics/ResourceLookup.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace
{
// The probe module at GraphicsProbe.vst3/Contents/x86_64-linux/GraphicsProbe.so.
class ModuleLookupTest : public testing::Test
{
protected:
  void SetUp() override
  {
    handle = dlopen(VESK_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
  }
  void TearDown() override
  {
    if (handle)
      dlclose(handle);
  }

  template<typename F>
  F Symbol(const char* name)
  {
    void* s = dlsym(handle, name);
    EXPECT_NE(s, nullptr) << name;
    return reinterpret_cast<F>(s);
  }

  void* handle = nullptr;
};

TEST_F(ModuleLookupTest, ALoadedModuleFindsTheResourcesOfItsOwnBundle)
{
  auto folder = Symbol<const char* (*)()>("ProbeResourcesFolder");
  ASSERT_NE(folder, nullptr);
  // The pointer leads into a static string of the module, so the text is copied while the module
  // is loaded.
  const std::string probe = folder();
  EXPECT_EQ(probe, ResourcesFolderForModule(VESK_PROBE_MODULE));
  EXPECT_NE(probe, ModuleResourcesFolder()) << "not the program's bundle";
}

TEST_F(ModuleLookupTest, ALoadedModuleLoadsOnlyTheImagesOfItsBundle)
{
  auto width = Symbol<int (*)(int, const char*)>("ProbeImageWidth");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width(1, "resources/img/Background.png"), 438);
  // Its bundle holds no knob strip, although this program's does.
  EXPECT_EQ(width(2, "resources/img/KNB02uni43.png"), -1);
}
} // namespace
