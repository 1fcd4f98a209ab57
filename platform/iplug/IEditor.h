#pragma once

namespace Steinberg
{
class IPlugView;
}

// The editor as the framework sees it: what the plug-in base owns and the
// only calls it makes on the editor side. The graphics layer implements it
// (IGraphics), so the framework builds and links without that layer and a
// plug-in without an editor carries none of it.
class IEditor
{
public:
  // Deletes the editor with its controls. [main thread]
  virtual ~IEditor() = default;

  // Pushes a parameter's normalised value (0..1) into every control bound
  // to that parameter and marks them for redraw. [any thread; no lock, no
  // allocation]
  virtual void SetParameterFromPlug(int paramIdx, double normalizedValue) = 0;

  // A new VST 3 view of the editor holding one reference (the caller's),
  // or null, with the reason on standard error, when the editor can't be
  // shown. [ui thread]
  virtual Steinberg::IPlugView* CreateView() = 0;

  // The view made by CreateView that exists now, or null; no reference is
  // added. The host's context menu is asked for on its behalf. [ui thread]
  virtual Steinberg::IPlugView* OpenView() = 0;
};
