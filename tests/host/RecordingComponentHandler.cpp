/*
 * Stands in for the host side that a plug-in's controller talks to, and logs what it is told
 * instead of acting on it. Each handler callback turns its arguments into an Event and passes it
 * to Record, which appends under a mutex, so calls from several threads end up in one sequence.
 * Tests read that sequence through Events(). Context menus are optional: the constructor's switch
 * decides both whether the interface is answered and whether a menu is created.
 */
#include "tests/host/RecordingComponentHandler.h"

namespace Vst3TestHost
{
int32 PLUGIN_API RecordingContextMenu::getItemCount()
{
  return static_cast<int32>(mItems.size());
}

tresult PLUGIN_API RecordingContextMenu::getItem(int32 index, Item& item, Vst::IContextMenuTarget** target)
{
  if (index < 0 || index >= getItemCount())
    return kInvalidArgument;
  item = mItems[static_cast<size_t>(index)];
  // addItem does not keep the target it is given, so there is none to return.
  if (target)
    *target = nullptr;
  return kResultOk;
}

tresult PLUGIN_API RecordingContextMenu::addItem(const Item& item, Vst::IContextMenuTarget* /*target*/)
{
  mItems.push_back(item);
  return kResultOk;
}

tresult PLUGIN_API RecordingContextMenu::removeItem(const Item& item, Vst::IContextMenuTarget* /*target*/)
{
  // Items are matched by tag alone, and only the first match goes; later items with the same tag
  // stay.
  for (size_t i = 0; i < mItems.size(); ++i)
    if (mItems[i].tag == item.tag)
    {
      mItems.erase(mItems.begin() + static_cast<long>(i));
      return kResultOk;
    }
  return kResultFalse;
}

tresult PLUGIN_API RecordingContextMenu::popup(int32 x, int32 y)
{
  ++mPopups;
  mLastX = x;
  mLastY = y;
  return kResultOk;
}

RecordingComponentHandler::RecordingComponentHandler(bool offerContextMenus)
  : mOfferContextMenus(offerContextMenus)
{
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID iid, void** obj)
{
  // The class implements IComponentHandler3 whatever the switch says, so the base would answer it.
  // Refusing it here lets a test play a host without context menus.
  if (!mOfferContextMenus && iid && iidEqual(iid, Vst::IComponentHandler3::iid))
  {
    if (obj)
      *obj = nullptr;
    return kNoInterface;
  }
  return FUnknownImpl::queryInterface(iid, obj);
}

void RecordingComponentHandler::Record(const Event& event)
{
  std::lock_guard<std::mutex> lock(mMutex);
  mEvents.push_back(event);
}

tresult PLUGIN_API RecordingComponentHandler::beginEdit(Vst::ParamID id)
{
  Record({Kind::kBegin, id, 0.0, 0, nullptr});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
  Record({Kind::kPerform, id, valueNormalized, 0, nullptr});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(Vst::ParamID id)
{
  Record({Kind::kEnd, id, 0.0, 0, nullptr});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags)
{
  Record({Kind::kRestart, 0, 0.0, flags, nullptr});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::setDirty(TBool state)
{
  Record({Kind::kDirty, 0, 0.0, state, nullptr});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::requestOpenEditor(FIDString /*name*/)
{
  Record({Kind::kOpenEditor, 0, 0.0, 0, nullptr});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::startGroupEdit()
{
  Record({Kind::kStartGroup, 0, 0.0, 0, nullptr});
  return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::finishGroupEdit()
{
  Record({Kind::kFinishGroup, 0, 0.0, 0, nullptr});
  return kResultOk;
}

Vst::IContextMenu* PLUGIN_API RecordingComponentHandler::createContextMenu(Steinberg::IPlugView* view,
                                                                           const Vst::ParamID* paramID)
{
  // Logged before the switch is looked at, so a request that gets null is recorded as well. A null
  // paramID is stored as kNoParamId.
  Record({Kind::kContextMenu, paramID ? *paramID : Vst::kNoParamId, 0.0, 0, view});
  if (!mOfferContextMenus)
    return nullptr;
  auto* menu = new RecordingContextMenu();
  menu->addRef(); // one for the caller, one kept here
  // Taken only after Record has returned: Record locks the same mutex, which is not recursive, so
  // holding it across that call would deadlock.
  std::lock_guard<std::mutex> lock(mMutex);
  // Replaces the menu kept from an earlier call and drops the handler's reference to it, so a
  // pointer from LastMenu() should be fetched again after each request.
  mLastMenu = IPtr<RecordingContextMenu>(menu);
  return menu;
}

std::vector<RecordingComponentHandler::Event> RecordingComponentHandler::Events() const
{
  // Copying under the lock lets the caller walk the result while other threads go on recording.
  std::lock_guard<std::mutex> lock(mMutex);
  return mEvents;
}

void RecordingComponentHandler::ClearEvents()
{
  // Only the events go; the last menu stays referenced.
  std::lock_guard<std::mutex> lock(mMutex);
  mEvents.clear();
}
} // namespace Vst3TestHost
