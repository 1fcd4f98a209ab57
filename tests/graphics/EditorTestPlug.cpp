/*
 * Builds the fixture the editor tests share: a plug-in that logs each editor callback under a
 * mutex, and an editor with a background and six knobs wired to it.
 */
#include "tests/graphics/EditorTestPlug.h"

#include "platform/iplug/graphics/ResourceLookup.h"
#include "tests/support/DefineCompressorParameters.h"

EditorTestPlug::EditorTestPlug()
  : IPlugBase(CompressorParameterTable::kCount, "1-1", 1, "EditorTest", "", "Maker", 0x00010001, 1, 2, 0, false, false,
              false, 0)
{
  DefineCompressorParameters(*this);
}

// Walks `events` without taking mLock, so call it only when no editor thread can still be
// recording.
std::vector<EditorTestPlug::Kind> EditorTestPlug::Kinds() const
{
  std::vector<Kind> kinds;
  for (const Event& e : events)
    kinds.push_back(e.kind);
  return kinds;
}

size_t EditorTestPlug::EventCount() const
{
  std::lock_guard<std::mutex> guard(mLock);
  return events.size();
}

void EditorTestPlug::Record(const Event& e)
{
  std::lock_guard<std::mutex> guard(mLock);
  events.push_back(e);
}

IGraphicsLinux* AttachTestEditor(EditorTestPlug* plug, const char* background, const char* knob, int backgroundId,
                                 int knobId)
{
  auto* g = new IGraphicsLinux(plug, 438, 100, 0);
  g->SetBundleID("com.Pellamor.vst3.EditorTest");
  g->AttachBackgroundImage(backgroundId, background);
  IBitmap strip = g->LoadImageStrip(knobId, knob, 43, false);
  // The background went in first as control 0, so knob i becomes control i + 1: i = 2 sits at left
  // 163 as control 3.
  for (int i = 0; i < 6; ++i)
    g->AttachEditorControl(new IKnobMultiControl(plug, kKnobLeft[i], kKnobTop, i, &strip));
  plug->AttachEditorGraphics(g);
  // The plug-in owns the editor, so this pointer is valid only while `plug` lives.
  return g;
}

std::string TestResourcesFolder()
{
  return ModuleResourcesFolder();
}
