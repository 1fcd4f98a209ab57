/*
 * Creates, reads and writes the files that image tests work on. Tests take a path from TempPath
 * and hand it to one of the writers, which report trouble as a fatal GoogleTest failure; that ends
 * only the writer, so the calling test runs on unless it checks for it.
 */
#include "tests/graphics/TestImages.h"

#include <png.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

std::string TempPath(const std::string& suffix)
{
  // The process id separates test processes running at once, the counter separates calls within
  // one: process 4000 gets vesk_graphics_4000_0, then vesk_graphics_4000_1, before the suffix.
  static std::atomic<int> counter{0};
  return testing::TempDir() + "vesk_graphics_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + suffix;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::vector<unsigned char> ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, the same as an empty file.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteTestPng(const std::string& path, int width, int height, unsigned format, const void* pixels,
                  const void* colormap, int entries)
{
  png_image image;
  // libpng needs the unused fields, its opaque pointer among them, to be zero before the write.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = format;
  image.colormap_entries = png_uint_32(entries);
  // The first 0 keeps libpng from converting to 8 bits; the second, the row stride, means rows are
  // tightly packed.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, colormap)) << image.message;
}

std::string SourceImagesFolder()
{
  return VESK_SOURCE_IMAGES;
}
