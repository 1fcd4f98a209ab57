#pragma once

#include "platform/iplug/AudioBridge.h"
#include "platform/iplug/IPlugBase.h"

#include "platform/vst3/IUnitInfo.h"
#include "platform/vst3/SingleComponentEffect.h"

#include <vector>

// The VST 3 face of a plug-in: one object that is the component, the audio
// processor, the edit controller and the unit info, built on IPlugBase.
//
// What the host sees:
// - one audio input bus "Main Input" and one audio output bus "Output",
//   main, active by default, with NInChannels()/NOutChannels() channels;
// - parameters in this order: "Preset" (ID kPresetParamId, program change,
//   NPresets() steps), "Bypass" (ID kBypassParamId, an automatable list of
//   two entries flagged as the bypass), then parameter i of IPlugBase with
//   ID i, its name, label, normalised default, no steps, automatable;
// - the edit-controller state: every parameter value as a little-endian
//   binary64, then the bypass flag as a little-endian int32 (1 or 0); the
//   component state is not implemented;
// - latency GetLatency(), no tail, 32- and 64-bit processing;
// - one root unit holding the preset program list.
//
// Every host entry point that can fail runs its work in guardedCall, which
// reports an exception through the guard hook and answers an error
// (kInternalError, kOutOfMemory, kResultFalse or null); bad host input is
// refused through VST3_GUARD.
class IPlugVST3 : public IPlugBase, public Steinberg::Vst::IUnitInfo, public Steinberg::Vst::SingleComponentEffect
{
public:
  // 'prst': the program-change parameter.
  static constexpr Steinberg::Vst::ParamID kPresetParamId = 0x70727374;
  // 'bpas': the bypass parameter.
  static constexpr Steinberg::Vst::ParamID kBypassParamId = 0x62706173;
  // Lowest sample rate a processing set-up accepts.
  static constexpr double kMinSampleRate = 2.0;
  // Most frames the conversion buffers hold; longer blocks are processed in
  // pieces of this size.
  static constexpr int kMaxBufferFrames = 65536;
  // Fewest frames they hold, whatever maximum block the host announces, so
  // a tiny announced size does not cut every block into tiny pieces.
  static constexpr int kMinBufferFrames = 64;

  // Same arguments as IPlugBase. Allocates the audio buffers for the
  // default block size, so even a process call before any set-up is served.
  IPlugVST3(int nParams, const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
            const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidi,
            bool plugDoesChunks, bool plugIsInst, int plugScChans);
  ~IPlugVST3() override;

  // --- FUnknown (one count for every interface of the object) -------------
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 addRef() override;
  Steinberg::uint32 release() override;

  // --- IPluginBase ---------------------------------------------------------
  // Declares the buses (once) and restores preset 0. [main thread]
  Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult terminate() override;

  // --- IComponent -------------------------------------------------------------
  Steinberg::tresult setActive(Steinberg::TBool state) override;

  // --- IAudioProcessor --------------------------------------------------------
  // Accepts exactly the declared arrangement on one input and one output
  // bus; kResultFalse otherwise.
  Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                        Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
  Steinberg::tresult getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                       Steinberg::Vst::SpeakerArrangement& arr) override;
  Steinberg::tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 getLatencySamples() override;
  // Stores rate and block size, clears the bypass flag, resizes the audio
  // buffers (kept when they already have the size) and calls
  // ResetFilterChain, under InstanceLock. A rate that is
  // not finite, below kMinSampleRate or beyond the 32-bit integer range, or
  // an unknown sample size, is refused with kInvalidArgument and changes
  // nothing. [main thread]
  Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  // Under InstanceLock: the last point of each changed parameter's queue,
  // then (for numSamples > 0) the audio, bypassed or through ProcessBlock.
  // [audio thread; no allocation]
  Steinberg::tresult process(Steinberg::Vst::ProcessData& data) override;

  // --- IEditController --------------------------------------------------------
  // The component state is empty, so there is nothing to read: kResultOk.
  Steinberg::tresult setComponentState(Steinberg::IBStream* state) override;
  // The edit-controller state of the class comment (IEditController's
  // setState/getState; the component's answer kNotImplemented). [main thread]
  Steinberg::tresult setControllerState(Steinberg::IBStream* state) override;
  // kResultFalse unless the stream takes every byte (partial writes are
  // continued).
  Steinberg::tresult getControllerState(Steinberg::IBStream* state) override;
  Steinberg::int32 getParameterCount() override;
  Steinberg::tresult getParameterInfo(Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
  // The display text of a normalised value for IDs 0..NParams()-1;
  // kResultFalse for every other ID.
  Steinberg::tresult getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                           Steinberg::Vst::String128 string) override;
  // A typed value in real units, normalised through the shape; read as
  // in the C locale ('.' as decimal point) whatever the process locale.
  Steinberg::tresult getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                           Steinberg::Vst::ParamValue& valueNormalized) override;
  Steinberg::Vst::ParamValue normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                    Steinberg::Vst::ParamValue valueNormalized) override;
  Steinberg::Vst::ParamValue plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                    Steinberg::Vst::ParamValue plainValue) override;
  // Bypass reads 1.0 or 0.0, an unknown ID 0.0. Takes no lock.
  Steinberg::Vst::ParamValue getParamNormalized(Steinberg::Vst::ParamID id) override;
  // Stores the value and moves the editor's control of the parameter (no
  // lock, no ApplyParameterChange: the processor learns of the value from
  // the host's process call); a NaN keeps the current value; an unknown ID
  // is answered with kResultFalse. [ui thread]
  Steinberg::tresult setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  // "editor": the view GetGUI() makes (IEditor::CreateView), or null.
  Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

  // --- IUnitInfo ----------------------------------------------------------------
  Steinberg::int32 getUnitCount() override;
  Steinberg::tresult getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
  Steinberg::int32 getProgramListCount() override;
  Steinberg::tresult getProgramListInfo(Steinberg::int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
  Steinberg::tresult getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                    Steinberg::Vst::String128 name) override;
  Steinberg::tresult getProgramInfo(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                    Steinberg::Vst::CString attributeId,
                                    Steinberg::Vst::String128 attributeValue) override;
  Steinberg::tresult hasProgramPitchNames(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex) override;
  Steinberg::tresult getProgramPitchName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                         Steinberg::int16 midiPitch, Steinberg::Vst::String128 name) override;
  Steinberg::Vst::UnitID getSelectedUnit() override;
  Steinberg::tresult selectUnit(Steinberg::Vst::UnitID unitId) override;
  Steinberg::tresult getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                  Steinberg::int32 busIndex, Steinberg::int32 channel,
                                  Steinberg::Vst::UnitID& unitId) override;
  Steinberg::tresult setUnitProgramData(Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                        Steinberg::IBStream* data) override;

  // --- Edits reported to the host (IPlugBase) ----------------------------------
  // beginEdit / performEdit / endEdit on the host's component handler, for
  // parameters 0..NParams()-1. Gestures are checked: a second begin, a
  // change or an end outside a gesture is reported as a guard failure
  // (and still passed on).
  void BeginInformHostOfParamChange(int idx) override;
  void InformHostOfParamChange(int idx, double normalizedValue) override;
  void EndInformHostOfParamChange(int idx) override;
  // The host's context menu (IComponentHandler3) for parameter `idx` at
  // (x, y) in the open editor view.
  bool PopupHostContextMenuForParam(int idx, int x, int y) override;

protected:
  // Answers IUnitInfo besides SingleComponentEffect's interfaces.
  Steinberg::tresult queryInterfaceExtra(const Steinberg::TUID iid, void** obj) override;

private:
  // Parameter `id` of IPlugBase (IDs 0..NParams()-1), or null for every
  // other ID, the preset and bypass IDs among them.
  IParam* ParamForId(Steinberg::Vst::ParamID id);
  const IParam* ParamForId(Steinberg::Vst::ParamID id) const;

  // Applies the last point of every queue in `changes`. [audio thread]
  void ApplyHostParameterChanges(Steinberg::Vst::IParameterChanges* changes);

  // Applies one host value of parameter `id`.
  void ApplyHostParameterValue(Steinberg::Vst::ParamID id, double value);

  // Runs the audio of one block through the bridge, in pieces of at most
  // the bridge's capacity. [audio thread]
  void ProcessAudio(Steinberg::Vst::ProcessData& data);

  // The arrangement of `nChannels` channels on one bus.
  static Steinberg::Vst::SpeakerArrangement ArrangementFor(int nChannels);

  // Frames the buffers hold for an announced maximum block of `maxFrames`:
  // clamped to kMinBufferFrames..kMaxBufferFrames.
  static int BufferFrames(int maxFrames);

  // Buffers for BufferFrames(maxFrames), all declared channels. [main
  // thread; allocates]
  void AllocateBuffers(int maxFrames, AudioBridge* bridge) const;
  // Whether `bridge` has room for what AllocateBuffers(maxFrames) would
  // give (AudioBridge::Fits).
  bool BuffersFit(int maxFrames, const AudioBridge& bridge) const;

  // Records a gesture fault of parameter `idx`.
  void GestureFault(const char* what, int idx) const;

  AudioBridge mBridge;
  bool mBusesDeclared = false;

  // Per parameter: whether an edit gesture is open. [main thread]
  std::vector<bool> mEditing;
};
