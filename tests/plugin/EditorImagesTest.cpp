// The editor view of the real bundle, and a bundle whose images are missing
// or damaged: it still loads and processes audio, and offers no view.
#include "tests/plugin/PluginFixture.h"

#include "platform/vst3/IPlugView.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace PluginTest
{
namespace fs = std::filesystem;

namespace
{
// Runs one processed block through an instance of the bundle at `bundle`
// and answers what createView("editor") gave.
void CheckInstance(const std::string& bundle, bool expectView)
{
  std::string error;
  auto module = Vst3Module::Load(bundle, &error);
  ASSERT_TRUE(module) << error;
  auto plug = PluginInstance::Create(*module, ClassId().data(), &error);
  ASSERT_TRUE(plug) << error;
  ASSERT_EQ(plug->Initialize(), kResultOk);
  ASSERT_EQ(plug->Setup(44100., 64, kSample64), kResultOk);
  ASSERT_EQ(plug->Component()->setActive(true), kResultOk);
  ProcessBuffers buffers(kSample64, 1, 1, 64);
  buffers.FillInputs([](int, int i) { return i % 2 ? 0.5 : -0.5; });
  ASSERT_EQ(plug->Processor()->process(buffers.Data()), kResultOk);
  EXPECT_NE(buffers.Output(0, 10), 0.0);

  IPlugView* view = plug->Controller()->createView("editor");
  if (expectView)
  {
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    EXPECT_NE(view->isPlatformTypeSupported("NSView"), kResultTrue);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, 438);
    EXPECT_EQ(size.bottom - size.top, 100);
    EXPECT_EQ(view->release(), 0u);
  }
  else
  {
    EXPECT_EQ(view, nullptr);
    if (view)
      view->release();
  }
  EXPECT_EQ(plug->Controller()->createView("something else"), nullptr);
  ASSERT_EQ(plug->Component()->setActive(false), kResultOk);
  EXPECT_EQ(plug->ReleaseAll(), 0u);
}

// A copy of the bundle under the scratch folder, to be damaged.
std::string CopyBundle(const std::string& name)
{
  const fs::path target = fs::path(VESK_SCRATCH_DIR) / name / "VeskCompressor.vst3";
  fs::remove_all(target.parent_path());
  fs::create_directories(target.parent_path());
  fs::copy(BundlePath(), target, fs::copy_options::recursive);
  return target.string();
}
} // namespace

TEST(Editor, IntactBundleOffersTheX11View)
{
  CheckInstance(BundlePath(), true);
}

TEST(Editor, MissingImagesLeaveAudioWorkingAndNoView)
{
  const std::string bundle = CopyBundle("missing");
  fs::remove(fs::path(bundle) / "Contents/Resources/Background.png");
  fs::remove(fs::path(bundle) / "Contents/Resources/KNB02uni43.png");
  CheckInstance(bundle, false);
}

TEST(Editor, DamagedImageLeavesAudioWorkingAndNoView)
{
  const std::string bundle = CopyBundle("damaged");
  std::ofstream(fs::path(bundle) / "Contents/Resources/KNB02uni43.png", std::ios::binary | std::ios::trunc)
      << "\x89PNG\r\n\x1a\n this is not an image";
  CheckInstance(bundle, false);
}
} // namespace PluginTest
