#pragma once

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IContextMenu.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/FUnknownImpl.h"

#include <vector>

namespace Steinberg
{
namespace Vst
{
/// IComponent whose state calls go to getProcessorState/setProcessorState,
/// so one object can keep its component state apart from its controller
/// state (IComponent and IEditController share the setState/getState
/// signatures, which would otherwise have a single overrider).
class ComponentStateCalls : public IComponent
{
public:
  tresult PLUGIN_API setState(IBStream* state) override
  {
    return guardedCall(kInternalError, [&]() -> tresult { return setProcessorState(state); });
  }
  tresult PLUGIN_API getState(IBStream* state) override
  {
    return guardedCall(kInternalError, [&]() -> tresult { return getProcessorState(state); });
  }

  /// The component's own state. [main thread]
  virtual tresult setProcessorState(IBStream* state) = 0;
  virtual tresult getProcessorState(IBStream* state) = 0;
};

/// IEditController whose state calls go to getControllerState and
/// setControllerState (see ComponentStateCalls).
class ControllerStateCalls : public IEditController
{
public:
  tresult PLUGIN_API setState(IBStream* state) override
  {
    return guardedCall(kInternalError, [&]() -> tresult { return setControllerState(state); });
  }
  tresult PLUGIN_API getState(IBStream* state) override
  {
    return guardedCall(kInternalError, [&]() -> tresult { return getControllerState(state); });
  }

  /// The edit controller's state. [main thread]
  virtual tresult setControllerState(IBStream* state) = 0;
  virtual tresult getControllerState(IBStream* state) = 0;
};

} // namespace Vst

// The two shims answer as the interface they implement.
template<>
struct InterfaceParent<Vst::ComponentStateCalls>
{
  using type = Vst::IComponent;
};
template<>
struct InterfaceParent<Vst::ControllerStateCalls>
{
  using type = Vst::IEditController;
};

namespace Vst
{
/// One object that is the component, the audio processor and the edit
/// controller: hosts find IEditController on the component and skip a
/// separate controller. Every interface method is a virtual with a plain
/// default, so a subclass overrides exactly what it serves; methods that
/// two interfaces share (initialize, terminate and the
/// FUnknown three) have one overrider for both.
///
/// Sub-objects: queryInterface (FUnknownImpl's) answers FUnknown and
/// IPluginBase with the IComponent sub-object, and each interface with its
/// own sub-object; other IIDs go to queryInterfaceExtra, so a subclass can
/// add interfaces.
///
/// No exception leaves a method of this class: work that can throw runs in
/// guardedCall, which reports the exception and answers kInternalError,
/// kResultFalse, null or 0.
class SingleComponentEffect
  : public FUnknownImpl<ComponentStateCalls, IAudioProcessor, IProcessContextRequirements, ControllerStateCalls>
{
public:
  /// One audio bus as declared by the plug-in.
  struct AudioBus
  {
    String128 name;
    SpeakerArrangement arrangement;
    BusType busType;
    uint32 flags;
    bool active;
  };

  /// Count 1: the creator's reference.
  SingleComponentEffect();
  /// Releases the component handlers, then the host context, still held.
  ~SingleComponentEffect() override;

  // --- IPluginBase -------------------------------------------------------------
  /// Keeps `context` (a reference added). kResultFalse when already
  /// initialised. [main thread]
  tresult PLUGIN_API initialize(FUnknown* context) override;
  /// Drops the host context and the component handler; the object can be
  /// initialised again. [main thread]
  tresult PLUGIN_API terminate() override;

  // --- IComponent --------------------------------------------------------------
  /// kResultFalse: there is no separate controller. [main thread]
  tresult PLUGIN_API getControllerClassId(TUID classId) override;
  /// kNotImplemented. [main thread, !active]
  tresult PLUGIN_API setIoMode(IoMode mode) override;
  /// Audio buses from the bus lists; no event buses. [main thread]
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
  /// From the bus lists; kInvalidArgument for an unknown bus. [main thread]
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
  /// kNotImplemented. [main thread]
  tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
  /// Sets the bus's active flag; kInvalidArgument for an unknown bus.
  /// [main thread, !active]
  tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
  /// kResultOk. [main thread]
  tresult PLUGIN_API setActive(TBool state) override;
  /// IComponent::setState: kNotImplemented. [main thread]
  tresult setProcessorState(IBStream* state) override;
  /// IComponent::getState: kNotImplemented. [main thread]
  tresult getProcessorState(IBStream* state) override;

  // --- IAudioProcessor -----------------------------------------------------------
  /// kResultTrue when the counts match the bus lists and every arrangement
  /// equals the bus's own; kResultFalse otherwise. [main thread, !active]
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) override;
  /// The bus's arrangement; kInvalidArgument for an unknown bus.
  /// [main thread]
  tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
  /// kResultTrue for kSample32, kResultFalse otherwise. [main thread]
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
  /// 0. [main thread]
  uint32 PLUGIN_API getLatencySamples() override;
  /// Stores `setup` (see processSetup()). [main thread, !active]
  tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
  /// kResultOk. [any thread, active]
  tresult PLUGIN_API setProcessing(TBool state) override;
  /// kNotImplemented. [audio thread]
  tresult PLUGIN_API process(ProcessData& data) override;
  /// kNoTail. [main thread]
  uint32 PLUGIN_API getTailSamples() override;

  // --- IProcessContextRequirements -------------------------------------------------
  /// 0: no context field is needed. [main thread]
  uint32 PLUGIN_API getProcessContextRequirements() override;

  // --- IEditController -------------------------------------------------------------
  /// kNotImplemented. [main thread]
  tresult PLUGIN_API setComponentState(IBStream* state) override;
  /// IEditController::setState: kNotImplemented. [main thread]
  tresult setControllerState(IBStream* state) override;
  /// IEditController::getState: kNotImplemented. [main thread]
  tresult getControllerState(IBStream* state) override;
  /// 0. [main thread]
  int32 PLUGIN_API getParameterCount() override;
  /// kResultFalse. [main thread]
  tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
  /// kResultFalse. [main thread]
  tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
  /// kResultFalse. [main thread]
  tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
  /// The value unchanged. [any thread]
  ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
  /// The value unchanged. [any thread]
  ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
  /// 0. [any thread]
  ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
  /// kResultFalse. [any thread]
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
  /// Keeps `handler` (a reference added, the previous one released) and the
  /// IComponentHandler2/3 it answers. [main thread]
  tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
  /// Null: no editor. [ui thread]
  IPlugView* PLUGIN_API createView(FIDString name) override;

  // --- Conveniences for subclasses ---------------------------------------------------
  /// Adds an audio input bus of `arrangement`; answers its index.
  /// [main thread; allocates]
  int32 addAudioInput(const TChar* name, SpeakerArrangement arrangement, BusType busType = kMain,
                      uint32 flags = BusInfo::kDefaultActive);
  /// The same with a UTF-8 name.
  int32 addAudioInput(const char* name, SpeakerArrangement arrangement, BusType busType = kMain,
                      uint32 flags = BusInfo::kDefaultActive);
  /// Adds an audio output bus of `arrangement`; answers its index.
  /// [main thread; allocates]
  int32 addAudioOutput(const TChar* name, SpeakerArrangement arrangement, BusType busType = kMain,
                       uint32 flags = BusInfo::kDefaultActive);
  /// The same with a UTF-8 name.
  int32 addAudioOutput(const char* name, SpeakerArrangement arrangement, BusType busType = kMain,
                       uint32 flags = BusInfo::kDefaultActive);
  /// Removes every audio bus. [main thread]
  void removeAudioBusses();

  /// The audio bus `index` of `dir`, or null.
  AudioBus* getAudioBus(BusDirection dir, int32 index);
  const AudioBus* getAudioBus(BusDirection dir, int32 index) const;
  /// The number of audio buses of `dir`.
  int32 audioBusCount(BusDirection dir) const;

  /// The context initialize kept (no reference added), or null.
  FUnknown* getHostContext() const { return mHostContext.get(); }
  /// The host's component handler (no reference added), or null.
  IComponentHandler* getComponentHandler() const { return mComponentHandler.get(); }
  /// Its IComponentHandler2, or null.
  IComponentHandler2* getComponentHandler2() const { return mComponentHandler2.get(); }
  /// Its IComponentHandler3 (context menus), or null.
  IComponentHandler3* getComponentHandler3() const { return mComponentHandler3.get(); }
  /// The last set-up stored by setupProcessing (zeroed before the first).
  const ProcessSetup& processSetup() const { return mProcessSetup; }

private:
  const std::vector<AudioBus>* busListOf(MediaType type, BusDirection dir) const;
  void dropComponentHandler();

  std::vector<AudioBus> mAudioInputs;
  std::vector<AudioBus> mAudioOutputs;
  bool mInitialized = false;
  IPtr<FUnknown> mHostContext;
  IPtr<IComponentHandler> mComponentHandler;
  IPtr<IComponentHandler2> mComponentHandler2;
  IPtr<IComponentHandler3> mComponentHandler3;
  ProcessSetup mProcessSetup{};
};
} // namespace Vst
} // namespace Steinberg
