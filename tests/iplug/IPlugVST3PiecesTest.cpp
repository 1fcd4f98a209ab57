// How the process call cuts a host block into the pieces ProcessBlock
// gets: their sizes for every announced maximum, and their offsets for the
// longest block a host can send.
#include "platform/iplug/IPlugVST3.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// A mono plug-in that records the pieces it is given and touches no sample.
class PieceRecordingPlug : public IPlugVST3
{
public:
  PieceRecordingPlug()
    : IPlugVST3(0, "1-1", 0, "Pieces", "", "Maker", 0x10000, 1, 2, 0, false, false, false, 0)
  {
  }

  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    // Pieces must follow each other through the host's buffers.
    if (inputs[0] != expectedIn + frames || outputs[0] != expectedOut + frames)
      ++misplaced;
    ++pieces;
    largest = nFrames > largest ? nFrames : largest;
    if (pieces == 1)
      first = nFrames;
    last = nFrames;
    frames += nFrames;
  }

  void Expect(double* in, double* out)
  {
    expectedIn = in;
    expectedOut = out;
    pieces = misplaced = largest = first = last = 0;
    frames = 0;
  }

  double* expectedIn = nullptr;
  double* expectedOut = nullptr;
  int64_t pieces = 0;
  int64_t misplaced = 0;
  int largest = 0, first = 0, last = 0;
  int64_t frames = 0;
};

struct PiecesTest : ::testing::Test
{
  void SetUp() override
  {
    plug = new PieceRecordingPlug();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  }
  void TearDown() override
  {
    plug->terminate();
    EXPECT_EQ(static_cast<IComponent*>(plug)->release(), 0u);
  }

  tresult Setup(int32 maxSamplesPerBlock)
  {
    ProcessSetup setup{};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = kSample64;
    setup.maxSamplesPerBlock = maxSamplesPerBlock;
    setup.sampleRate = 48000.0;
    return plug->setupProcessing(setup);
  }

  // One 64-bit block of `n` frames from `in` to `out`.
  tresult Process(double* in, double* out, int32 n)
  {
    double* ins[] = {in};
    double* outs[] = {out};
    AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = outBus.numChannels = 1;
    inBus.channelBuffers64 = ins;
    outBus.channelBuffers64 = outs;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample64;
    data.numSamples = n;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    plug->Expect(in, out);
    return plug->process(data);
  }

  PieceRecordingPlug* plug = nullptr;
};

struct PieceCase
{
  int32 announced;
  int32 block;
  int64_t pieces;
  int largest;
};
} // namespace

// An announced maximum below 64 frames still reserves 64, so a host that
// announces 1 and sends 512 does not get 512 one-frame pieces; pieces are
// as long as the last set-up asks, whatever an earlier one asked.
TEST_F(PiecesTest, SmallAnnouncedMaximumsStillReserveSixtyFourFrames)
{
  const PieceCase cases[] = {
      {1, 512, 8, 64},
      {0, 512, 8, 64},
      {-7, 512, 8, 64},
      {63, 512, 8, 64},
      {64, 512, 8, 64},
      {65, 512, 8, 65},
      {100, 512, 6, 100},
      {1, 63, 1, 63},
      {1, 65, 2, 64},
      {512, 512, 1, 512},
      {100000, 200000, 4, IPlugVST3::kMaxBufferFrames},
      // Smaller set-ups after the largest keep its room, not its pieces.
      {100, 512, 6, 100},
      {1, 65, 2, 64},
  };
  for (const PieceCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "announced " << c.announced << ", block " << c.block);
    ASSERT_EQ(Setup(c.announced), kResultOk);
    ASSERT_EQ(plug->setActive(true), kResultOk);
    std::vector<double> in(static_cast<size_t>(c.block), 0.25), out(static_cast<size_t>(c.block));
    ASSERT_EQ(Process(in.data(), out.data(), c.block), kResultOk);
    EXPECT_EQ(plug->pieces, c.pieces);
    EXPECT_EQ(plug->largest, c.largest);
    EXPECT_EQ(plug->frames, c.block);
    EXPECT_EQ(plug->misplaced, 0);
    ASSERT_EQ(plug->setActive(false), kResultOk);
  }
}

// The longest block a host can send, INT32_MAX frames, over a sparse
// mapping: the input reads as zeros without memory behind it, the output
// is reserved but never touched (a 64-bit output passes in place and the
// plug-in writes nothing). Every piece must land where it belongs.
TEST_F(PiecesTest, LongestBlockIsCutIntoPiecesThatFollowEachOther)
{
  const size_t bytes = static_cast<size_t>(INT32_MAX) * sizeof(double);
  void* in = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  void* out = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(in, MAP_FAILED);
  ASSERT_NE(out, MAP_FAILED);
  // Zero reads from huge pages take one fault per 2 MiB instead of 4 KiB.
  madvise(in, bytes, MADV_HUGEPAGE);

  ASSERT_EQ(Setup(IPlugVST3::kMaxBufferFrames), kResultOk);
  ASSERT_EQ(plug->setActive(true), kResultOk);
  EXPECT_EQ(Process(static_cast<double*>(in), static_cast<double*>(out), INT32_MAX), kResultOk);
  EXPECT_EQ(plug->frames, INT32_MAX);
  EXPECT_EQ(plug->pieces, INT32_MAX / IPlugVST3::kMaxBufferFrames + 1);
  EXPECT_EQ(plug->first, IPlugVST3::kMaxBufferFrames);
  EXPECT_EQ(plug->last, INT32_MAX % IPlugVST3::kMaxBufferFrames);
  EXPECT_EQ(plug->misplaced, 0);
  plug->setActive(false);

  munmap(in, bytes);
  munmap(out, bytes);
}
