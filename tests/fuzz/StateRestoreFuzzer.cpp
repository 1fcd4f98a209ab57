// Fuzz target: the edit-controller state restored from arbitrary bytes, then
// saved and restored again, then, if the input asks, one processed block.
//
// Input: one mode byte, then (with mode bit 1) the position reads fail
// from, then the stream's bytes. Mode bit 0: a read past the end answers
// kResultFalse; bit 1: reads fail from the given position; bit 2: 32-bit
// processing; bit 3: process a block. With bits 0 and 1 clear the stream is a plain
// memory stream and the restored values are checked exactly against the
// restore rules: each 8-byte field (over the current values where the
// stream ends early) clamped into its range, a NaN keeping the current
// value, the bypass from the 4 bytes after the values.
#include "tests/fuzz/FuzzHost.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/KeptInstance.h"
#include "tests/reliability/CompressorModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;
using FuzzHost::Check;
using FuzzHost::CheckResult;

namespace
{
// What a restore from `bytes` must leave, starting from the state `before`.
CompressorModel::State ExpectedRestore(const std::vector<uint8_t>& before, const std::vector<uint8_t>& bytes)
{
  std::vector<uint8_t> merged(before.begin(), before.begin() + 48);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(48, bytes.size())),
            merged.begin());
  merged.insert(merged.end(), 4, 0);
  for (size_t i = 48; i < 52 && i < bytes.size(); ++i)
    merged[i] = bytes[i];
  CompressorModel::State old;
  CompressorModel::State expected;
  CompressorModel::DecodeState(before, &old);
  CompressorModel::DecodeState(merged, &expected);
  for (int i = 0; i < CompressorModel::kParameterCount; ++i)
  {
    const CompressorModel::Parameter& p = CompressorModel::kParameters[i];
    double& v = expected.values[i];
    if (std::isnan(v))
      v = old.values[i];
    else if (v < p.minValue)
      v = p.minValue;
    else if (v > p.maxValue)
      v = p.maxValue;
  }
  expected.bypass = expected.bypass != 0 ? 1 : 0;
  return expected;
}

void ProcessOneBlock(PluginInstance& plug, int32 sampleSize)
{
  constexpr int kFrames = 64;
  KeptInstance::Touched(KeptInstance::kProcessing);
  CheckResult(plug.Setup(48000.0, kFrames, sampleSize), "setupProcessing");
  CheckResult(plug.Component()->setActive(true), "setActive");
  CheckResult(plug.Processor()->setProcessing(true), "setProcessing");
  ProcessBuffers buffers(sampleSize, 1, 1, kFrames);
  buffers.FillInputs([](int, int i) { return 0.9 * std::sin(0.05 * i) * (i % 64 < 32 ? 1.0 : 0.01); });
  const tresult result = plug.Processor()->process(buffers.Data());
  Check(result == kResultOk, "process did not answer kResultOk after a restore");
  FuzzHost::CheckOutput(buffers, 1, kFrames);
  CheckResult(plug.Processor()->setProcessing(false), "setProcessing");
  CheckResult(plug.Component()->setActive(false), "setActive");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  const uint8_t mode = input.U8();
  const uint8_t failAt = (mode & 2) ? input.U8() : 0;
  const std::vector<uint8_t> bytes = input.Bytes(4096);

  PluginInstance& plug = KeptInstance::Begin();
  IEditController* controller = plug.Controller();
  const std::vector<uint8_t> before = FuzzHost::SaveState(controller);

  IPtr<MemoryStream> stream(new MemoryStream(bytes));
  if (mode & 1)
    stream->SetShortReadResult(kResultFalse);
  if (mode & 2)
    stream->FailReadsAt(failAt);
  const tresult result = controller->setState(stream.get());
  CheckResult(result, "setState");
  Check(result == kResultOk || result == kResultFalse, "setState answered neither kResultOk nor kResultFalse");
  FuzzHost::CheckParameters(controller);

  if ((mode & 3) == 0)
  {
    Check(result == kResultOk, "a plain memory stream was not restored with kResultOk");
    const CompressorModel::State expected = ExpectedRestore(before, bytes);
    CompressorModel::State restored;
    CompressorModel::DecodeState(FuzzHost::SaveState(controller), &restored);
    for (int i = 0; i < CompressorModel::kParameterCount; ++i)
      Check(std::memcmp(&restored.values[i], &expected.values[i], sizeof(double)) == 0,
            "a restored value differs from the restore rules");
    Check(restored.bypass == expected.bypass, "the restored bypass differs from the restore rules");
  }

  // What was saved restores to itself.
  const std::vector<uint8_t> saved = FuzzHost::SaveState(controller);
  IPtr<MemoryStream> again(new MemoryStream(saved));
  Check(controller->setState(again.get()) == kResultOk, "restoring a saved state failed");
  Check(FuzzHost::SaveState(controller) == saved, "a saved state did not restore to itself");

  // The component state is empty; arbitrary bytes there change nothing.
  IPtr<MemoryStream> componentStream(new MemoryStream(bytes));
  CheckResult(plug.Component()->setState(componentStream.get()), "IComponent::setState");
  CheckResult(controller->setComponentState(componentStream.get()), "setComponentState");
  Check(FuzzHost::SaveState(controller) == saved, "the component state changed the parameters");

  if (mode & 8)
    ProcessOneBlock(plug, (mode & 4) ? kSample32 : kSample64);
  return 0;
}
