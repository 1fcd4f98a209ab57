#pragma once

#include "platform/vst3/IBStream.h"
#include "platform/vst3/IPluginBase.h"

#include <cstddef>

namespace Steinberg
{
class IPlugView;

namespace Vst
{
/// No parameter; IDs from 0x80000000 on are the host's.
constexpr ParamID kNoParamId = 0xFFFFFFFFu;

/// One parameter as the edit controller describes it.
struct ParameterInfo
{
  enum ParameterFlags : int32
  {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16
  };

  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount; // 0: continuous
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

/// Flags of IComponentHandler::restartComponent.
enum RestartFlags : int32
{
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
  kMidiCCAssignmentChanged = 1 << 5,
  kNoteExpressionChanged = 1 << 6,
  kIoTitlesChanged = 1 << 7,
  kPrefetchableSupportChanged = 1 << 8,
  kRoutingInfoChanged = 1 << 9,
  kKeyswitchChanged = 1 << 10,
  kParamIDMappingChanged = 1 << 11
};

enum KnobModes : KnobMode
{
  kCircularMode = 0,
  kRelativCircularMode = 1,
  kLinearMode = 2
};

/// The host's side of parameter editing, given to setComponentHandler.
class IComponentHandler : public FUnknown
{
public:
  /// Starts an edit gesture on `id`. [ui thread]
  virtual tresult PLUGIN_API beginEdit(ParamID id) = 0; // slot 3
  /// A new normalised value of `id` inside a gesture. [ui thread]
  virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0; // slot 4
  /// Ends the gesture on `id`. [ui thread]
  virtual tresult PLUGIN_API endEdit(ParamID id) = 0; // slot 5
  /// Asks the host to re-read what `flags` (RestartFlags) name. [ui thread]
  virtual tresult PLUGIN_API restartComponent(int32 flags) = 0; // slot 6

  static constexpr TUID iid = VST3_UID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

/// More of the host's side, queried on the component handler.
class IComponentHandler2 : public FUnknown
{
public:
  /// [ui thread]
  virtual tresult PLUGIN_API setDirty(TBool state) = 0; // slot 3
  /// [ui thread]
  virtual tresult PLUGIN_API requestOpenEditor(FIDString name) = 0; // slot 4
  /// [ui thread]
  virtual tresult PLUGIN_API startGroupEdit() = 0; // slot 5
  /// [ui thread]
  virtual tresult PLUGIN_API finishGroupEdit() = 0; // slot 6

  static constexpr TUID iid = VST3_UID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

/// The controller part of a plug-in: parameters, their texts, the
/// controller state and the editor.
class IEditController : public IPluginBase
{
public:
  /// The component's state, as its getState wrote it. [main thread]
  virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0; // slot 5
  /// Reads the controller state. [main thread]
  virtual tresult PLUGIN_API setState(IBStream* state) = 0; // slot 6
  /// Writes the controller state at the current position. [main thread]
  virtual tresult PLUGIN_API getState(IBStream* state) = 0; // slot 7
  /// [main thread]
  virtual int32 PLUGIN_API getParameterCount() = 0; // slot 8
  /// [main thread]
  virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0; // slot 9
  /// The display text of a normalised value, into 128 UTF-16 units.
  /// [main thread]
  virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                   String128 string) = 0; // slot 10
  /// The normalised value of a display text. [main thread]
  virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                                   ParamValue& valueNormalized) = 0; // slot 11
  /// [any thread]
  virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0; // slot 12
  /// [any thread]
  virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0; // slot 13
  /// [any thread]
  virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0; // slot 14
  /// [any thread; takes no lock]
  virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0; // slot 15
  /// The host's handler (null to drop it); the controller adds a reference
  /// while it keeps it. [main thread]
  virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0; // slot 16
  /// A new view named `name` ("editor"), holding one reference for the
  /// caller, or null. [ui thread]
  virtual IPlugView* PLUGIN_API createView(FIDString name) = 0; // slot 17

  static constexpr TUID iid = VST3_UID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

/// Knob mode and help/about requests; an extra base of a controller.
class IEditController2 : public FUnknown
{
public:
  /// [ui thread]
  virtual tresult PLUGIN_API setKnobMode(KnobMode mode) = 0; // slot 3
  /// [ui thread]
  virtual tresult PLUGIN_API openHelp(TBool onlyCheck) = 0; // slot 4
  /// [ui thread]
  virtual tresult PLUGIN_API openAboutBox(TBool onlyCheck) = 0; // slot 5

  static constexpr TUID iid = VST3_UID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

/// The argument of createView for the plug-in's editor.
namespace ViewType
{
constexpr const char* kEditor = "editor";
}

static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8, "ParameterInfo layout");
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
                  offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784 &&
                  offsetof(ParameterInfo, flags) == 788,
              "ParameterInfo offsets");
} // namespace Vst

template<>
struct InterfaceParent<Vst::IEditController>
{
  using type = IPluginBase;
};
} // namespace Steinberg
