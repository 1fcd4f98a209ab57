/*
 * Measures the process-wide image cache by its decode counter: each test notes the count, loads
 * under identifiers of its own, and expects the count to grow by the number of real decodes.
 * Pointer equality shows whether two loads share one buffer. The counter belongs to the whole
 * process, so only its difference from `before` means anything.
 */
#include "platform/iplug/graphics/ImageCache.h"

#include "tests/graphics/TestImages.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Identifiers here are not used by any other test of this program, which
// shares the process-wide cache.
namespace
{
const std::string kBackground = SourceImagesFolder() + "/Background.png";
const std::string kKnob = SourceImagesFolder() + "/KNB02uni43.png";

TEST(ImageCacheTest, AnIdentifierIsDecodedOnceAndSharedWhateverPathALaterLoadNames)
{
  const int before = ImageCache::DecodeCount();
  std::string error;
  auto first = ImageCache::Load(7001, kBackground, &error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(first->Width(), 438);
  auto second = ImageCache::Load(7001, kBackground, &error);
  // The identifier alone is the key: 7001 asked for with the knob strip's path still gives the
  // background.
  auto third = ImageCache::Load(7001, kKnob, &error);
  EXPECT_EQ(second, first);
  EXPECT_EQ(third, first);
  EXPECT_EQ(ImageCache::DecodeCount(), before + 1);

  auto other = ImageCache::Load(7002, kKnob, &error);
  ASSERT_NE(other, nullptr) << error;
  EXPECT_NE(other, first);
  EXPECT_EQ(ImageCache::DecodeCount(), before + 2);
}

TEST(ImageCacheTest, ConcurrentFirstLoadsDecodeOnce)
{
  const int before = ImageCache::DecodeCount();
  std::vector<std::shared_ptr<const PixelBuffer>> results(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the vector keeps its size meanwhile, so no lock is
  // needed; the results are read after the joins.
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&results, i] {
      std::string error;
      results[i] = ImageCache::Load(7003, kKnob, &error);
    });
  for (auto& t : threads)
    t.join();
  ASSERT_NE(results[0], nullptr);
  for (const auto& r : results)
    EXPECT_EQ(r, results[0]);
  EXPECT_EQ(ImageCache::DecodeCount(), before + 1);
}

TEST(ImageCacheTest, AFailedLoadIsNotStoredSoALaterLoadCanSucceed)
{
  const int before = ImageCache::DecodeCount();
  std::string error;
  EXPECT_EQ(ImageCache::Load(7004, TempPath("_absent.png"), &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ImageCache::DecodeCount(), before);
  error.clear();
  EXPECT_NE(ImageCache::Load(7004, kBackground, &error), nullptr) << error;
  EXPECT_EQ(ImageCache::DecodeCount(), before + 1);
}
} // namespace
