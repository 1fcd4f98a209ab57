#pragma once

#include "platform/vst3/IEventList.h"
#include "platform/vst3/IParameterChanges.h"
#include "platform/vst3/SpeakerArrangement.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
enum ProcessModes : int32
{
  kRealtime = 0,
  kPrefetch = 1,
  kOffline = 2
};

enum SymbolicSampleSizes : int32
{
  kSample32 = 0,
  kSample64 = 1
};

/// Sub-category tokens of PClassInfo2::subCategories, joined with '|'.
namespace PlugType
{
constexpr const char* kFx = "Fx";
constexpr const char* kFxDynamics = "Fx|Dynamics";
constexpr const char* kFxAnalyzer = "Fx|Analyzer";
constexpr const char* kFxEQ = "Fx|EQ";
constexpr const char* kFxFilter = "Fx|Filter";
constexpr const char* kFxTools = "Fx|Tools";
constexpr const char* kFxMastering = "Fx|Mastering";
constexpr const char* kInstrument = "Instrument";
constexpr const char* kMono = "Mono";
constexpr const char* kStereo = "Stereo";
constexpr const char* kOnlyRealTime = "OnlyRT";
constexpr const char* kNoOfflineProcess = "NoOfflineProcess";
constexpr const char* kOnlyOfflineProcess = "OnlyOfflineProcess";
} // namespace PlugType

/// getTailSamples values.
constexpr uint32 kNoTail = 0;
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

/// What setupProcessing announces for the following activation.
struct ProcessSetup
{
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

/// The channels of one audio bus in one block.
struct AudioBusBuffers
{
  int32 numChannels;
  uint64 silenceFlags; // bit n: channel n is silent
  union
  {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

struct Chord
{
  enum Masks
  {
    kChordMask = 0x0FFF,
    kReservedMask = 0xF000
  };

  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};

struct FrameRate
{
  enum FrameRateFlags
  {
    kPullDownRate = 1 << 0,
    kDropRate = 1 << 1
  };

  uint32 framesPerSecond;
  uint32 flags;
};

/// Transport and time of a block; only sampleRate and projectTimeSamples are
/// always valid, every other field only with its state bit.
struct ProcessContext
{
  enum StatesAndFlags : uint32
  {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18
  };

  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime; // nanoseconds
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  int32 samplesToNextClock;
};

/// Everything one process call carries. Any pointer may be null; with
/// numSamples 0 (a parameter flush) the buffers must not be touched.
struct ProcessData
{
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

/// The audio side of a component.
class IAudioProcessor : public FUnknown
{
public:
  /// One arrangement per audio bus. kResultTrue if taken as asked,
  /// kResultFalse if refused or adapted. [main thread, !active]
  virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                int32 numOuts) = 0; // slot 3
  /// [main thread]
  virtual tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0; // slot 4
  /// kResultTrue when `symbolicSampleSize` (SymbolicSampleSizes) is
  /// supported. [main thread]
  virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0; // slot 5
  /// [main thread]
  virtual uint32 PLUGIN_API getLatencySamples() = 0; // slot 6
  /// [main thread, !active]
  virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0; // slot 7
  /// [any thread, active]
  virtual tresult PLUGIN_API setProcessing(TBool state) = 0; // slot 8
  /// [audio thread, active, processing; no allocation, no lock but the
  /// instance's]
  virtual tresult PLUGIN_API process(ProcessData& data) = 0; // slot 9
  /// [main thread]
  virtual uint32 PLUGIN_API getTailSamples() = 0; // slot 10

  static constexpr TUID iid = VST3_UID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

/// Which ProcessContext fields the processor needs.
class IProcessContextRequirements : public FUnknown
{
public:
  enum Flags : uint32
  {
    kNeedSystemTime = 1 << 0,
    kNeedContinousTimeSamples = 1 << 1,
    kNeedProjectTimeMusic = 1 << 2,
    kNeedBarPositionMusic = 1 << 3,
    kNeedCycleMusic = 1 << 4,
    kNeedSamplesToNextClock = 1 << 5,
    kNeedTempo = 1 << 6,
    kNeedTimeSignature = 1 << 7,
    kNeedChord = 1 << 8,
    kNeedFrameRate = 1 << 9,
    kNeedTransportState = 1 << 10
  };

  /// A set of Flags; asked once between initialize and the first
  /// activation. [main thread]
  virtual uint32 PLUGIN_API getProcessContextRequirements() = 0; // slot 3

  static constexpr TUID iid = VST3_UID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
};

static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8, "ProcessSetup layout");
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8 && offsetof(ProcessSetup, sampleRate) == 16,
              "ProcessSetup offsets");
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8, "AudioBusBuffers layout");
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16 &&
                  offsetof(AudioBusBuffers, channelBuffers64) == 16,
              "AudioBusBuffers offsets");
static_assert(sizeof(Chord) == 4 && alignof(Chord) == 2, "Chord layout");
static_assert(sizeof(FrameRate) == 8 && alignof(FrameRate) == 4, "FrameRate layout");
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8, "ProcessContext layout");
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, tempo) == 72 &&
                  offsetof(ProcessContext, chord) == 88 && offsetof(ProcessContext, frameRate) == 96 &&
                  offsetof(ProcessContext, samplesToNextClock) == 104,
              "ProcessContext offsets");
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8, "ProcessData layout");
static_assert(offsetof(ProcessData, numOutputs) == 16 && offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, outputs) == 32 && offsetof(ProcessData, inputParameterChanges) == 40 &&
                  offsetof(ProcessData, outputParameterChanges) == 48 && offsetof(ProcessData, inputEvents) == 56 &&
                  offsetof(ProcessData, outputEvents) == 64 && offsetof(ProcessData, processContext) == 72,
              "ProcessData offsets");
} // namespace Vst
} // namespace Steinberg
