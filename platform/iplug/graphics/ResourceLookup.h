#pragma once

#include <string>

// Where the editor's images are found. A module at
//   <bundle>/Contents/x86_64-linux/<Name>.so
// keeps them in
//   <bundle>/Contents/Resources/
// as <name>.png, where <name> is the file name the editor asks for without
// its folder and extension ("resources/img/Background.png" is found as
// "Background.png").

// The Resources folder for the module (shared object or program) at
// `modulePath`: the sibling "Resources" of the folder holding it.
std::string ResourcesFolderForModule(const std::string& modulePath);

// The Resources folder of the module holding this code (found through the
// dynamic loader), or "" if the loader can't tell.
std::string ModuleResourcesFolder();

// The resource name of `fileName`: its last path component without the
// extension. Answers false (name untouched) unless the extension is "png"
// in any mix of case.
bool ImageResourceName(const char* fileName, std::string* name);

// The path of image `fileName` in `resourcesFolder`, or false (with the
// reason in `error`) when the file name is not a PNG name.
bool ImageResourcePath(const std::string& resourcesFolder, const char* fileName, std::string* path, std::string* error);
