// A shared object in a bundle of its own, to check that the editor finds
// the images of the bundle holding the module, not of the program that
// loaded it.
#include "platform/iplug/graphics/IGraphicsLinux.h"
#include "platform/iplug/graphics/ResourceLookup.h"

#include <string>

extern "C" __attribute__((visibility("default"))) const char* ProbeResourcesFolder()
{
  static const std::string folder = ModuleResourcesFolder();
  return folder.c_str();
}

// Loads image `name` as the editor would; answers its width, or -1.
extern "C" __attribute__((visibility("default"))) int ProbeImageWidth(int id, const char* name)
{
  IGraphicsLinux graphics(nullptr, 438, 100);
  const IBitmap bitmap = graphics.LoadImageStrip(id, name, 1);
  return graphics.ImagesLoaded() ? bitmap.W : -1;
}
