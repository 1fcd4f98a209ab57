/*
 * Checks the rules that turn an image's file name into a path in a bundle's Resources folder, then
 * looks at the running program's own bundle. A name loses its folder and its .png extension, and
 * the path is built from what is left. Only the last test needs files on disk; the others compare
 * strings.
 */
#include "platform/iplug/graphics/ResourceLookup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
struct NameCase
{
  const char* fileName;
  const char* name; // null: not an image name
};

// Names the case in test listings and failure messages.
void PrintTo(const NameCase& c, std::ostream* os)
{
  *os << "\"" << c.fileName << "\": " << (c.name ? c.name : "not an image name");
}

class ImageResourceNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(ImageResourceNameTest, StripsFolderAndPngExtensionOfAnyCase)
{
  const NameCase& c = GetParam();
  // A marker value: when the name is refused it must still be here, which shows the output was not
  // written.
  std::string name = "untouched";
  EXPECT_EQ(ImageResourceName(c.fileName, &name), c.name != nullptr);
  EXPECT_EQ(name, c.name ? c.name : "untouched");
}

// Only the last extension goes, so "two.dots.png" keeps its first dot. In "dir.png/image" the
// extension belongs to the folder, and ".png" leaves no name, so both are refused.
INSTANTIATE_TEST_SUITE_P(Names, ImageResourceNameTest,
                         testing::Values(NameCase{"resources/img/Background.png", "Background"},
                                         NameCase{"resources/img/KNB02uni43.png", "KNB02uni43"},
                                         NameCase{"Knob.PNG", "Knob"}, NameCase{"/a/b/c.PnG", "c"},
                                         NameCase{"two.dots.png", "two.dots"}, NameCase{"image.jpg", nullptr},
                                         NameCase{"image.pngx", nullptr}, NameCase{"image", nullptr},
                                         NameCase{"dir.png/image", nullptr}, NameCase{".png", nullptr},
                                         NameCase{"folder/", nullptr}, NameCase{"", nullptr}));

TEST(ResourceLookupTest, NullFileNameIsNoImageName)
{
  std::string name;
  EXPECT_FALSE(ImageResourceName(nullptr, &name));
}

TEST(ResourceLookupTest, ResourcesFolderIsTheSiblingOfTheModulesFolder)
{
  EXPECT_EQ(ResourcesFolderForModule("/opt/x/VeskCompressor.vst3/Contents/x86_64-linux/VeskCompressor.so"),
            "/opt/x/VeskCompressor.vst3/Contents/Resources");
  EXPECT_EQ(ResourcesFolderForModule("B.vst3/Contents/x86_64-linux/B.so"), "B.vst3/Contents/Resources");
  // The last two parts of the path are dropped and Resources is added, which here leaves nothing
  // in front of it. A bare "tool" lies in the current folder, whose parent can only be written as
  // "..".
  EXPECT_EQ(ResourcesFolderForModule("bin/tool"), "Resources");
  EXPECT_EQ(ResourcesFolderForModule("tool"), "../Resources");
}

TEST(ResourceLookupTest, PathJoinsTheFolderAndTheResourceName)
{
  std::string path, error;
  ASSERT_TRUE(ImageResourcePath("/r", "resources/img/Background.png", &path, &error));
  EXPECT_EQ(path, "/r/Background.png");
  ASSERT_TRUE(ImageResourcePath("/r", "Knob.PNG", &path, &error));
  // The extension is written anew in lower case, which matters where file names are
  // case-sensitive.
  EXPECT_EQ(path, "/r/Knob.png");
  EXPECT_FALSE(ImageResourcePath("/r", "Background.bmp", &path, &error));
  EXPECT_NE(error.find("Background.bmp"), std::string::npos);
  EXPECT_FALSE(ImageResourcePath("", "Background.png", &path, &error));
}

// This program lives in a bundle of its own, so the loader names it and
// its bundle's Resources folder holds the editor's images.
TEST(ResourceLookupTest, ModuleFolderOfThisProgramHoldsTheImages)
{
  const std::string folder = ModuleResourcesFolder();
  const std::string suffix = "GraphicsTests.vst3/Contents/Resources";
  // Must come first and be fatal: with a shorter folder the unsigned subtraction below would wrap
  // and substr would throw.
  ASSERT_GE(folder.size(), suffix.size());
  EXPECT_EQ(folder.substr(folder.size() - suffix.size()), suffix);
  struct stat info;
  // stat returns 0 when the file exists; its contents are not examined.
  EXPECT_EQ(stat((folder + "/Background.png").c_str(), &info), 0);
  EXPECT_EQ(stat((folder + "/KNB02uni43.png").c_str(), &info), 0);
}
} // namespace
