#pragma once

#include "platform/vst3/FUnknown.h"

#include <cstddef>

namespace Steinberg
{
/// A view rectangle; physical pixels on Linux.
struct ViewRect
{
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;

  int32 getWidth() const { return right - left; }
  int32 getHeight() const { return bottom - top; }
};

/// Platform type of IPlugView::attached on Linux: `parent` carries an X11
/// window ID.
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
constexpr const char* kPlatformTypeHWND = "HWND";
constexpr const char* kPlatformTypeHIView = "HIView";
constexpr const char* kPlatformTypeNSView = "NSView";
constexpr const char* kPlatformTypeUIView = "UIView";

/// Key modifiers of onKeyDown/onKeyUp.
enum KeyModifier : int16
{
  kShiftKey = 1 << 0,
  kAlternateKey = 1 << 1,
  kCommandKey = 1 << 2,
  kControlKey = 1 << 3
};

class IPlugFrame;

/// A plug-in's editor view. Host order on Linux: getSize, canResize,
/// isPlatformTypeSupported, setFrame, attached; closing: setFrame(null),
/// removed, release. [ui thread]
class IPlugView : public FUnknown
{
public:
  virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0; // slot 3
  /// Embeds the view in `parent` of platform `type`.
  virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;                // slot 4
  virtual tresult PLUGIN_API removed() = 0;                                             // slot 5
  virtual tresult PLUGIN_API onWheel(float distance) = 0;                               // slot 6
  virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0; // slot 7
  virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;   // slot 8
  virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;                               // slot 9
  /// The host's new size; the view resizes its window only here.
  virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0; // slot 10
  virtual tresult PLUGIN_API onFocus(TBool state) = 0;      // slot 11
  /// The host's frame, or null before removal; not owned.
  virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0; // slot 12
  virtual tresult PLUGIN_API canResize() = 0;                 // slot 13
  /// May adjust `rect` to a size the view takes.
  virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0; // slot 14

  static constexpr TUID iid = VST3_UID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

/// The host's frame around a view; on Linux it also answers IRunLoop.
class IPlugFrame : public FUnknown
{
public:
  /// Asks the host to resize `view`; the host calls onSize in the same call
  /// stack if the size changed. [ui thread]
  virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0; // slot 3

  static constexpr TUID iid = VST3_UID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

/// Queried on the view: the host's content scale.
class IPlugViewContentScaleSupport : public FUnknown
{
public:
  using ScaleFactor = float;

  /// [ui thread]
  virtual tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) = 0; // slot 3

  static constexpr TUID iid = VST3_UID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4, "ViewRect layout");
static_assert(offsetof(ViewRect, right) == 8 && offsetof(ViewRect, bottom) == 12, "ViewRect offsets");
} // namespace Steinberg
