/*
 * Decodes a PNG file on the first request for its id and shares the result through one static map.
 */
#include "platform/iplug/graphics/ImageCache.h"

#include "platform/iplug/graphics/PngDecoder.h"

#include <map>
#include <mutex>

namespace
{
struct Store
{
  std::mutex lock;
  std::map<int, std::shared_ptr<const PixelBuffer>> images;
  int decodeCount = 0;
};

Store& TheStore()
{
  static Store store;
  return store;
}
} // namespace

std::shared_ptr<const PixelBuffer> ImageCache::Load(int id, const std::string& path, std::string* error)
{
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  auto found = store.images.find(id);
  if (found != store.images.end())
    return found->second;

  auto image = std::make_shared<PixelBuffer>();
  // Decoding under the lock makes a second thread asking for the same id wait and then find the
  // stored image; a failure returns before the map is touched.
  if (!DecodePngFile(path, image.get(), error))
    return nullptr;
  ++store.decodeCount;
  store.images.emplace(id, image);
  return image;
}

int ImageCache::DecodeCount()
{
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.lock);
  return store.decodeCount;
}
