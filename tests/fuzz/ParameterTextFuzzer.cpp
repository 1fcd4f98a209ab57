// Fuzz target: the edit controller's parameter texts and conversions with
// arbitrary identifiers, strings and values: getParamStringByValue,
// getParamValueByString, normalizedParamToPlain, plainParamToNormalized,
// setParamNormalized / getParamNormalized, getParameterInfo and the unit and
// program-list texts, then, if a step byte of 128 or more asks for it, a
// processed block that sends the parameters the script set.
//
// Promises checked: only the six parameters answer texts; every text is
// terminated inside its 128 characters and nothing is written past them; a
// text parses back to its value within the display precision; conversions
// of values inside the range stay inside it; no NaN comes back for a value
// that is not NaN; no parameter takes a NaN.
#include "tests/fuzz/FuzzHost.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/KeptInstance.h"
#include "tests/reliability/CompressorModel.h"

#include "platform/vst3/IUnitInfo.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;
using FuzzHost::Check;
using FuzzHost::CheckResult;

namespace
{
// Any non-zero value serves for finding the end of a text: a buffer the plug-in never wrote has no
// terminator and fails Intact().
constexpr char16_t kCanary = 0xBEEF;
constexpr int kTextGuard = 16;

// A String128 with canaries after it.
struct GuardedText
{
  // Fills the text as well as the guard, so leftovers from memory cannot pass for a terminator.
  GuardedText()
  {
    for (char16_t& c : chars)
      c = kCanary;
  }

  TChar* Text() { return chars; }

  // Terminated inside the 128 characters, canaries untouched.
  bool Intact() const
  {
    // The search for the terminator stops at 128, so a zero written into the guard does not count
    // as one; it trips the canary test below instead.
    bool terminated = false;
    for (int i = 0; i < 128 && !terminated; ++i)
      terminated = chars[i] == 0;
    for (int i = 128; i < 128 + kTextGuard; ++i)
      if (chars[i] != kCanary)
        return false;
    return terminated;
  }

  // Anything outside ASCII becomes '?', which strtod does not accept, so such a character in a
  // number shows up as a parse failure instead of being dropped.
  std::string Narrow() const
  {
    std::string out;
    for (int i = 0; i < 128 && chars[i]; ++i)
      out.push_back(chars[i] < 128 ? static_cast<char>(chars[i]) : '?');
    return out;
  }

  // One array holds text and guard, so a write past character 127 lands in the canaries and stays
  // inside the object.
  char16_t chars[128 + kTextGuard];
};

// Kinds 0 to 169 pick a parameter, then come bands for the bypass, the preset and the three
// identifiers right after the parameters, where an off-by-one would show. The remaining kinds use
// 32 raw bits, which can also hit a known identifier, so callers judge the identifier itself and
// not how it was picked.
ParamID AnyId(FuzzInput& input)
{
  const uint8_t kind = input.U8();
  if (kind < 170)
    return static_cast<ParamID>(kind % CompressorModel::kParameterCount);
  if (kind < 190)
    return CompressorModel::kBypassId;
  if (kind < 210)
    return CompressorModel::kPresetId;
  if (kind < 230)
    return static_cast<ParamID>(CompressorModel::kParameterCount + kind % 3);
  return input.U32();
}

// ParamID is unsigned, so one comparison is enough, and a true answer makes the identifier a valid
// index into kParameters and mSet.
bool IsParameter(ParamID id)
{
  return id < static_cast<ParamID>(CompressorModel::kParameterCount);
}

// Digits after the point that the parameter shows.
int Precision(ParamID id)
{
  // Zero digits means that the text is the truncated value, not the rounded one; the checks for
  // that parameter allow for it.
  return id == 3 ? 0 : 1;
}

// Runs one input's script against the kept instance. Construction rewinds the instance through
// Begin(), before a byte is read; Run then carries out the steps, checks the saved state and, if
// asked, processes a block. The members rely on their order: mController is taken from mPlug, so
// mPlug is declared first.
class TextSession
{
public:
  TextSession()
    : mPlug(KeptInstance::Begin())
    , mController(mPlug.Controller())
  {
  }

  void Run(FuzzInput& input)
  {
    bool process = false;
    // The limit of 48 bounds the time one input can take. Emptiness is tested between steps only,
    // so a step cut short finishes with zeros.
    for (int step = 0; step < 48 && !input.Empty(); ++step)
    {
      // The low three bits choose the operation and the top bit asks for processing, which sticks
      // once set: 132 % 8 = 4 runs SetNormalized and, being at least 128, also requests the block
      // at the end.
      const uint8_t kind = input.U8();
      process = process || kind >= 128;
      switch (kind % 8)
      {
      case 0:
        StringByValue(input);
        break;
      case 1:
        ValueByString(input);
        break;
      case 2:
        NormalizedToPlain(input);
        break;
      case 3:
        PlainToNormalized(input);
        break;
      case 4:
        SetNormalized(input);
        break;
      case 5:
        ParameterInfo(input);
        break;
      case 6:
        Units(input);
        break;
      case 7:
        RoundTrip(input);
        break;
      }
    }
    // Comes before the block so that a bad value left by the script is reported here, not as a
    // strange output sample.
    FuzzHost::CheckParameters(mController);
    if (process)
      ProcessBlock();
  }

private:
  void StringByValue(FuzzInput& input)
  {
    const ParamID id = AnyId(input);
    const double value = input.HostValue();
    GuardedText text;
    const tresult result = mController->getParamStringByValue(id, value, text.Text());
    CheckResult(result, "getParamStringByValue");
    // The answer must depend on the identifier alone: a parameter has to give a text even for NaN
    // or a value far outside 0..1.
    Check(IsParameter(id) ? result == kResultOk : result == kResultFalse,
          "getParamStringByValue answered texts for the wrong identifiers");
    if (result != kResultOk)
      return;
    Check(text.Intact(), "a display text is unterminated or overran its 128 characters");
    // NaN fails both comparisons, so it skips the numeric checks along with values outside the
    // range; for those, the text need only be terminated.
    if (value >= 0.0 && value <= 1.0)
    {
      const double plain = CompressorModel::PlainFromNormalized(static_cast<int>(id), value);
      const std::string narrow = text.Narrow();
      char* end = nullptr;
      const double shown = std::strtod(narrow.c_str(), &end);
      // The first test rejects a text with no number at all, the second one with anything after
      // the number, such as a unit.
      Check(end != narrow.c_str() && *end == 0, "a display text is not a number");
      // One decimal allows an error of half a step: 12.34 shown as 12.3 is off by 0.04. The extra
      // 1e-9 covers floating-point error. A whole-number text must match exactly, so 99.9 has to
      // read 99.
      if (Precision(id) == 0)
        Check(shown == std::trunc(plain), "a whole-number text is not the truncated value");
      else
        Check(std::fabs(shown - plain) <= 0.05 + 1e-9, "a display text is off by more than its precision");
    }
  }

  void ValueByString(FuzzInput& input)
  {
    const ParamID id = AnyId(input);
    GuardedText text;
    const uint8_t length = input.U8();
    // `length` can be up to 255, but 127 characters is the most that leaves room for the
    // terminator at index 127. Each pass ends the text after its own character, so it is
    // terminated wherever the loop stops.
    for (int i = 0; i < 127 && i < length; ++i)
    {
      const uint8_t kind = input.U8();
      // Mostly characters of numbers, sometimes anything.
      static const char kNumberChars[] = "0123456789.-+eE infaINFAx ";
      // The - 1 leaves out the literal's own terminator. The raw branch can still produce a zero,
      // which just ends the text early.
      text.chars[i] = kind < 200 ? static_cast<char16_t>(kNumberChars[kind % (sizeof kNumberChars - 1)])
                                 : static_cast<char16_t>(input.U16());
      text.chars[i + 1] = 0;
    }
    // The loop did not run, so the buffer still holds canaries from the first character on and
    // would reach the plug-in unterminated.
    if (length == 0)
      text.chars[0] = 0;
    // Lies outside 0..1 on purpose: a call that answers kResultOk without writing a value fails
    // the range check below.
    ParamValue normalized = -12345.0;
    const tresult result = mController->getParamValueByString(id, text.Text(), normalized);
    CheckResult(result, "getParamValueByString");
    // A parameter may refuse the text, since it can be nonsense, so refusal is a finding in
    // neither case; acceptance is one for an unknown identifier.
    if (!IsParameter(id))
      Check(result == kResultFalse, "getParamValueByString converted a text for an unknown identifier");
    if (result == kResultOk)
      Check(!std::isnan(normalized) && normalized >= 0.0 && normalized <= 1.0,
            "a text converted to a normalised value that is NaN or outside 0..1");
  }

  // Infinity counts as a number here and must not turn into NaN, whatever the identifier. Inside
  // 0..1 the result must equal the model's bit for value, not just closely: the mapping is
  // quadratic, so 0.5 lies a quarter of the way from minimum to maximum.
  void NormalizedToPlain(FuzzInput& input)
  {
    const ParamID id = AnyId(input);
    const double value = input.HostValue();
    const double plain = mController->normalizedParamToPlain(id, value);
    if (!std::isnan(value))
      Check(!std::isnan(plain), "normalizedParamToPlain answered NaN for a number");
    if (IsParameter(id) && value >= 0.0 && value <= 1.0)
    {
      const CompressorModel::Parameter& p = CompressorModel::kParameters[id];
      Check(plain >= p.minValue && plain <= p.maxValue, "normalizedParamToPlain left the range");
      Check(plain == CompressorModel::PlainFromNormalized(static_cast<int>(id), value),
            "normalizedParamToPlain is not min + n^2 (max - min)");
    }
  }

  void PlainToNormalized(FuzzInput& input)
  {
    const ParamID id = AnyId(input);
    // Scaling spreads the usual 0..1 over -100..100, with 0.5 giving 0, and sends edge values
    // further out, 2.0 to 300. The other half of the choices are raw doubles.
    const double value = input.U8() < 128 ? input.HostValue() * 200.0 - 100.0 : input.RawDouble();
    const double normalized = mController->plainParamToNormalized(id, value);
    if (IsParameter(id) && !std::isnan(value))
      Check(!std::isnan(normalized) && normalized >= 0.0 && normalized <= 1.0,
            "plainParamToNormalized left 0..1 for a number");
  }

  void SetNormalized(FuzzInput& input)
  {
    const ParamID id = AnyId(input);
    const double value = input.HostValue();
    const tresult result = mController->setParamNormalized(id, value);
    CheckResult(result, "setParamNormalized");
    // Marked even if the call refused the value. That does no harm, because ProcessBlock sends
    // what the controller reads back, not the value tried here.
    if (IsParameter(id))
      mSet[id] = true;
    if (!IsParameter(id) && id != CompressorModel::kBypassId && id != CompressorModel::kPresetId)
      Check(result == kResultFalse, "setParamNormalized accepted an unknown identifier");
    // Read back after whatever was sent, NaN included, so a NaN that was stored shows at once.
    const double back = mController->getParamNormalized(id);
    Check(!std::isnan(back), "getParamNormalized answered NaN");
    if (!IsParameter(id) && id != CompressorModel::kBypassId && id != CompressorModel::kPresetId)
      Check(back == 0.0, "an unknown identifier did not read back 0");
  }

  void ParameterInfo(FuzzInput& input)
  {
    // Below(10) - 1 gives -1 to 8. With six parameters plus two more entries the valid indices are
    // 0 to 7, so both neighbours of the range are reached.
    const int32 index = input.U8() < 200 ? static_cast<int32>(input.Below(10)) - 1 : input.I32();
    Vst::ParameterInfo info{};
    const tresult result = mController->getParameterInfo(index, info);
    CheckResult(result, "getParameterInfo");
    const bool known = index >= 0 && index < CompressorModel::kParameterCount + 2;
    Check(known ? result == kResultOk : result != kResultOk, "getParameterInfo answered for the wrong indices");
    Check(mController->getParameterCount() == CompressorModel::kParameterCount + 2, "the parameter count changed");
    if (result == kResultOk)
    {
      Check(info.title[127] == 0 && info.shortTitle[127] == 0 && info.units[127] == 0,
            "a parameter info text is unterminated");
      Check(info.defaultNormalizedValue >= 0.0 && info.defaultNormalizedValue <= 1.0,
            "a default normalised value is outside 0..1");
    }
  }

  void Units(FuzzInput& input)
  {
    // The interface is optional: without it the step ends before reading its bytes.
    IUnitInfo* units = mPlug.Units();
    if (!units)
      return;
    const int32 a = input.U8() < 200 ? static_cast<int32>(input.Below(4)) - 1 : input.I32();
    const int32 b = input.U8() < 200 ? static_cast<int32>(input.Below(4)) - 1 : input.I32();
    // Starts zeroed, so the terminator check also holds when the call refuses and writes nothing.
    UnitInfo unit{};
    CheckResult(units->getUnitInfo(a, unit), "getUnitInfo");
    Check(unit.name[127] == 0, "a unit name is unterminated");
    ProgramListInfo list{};
    CheckResult(units->getProgramListInfo(a, list), "getProgramListInfo");
    Check(list.name[127] == 0, "a program list name is unterminated");
    GuardedText name;
    // A refused call may leave the text untouched, and untouched canaries have no terminator, so
    // the text is checked on success only.
    if (units->getProgramName(a, b, name.Text()) == kResultOk)
      Check(name.Intact(), "a program name is unterminated or overran its 128 characters");
    GuardedText attribute;
    CheckResult(units->getProgramInfo(a, b, "name", attribute.Text()), "getProgramInfo");
  }

  // A displayed value typed back in lands within the display precision.
  void RoundTrip(FuzzInput& input)
  {
    const ParamID id = static_cast<ParamID>(input.Below(CompressorModel::kParameterCount));
    const double value = input.Unit();
    GuardedText text;
    if (mController->getParamStringByValue(id, value, text.Text()) != kResultOk)
    {
      Check(false, "getParamStringByValue refused a parameter");
      return;
    }
    // Outside 0..1, so a value that was accepted but not written gives a plain value that differs.
    ParamValue back = -1.0;
    Check(mController->getParamValueByString(id, text.Text(), back) == kResultOk,
          "a display text was not accepted back");
    const CompressorModel::Parameter& p = CompressorModel::kParameters[id];
    const double plain = CompressorModel::PlainFromNormalized(static_cast<int>(id), value);
    const double typed = CompressorModel::PlainFromNormalized(static_cast<int>(id), back);
    // Compared as plain values because the quadratic mapping stretches small ones: one hundredth
    // of the range above the minimum is already 0.1 normalised. Truncation can lose up to 1,
    // rounding to one decimal up to 0.05.
    const double tolerance = Precision(id) == 0 ? 1.0 : 0.05;
    Check(std::fabs(typed - plain) <= tolerance + 1e-9 * (p.maxValue - p.minValue),
          "a display text typed back gave another value");
  }

  // Processes 32 frames of a sine with the script's parameter values and expects finite output.
  // The order is set-up, activation, process, deactivation.
  void ProcessBlock()
  {
    constexpr int kFrames = 32;
    // Without this report the next rewind would skip the processing set-up, and the following
    // input would start with 32-frame blocks and a used smoother.
    KeptInstance::Touched(KeptInstance::kProcessing);
    CheckResult(mPlug.Setup(44100.0, kFrames, kSample64), "setupProcessing");
    CheckResult(mPlug.Component()->setActive(true), "setActive");
    ProcessBuffers buffers(kSample64, 1, 1, kFrames);
    buffers.FillInputs([](int, int i) { return std::sin(0.1 * i); });
    // Send the values the script set through the process call, as a host
    // does; the others the processor already holds.
    IPtr<ParameterChanges> changes(new ParameterChanges());
    for (int i = 0; i < CompressorModel::kParameterCount; ++i)
      if (mSet[i])
        changes->AddPoint(static_cast<ParamID>(i), 0, mController->getParamNormalized(static_cast<ParamID>(i)));
    // A raw pointer: `changes` has to stay alive until process has returned.
    buffers.Data().inputParameterChanges = changes.get();
    Check(mPlug.Processor()->process(buffers.Data()) == kResultOk, "process did not answer kResultOk");
    FuzzHost::CheckOutput(buffers, 1, kFrames);
    CheckResult(mPlug.Component()->setActive(false), "setActive");
  }

  PluginInstance& mPlug;
  IEditController* mController;
  // Starts false for each input, as the session is built anew, while the plug-in instance lives
  // on.
  bool mSet[CompressorModel::kParameterCount] = {};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  // Goes out of scope with the input; the instance it refers to belongs to KeptInstance and is
  // rewound by the next session.
  TextSession session;
  session.Run(input);
  return 0;
}
