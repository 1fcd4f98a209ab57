/*
 * Builds the editor once for a plug-in: background first, then one knob per parameter, all sharing
 * one image strip. The finished graphics object is then handed to the plug-in.
 */
#include "plugin/EditorLayout.h"

#include "plugin/CompressorParameters.h"
#include "plugin/ModuleIdentity.h"

#include "platform/iplug/IPlugBase.h"
#include "platform/iplug/graphics/IControls.h"
#include "platform/iplug/graphics/IGraphics.h"

#include <memory>

namespace
{
constexpr int kWidth = 438;
constexpr int kHeight = 100;
constexpr int kFrameRate = 0; // the framework's default, 25 per second

constexpr int kBackgroundId = 101;
constexpr const char* kBackgroundFile = "resources/img/Background.png";
constexpr int kKnobId = 102;
constexpr const char* kKnobFile = "resources/img/KNB02uni43.png";
constexpr int kKnobFrames = 43;

// Left edges, 69 pixels apart; the array is indexed by parameter, so its order must follow the
// Index enum.
constexpr int kKnobLeft[CompressorParameters::kCount] = {25, 94, 163, 232, 301, 370};
constexpr int kKnobTop = 31;
} // namespace

void AttachCompressorEditor(IPlugBase* plug)
{
  // Owned here until the plug-in takes it.
  std::unique_ptr<IGraphics> graphics(NewEditorGraphics(plug, kWidth, kHeight, kFrameRate));
  graphics->AttachBackgroundImage(kBackgroundId, kBackgroundFile);
  IBitmap knob = graphics->LoadImageStrip(kKnobId, kKnobFile, kKnobFrames, false);
  for (int i = 0; i < CompressorParameters::kCount; ++i)
    graphics->AttachEditorControl(new IKnobMultiControl(plug, kKnobLeft[i], kKnobTop, i, &knob));
  // If an earlier step throws, the unique_ptr still deletes the graphics; release gives up that
  // ownership as the call is made.
  plug->AttachEditorGraphics(graphics.release());
}
