/*
 * Reads an ELF file whole into memory and extracts the strings its dynamic section gives the
 * loader. ReadDynamicSection looks for the first section header of dynamic type, follows its link
 * to the string table and resolves entry values as offsets there, copying each structure out
 * through ReadAt and splitting search paths with SplitPath.
 */
#include "tests/plugin/DynamicSection.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace PluginTest
{
namespace
{
template<typename T>
bool ReadAt(const std::vector<char>& file, size_t offset, T* out)
{
  // The offset is tested first so that the unsigned subtraction cannot wrap. In a file of 100
  // bytes, a 16-byte structure at offset 90 is refused, since only 10 bytes remain.
  if (offset > file.size() || file.size() - offset < sizeof(T))
    return false;
  std::memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

// Empty text gives no parts, while "a::b" gives three with an empty one in the middle.
std::vector<std::string> SplitPath(const std::string& text)
{
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ':');)
    parts.push_back(part);
  return parts;
}
} // namespace

bool ReadDynamicSection(const std::string& path, DynamicSection* section, std::string* error)
{
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened leaves this empty, so the header read fails and reports it as not
  // ELF.
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  if (!ReadAt(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64)
  {
    *error = "not a 64-bit ELF file: " + path;
    return false;
  }
  for (unsigned i = 0; i < header.e_shnum; ++i)
  {
    Elf64_Shdr dynamic;
    if (!ReadAt(file, header.e_shoff + i * sizeof(Elf64_Shdr), &dynamic))
      break;
    if (dynamic.sh_type != SHT_DYNAMIC)
      continue;
    Elf64_Shdr strings;
    // sh_link is the index of the string table's section header. Failing here leaves the loop for
    // the "no dynamic section" error, with `*section` still untouched.
    if (!ReadAt(file, header.e_shoff + dynamic.sh_link * sizeof(Elf64_Shdr), &strings) ||
        strings.sh_offset > file.size() || file.size() - strings.sh_offset < strings.sh_size)
      break;
    const auto text = [&](Elf64_Xword offset) {
      if (offset >= strings.sh_size)
        return std::string();
      const char* start = file.data() + strings.sh_offset + offset;
      // Bounded by the table's end, in case the last string has no terminator.
      return std::string(start, strnlen(start, strings.sh_size - offset));
    };
    *section = DynamicSection();
    for (size_t offset = 0; offset + sizeof(Elf64_Dyn) <= dynamic.sh_size; offset += sizeof(Elf64_Dyn))
    {
      Elf64_Dyn entry;
      if (!ReadAt(file, dynamic.sh_offset + offset, &entry) || entry.d_tag == DT_NULL)
        break;
      if (entry.d_tag == DT_NEEDED)
        section->needed.push_back(text(entry.d_un.d_val));
      else if (entry.d_tag == DT_RUNPATH)
        section->runPath = SplitPath(text(entry.d_un.d_val));
      else if (entry.d_tag == DT_RPATH)
        section->rPath = SplitPath(text(entry.d_un.d_val));
      else if (entry.d_tag == DT_SONAME)
        section->soname = text(entry.d_un.d_val);
    }
    return true;
  }
  *error = "no dynamic section in " + path;
  return false;
}
} // namespace PluginTest
