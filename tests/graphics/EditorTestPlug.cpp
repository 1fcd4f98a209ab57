#include "tests/graphics/EditorTestPlug.h"

#include "platform/iplug/graphics/ResourceLookup.h"

namespace
{
struct Row
{
  const char* name;
  double defaultValue, minValue, maxValue, step;
};
constexpr Row kRows[6] = {
    {"Attack", 10, 1, 100, 0.1}, {"Release", 10, 1, 100, 0.1}, {"Threshold", 0, -40, 0, 0.1},
    {"Slope", 2, 1, 100, 1},     {"Softness", -2, -4, 0, 0.1}, {"Makeup Gain", 0, 0, 40, 0.1},
};
} // namespace

EditorTestPlug::EditorTestPlug()
    : IPlugBase(6, "1-1", 1, "EditorTest", "", "Maker", 0x00010001, 1, 2, 0, false, false, false, 0)
{
  for (int i = 0; i < 6; ++i)
  {
    IParam* p = GetParam(i);
    p->DefineDoubleParameter(kRows[i].name, "", "", kRows[i].defaultValue, kRows[i].minValue, kRows[i].maxValue,
                             kRows[i].step);
    p->SetParameterShape(2.0);
  }
}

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
  for (int i = 0; i < 6; ++i)
    g->AttachEditorControl(new IKnobMultiControl(plug, kKnobLeft[i], kKnobTop, i, &strip));
  plug->AttachEditorGraphics(g);
  return g;
}

std::string TestResourcesFolder() { return ModuleResourcesFolder(); }
