#pragma once

#include "platform/iplug/graphics/PixelBuffer.h"

#include <string>
#include <vector>

// Files for the image tests, in the test's temporary folder.

// A unique path there ending in `suffix`.
std::string TempPath(const std::string& suffix);

// Writes `bytes` to `path`.
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);

// The bytes of the file at `path`.
std::vector<unsigned char> ReadFile(const std::string& path);

// Writes a PNG through libpng's simplified writer. `format` is one of its
// PNG_FORMAT_ values; `pixels` holds rows of that format (or colour-map
// indices when `colormap` is given, with `entries` RGB entries).
void WriteTestPng(const std::string& path, int width, int height, unsigned format, const void* pixels,
                  const void* colormap = nullptr, int entries = 0);

// The source folder of the committed editor images.
std::string SourceImagesFolder();
