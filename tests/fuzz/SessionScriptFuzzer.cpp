// Fuzz target: a processing session driven by an arbitrary script of host
// calls. Each step is one byte choosing the call, followed by its arguments:
// set-ups with any rate, block size and sample size; bus arrangement
// requests; activation; blocks of any length (up to the test buffers'
// length) with any bus layout (no buses, no channel array, null channels)
// and any parameter queues (any identifier, any
// value, NaN included, any offsets), which also carry bypass and preset
// changes; direct normalised settings as a host's controller makes them;
// state saves and restores; terminate and initialize.
//
// Promises checked after every step: no entry point lets an exception out
// (kInternalError); an unusable rate is refused with kInvalidArgument and
// changes nothing; no parameter reads back NaN or leaves its range; no
// output sample is NaN, whatever the input holds (NaN and infinite samples
// included), and output is finite for input of moderate level; nothing is
// written outside the channels.
#include "tests/fuzz/FuzzHost.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/KeptInstance.h"
#include "tests/reliability/CompressorModel.h"

#include <cmath>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;
using FuzzHost::Check;
using FuzzHost::CheckResult;

namespace
{
constexpr int kBufferFrames = 1024;
constexpr int kChannels = 2;

class Session
{
public:
  Session()
    : mBuffers32(kSample32, kChannels, kChannels, kBufferFrames)
    , mBuffers64(kSample64, kChannels, kChannels, kBufferFrames)
  {
  }

  void Run(FuzzInput& input)
  {
    mPlug = &KeptInstance::Begin();
    for (int step = 0; step < 64 && !input.Empty(); ++step)
    {
      switch (input.U8() % 12)
      {
      case 0:
        SetupProcessing(input);
        break;
      case 1:
        SetBusArrangements(input);
        break;
      case 2:
        KeptInstance::Touched(KeptInstance::kProcessing);
        CheckResult(mPlug->Component()->setActive(input.Bool()), "setActive");
        break;
      case 3:
        CheckResult(mPlug->Processor()->setProcessing(input.Bool()), "setProcessing");
        break;
      case 4:
      case 5:
      case 6:
        Process(input);
        break;
      case 7:
        SetParamNormalized(input);
        break;
      case 8:
        SaveAndRestore();
        break;
      case 9:
        RestoreBytes(input);
        break;
      case 10:
        Lifecycle(input);
        break;
      case 11:
        BusQueries(input);
        break;
      }
      if (mPlug->Initialized())
        FuzzHost::CheckParameters(mPlug->Controller());
    }
  }

private:
  static double Rate(FuzzInput& input)
  {
    static const double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0, 22050.0,  8000.0, 1234.5678, 1234567.8,
                                    2.0,     1.999,   1.0,     0.0,      -44100.0, 1e12,   3.0};
    const uint8_t kind = input.U8();
    if (kind < 128)
      return kRates[kind % (sizeof kRates / sizeof kRates[0])];
    if (kind < 192)
      return input.HostValue() * 400000.0;
    return input.RawDouble();
  }

  static int32 BlockSize(FuzzInput& input)
  {
    // Mostly short: a long block costs its allocation at every set-up (and
    // again at the rewind) and finds nothing a short one does not, since no
    // block here is longer than the test buffers; the long edges and raw
    // values (mostly long or negative) stay, rarely.
    static const int32 kShort[] = {512, 64, 1, 2048, 256, 0, -1, std::numeric_limits<int32>::min()};
    static const int32 kLong[] = {4096, 8192, 65536, 65537, 1 << 30, std::numeric_limits<int32>::max()};
    const uint8_t kind = input.U8();
    if (kind < 120)
      return kShort[kind % (sizeof kShort / sizeof kShort[0])];
    if (kind < 124)
      return kLong[input.Below(sizeof kLong / sizeof kLong[0])];
    if (kind < 252)
      return static_cast<int32>(input.U16() % 2049);
    return input.I32();
  }

  void SetupProcessing(FuzzInput& input)
  {
    ProcessSetup setup{};
    setup.processMode = input.Below(4);
    setup.sampleRate = Rate(input);
    setup.maxSamplesPerBlock = BlockSize(input);
    const uint8_t size = input.U8();
    setup.symbolicSampleSize = size < 120 ? kSample32 : size < 240 ? kSample64 : input.I32();

    // The filters take the rate as a 32-bit integer of at least 2.
    const bool usable = std::isfinite(setup.sampleRate) && setup.sampleRate >= 2.0 && setup.sampleRate < 2147483648.0;
    // Only a set-up that must be refused is compared with the state before it.
    const std::vector<uint8_t> before = usable ? std::vector<uint8_t>() : FuzzHost::SaveState(mPlug->Controller());
    KeptInstance::Touched(KeptInstance::kProcessing);
    const tresult result = mPlug->Processor()->setupProcessing(setup);
    CheckResult(result, "setupProcessing");
    if (!usable)
    {
      Check(result == kInvalidArgument, "an unusable sample rate was not refused with kInvalidArgument");
      Check(FuzzHost::SaveState(mPlug->Controller()) == before, "a refused set-up changed the state");
    }
    if (result == kResultOk)
      Check(usable, "an unusable sample rate was accepted");
  }

  void SetBusArrangements(FuzzInput& input)
  {
    static const SpeakerArrangement kArrangements[] = {
        SpeakerArr::kMono, SpeakerArr::kMono, 3, 0, 7, static_cast<SpeakerArrangement>(-1)};
    SpeakerArrangement ins[3];
    SpeakerArrangement outs[3];
    const int32 numIns = static_cast<int32>(input.Below(4));
    const int32 numOuts = static_cast<int32>(input.Below(4));
    for (int i = 0; i < 3; ++i)
    {
      ins[i] = kArrangements[input.Below(6)];
      outs[i] = kArrangements[input.Below(6)];
    }
    const bool nullArrays = input.U8() > 240;
    const tresult result = mPlug->Processor()->setBusArrangements(nullArrays ? nullptr : ins, numIns,
                                                                  nullArrays ? nullptr : outs, numOuts);
    CheckResult(result, "setBusArrangements");
    const bool mono =
        !nullArrays && numIns == 1 && numOuts == 1 && ins[0] == SpeakerArr::kMono && outs[0] == SpeakerArr::kMono;
    Check(mono ? result == kResultTrue : result == kResultFalse,
          "setBusArrangements accepted something other than mono in, mono out, or refused that");
  }

  void BusQueries(FuzzInput& input)
  {
    SpeakerArrangement arrangement = 0;
    CheckResult(mPlug->Processor()->getBusArrangement(input.I32(), input.I32(), arrangement), "getBusArrangement");
    BusInfo info{};
    CheckResult(mPlug->Component()->getBusInfo(input.I32(), input.I32(), input.I32(), info), "getBusInfo");
    KeptInstance::Touched(KeptInstance::kLifecycle);
    CheckResult(mPlug->Component()->activateBus(input.I32(), input.I32(), input.I32(), input.Bool()), "activateBus");
    CheckResult(mPlug->Processor()->canProcessSampleSize(input.I32()), "canProcessSampleSize");
  }

  // A loud-and-quiet test signal: a fixed table of decaying bursts, read
  // from an offset the script picks, at one of a few levels.
  static const std::vector<double>& Signal()
  {
    static const std::vector<double> signal = [] {
      std::vector<double> samples(2 * kBufferFrames + kChannels);
      for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(0.031 * static_cast<double>(i)) * ((i / 700) % 2 == 0 ? 1.0 : 0.003);
      return samples;
    }();
    return signal;
  }

  // The block's input: the test signal at one of a few levels, sometimes
  // with samples no signal holds (NaN, infinities, squares that overflow).
  void FillInput(ProcessBuffers& buffers, FuzzInput& input, int frames)
  {
    static const double kBad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), 1e200, -std::numeric_limits<double>::max()};
    const uint8_t kind = input.U8();
    const double level = kind < 200 ? 1.0 : kind < 220 ? 1e-300 : kind < 235 ? 1e150 : kind < 245 ? 3.0e38 : 1.0;
    mLevel = std::max(mLevel, level);
    const size_t offset = input.U16() % kBufferFrames;
    const std::vector<double>& signal = Signal();
    for (int c = 0; c < kChannels; ++c)
      buffers.SetInputs(c, &signal[offset + static_cast<size_t>(c)], frames, level);
    if (kind >= 245 && frames > 0)
    {
      mLevel = std::numeric_limits<double>::infinity();
      for (uint32_t n = 1 + input.Below(3); n > 0; --n)
      {
        const int at = static_cast<int>(input.U16() % static_cast<uint32_t>(frames));
        buffers.SetInput(static_cast<int>(input.Below(kChannels)), at, kBad[input.Below(5)]);
      }
    }
  }

  void AddChanges(ParameterChanges& changes, FuzzInput& input)
  {
    const uint32_t queues = input.Below(5);
    for (uint32_t q = 0; q < queues; ++q)
    {
      const uint8_t kind = input.U8();
      const ParamID id = kind < 150   ? static_cast<ParamID>(kind % CompressorModel::kParameterCount)
                         : kind < 190 ? CompressorModel::kBypassId
                         : kind < 210 ? CompressorModel::kPresetId
                         : kind < 230 ? static_cast<ParamID>(CompressorModel::kParameterCount + kind % 4)
                                      : input.U32();
      const uint32_t points = input.Below(4);
      if (points == 0)
        changes.AddEmptyQueue(id);
      for (uint32_t p = 0; p < points; ++p)
        changes.AddPoint(id, input.U8() < 230 ? static_cast<int32>(input.U16() % 8192) : input.I32(),
                         input.HostValue());
    }
  }

  void Process(FuzzInput& input)
  {
    const uint8_t layout = input.U8();
    ProcessBuffers& buffers = (layout & 1) ? mBuffers32 : mBuffers64;
    ProcessData& data = buffers.Data();
    const uint8_t length = input.U8();
    const int32 frames = length < 200   ? static_cast<int32>(input.U16() % (kBufferFrames + 1))
                         : length < 240 ? 0
                                        : -static_cast<int32>(input.U16());
    data.numSamples = frames;
    // The buffers' own sample size, or (rarely) an arbitrary code the plug-in must refuse.
    const int32 ownSize = (layout & 1) ? kSample32 : kSample64;
    data.symbolicSampleSize = ((layout & 6) == 6 && input.U8() > 200) ? input.I32() : ownSize;
    if (data.symbolicSampleSize != ownSize &&
        (data.symbolicSampleSize == kSample32 || data.symbolicSampleSize == kSample64))
      data.symbolicSampleSize = ownSize;
    data.numInputs = (layout & 8) ? 0 : 1;
    data.numOutputs = (layout & 16) ? 0 : 1;
    data.inputs[0].numChannels = static_cast<int32>((layout >> 5) % 3);
    data.outputs[0].numChannels = static_cast<int32>(input.Below(3));
    const bool nullBuses = input.U8() > 245;
    AudioBusBuffers* const inputs = data.inputs;
    AudioBusBuffers* const outputs = data.outputs;
    if (nullBuses)
    {
      data.inputs = nullptr;
      data.outputs = nullptr;
    }
    // Sometimes a bus without a channel array, or with null channels.
    void* const inChannels = inputs[0].channelBuffers64;
    void* const outChannels = outputs[0].channelBuffers64;
    const uint8_t holes = input.U8();
    bool outputsMissing = false;
    if (holes >= 224)
    {
      if (holes & 1)
        inputs[0].channelBuffers64 = nullptr;
      else if (holes & 2)
        inputs[0].channelBuffers64 = mNullChannels;
      if (holes & 4)
        outputs[0].channelBuffers64 = nullptr;
      else if (holes & 8)
        outputs[0].channelBuffers64 = mNullChannels;
      outputsMissing = (holes & 12) != 0;
    }

    IPtr<ParameterChanges> changes(new ParameterChanges());
    AddChanges(*changes.get(), input);
    data.inputParameterChanges = input.U8() > 20 ? changes.get() : nullptr;

    const int filled = frames > 0 ? frames : 0;
    mLevel = 0.0;
    FillInput(buffers, input, filled);
    buffers.FillOutputs(0.0, filled);

    KeptInstance::Touched(KeptInstance::kProcessing);
    const tresult result = mPlug->Processor()->process(data);
    CheckResult(result, "process");
    const bool knownSize = data.symbolicSampleSize == kSample32 || data.symbolicSampleSize == kSample64;
    if (knownSize)
      Check(result == kResultOk, "process did not answer kResultOk");

    const int checked = (nullBuses || outputsMissing || data.numOutputs == 0) ? 0 : outputs[0].numChannels;
    FuzzHost::CheckOutput(buffers, checked, filled,
                          mLevel <= 1.0 ? FuzzHost::OutputRule::kFinite : FuzzHost::OutputRule::kNotNaN,
                          "an output sample is not finite for input of level 1");

    data.inputs = inputs;
    data.outputs = outputs;
    inputs[0].channelBuffers64 = static_cast<double**>(inChannels);
    outputs[0].channelBuffers64 = static_cast<double**>(outChannels);
    data.inputParameterChanges = nullptr;
    data.symbolicSampleSize = ownSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs[0].numChannels = kChannels;
    data.outputs[0].numChannels = kChannels;
  }

  void SetParamNormalized(FuzzInput& input)
  {
    const uint8_t kind = input.U8();
    const ParamID id = kind < 200   ? static_cast<ParamID>(kind % CompressorModel::kParameterCount)
                       : kind < 215 ? CompressorModel::kBypassId
                       : kind < 230 ? CompressorModel::kPresetId
                                    : input.U32();
    const double value = input.HostValue();
    IEditController* controller = mPlug->Controller();
    const double before = controller->getParamNormalized(id);
    KeptInstance::Touched(KeptInstance::kProcessorOutOfStep);
    const tresult result = controller->setParamNormalized(id, value);
    CheckResult(result, "setParamNormalized");
    if (id < static_cast<ParamID>(CompressorModel::kParameterCount))
    {
      Check(result == kResultOk, "setParamNormalized refused a known parameter");
      const double after = controller->getParamNormalized(id);
      if (std::isnan(value))
        Check(after == before, "a NaN normalised value changed the parameter");
      else if (value >= 0.0 && value <= 1.0)
      {
        // Stored as min + n^2 (max - min), read back as sqrt((v - min) / (max - min)).
        const CompressorModel::Parameter& p = CompressorModel::kParameters[id];
        const double plain = CompressorModel::PlainFromNormalized(static_cast<int>(id), value);
        const double expected = std::sqrt((plain - p.minValue) / (p.maxValue - p.minValue));
        Check(std::fabs(after - expected) <= 1e-12, "setParamNormalized stored another value than the shape gives");
      }
    }
  }

  void SaveAndRestore()
  {
    IEditController* controller = mPlug->Controller();
    const std::vector<uint8_t> saved = FuzzHost::SaveState(controller);
    IPtr<MemoryStream> stream(new MemoryStream(saved));
    Check(controller->setState(stream.get()) == kResultOk, "restoring a saved state failed");
    Check(FuzzHost::SaveState(controller) == saved, "a saved state did not restore to itself");
    IPtr<MemoryStream> failing(new MemoryStream());
    failing->FailWrites(true);
    Check(controller->getState(failing.get()) == kResultFalse,
          "getState into a failing stream did not answer kResultFalse");
  }

  void RestoreBytes(FuzzInput& input)
  {
    const uint8_t mode = input.U8();
    IPtr<MemoryStream> stream(new MemoryStream(input.Bytes(mode % 64)));
    if (mode & 64)
      stream->SetShortReadResult(kResultFalse);
    const tresult result = mPlug->Controller()->setState(stream.get());
    CheckResult(result, "setState");
    CheckResult(mPlug->Controller()->setState(nullptr), "setState(null)");
    CheckResult(mPlug->Controller()->getState(nullptr), "getState(null)");
    CheckResult(mPlug->Component()->setState(stream.get()), "IComponent::setState");
  }

  void Lifecycle(FuzzInput& input)
  {
    KeptInstance::Touched(KeptInstance::kLifecycle);
    if (mPlug->Initialized() && input.Bool())
      CheckResult(mPlug->Terminate(), "terminate");
    else if (!mPlug->Initialized())
      CheckResult(mPlug->Initialize(), "initialize");
  }

  PluginInstance* mPlug = nullptr;
  ProcessBuffers mBuffers32;
  ProcessBuffers mBuffers64;
  double mLevel = 0.0;
  // Channel pointers a host left null.
  double* mNullChannels[kChannels] = {};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Session session;
  FuzzInput input(data, size);
  session.Run(input);
  return 0;
}
