#pragma once

#include <string>
#include <vector>

namespace PluginTest
{
// What a 64-bit ELF shared object asks of the dynamic loader, as
// `readelf -d` lists it.
struct DynamicSection
{
  std::vector<std::string> needed;  // DT_NEEDED, in order
  std::vector<std::string> runPath; // DT_RUNPATH, split at ':'
  std::vector<std::string> rPath;   // DT_RPATH (searched before LD_LIBRARY_PATH), split at ':'
  std::string soname;               // DT_SONAME, or ""
};

// The dynamic section of the file at `path`; false with the reason in
// `*error` when the file is not a 64-bit ELF object with one.
bool ReadDynamicSection(const std::string& path, DynamicSection* section, std::string* error);
} // namespace PluginTest
