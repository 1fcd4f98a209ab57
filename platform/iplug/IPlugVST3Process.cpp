// IAudioProcessor side of IPlugVST3: set-up, arrangements and the process
// call with its parameter changes.
#include "platform/iplug/IPlugVST3.h"

#include "platform/vst3/Guard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                      int32 numOuts)
{
  const bool inputOk =
      NInChannels() > 0 ? (numIns == 1 && inputs && inputs[0] == ArrangementFor(NInChannels())) : numIns == 0;
  const bool outputOk =
      NOutChannels() > 0 ? (numOuts == 1 && outputs && outputs[0] == ArrangementFor(NOutChannels())) : numOuts == 0;
  return (inputOk && outputOk) ? kResultTrue : kResultFalse;
}

tresult IPlugVST3::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
  const int channels = dir == kInput ? NInChannels() : dir == kOutput ? NOutChannels() : 0;
  VST3_GUARD(index == 0 && channels > 0, kInvalidArgument);
  arr = ArrangementFor(channels);
  return kResultTrue;
}

tresult IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize)
{
  return (symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64) ? kResultTrue : kResultFalse;
}

uint32 IPlugVST3::getLatencySamples()
{
  return static_cast<uint32>(std::max(GetLatency(), 0));
}

tresult IPlugVST3::setupProcessing(ProcessSetup& setup)
{
  return guardedCall(kInternalError, kOutOfMemory, [&]() -> tresult {
    // The filters need a finite rate of a few hertz: refuse anything else
    // before it is stored.
    VST3_GUARD(std::isfinite(setup.sampleRate) && setup.sampleRate >= kMinSampleRate, kInvalidArgument);
    // The filters take the rate as a 32-bit integer.
    VST3_GUARD(setup.sampleRate < 2147483648.0, kInvalidArgument);
    VST3_GUARD(setup.symbolicSampleSize == kSample32 || setup.symbolicSampleSize == kSample64, kInvalidArgument);

    // Buffers with room for the frames this set-up needs are kept (a
    // smaller set-up keeps their room); else larger ones are allocated (and
    // the old ones freed) outside the lock, only the swap is inside.
    // setActive may swap in larger buffers meanwhile: then allocate again.
    AudioBridge fresh;
    for (;;)
    {
      {
        WDL_MutexLock lock(&InstanceLock);
        const bool keep = BuffersFit(setup.maxSamplesPerBlock, mBridge);
        if (keep || BuffersFit(setup.maxSamplesPerBlock, fresh))
        {
          const tresult stored = SingleComponentEffect::setupProcessing(setup);
          if (stored != kResultOk)
            return stored;
          if (!keep)
            mBridge.swap(fresh);
          mBridge.Resize(BufferFrames(setup.maxSamplesPerBlock));
          SetSampleRate(setup.sampleRate);
          SetBlockSize(setup.maxSamplesPerBlock);
          SetBypassed(false);
          ResetFilterChain();
          return kResultOk;
        }
      }
      AllocateBuffers(setup.maxSamplesPerBlock, &fresh);
    }
  });
}

tresult IPlugVST3::process(ProcessData& data)
{
  return guardedCall(kInternalError, [&]() -> tresult {
    WDL_MutexLock lock(&InstanceLock);
    ApplyHostParameterChanges(data.inputParameterChanges);
    // Zero samples is a parameter flush: no audio is touched.
    if (data.numSamples <= 0)
      return kResultOk;
    // Answered without a report: that would take standard error's lock on
    // the audio thread.
    if (data.symbolicSampleSize != kSample32 && data.symbolicSampleSize != kSample64)
      return kInvalidArgument;
    ProcessAudio(data);
    return kResultOk;
  });
}

void IPlugVST3::ApplyHostParameterChanges(IParameterChanges* changes)
{
  if (!changes)
    return;
  const int32 count = changes->getParameterCount();
  for (int32 i = 0; i < count; ++i)
  {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (!queue)
      continue;
    const int32 points = queue->getPointCount();
    if (points <= 0)
      continue;
    int32 offset = 0;
    ParamValue value = 0.0;
    // Changes are block-granular: only the last point counts.
    if (queue->getPoint(points - 1, offset, value) != kResultOk)
      continue;
    ApplyHostParameterValue(queue->getParameterId(), value);
  }
}

void IPlugVST3::ApplyHostParameterValue(ParamID id, double value)
{
  if (std::isnan(value))
    return;
  if (id == kBypassParamId)
  {
    SetBypassed(value > 0.5);
    return;
  }
  if (id == kPresetParamId)
  {
    const double preset = std::trunc(value * NPresets());
    if (preset >= 0.0 && preset < NPresets())
      RestorePresetAt(static_cast<int>(preset));
    return;
  }
  IParam* param = ParamForId(id);
  if (!param)
    return;
  const int idx = static_cast<int>(id);
  param->SetNormalizedValue(value);
  if (IEditor* gui = GetGUI())
    gui->SetParameterFromPlug(idx, param->GetNormalizedValue());
  ApplyParameterChange(idx);
}

void IPlugVST3::ProcessAudio(ProcessData& data)
{
  const bool is64 = data.symbolicSampleSize == kSample64;
  const AudioBusBuffers* in = (data.numInputs > 0 && data.inputs) ? &data.inputs[0] : nullptr;
  AudioBusBuffers* out = (data.numOutputs > 0 && data.outputs) ? &data.outputs[0] : nullptr;
  const int nIn = in ? std::max<int32>(in->numChannels, 0) : 0;
  const int nOut = out ? std::max<int32>(out->numChannels, 0) : 0;

  // 64-bit offsets: the last piece of a block near INT32_MAX frames would
  // overflow an int.
  const int64_t total = data.numSamples;
  const int64_t capacity = mBridge.Capacity();
  for (int64_t offset = 0; offset < total; offset += capacity)
  {
    const int n = static_cast<int>(std::min(capacity, total - offset));
    if (is64)
      mBridge.Prepare(in ? in->channelBuffers64 : nullptr, nIn, out ? out->channelBuffers64 : nullptr, nOut, offset, n);
    else
      mBridge.Prepare(in ? in->channelBuffers32 : nullptr, nIn, out ? out->channelBuffers32 : nullptr, nOut, offset, n);
    if (IsBypassed())
      mBridge.Bypass(n);
    else
      ProcessBlock(mBridge.Inputs(), mBridge.Outputs(), n);
    mBridge.Finish(n);
  }
  if (out)
    out->silenceFlags = 0;
}
