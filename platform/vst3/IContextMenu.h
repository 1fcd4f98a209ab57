#pragma once

#include "platform/vst3/FUnknown.h"

#include <cstddef>

namespace Steinberg
{
class IPlugView;

namespace Vst
{
/// One entry of a host context menu.
struct IContextMenuItem
{
  enum Flags : int32
  {
    kIsSeparator = 1 << 0,
    kIsDisabled = 1 << 1,
    kIsChecked = 1 << 2,
    kIsGroupStart = 1 << 3 | kIsDisabled,
    kIsGroupEnd = 1 << 4 | kIsSeparator
  };

  String128 name;
  int32 tag;
  int32 flags;
};

/// The plug-in's callback for an item it added.
class IContextMenuTarget : public FUnknown
{
public:
  /// The item with `tag` was chosen. [ui thread]
  virtual tresult PLUGIN_API executeMenuItem(int32 tag) = 0; // slot 3

  static constexpr TUID iid = VST3_UID(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
};

/// A menu the host made; the plug-in releases it when done. [ui thread]
class IContextMenu : public FUnknown
{
public:
  using Item = IContextMenuItem;

  virtual int32 PLUGIN_API getItemCount() = 0; // slot 3
  /// `*target` may be left unset.
  virtual tresult PLUGIN_API getItem(int32 index, Item& item, IContextMenuTarget** target) = 0; // slot 4
  virtual tresult PLUGIN_API addItem(const Item& item, IContextMenuTarget* target) = 0;         // slot 5
  virtual tresult PLUGIN_API removeItem(const Item& item, IContextMenuTarget* target) = 0;      // slot 6
  /// Shows the menu at (x, y), pixels from the view's top-left corner.
  virtual tresult PLUGIN_API popup(int32 x, int32 y) = 0; // slot 7

  static constexpr TUID iid = VST3_UID(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
};

/// Queried on the component handler: host context menus.
class IComponentHandler3 : public FUnknown
{
public:
  /// A menu for `view` (must be valid) and the parameter under the mouse
  /// (null or zero: a generic menu); null when the host offers none. The
  /// caller owns the returned reference. [ui thread]
  virtual IContextMenu* PLUGIN_API createContextMenu(IPlugView* view, const ParamID* paramID) = 0; // slot 3

  static constexpr TUID iid = VST3_UID(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
};

static_assert(sizeof(IContextMenuItem) == 264 && alignof(IContextMenuItem) == 4, "IContextMenuItem layout");
static_assert(offsetof(IContextMenuItem, tag) == 256 && offsetof(IContextMenuItem, flags) == 260,
              "IContextMenuItem offsets");
static_assert(IContextMenuItem::kIsGroupStart == 10 && IContextMenuItem::kIsGroupEnd == 17, "menu flags");
} // namespace Vst
} // namespace Steinberg
