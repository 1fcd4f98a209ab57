#pragma once

#include "platform/iplug/IPlugBase.h"
#include "platform/iplug/graphics/IControls.h"
#include "platform/iplug/graphics/IGraphicsLinux.h"

#include <mutex>
#include <string>
#include <vector>

// A plug-in base with six parameters shaped like the compressor's, which
// records what the editor tells it: edit begin, the value sent (perform),
// edit end, context-menu requests, and each applied parameter with
// whether the instance lock was held. Recording is locked, so a thread of
// the editor may record while the test counts (EventCount); `events`
// itself is for reading once that thread has stopped.
class EditorTestPlug : public IPlugBase
{
public:
  enum class Kind
  {
    Begin,
    Perform,
    End,
    Menu,
    Apply
  };
  struct Event
  {
    Kind kind;
    int idx;
    double value;     // Perform: the normalised value; Apply: the lock was held (1) or not (0)
    int x = 0, y = 0; // Menu: where
  };

  EditorTestPlug();

  void BeginInformHostOfParamChange(int idx) override { Record({Kind::Begin, idx, 0.0}); }
  void InformHostOfParamChange(int idx, double normalized) override { Record({Kind::Perform, idx, normalized}); }
  void EndInformHostOfParamChange(int idx) override { Record({Kind::End, idx, 0.0}); }
  bool PopupHostContextMenuForParam(int idx, int x, int y) override
  {
    Record({Kind::Menu, idx, 0.0, x, y});
    return true;
  }
  void ApplyParameterChange(int idx) override { Record({Kind::Apply, idx, InstanceLock.IsHeldByCaller() ? 1.0 : 0.0}); }

  // The kinds recorded so far, in order.
  std::vector<Kind> Kinds() const;

  // How many events are recorded now. [any thread]
  size_t EventCount() const;

  std::vector<Event> events;

private:
  void Record(const Event& e);

  mutable std::mutex mLock;
};

// The compressor's editor layout: a 438 x 100 background (id 101) and six
// knobs on the 43-frame strip (id 102), one per parameter, at top 31.
inline constexpr int kKnobLeft[6] = {25, 94, 163, 232, 301, 370};
inline constexpr int kKnobTop = 31;

// Builds that editor for `plug` with the given image names and attaches it.
IGraphicsLinux* AttachTestEditor(EditorTestPlug* plug, const char* background = "resources/img/Background.png",
                                 const char* knob = "resources/img/KNB02uni43.png", int backgroundId = 101,
                                 int knobId = 102);

// The folder that holds the test bundle's images.
std::string TestResourcesFolder();
