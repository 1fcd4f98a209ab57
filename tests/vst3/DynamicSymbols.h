#pragma once

#include <string>
#include <vector>

namespace vst3test
{
/// The defined global and weak symbols of the ELF shared object at `path`
/// (its dynamic symbol table, as `nm -D --defined-only` lists it), C++
/// names demangled. Empty with `error` set when the file can't be read.
std::vector<std::string> definedDynamicSymbols(const std::string& path, std::string& error);
} // namespace vst3test
