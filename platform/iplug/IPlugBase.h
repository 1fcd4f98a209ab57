#pragma once

#include "platform/iplug/ByteChunk.h"
#include "platform/iplug/IEditor.h"
#include "platform/iplug/IParam.h"
#include "platform/iplug/IPreset.h"
#include "platform/iplug/WDL_Mutex.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The format-neutral part of a plug-in: its identity, parameters, presets,
// parameter state, bypass flag, sample rate and editor graphics, and the
// hooks a plug-in overrides. A format wrapper (IPlugVST3) derives from it
// and turns host calls into these operations.
//
// Threads and the real-time contract:
// - Construction, presets, state and the editor run on the main thread and
//   may allocate.
// - ProcessBlock and ApplyParameterChange may run on the audio thread: they
//   must not allocate nor take any lock but InstanceLock.
// - InstanceLock is held by the wrapper for a whole process call, for state
//   save and restore, and by SetParameterFromGUI; LoadParameterState,
//   RestorePresetAt and AttachEditorGraphics take it themselves. It is
//   recursive, so a hook may take it again, and fair, so a waiting process
//   call gets it before another thread takes it again.
// - Other threads hold InstanceLock only to hand a result over: editor
//   edits, state and preset restores first call PrepareParameterChanges
//   without it (under PreparationLock), then take it to store and apply.
class IPlugBase
{
public:
  // `channelIOStr` is "<inputs>-<outputs>", for example "1-1". Versions are
  // 0xMMMMmmpp (major in bits 16..31, minor 8..15, patch 0..7); IDs are
  // four-character codes. Every parameter starts undefined (type none),
  // every preset slot empty; the sample rate is 44100 Hz. The product name,
  // the two IDs (the factory's class ID carries them), the MIDI, chunk and
  // instrument flags and the side-chain count are the plug-in's declaration
  // only: this framework has no MIDI, no chunks of the plug-in's own, no
  // instruments and no side-chain, so it keeps none of them.
  IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
            const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidi,
            bool plugDoesChunks, bool plugIsInst, int plugScChans);

  // Deletes the editor graphics. [main thread]
  virtual ~IPlugBase();

  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // --- Hooks for the plug-in, in this order -------------------------------

  // The sample rate or block size changed: recompute rate-dependent
  // settings. [main thread, on every processing set-up]
  virtual void ResetFilterChain();

  // Parameter `paramIdx` has a new value (already stored): apply it.
  // [any thread; may run under InstanceLock on the audio thread]
  virtual void ApplyParameterChange(int paramIdx);

  // Processes one block of 64-bit audio: NInChannels() input and
  // NOutChannels() output channel pointers, each of at least nFrames
  // samples. The default copies inputs to outputs. [audio thread, under
  // InstanceLock; no allocation]
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);

  // Parameters first .. first + count - 1 are about to get values[0 ..
  // count - 1] and then be applied, by the calling thread. Called before
  // InstanceLock is taken, under PreparationLock: slow work for the new
  // values (building a table) belongs here, and only handing its result over
  // in ApplyParameterChange under InstanceLock. By then another thread may
  // have changed what is applied, so a prepared result must be checked
  // against the values actually applied. Never called on the audio thread
  // nor inside InstanceLock. The default does nothing. [main thread]
  virtual void PrepareParameterChanges(int first, int count, const double* values);

  // ApplyParameterChange for every parameter in index order (the default);
  // a plug-in may override it to finish work that depends on several
  // parameters once, after all of them. [any thread; under InstanceLock]
  virtual void ApplyAllParameterChanges();

  // --- Edits reported to the host (the wrapper overrides these) -----------

  // An edit of parameter `idx` begins (mouse down). [main thread]
  virtual void BeginInformHostOfParamChange(int idx);

  // Parameter `idx` has the normalised value `normalizedValue`. [main thread]
  virtual void InformHostOfParamChange(int idx, double normalizedValue);

  // The edit of parameter `idx` ends (mouse up). [main thread]
  virtual void EndInformHostOfParamChange(int idx);

  // Opens the host's context menu for parameter `idx` at (x, y) in the
  // editor; answers whether a menu was shown. The default shows none.
  // [main thread]
  virtual bool PopupHostContextMenuForParam(int idx, int x, int y);

  // --- Parameters ----------------------------------------------------------

  // Parameter `idx`, or null outside 0..NParams()-1.
  IParam* GetParam(int idx);
  const IParam* GetParam(int idx) const;
  int NParams() const;

  // --- Processing state ----------------------------------------------------

  double GetSampleRate() const;
  int GetBlockSize() const;
  bool IsBypassed() const;
  int NInChannels() const;
  int NOutChannels() const;

  // --- Presets ---------------------------------------------------------------

  int NPresets() const;
  int GetCurrentPresetIdx() const;

  // Name of preset `idx` ("" for an empty slot or outside the list).
  const char* GetPresetName(int idx) const;

  // Whether preset `idx` holds values.
  bool IsPresetInitialized(int idx) const;

  // `count` times: fills the first empty slot with the current values and
  // the name (or "Empty" when `name` is null). Answers false if a slot was
  // missing or a fill failed. [main thread]
  bool MakeDefaultPresetFromCurrent(const char* name, int count);

  // Loads preset `idx` (ignored outside 0..NPresets()-1 or when empty) with
  // LoadParameterState from position 0; if that answers a position above 0,
  // `idx` becomes the current preset and the editor controls are refreshed.
  // Takes InstanceLock. [main or audio thread]
  void RestorePresetAt(int idx);

  // --- Parameter state -------------------------------------------------------

  // Appends every parameter's value in index order as a little-endian
  // binary64. Stops at the first append after which the chunk is empty and
  // answers false then. Takes InstanceLock only to read the values, which
  // it appends after it. [main thread; allocates]
  bool SaveParameterState(ByteChunk* chunk);

  // Reads the values back from `startPos`: for each parameter while the
  // position is not negative, v = the double there (the position moves on
  // by 8), or 0.0 when fewer than 8 bytes remain (the position becomes -1);
  // the value becomes v clamped into the range, a NaN keeps the current
  // value. Then ApplyAllParameterChanges. Answers the final position. Takes
  // InstanceLock; called outside it, PrepareParameterChanges comes first.
  int LoadParameterState(const ByteChunk* chunk, int startPos);

  // --- Editor ------------------------------------------------------------------

  // Sets parameter `idx` from an editor control: PrepareParameterChanges
  // for the new value, then under InstanceLock SetNormalizedValue,
  // InformHostOfParamChange and ApplyParameterChange. Unknown indices are
  // ignored. [main thread]
  void SetParameterFromGUI(int idx, double normalizedValue);

  // Pushes every parameter's normalised value into `graphics` (the editor
  // graphics, through IEditor) under InstanceLock, then owns it (replacing
  // and deleting an earlier one).
  void AttachEditorGraphics(IEditor* graphics);

  // The editor graphics, or null.
  IEditor* GetGUI();

  // Pushes every parameter's normalised value into the editor controls.
  void RefreshParameterControls();

  // --- Identity ------------------------------------------------------------------

  const char* GetEffectName() const;
  const char* GetMfrName() const;
  int GetEffectVersion() const;
  int GetLatency() const;

  // Serialises processing, state, editor edits and the hooks.
  WDL_Mutex InstanceLock;

  // Serialises the calls from other threads that prepare work before they
  // take InstanceLock, from PrepareParameterChanges to the hand-over of its
  // result. Taken only outside InstanceLock, never on the audio thread.
  WDL_Mutex PreparationLock;

protected:
  // Holds PreparationLock for a change made from outside InstanceLock, so
  // its slow work can run before InstanceLock is taken; Needed() tells
  // whether to do that work. A caller already holding InstanceLock takes
  // nothing: the work then happens under it, as the change is applied.
  class ChangePreparation
  {
  public:
    explicit ChangePreparation(IPlugBase& plug);
    bool Needed() const { return mNeeded; }

  private:
    const bool mNeeded;
    WDL_MutexLock mLock;
  };

  // PrepareParameterChanges for every parameter, with the values that
  // LoadParameterState(chunk, startPos) would store (a parameter it would
  // not set keeps its current value). [under PreparationLock]
  void PrepareParameterState(const ByteChunk* chunk, int startPos);

  // Stores the host's rate and maximum block size.
  void SetSampleRate(double sampleRate);
  void SetBlockSize(int blockSize);
  void SetBypassed(bool bypassed);

private:
  // The value LoadParameterState stores into parameter `idx` from `chunk`
  // at `*pos`, moving `*pos` on; NaN when the parameter keeps its value.
  double ReadStateValue(const ByteChunk* chunk, int idx, int* pos) const;

  std::unique_ptr<IParam[]> mParams;
  int mNParams;
  std::vector<IPreset> mPresets;
  std::atomic<int> mCurrentPresetIdx{0};

  std::atomic<double> mSampleRate{44100.0};
  std::atomic<int> mBlockSize{1024};
  std::atomic<bool> mBypassed{false};
  int mNInChannels = 0;
  int mNOutChannels = 0;

  std::string mEffectName;
  std::string mMfrName;
  int mVersion;
  int mLatency;

  IEditor* mGraphics = nullptr;
};
