/*
 * Reads a whole shared object into memory, walks its ELF section headers to the first dynamic
 * symbol table and collects the names of the symbols defined there. Headers and symbol entries are
 * copied out through a bounds check, so a truncated file ends the walk early.
 */
#include "DynamicSymbols.h"

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vst3test
{
namespace
{
std::string demangled(const char* name)
{
  int status = 0;
  char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A plain C name isn't a mangled one and gives a non-zero status, so it is returned as it
  // stands.
  if (status != 0 || !text)
    return name;
  std::string result(text);
  std::free(text);
  return result;
}

// Copies with memcpy because a file offset need not be aligned for T. The offset is compared first
// so that the subtraction can't wrap.
template<typename T>
bool readAt(const std::vector<char>& file, size_t offset, T& out)
{
  if (offset > file.size() || file.size() - offset < sizeof(T))
    return false;
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}
} // namespace

std::vector<std::string> definedDynamicSymbols(const std::string& path, std::string& error)
{
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64)
  {
    error = "not a 64-bit ELF file: " + path;
    return {};
  }

  std::vector<std::string> symbols;
  for (unsigned i = 0; i < header.e_shnum; ++i)
  {
    Elf64_Shdr section;
    if (!readAt(file, header.e_shoff + i * sizeof(Elf64_Shdr), section))
      break;
    if (section.sh_type != SHT_DYNSYM)
      continue;
    // For a dynamic symbol table, sh_link is the index of the section that holds its names.
    Elf64_Shdr strings;
    if (!readAt(file, header.e_shoff + section.sh_link * sizeof(Elf64_Shdr), strings))
      break;
    for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym))
    {
      Elf64_Sym symbol;
      if (!readAt(file, section.sh_offset + offset, symbol))
        break;
      const unsigned binding = ELF64_ST_BIND(symbol.st_info);
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
        continue;
      if (symbol.st_name >= strings.sh_size)
        continue;
      symbols.push_back(demangled(file.data() + strings.sh_offset + symbol.st_name));
    }
    return symbols;
  }
  error = "no dynamic symbol table in " + path;
  return {};
}
} // namespace vst3test
