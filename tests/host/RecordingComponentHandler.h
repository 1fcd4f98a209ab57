#pragma once

#include "platform/vst3/FUnknownImpl.h"
#include "platform/vst3/IPtr.h"

#include "platform/vst3/IContextMenu.h"
#include "platform/vst3/IEditController.h"

#include <mutex>
#include <vector>

namespace Vst3TestHost
{
using namespace Steinberg;

// A context menu that records what the plug-in does with it.
class RecordingContextMenu : public FUnknownImpl<Vst::IContextMenu>
{
public:
  int32 PLUGIN_API getItemCount() override;
  tresult PLUGIN_API getItem(int32 index, Item& item, Vst::IContextMenuTarget** target) override;
  tresult PLUGIN_API addItem(const Item& item, Vst::IContextMenuTarget* target) override;
  tresult PLUGIN_API removeItem(const Item& item, Vst::IContextMenuTarget* target) override;
  tresult PLUGIN_API popup(int32 x, int32 y) override;

  int Popups() const { return mPopups; }
  int32 LastX() const { return mLastX; }
  int32 LastY() const { return mLastY; }

private:
  std::vector<Item> mItems;
  int mPopups = 0;
  int32 mLastX = 0, mLastY = 0;
};

// The host's component handler: records every edit and restart the
// plug-in reports, in order (IComponentHandler, IComponentHandler2). With
// OfferContextMenus(true) it also answers IComponentHandler3 and hands out
// RecordingContextMenus. Thread-safe recording.
class RecordingComponentHandler
  : public FUnknownImpl<Vst::IComponentHandler, Vst::IComponentHandler2, Vst::IComponentHandler3>
{
public:
  enum class Kind
  {
    kBegin,
    kPerform,
    kEnd,
    kRestart,
    kDirty,
    kOpenEditor,
    kStartGroup,
    kFinishGroup,
    kContextMenu
  };

  struct Event
  {
    Kind kind;
    Vst::ParamID id;            // parameter, where there is one
    double value;               // performEdit's value
    int32 flags;                // restartComponent's flags, setDirty's state
    Steinberg::IPlugView* view; // createContextMenu's view
  };

  explicit RecordingComponentHandler(bool offerContextMenus = false);

  // Hides IComponentHandler3 unless context menus are offered.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;

  tresult PLUGIN_API beginEdit(Vst::ParamID id) override;
  tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized) override;
  tresult PLUGIN_API endEdit(Vst::ParamID id) override;
  tresult PLUGIN_API restartComponent(int32 flags) override;
  tresult PLUGIN_API setDirty(TBool state) override;
  tresult PLUGIN_API requestOpenEditor(FIDString name) override;
  tresult PLUGIN_API startGroupEdit() override;
  tresult PLUGIN_API finishGroupEdit() override;
  Vst::IContextMenu* PLUGIN_API createContextMenu(Steinberg::IPlugView* view, const Vst::ParamID* paramID) override;

  // A copy of the events so far.
  std::vector<Event> Events() const;
  void ClearEvents();

  // The last menu handed out (still referenced by the handler), or null.
  RecordingContextMenu* LastMenu() const { return mLastMenu.get(); }

private:
  void Record(const Event& event);

  bool mOfferContextMenus;
  mutable std::mutex mMutex;
  std::vector<Event> mEvents;
  IPtr<RecordingContextMenu> mLastMenu;
};
} // namespace Vst3TestHost
