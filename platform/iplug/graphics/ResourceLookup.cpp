/*
 * Maps the image names an editor asks for to paths on disk. The dynamic loader gives the module's
 * path, string cutting turns that into a Resources folder, and the image's base name is joined to
 * it. Nothing here checks that a folder or file exists.
 */
#include "platform/iplug/graphics/ResourceLookup.h"

#include <dlfcn.h>

#include <cctype>
#include <cstring>

std::string ResourcesFolderForModule(const std::string& modulePath)
{
  const size_t slash = modulePath.find_last_of('/');
  const std::string moduleFolder = slash == std::string::npos ? std::string(".") : modulePath.substr(0, slash);
  const size_t parentSlash = moduleFolder.find_last_of('/');
  // With no parent in the text, "P.so" gives "../Resources" and "lib/P.so" gives "Resources".
  if (parentSlash == std::string::npos)
    return moduleFolder == "." || moduleFolder.empty() ? std::string("../Resources") : std::string("Resources");
  return moduleFolder.substr(0, parentSlash) + "/Resources";
}

std::string ModuleResourcesFolder()
{
  Dl_info info;
  std::memset(&info, 0, sizeof info);
  // Any address inside this module names the module.
  if (!dladdr(reinterpret_cast<const void*>(&ModuleResourcesFolder), &info) || !info.dli_fname || !*info.dli_fname)
    return std::string();
  return ResourcesFolderForModule(info.dli_fname);
}

bool ImageResourceName(const char* fileName, std::string* name)
{
  if (!fileName)
    return false;
  const char* base = std::strrchr(fileName, '/');
  base = base ? base + 1 : fileName;
  const char* dot = std::strrchr(base, '.');
  // Refuses ".png", which has no name part; the length test also keeps ext[0] to ext[2] inside the
  // string.
  if (!dot || dot == base || std::strlen(dot + 1) != 3)
    return false;
  const char* ext = dot + 1;
  if (std::tolower((unsigned char)ext[0]) != 'p' || std::tolower((unsigned char)ext[1]) != 'n' ||
      std::tolower((unsigned char)ext[2]) != 'g')
    return false;
  name->assign(base, size_t(dot - base));
  return true;
}

// The extension is rewritten in lower case: "img/Knob.PNG" becomes "Knob.png" in the folder.
bool ImageResourcePath(const std::string& resourcesFolder, const char* fileName, std::string* path, std::string* error)
{
  std::string name;
  if (!ImageResourceName(fileName, &name))
  {
    *error = std::string("\"") + (fileName ? fileName : "") + "\" is not a PNG file name";
    return false;
  }
  if (resourcesFolder.empty())
  {
    *error = "the module's Resources folder is unknown";
    return false;
  }
  *path = resourcesFolder + "/" + name + ".png";
  return true;
}
