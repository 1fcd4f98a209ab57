/*
 * Stores a plug-in's parameters and presets and carries each change from its source to the hooks.
 * An editor edit, a state load or a preset restore first prepares slow work under PreparationLock,
 * then takes InstanceLock, stores the values and runs the apply hooks. That lock order has to hold
 * everywhere, because the reverse could deadlock. Presets are ByteChunks written by
 * SaveParameterState and read by LoadParameterState, so both share one layout: one double per
 * parameter, in index order.
 */
#include "platform/iplug/IPlugBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The name members are std::string, which can't be built from null.
const char* OrEmpty(const char* text)
{
  return text ? text : "";
}

// Reads "<inputs>-<outputs>" (the first pair when several are listed).
void ParseChannelIO(const char* text, int* nIn, int* nOut)
{
  *nIn = 0;
  *nOut = 0;
  if (!text)
    return;
  char* end = nullptr;
  const long in = std::strtol(text, &end, 10);
  // Without digits, or without '-' right after them, both counts stay 0.
  if (end == text || *end != '-')
    return;
  const char* rest = end + 1;
  // For "1-2" the first number stops at '-', and this call reads 2 from the text after it. Both
  // counts are written only once both numbers have been read, so "1-" gives 0 and 0.
  const long out = std::strtol(rest, &end, 10);
  if (end == rest)
    return;
  *nIn = static_cast<int>(std::clamp(in, 0L, 64L));
  *nOut = static_cast<int>(std::clamp(out, 0L, 64L));
}
} // namespace

// Negative counts are taken as 0. The parameter array gets its final size here and isn't replaced
// later, so pointers from GetParam stay valid as long as this object lives.
IPlugBase::IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                     const char* /*productName*/, const char* mfrName, int vendorVersion, int /*uniqueID*/,
                     int /*mfrID*/, int latency, bool /*plugDoesMidi*/, bool /*plugDoesChunks*/, bool /*plugIsInst*/,
                     int /*plugScChans*/)
  : mParams(new IParam[static_cast<size_t>(std::max(nParams, 0))])
  , mNParams(std::max(nParams, 0))
  , mPresets(static_cast<size_t>(std::max(nPresets, 0)))
  , mEffectName(OrEmpty(effectName))
  , mMfrName(OrEmpty(mfrName))
  , mVersion(vendorVersion)
  , mLatency(latency)
{
  ParseChannelIO(channelIOStr, &mNInChannels, &mNOutChannels);
}

IPlugBase::~IPlugBase()
{
  // The members are destroyed only after this body, so the parameters still exist while the editor
  // is deleted.
  delete mGraphics;
}

void IPlugBase::ResetFilterChain()
{
}

void IPlugBase::ApplyParameterChange(int /*paramIdx*/)
{
}

void IPlugBase::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  // Only channels present on both sides are copied; further outputs are left as they are.
  // Identical buffers are skipped, and memmove copes with buffers that partly overlap.
  const int n = std::min(mNInChannels, mNOutChannels);
  for (int c = 0; c < n; ++c)
    if (inputs[c] != outputs[c] && nFrames > 0)
      std::memmove(outputs[c], inputs[c], static_cast<size_t>(nFrames) * sizeof(double));
}

// mNeeded is declared before mLock and so is initialised first, which mLock relies on. A thread
// inside InstanceLock must not wait for PreparationLock, since the holder of that one may be
// waiting for InstanceLock.
IPlugBase::ChangePreparation::ChangePreparation(IPlugBase& plug)
  : mNeeded(!plug.InstanceLock.IsHeldByCaller())
  , mLock(mNeeded ? &plug.PreparationLock : nullptr)
{
}

void IPlugBase::PrepareParameterChanges(int /*first*/, int /*count*/, const double* /*values*/)
{
}

void IPlugBase::ApplyAllParameterChanges()
{
  for (int i = 0; i < mNParams; ++i)
    ApplyParameterChange(i);
}

void IPlugBase::BeginInformHostOfParamChange(int /*idx*/)
{
}

void IPlugBase::InformHostOfParamChange(int /*idx*/, double /*normalizedValue*/)
{
}

void IPlugBase::EndInformHostOfParamChange(int /*idx*/)
{
}

bool IPlugBase::PopupHostContextMenuForParam(int /*idx*/, int /*x*/, int /*y*/)
{
  return false;
}

IParam* IPlugBase::GetParam(int idx)
{
  return (idx >= 0 && idx < mNParams) ? &mParams[static_cast<size_t>(idx)] : nullptr;
}

const IParam* IPlugBase::GetParam(int idx) const
{
  return (idx >= 0 && idx < mNParams) ? &mParams[static_cast<size_t>(idx)] : nullptr;
}

int IPlugBase::NParams() const
{
  return mNParams;
}

double IPlugBase::GetSampleRate() const
{
  // Relaxed order is enough for the rate, block size and bypass flag: each is read on its own,
  // with no order between them.
  return mSampleRate.load(std::memory_order_relaxed);
}

int IPlugBase::GetBlockSize() const
{
  return mBlockSize.load(std::memory_order_relaxed);
}

bool IPlugBase::IsBypassed() const
{
  return mBypassed.load(std::memory_order_relaxed);
}

int IPlugBase::NInChannels() const
{
  return mNInChannels;
}

int IPlugBase::NOutChannels() const
{
  return mNOutChannels;
}

int IPlugBase::NPresets() const
{
  return static_cast<int>(mPresets.size());
}

int IPlugBase::GetCurrentPresetIdx() const
{
  return mCurrentPresetIdx.load(std::memory_order_relaxed);
}

const char* IPlugBase::GetPresetName(int idx) const
{
  if (idx < 0 || idx >= NPresets())
    return "";
  return mPresets[static_cast<size_t>(idx)].name.c_str();
}

bool IPlugBase::IsPresetInitialized(int idx) const
{
  return idx >= 0 && idx < NPresets() && mPresets[static_cast<size_t>(idx)].initialized;
}

// Each round searches again from the start, and the slot is marked as used before it is filled, so
// the next round moves on. With two empty slots and a count of 3, two are filled and the answer is
// false. A failed save also makes the answer false, but the loop goes on.
bool IPlugBase::MakeDefaultPresetFromCurrent(const char* name, int count)
{
  bool allMade = true;
  for (int made = 0; made < count; ++made)
  {
    auto slot = std::find_if(mPresets.begin(), mPresets.end(), [](const IPreset& p) { return !p.initialized; });
    if (slot == mPresets.end())
      return false;
    slot->initialized = true;
    slot->name = name ? name : "Empty";
    slot->chunk.Clear();
    if (!SaveParameterState(&slot->chunk))
      allMade = false;
  }
  return allMade;
}

void IPlugBase::RestorePresetAt(int idx)
{
  if (idx < 0 || idx >= NPresets())
    return;
  // Presets are filled at construction only, so they are read here unlocked.
  const IPreset& preset = mPresets[static_cast<size_t>(idx)];
  if (!preset.initialized)
    return;
  // Declared before the InstanceLock guard, so it is released after it and covers the hand-over as
  // well. LoadParameterState below then finds InstanceLock held by this thread and doesn't prepare
  // a second time.
  const ChangePreparation preparation(*this);
  if (preparation.Needed())
    PrepareParameterState(&preset.chunk, 0);
  WDL_MutexLock lock(&InstanceLock);
  // Three parameters read in full end at 24. A chunk that runs short ends at -1 and leaves the
  // current index alone, although values have been stored by then.
  if (LoadParameterState(&preset.chunk, 0) > 0)
  {
    mCurrentPresetIdx.store(idx, std::memory_order_relaxed);
    RefreshParameterControls();
  }
}

bool IPlugBase::SaveParameterState(ByteChunk* chunk)
{
  if (!chunk)
    return false;
  // Read under the lock, appended after it: appending allocates.
  std::vector<double> values(static_cast<size_t>(mNParams));
  {
    // One lock spans all the reads, so a state load or an editor edit can't land between two of
    // them and mix old and new values.
    WDL_MutexLock lock(&InstanceLock);
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = mParams[i].Value();
  }
  for (const double v : values)
    if (chunk->PutDouble(v) <= 0)
      return false;
  return true;
}

double IPlugBase::ReadStateValue(const ByteChunk* chunk, int idx, int* pos) const
{
  double v = 0.0;
  // A null chunk is treated like one with no bytes left. The resulting 0.0 is still clamped, so a
  // parameter with range 20..200 gets 20.
  const int next = chunk ? chunk->GetDouble(&v, *pos) : -1;
  if (next < 0)
    v = 0.0;
  *pos = next;
  // A NaN would pass every comparison below and poison the hooks.
  if (std::isnan(v))
    return v;
  const IParam& param = mParams[static_cast<size_t>(idx)];
  if (v < param.Min())
    return param.Min();
  if (v > param.Max())
    return param.Max();
  return v;
}

// Starts from the current values and then overwrites what the chunk supplies, with the same loop
// as LoadParameterState; the two must stay in step or the hook prepares for the wrong values. With
// three parameters and 8 bytes, the first gets the stored double, the second 0.0 clamped, and the
// third keeps its current value.
void IPlugBase::PrepareParameterState(const ByteChunk* chunk, int startPos)
{
  std::vector<double> values(static_cast<size_t>(mNParams));
  for (int i = 0; i < mNParams; ++i)
    values[static_cast<size_t>(i)] = mParams[static_cast<size_t>(i)].Value();
  int pos = startPos;
  for (int i = 0; i < mNParams && pos >= 0; ++i)
  {
    const double v = ReadStateValue(chunk, i, &pos);
    if (!std::isnan(v))
      values[static_cast<size_t>(i)] = v;
  }
  PrepareParameterChanges(0, mNParams, values.data());
}

int IPlugBase::LoadParameterState(const ByteChunk* chunk, int startPos)
{
  const ChangePreparation preparation(*this);
  if (preparation.Needed())
    PrepareParameterState(chunk, startPos);

  WDL_MutexLock lock(&InstanceLock);
  int pos = startPos;
  for (int i = 0; i < mNParams && pos >= 0; ++i)
  {
    const double v = ReadStateValue(chunk, i, &pos);
    if (!std::isnan(v))
      mParams[static_cast<size_t>(i)].Set(v);
  }
  // Runs after every value is stored, so a hook that reads several parameters sees the whole new
  // set.
  ApplyAllParameterChanges();
  return pos;
}

void IPlugBase::SetParameterFromGUI(int idx, double normalizedValue)
{
  IParam* param = GetParam(idx);
  if (!param)
    return;
  const ChangePreparation preparation(*this);
  if (preparation.Needed())
  {
    // What SetNormalizedValue will store; a NaN stores nothing.
    const double value = param->FromNormalized(normalizedValue);
    // FromNormalized only computes, so the parameter keeps its old value until InstanceLock is
    // held.
    if (!std::isnan(value))
      PrepareParameterChanges(idx, 1, &value);
  }
  WDL_MutexLock lock(&InstanceLock);
  // The store comes first because ApplyParameterChange gets just the index and expects the new
  // value to be in the parameter.
  param->SetNormalizedValue(normalizedValue);
  InformHostOfParamChange(idx, normalizedValue);
  ApplyParameterChange(idx);
}

void IPlugBase::AttachEditorGraphics(IEditor* graphics)
{
  WDL_MutexLock lock(&InstanceLock);
  if (graphics)
    for (int i = 0; i < mNParams; ++i)
      graphics->SetParameterFromPlug(i, mParams[static_cast<size_t>(i)].GetNormalizedValue());
  // Attaching the same object again only refreshes its controls; without this test it would be
  // deleted while still in use. Passing null deletes the current editor and leaves none.
  if (graphics != mGraphics)
  {
    delete mGraphics;
    mGraphics = graphics;
  }
}

// The object stays owned here, so the caller must not delete it, and the pointer is good only
// until another editor is attached.
IEditor* IPlugBase::GetGUI()
{
  return mGraphics;
}

// Takes no lock itself; RestorePresetAt calls it with InstanceLock held.
void IPlugBase::RefreshParameterControls()
{
  if (!mGraphics)
    return;
  for (int i = 0; i < mNParams; ++i)
    mGraphics->SetParameterFromPlug(i, mParams[static_cast<size_t>(i)].GetNormalizedValue());
}

const char* IPlugBase::GetEffectName() const
{
  return mEffectName.c_str();
}

const char* IPlugBase::GetMfrName() const
{
  return mMfrName.c_str();
}

int IPlugBase::GetEffectVersion() const
{
  return mVersion;
}

int IPlugBase::GetLatency() const
{
  return mLatency;
}

// Only stores the rate. ResetFilterChain is not called from here, so the caller has to run that
// hook for rate-dependent settings to follow; SetBlockSize works the same way.
void IPlugBase::SetSampleRate(double sampleRate)
{
  mSampleRate.store(sampleRate, std::memory_order_relaxed);
}

void IPlugBase::SetBlockSize(int blockSize)
{
  mBlockSize.store(blockSize, std::memory_order_relaxed);
}

// Only the flag changes; the default ProcessBlock doesn't look at it.
void IPlugBase::SetBypassed(bool bypassed)
{
  mBypassed.store(bypassed, std::memory_order_relaxed);
}
