/*
 * Runs AudioBridge through a host's block cycle: Allocate sets channel counts and the longest
 * block, Prepare takes the host's channel pointers with an offset and a length, the plug-in side
 * reads Inputs() and writes Outputs(), and Finish delivers the result. Double channels are used in
 * place, while float channels pass through scratch buffers of doubles, so the 32-bit tests look at
 * the host's output only after Finish. Host buffers carry canaries that show writes outside their
 * frames. The later tests hold each implementation of the conversions to scalar reference
 * functions, first directly and then through the bridge; which one the bridge uses is state
 * outside any bridge, so the fixture resets it.
 */
#include "platform/iplug/AudioBridge.h"
#include "platform/iplug/AddressSanitizer.h"
#include "platform/iplug/SampleConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// A host channel with guard samples on both sides of its frames.
template<typename T>
struct GuardedChannel
{
  // Eight samples are watched on each side; a stray write farther out is not noticed by
  // GuardsIntact.
  static constexpr int kGuard = 8;
  // A whole number that float and double both hold exactly, so the guards can be compared with !=
  // and no tolerance. A stray write of this very value would go unseen.
  static constexpr T kCanary = T(-12345);

  // Fills everything with the canary first, then overwrites only the frames: 32 frames make 48
  // samples, with the frames at 8 to 39. Inside the constructor `frames` is the parameter, so the
  // order of the members does not matter.
  explicit GuardedChannel(int frames, T fill = T(0))
    : samples(static_cast<size_t>(frames + 2 * kGuard), kCanary)
    , frames(frames)
  {
    for (int i = 0; i < frames; ++i)
      at(i) = fill;
  }
  // Counts from the first frame and checks no range; -1 is the last sample of the front guard.
  T& at(int i) { return samples[static_cast<size_t>(kGuard + i)]; }
  // Valid for 0 frames too, because the guards alone keep the vector non-empty; the block length
  // tests depend on that.
  T* data() { return &at(0); }
  // The back guard is found from `frames`: with 4 frames the guards are samples 0 to 7 and 12 to
  // 19. A NaN written there also counts as damage, since it differs from every value.
  bool GuardsIntact() const
  {
    for (int i = 0; i < kGuard; ++i)
      if (samples[static_cast<size_t>(i)] != kCanary || samples[static_cast<size_t>(kGuard + frames + i)] != kCanary)
        return false;
    return true;
  }
  // Not resized after construction, so the pointers handed to Prepare stay valid as long as the
  // channel lives.
  std::vector<T> samples;
  int frames;
};

// Plays the plug-in between Prepare and Finish, on channel 0 only. Doubling is exact in binary, so
// the tests can compare results with EXPECT_EQ.
void Double(AudioBridge& bridge, int n)
{
  for (int i = 0; i < n; ++i)
    bridge.Outputs()[0][i] = 2.0 * bridge.Inputs()[0][i];
}
} // namespace

// Equal pointers prove that nothing is copied. The offset of 16 selects the second half of the 32
// frames, so the bridge has to add it to the host's pointers itself; no audio runs, hence no
// Finish.
TEST(AudioBridgeTest, SixtyFourBitChannelsPassInPlace)
{
  AudioBridge bridge;
  bridge.Allocate(1, 1, 16);
  GuardedChannel<double> in(32, 1.0), out(32);
  double* ins[] = {in.data()};
  double* outs[] = {out.data()};
  bridge.Prepare(ins, 1, outs, 1, 16, 16);
  EXPECT_EQ(bridge.Inputs()[0], in.data() + 16);
  EXPECT_EQ(bridge.Outputs()[0], out.data() + 16);
}

TEST(AudioBridgeTest, ThirtyTwoBitIsConvertedBothWays)
{
  AudioBridge bridge;
  bridge.Allocate(1, 1, 8);
  GuardedChannel<float> in(8), out(8);
  // Multiples of 1/8 are exact in both sample types: sample 3 goes in as 0.375 and has to come
  // back as exactly 0.75.
  for (int i = 0; i < 8; ++i)
    in.at(i) = 0.125f * static_cast<float>(i);
  float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  bridge.Prepare(ins, 1, outs, 1, 0, 8);
  // The two pointers have different types, so they are compared as void*. They must differ,
  // because the plug-in side cannot read float storage as doubles.
  EXPECT_NE(static_cast<void*>(bridge.Inputs()[0]), static_cast<void*>(in.data()));
  Double(bridge, 8);
  bridge.Finish(8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(out.at(i), 0.25f * static_cast<float>(i));
  EXPECT_TRUE(out.GuardsIntact());
}

// A channel can be missing in two ways, by a count that leaves it out or by a null pointer in the
// host's array. Both must still give the plug-in usable buffers, so that it needs no null checks
// of its own.
TEST(AudioBridgeTest, MissingChannelsReadSilenceAndWriteNowhere)
{
  AudioBridge bridge;
  bridge.Allocate(1, 1, 8);
  float* null32[] = {nullptr};
  bridge.Prepare(nullptr, 0, null32, 1, 0, 8);
  // ASSERT rather than EXPECT, because the code below dereferences these pointers.
  ASSERT_NE(bridge.Inputs()[0], nullptr);
  ASSERT_NE(bridge.Outputs()[0], nullptr);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(bridge.Inputs()[0][i], 0.0);
  Double(bridge, 8);
  // The host's output pointer is null here, so Finish has to skip the channel instead of narrowing
  // into it.
  bridge.Finish(8);

  double* null64[] = {nullptr};
  // With doubles the host's own pointer would normally be passed on; for a null or uncounted
  // channel the bridge has to put a buffer of its own in its place.
  bridge.Prepare(null64, 1, static_cast<double* const*>(nullptr), 0, 0, 8);
  ASSERT_NE(bridge.Inputs()[0], nullptr);
  ASSERT_NE(bridge.Outputs()[0], nullptr);
  Double(bridge, 8);
  bridge.Finish(8);
}

// The first Prepare leaves 0.5 in the scratch input. The second one has no input channel and must
// clear it, or the plug-in would hear the previous block again. A fresh bridge would not show
// this, so both calls use the same one.
TEST(AudioBridgeTest, ScratchInputIsSilencedAgainAfterAConvertedBlock)
{
  AudioBridge bridge;
  bridge.Allocate(1, 1, 4);
  GuardedChannel<float> in(4, 0.5f), out(4);
  float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  bridge.Prepare(ins, 1, outs, 1, 0, 4);
  bridge.Prepare(static_cast<float* const*>(nullptr), 0, outs, 1, 0, 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(bridge.Inputs()[0][i], 0.0);
}

// A smaller capacity keeps the buffers' room: growing again up to it uses
// the same scratch buffers, and the longer block is converted as in new ones.
TEST(AudioBridgeTest, ResizeKeepsTheRoomOfTheBuffers)
{
  AudioBridge bridge;
  bridge.Allocate(1, 1, 64);
  // The length may be anything up to the allocated 64, but the channel counts are stricter: asking
  // for no output is refused although it needs less than there is.
  EXPECT_TRUE(bridge.Fits(1, 1, 64));
  EXPECT_FALSE(bridge.Fits(1, 1, 65));
  EXPECT_FALSE(bridge.Fits(2, 1, 16));
  EXPECT_FALSE(bridge.Fits(1, 0, 16));

  bridge.Resize(16);
  EXPECT_EQ(bridge.Capacity(), 16);
  // Fits goes by the allocated room, not by the current capacity, so a caller can tell that
  // growing back to 64 needs no new Allocate.
  EXPECT_TRUE(bridge.Fits(1, 1, 64));
  GuardedChannel<float> in(64, 0.25f), out(64);
  float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  bridge.Prepare(ins, 1, outs, 1, 0, 16);
  // Kept to compare after the next Resize; the same addresses show that the buffers were not
  // replaced.
  double* const scratchIn = bridge.Inputs()[0];
  double* const scratchOut = bridge.Outputs()[0];
  Double(bridge, 16);
  bridge.Finish(16);

  bridge.Resize(64);
  EXPECT_EQ(bridge.Capacity(), 64);
  bridge.Prepare(ins, 1, outs, 1, 0, 64);
  EXPECT_EQ(bridge.Inputs()[0], scratchIn);
  EXPECT_EQ(bridge.Outputs()[0], scratchOut);
  Double(bridge, 64);
  bridge.Finish(64);
  // The second block starts at offset 0 again and covers all 64 frames, so each one must hold 0.25
  // doubled.
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(out.at(i), 0.5f) << i;
  EXPECT_TRUE(out.GuardsIntact());

  // Never beyond the room, never below 0.
  bridge.Resize(1000);
  EXPECT_EQ(bridge.Capacity(), 64);
  bridge.Resize(-3);
  EXPECT_EQ(bridge.Capacity(), 0);
}

// The room past the capacity is not the block's: the address sanitizer
// reports a write there as it would past new buffers of that capacity.
TEST(AudioBridgeTest, RoomBeyondTheCapacityIsPoisonedForTheAddressSanitizer)
{
#ifndef VESK_ADDRESS_SANITIZER
  // The poison query below belongs to the sanitizer's runtime, so other builds can neither link
  // nor answer it.
  GTEST_SKIP() << "not an address-sanitizer build";
#else
  AudioBridge bridge;
  bridge.Allocate(1, 1, 64);
  GuardedChannel<float> in(64), out(64);
  float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  // One frame is enough, since this call serves only to obtain the scratch pointers. They are
  // taken once at full capacity and reused below, which works because Resize keeps the buffers.
  bridge.Prepare(ins, 1, outs, 1, 0, 1);
  const double* const scratch[] = {bridge.Inputs()[0], bridge.Outputs()[0]};
  // Shrinks, grows, reaches both ends and returns from 0, so that both poisoning and unpoisoning
  // are exercised. At capacity 3, samples 0 to 2 must be usable and 3 to 63 poisoned; a double
  // fills one 8-byte unit of the sanitizer's shadow, so even an odd boundary can be exact.
  for (const int capacity : {16, 40, 3, 64, 0, 64})
  {
    bridge.Resize(capacity);
    for (const double* buffer : scratch)
      for (int i = 0; i < 64; ++i)
        ASSERT_EQ(__asan_address_is_poisoned(buffer + i) != 0, i >= capacity) << capacity << " " << i;
  }
  // Freed while partly poisoned: the destructor makes the room usable first.
  bridge.Resize(8);
#endif
}

// The outputs start at 9 so that the silence in the second one must have been written, not merely
// left over. Bypass takes the place of the plug-in's processing, so Finish still has to follow it
// for a 32-bit host.
TEST(AudioBridgeTest, BypassCopiesInputToOutput)
{
  AudioBridge bridge;
  bridge.Allocate(1, 2, 4);
  GuardedChannel<float> in(4, 0.75f), out0(4, 9.0f), out1(4, 9.0f);
  float* ins[] = {in.data()};
  float* outs[] = {out0.data(), out1.data()};
  bridge.Prepare(ins, 1, outs, 2, 0, 4);
  bridge.Bypass(4);
  bridge.Finish(4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(out0.at(i), 0.75f);
    EXPECT_EQ(out1.at(i), 0.0f); // no input of that index: silence
  }
  EXPECT_TRUE(out0.GuardsIntact());
  EXPECT_TRUE(out1.GuardsIntact());
}

// The second output starts at 7 to tell an untouched channel from a cleared one. Doubles are
// written in place, so the results can be read without Finish.
TEST(AudioBridgeTest, ExtraHostChannelsAreLeftAlone)
{
  AudioBridge bridge;
  bridge.Allocate(1, 1, 4);
  GuardedChannel<double> in0(4, 1.0), in1(4, 1.0), out0(4), out1(4, 7.0);
  double* ins[] = {in0.data(), in1.data()};
  double* outs[] = {out0.data(), out1.data()};
  bridge.Prepare(ins, 2, outs, 2, 0, 4);
  Double(bridge, 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(out0.at(i), 2.0);
    EXPECT_EQ(out1.at(i), 7.0);
  }
}

// A 32-bit host gets finite samples only: infinite input reaches the
// plug-in as the largest float, output beyond it saturates there and NaN
// goes out as 0. Everything a float holds passes unchanged, to the bit.
TEST(AudioBridgeTest, ThirtyTwoBitHostsGetFiniteSamplesOnly)
{
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Each row holds two independent conversions, `in` to `seen` and `written` to `out`; the output
  // values do not follow from the input of their row.
  struct Case
  {
    float in;       // host input
    double seen;    // what the plug-in reads
    double written; // what the plug-in writes
    float out;      // what the host gets
  };
  // The product with 1 + 1e-9 lies above the largest float by less than half a float step, so it
  // rounds down to it even without saturation. The NaN of negative sign has to come out as plain
  // +0.
  const Case cases[] = {
      {float(kInf), kMax, 1e300, kMax},
      {-float(kInf), -kMax, -1e300, -kMax},
      {float(kNaN), 0.0, kInf, kMax},
      {kMax, kMax, -kInf, -kMax},
      {1.5f, 1.5, kNaN, 0.0f},
      {-0.0f, -0.0, -kNaN, 0.0f},
      {1e-45f, double(1e-45f), double(kMax) * (1 + 1e-9), kMax},
      {0.1f, double(0.1f), 0.1, 0.1f},
      {-3e38f, double(-3e38f), -3e38, -3e38f},
  };
  constexpr int n = int(sizeof cases / sizeof cases[0]);
  AudioBridge bridge;
  bridge.Allocate(1, 1, n);
  GuardedChannel<float> in(n), out(n);
  for (int i = 0; i < n; ++i)
    in.at(i) = cases[i].in;
  float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  bridge.Prepare(ins, 1, outs, 1, 0, n);
  for (int i = 0; i < n; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(bridge.Inputs()[0][i], cases[i].seen);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign is checked separately: it must survive
    // for -0 and be plus for a NaN turned into 0.
    EXPECT_EQ(std::signbit(bridge.Inputs()[0][i]), std::signbit(cases[i].seen));
    bridge.Outputs()[0][i] = cases[i].written;
  }
  bridge.Finish(n);
  for (int i = 0; i < n; ++i)
  {
    SCOPED_TRACE(i);
    // Compared as bit patterns, since == would accept a zero of the wrong sign.
    uint32_t got, want;
    std::memcpy(&got, &out.at(i), 4);
    std::memcpy(&want, &cases[i].out, 4);
    EXPECT_EQ(got, want) << out.at(i) << " instead of " << cases[i].out;
  }
  EXPECT_TRUE(out.GuardsIntact());
}

// Every finite result a float holds narrows exactly as a plain cast does.
TEST(AudioBridgeTest, NarrowingIsThePlainRoundingForEveryFloatRange)
{
  std::vector<double> written;
  // Steps by a constant factor, so every magnitude is visited, from doubles that narrow to zero
  // through float subnormals to nearly the largest float. That gives over five thousand samples,
  // each with both signs. The limit of 3.4e38 keeps the plain cast in the check within float's
  // range.
  for (double v = 1e-320; v < 3.4e38; v *= 1.37)
    for (double sign : {1.0, -1.0})
      written.push_back(sign * v);
  written.push_back(3.4028235e38); // above the largest float, rounds down to it
  const int n = int(written.size());
  AudioBridge bridge;
  bridge.Allocate(1, 1, n);
  GuardedChannel<float> in(n), out(n);
  float* ins[] = {in.data()};
  float* outs[] = {out.data()};
  bridge.Prepare(ins, 1, outs, 1, 0, n);
  std::copy(written.begin(), written.end(), bridge.Outputs()[0]);
  bridge.Finish(n);
  for (int i = 0; i < n; ++i)
    ASSERT_EQ(out.at(i), static_cast<float>(written[size_t(i)])) << written[size_t(i)];
}

namespace
{
// Host samples of every kind the conversions meet: ordinary values, signed zeros, subnormals
// of both types, float's extremes, infinities and NaNs.
std::vector<float> AwkwardFloats(int n)
{
  const float inf = std::numeric_limits<float>::infinity();
  // The fourteen values include both sides of the border between subnormal and normal floats:
  // 1.1754942e-38f is the largest subnormal and min() the smallest normal.
  const std::vector<float> special = {0.0f,
                                      -0.0f,
                                      inf,
                                      -inf,
                                      std::numeric_limits<float>::quiet_NaN(),
                                      -std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::denorm_min(),
                                      -std::numeric_limits<float>::denorm_min(),
                                      1.1754942e-38f,
                                      std::numeric_limits<float>::max(),
                                      -std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::min(),
                                      1.0f,
                                      -1.0f};
  std::vector<float> values(static_cast<size_t>(n));
  // Every third sample is special, the rest form a ramp, so a vector register holds both kinds at
  // once. As 3 and 14 share no factor, all specials appear within 41 samples: index 1 gives -0,
  // index 4 a NaN, index 16 infinity. A sample depends only on its index, so a longer block
  // extends a shorter one.
  for (int i = 0; i < n; ++i)
    values[static_cast<size_t>(i)] =
        i % 3 == 1 ? special[static_cast<size_t>(i) % special.size()] : 0.01f * static_cast<float>(i - 30);
  return values;
}

// Plug-in outputs the narrowing meets: doubles that round, overflow float or become float
// subnormals or zeros, besides the special values.
std::vector<double> AwkwardDoubles(int n)
{
  const double inf = std::numeric_limits<double>::infinity();
  // Several values sit at rounding borders. 7e-46 is just under half the smallest float subnormal
  // and becomes 0, while -1e-45 rounds to that subnormal. 3.4028235677973366e38 is halfway between
  // the largest float and the next power of two, where rounding before saturating would give
  // infinity.
  const std::vector<double> special = {0.0,
                                       -0.0,
                                       inf,
                                       -inf,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::denorm_min(),
                                       -std::numeric_limits<double>::denorm_min(),
                                       1e-40,
                                       -1e-45,
                                       7e-46,
                                       3.4028235677973366e38,
                                       3.4028236e38,
                                       -1e39,
                                       0.1,
                                       1.0 / 3.0,
                                       0x1p511};
  std::vector<double> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    values[static_cast<size_t>(i)] =
        i % 3 == 2 ? special[static_cast<size_t>(i) % special.size()] : 0.37 * static_cast<double>(i - 33);
  return values;
}

// Makes exact comparison possible where == fails: NaN differs from itself and the two zeros are
// equal. T may have at most 8 bytes; for a float the rest of `b` stays 0, so equal floats give
// equal results.
template<typename T>
uint64_t Bits(T value)
{
  uint64_t b = 0;
  std::memcpy(&b, &value, sizeof value);
  return b;
}

// What the plug-in must see for one host sample: the sample widened, NaN as 0, infinities as
// the largest float.
double ExpectedInput(float x)
{
  const double wide = static_cast<double>(x);
  // True only for NaN. It has to come before the clamp, because std::max and std::min with NaN as
  // first argument return it unchanged.
  if (wide != wide)
    return 0.0;
  const double largest = std::numeric_limits<float>::max();
  return std::min(std::max(wide, -largest), largest);
}

// What the host must get for one plug-in sample: the plain rounding, saturated at the largest
// float, NaN as 0.
float ExpectedOutput(double x)
{
  if (x != x)
    return 0.0f;
  const double largest = std::numeric_limits<float>::max();
  // Clamps while still in double, because casting a value outside float's range is undefined:
  // -1e39 becomes the negative largest float first and then converts exactly.
  return static_cast<float>(std::min(std::max(x, -largest), largest));
}
} // namespace

namespace
{
// One row per implementation, with its functions for direct calls and the flag that makes the
// bridge use it.
struct ConversionVersion
{
  const char* name;
  bool baseline;
  // Only widens and answers whether some sample is NaN or infinite; the repair is a separate step,
  // so such samples come out as they are.
  bool (*widenAndCheck)(const float*, double*, size_t);
  // Has no answer to act on, so saturation and NaN as 0 must happen inside this call.
  void (*narrow)(const double*, float*, size_t);
  bool (*available)();
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as the
// struct; otherwise the raw bytes of the row are printed.
void PrintTo(const ConversionVersion& version, std::ostream* os)
{
  *os << version.name;
}

// Gives the baseline row a function of the same type as Avx2Available.
bool Always()
{
  return true;
}

// Naming the Avx2 functions is harmless on any processor; only calling them needs the
// instructions, and SetUp asks `available` before that.
const ConversionVersion kConversionVersions[] = {
    {"Baseline", true, SampleConversion::WidenAndCheckBaseline, SampleConversion::NarrowBaseline, Always},
    {"Avx2", false, SampleConversion::WidenAndCheckAvx2, SampleConversion::NarrowAvx2, SampleConversion::Avx2Available},
};

// Runs the bridge on one version of the conversions, back on the best one afterwards.
class ConversionVersionTest : public ::testing::TestWithParam<ConversionVersion>
{
protected:
  // A skip here keeps the test body from running, so an unsupported instruction is never reached.
  void SetUp() override
  {
    if (!GetParam().available())
      GTEST_SKIP() << "this processor lacks " << GetParam().name;
    SampleConversion::UseBaselineConversions(GetParam().baseline);
  }
  // Runs after a skip or a failure as well, so later tests do not inherit the baseline choice.
  void TearDown() override { SampleConversion::UseBaselineConversions(false); }
};

// GoogleTest accepts only letters, digits and underscores here, and each name once, so new rows of
// the table need names of that kind.
std::string VersionName(const ::testing::TestParamInfo<ConversionVersion>& info)
{
  return info.param.name;
}
} // namespace

// Each version, called directly: the plain loop's bits, and a repair flag exactly when a
// sample is NaN or infinite, for every block length.
TEST_P(ConversionVersionTest, EachVersionGivesThePlainLoopsBits)
{
  // Consecutive lengths reach the empty block, full vectors and every possible remainder after
  // them. At length 0 the host vector's pointer may be null and must not be read.
  for (int n = 0; n <= 80; ++n)
  {
    const std::vector<float> host = AwkwardFloats(n);
    GuardedChannel<double> wide(n);
    // The first NaN is at index 4, so lengths 0 to 4 expect false and all longer ones true.
    bool expectBad = false;
    for (float x : host)
      expectBad |= !std::isfinite(x);
    ASSERT_EQ(GetParam().widenAndCheck(host.data(), wide.data(), size_t(n)), expectBad) << "length " << n;
    // The expected value is the bare cast, not ExpectedInput, since NaN and infinity are still
    // unrepaired at this stage.
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(Bits(wide.at(i)), Bits(static_cast<double>(host[size_t(i)]))) << "length " << n << " sample " << i;

    const std::vector<double> produced = AwkwardDoubles(n);
    GuardedChannel<float> narrow(n);
    GetParam().narrow(produced.data(), narrow.data(), size_t(n));
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(Bits(narrow.at(i)), Bits(ExpectedOutput(produced[size_t(i)]))) << "length " << n << " sample " << i;
    ASSERT_TRUE(wide.GuardsIntact() && narrow.GuardsIntact()) << "length " << n;
  }
}

// The bridge on each version: the plain loop's bits for every block length and offset.
TEST_P(ConversionVersionTest, BridgeGivesThePlainLoopsBitsForEveryBlockLength)
{
  constexpr int kMaxLength = 80;
  AudioBridge bridge;
  // Allocated once for all rounds, so each block meets scratch contents left by the one before.
  bridge.Allocate(1, 1, kMaxLength);
  for (int n = 0; n <= kMaxLength; ++n)
  {
    // The odd offsets move the host's pointers off vector alignment; 3 floats are 12 bytes.
    for (int offset : {0, 1, 3})
    {
      GuardedChannel<float> in(n + offset), out(n + offset, 5.0f);
      const std::vector<float> host = AwkwardFloats(n + offset);
      for (int i = 0; i < n + offset; ++i)
        in.at(i) = host[static_cast<size_t>(i)];
      float* ins[] = {in.data()};
      float* outs[] = {out.data()};
      bridge.Prepare(ins, 1, outs, 1, offset, n);
      // Inputs() already starts at the offset, the host's samples do not: with offset 3, sample 0
      // comes from host sample 3.
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(Bits(bridge.Inputs()[0][i]), Bits(ExpectedInput(host[static_cast<size_t>(offset + i)])))
            << "length " << n << " offset " << offset << " sample " << i;

      const std::vector<double> produced = AwkwardDoubles(n);
      std::copy(produced.begin(), produced.end(), bridge.Outputs()[0]);
      bridge.Finish(n);
      for (int i = 0; i < n; ++i)
      {
        const float expected = ExpectedOutput(produced[static_cast<size_t>(i)]);
        ASSERT_EQ(Bits(out.at(offset + i)), Bits(expected))
            << "length " << n << " offset " << offset << " sample " << i;
      }
      // Samples before the offset belong to the host's buffer and lie inside the guards, so they
      // need a check of their own against the fill of 5.
      for (int i = 0; i < offset; ++i)
        ASSERT_EQ(out.at(i), 5.0f) << "written before the block, length " << n;
      ASSERT_TRUE(out.GuardsIntact()) << "length " << n;
      ASSERT_TRUE(in.GuardsIntact()) << "length " << n;
    }
  }
}

// Runs both tests once per table row, with the row's name at the end of the test name.
INSTANTIATE_TEST_SUITE_P(Versions, ConversionVersionTest, ::testing::ValuesIn(kConversionVersions), VersionName);
