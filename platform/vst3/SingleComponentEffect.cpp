/*
 * Supplies the default behaviour of an effect that is component, processor and controller in one
 * object. Two bus lists, filled by the add functions, are the shared state behind the bus queries,
 * activation and arrangement checks; lookups go through busListOf, and single buses through the
 * range check in getAudioBus. The host's context and handler are held as counted references from
 * the calls that set them until terminate or destruction. Much of the rest is a fixed answer for
 * subclasses to override.
 */
#include "platform/vst3/SingleComponentEffect.h"

#include "platform/vst3/Guard.h"
#include "platform/vst3/StringCopy.h"

#include <cstring>

namespace Steinberg
{
namespace Vst
{
namespace
{
// Bounded and always terminated, like every name handed to a host.
void copyName(String128 dst, const TChar* name)
{
  // At most 127 units are copied, which leaves the last of the 128 for the terminator: a name of
  // 200 units ends at dst[127], and an empty one just writes dst[0].
  const size_t length = strlen16(name);
  const size_t units = length < 127 ? length : 127;
  if (units)
    std::memcpy(dst, name, units * sizeof(TChar));
  dst[units] = 0;
}
// This overload lets the addBus template take either character type through the same call.
void copyName(String128 dst, const char* name)
{
  strncpy16(dst, name);
}

// Appends a bus named `name` (UTF-16 or UTF-8) to `list`; answers its index.
template<typename Char>
int32 addBus(std::vector<SingleComponentEffect::AudioBus>& list, const Char* name, SpeakerArrangement arrangement,
             BusType busType, uint32 flags)
{
  // Zeroing the record first clears the unused tail of the name, which getBusInfo later copies to
  // the host at full width.
  SingleComponentEffect::AudioBus bus{};
  copyName(bus.name, name);
  bus.arrangement = arrangement;
  bus.busType = busType;
  bus.flags = flags;
  // The flag just sets the starting state; activateBus later changes `active` and leaves `flags`
  // as declared.
  bus.active = (flags & BusInfo::kDefaultActive) != 0;
  // Growing the vector can move its elements, so pointers obtained earlier from getAudioBus must
  // not be used after a bus is added.
  list.push_back(bus);
  return static_cast<int32>(list.size() - 1);
}
} // namespace

SingleComponentEffect::SingleComponentEffect() = default;

// After terminate the pointers are already empty; these steps matter for an object destroyed
// without it.
SingleComponentEffect::~SingleComponentEffect()
{
  dropComponentHandler();
  mHostContext.reset();
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
  // A second call without terminate in between is refused before anything changes, so the first
  // context stays in place.
  if (mInitialized)
    return kResultFalse;
  mInitialized = true;
  mHostContext = IPtr<FUnknown>::share(context);
  return kResultOk;
}

// The bus lists and the stored set-up survive this call. A subclass that adds buses in initialize
// has to call removeAudioBusses before adding them again, or a second initialize would append
// duplicates.
tresult PLUGIN_API SingleComponentEffect::terminate()
{
  dropComponentHandler();
  mHostContext.reset();
  mInitialized = false;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID /*classId*/)
{
  return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode /*mode*/)
{
  return kNotImplemented;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
  // Event media and unknown directions have no list, so they count as 0 buses.
  const std::vector<AudioBus>* list = busListOf(type, dir);
  return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
  // The media type must be tested here because getAudioBus looks only in the audio lists: without
  // the test, event bus 0 would be answered with audio bus 0.
  VST3_GUARD(type == kAudio, kInvalidArgument);
  const AudioBus* source = getAudioBus(dir, index);
  VST3_GUARD(source, kInvalidArgument);
  std::memset(&bus, 0, sizeof bus);
  bus.mediaType = kAudio;
  bus.direction = dir;
  // The channel count is worked out from the arrangement on each query and not stored, so the two
  // cannot drift apart when a subclass changes a bus.
  bus.channelCount = SpeakerArr::getChannelCount(source->arrangement);
  std::memcpy(bus.name, source->name, sizeof bus.name);
  bus.busType = source->busType;
  bus.flags = source->flags;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo& /*inInfo*/, RoutingInfo& /*outInfo*/)
{
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
  VST3_GUARD(type == kAudio, kInvalidArgument);
  AudioBus* bus = getAudioBus(dir, index);
  VST3_GUARD(bus, kInvalidArgument);
  // Any nonzero value switches the bus on.
  bus->active = state != 0;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool /*state*/)
{
  return kResultOk;
}

tresult SingleComponentEffect::setProcessorState(IBStream* /*state*/)
{
  return kNotImplemented;
}

tresult SingleComponentEffect::getProcessorState(IBStream* /*state*/)
{
  return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs, int32 numOuts)
{
  // This test must come first: equal counts keep the loops below inside the bus lists, and a
  // negative count is refused as well.
  if (numIns != audioBusCount(kInput) || numOuts != audioBusCount(kOutput))
    return kResultFalse;
  // A null array is accepted when its count is 0, since the loop then reads nothing from it.
  if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
    return kResultFalse;
  // The request is compared and never adopted. A bus declared stereo refuses a mono request and
  // keeps its arrangement, which getBusArrangement still reports.
  for (int32 i = 0; i < numIns; ++i)
    if (inputs[i] != mAudioInputs[static_cast<size_t>(i)].arrangement)
      return kResultFalse;
  for (int32 i = 0; i < numOuts; ++i)
    if (outputs[i] != mAudioOutputs[static_cast<size_t>(i)].arrangement)
      return kResultFalse;
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
  const AudioBus* bus = getAudioBus(dir, index);
  VST3_GUARD(bus, kInvalidArgument);
  arr = bus->arrangement;
  return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples()
{
  return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
  // The structure is copied, so processSetup() does not depend on the host keeping its own after
  // the call.
  mProcessSetup = setup;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool /*state*/)
{
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData& /*data*/)
{
  return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples()
{
  return kNoTail;
}

uint32 PLUGIN_API SingleComponentEffect::getProcessContextRequirements()
{
  return 0;
}

tresult PLUGIN_API SingleComponentEffect::setComponentState(IBStream* /*state*/)
{
  return kNotImplemented;
}

tresult SingleComponentEffect::setControllerState(IBStream* /*state*/)
{
  return kNotImplemented;
}

tresult SingleComponentEffect::getControllerState(IBStream* /*state*/)
{
  return kNotImplemented;
}

int32 PLUGIN_API SingleComponentEffect::getParameterCount()
{
  return 0;
}

tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32 /*paramIndex*/, ParameterInfo& /*info*/)
{
  return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getParamStringByValue(ParamID /*id*/, ParamValue /*valueNormalized*/,
                                                                String128 /*string*/)
{
  return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getParamValueByString(ParamID /*id*/, TChar* /*string*/,
                                                                ParamValue& /*valueNormalized*/)
{
  return kResultFalse;
}

ParamValue PLUGIN_API SingleComponentEffect::normalizedParamToPlain(ParamID /*id*/, ParamValue valueNormalized)
{
  // Plain and normalized values are the same by default. A subclass with real ranges should
  // override this together with plainParamToNormalized, so that each still undoes the other.
  return valueNormalized;
}

ParamValue PLUGIN_API SingleComponentEffect::plainParamToNormalized(ParamID /*id*/, ParamValue plainValue)
{
  return plainValue;
}

ParamValue PLUGIN_API SingleComponentEffect::getParamNormalized(ParamID /*id*/)
{
  return 0.0;
}

tresult PLUGIN_API SingleComponentEffect::setParamNormalized(ParamID /*id*/, ParamValue /*value*/)
{
  return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setComponentHandler(IComponentHandler* handler)
{
  return guardedCall(kInternalError, [&]() -> tresult {
    // Setting the same handler again must leave early: dropping it first could release its last
    // reference before it is shared again. Two nulls also end here.
    if (handler == mComponentHandler.get())
      return kResultTrue;
    // All three old pointers go before the new handler is queried, so one that lacks an extended
    // interface leaves that pointer null and not aimed at the previous handler.
    dropComponentHandler();
    if (!handler)
      return kResultTrue;
    mComponentHandler = IPtr<IComponentHandler>::share(handler);
    mComponentHandler2 = queryAs<IComponentHandler2>(handler);
    mComponentHandler3 = queryAs<IComponentHandler3>(handler);
    return kResultTrue;
  });
}

IPlugView* PLUGIN_API SingleComponentEffect::createView(FIDString /*name*/)
{
  return nullptr;
}

int32 SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement, BusType busType,
                                           uint32 flags)
{
  return addBus(mAudioInputs, name, arrangement, busType, flags);
}

int32 SingleComponentEffect::addAudioInput(const char* name, SpeakerArrangement arrangement, BusType busType,
                                           uint32 flags)
{
  return addBus(mAudioInputs, name, arrangement, busType, flags);
}

int32 SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement, BusType busType,
                                            uint32 flags)
{
  return addBus(mAudioOutputs, name, arrangement, busType, flags);
}

int32 SingleComponentEffect::addAudioOutput(const char* name, SpeakerArrangement arrangement, BusType busType,
                                            uint32 flags)
{
  return addBus(mAudioOutputs, name, arrangement, busType, flags);
}

void SingleComponentEffect::removeAudioBusses()
{
  // Every AudioBus pointer handed out earlier becomes invalid here, and the next bus added to
  // either list gets index 0 again.
  mAudioInputs.clear();
  mAudioOutputs.clear();
}

SingleComponentEffect::AudioBus* SingleComponentEffect::getAudioBus(BusDirection dir, int32 index)
{
  // Both overloads share the const one's range check. Casting const away is valid because this
  // overload is called on a non-const object.
  return const_cast<AudioBus*>(static_cast<const SingleComponentEffect*>(this)->getAudioBus(dir, index));
}

const SingleComponentEffect::AudioBus* SingleComponentEffect::getAudioBus(BusDirection dir, int32 index) const
{
  const std::vector<AudioBus>* list = busListOf(kAudio, dir);
  // With two buses, indexes 0 and 1 are found, while -1 and 2 answer null. The pointer returned
  // below aims into the vector and lasts only until buses are added or removed.
  if (!list || index < 0 || static_cast<size_t>(index) >= list->size())
    return nullptr;
  return &(*list)[static_cast<size_t>(index)];
}

int32 SingleComponentEffect::audioBusCount(BusDirection dir) const
{
  const std::vector<AudioBus>* list = busListOf(kAudio, dir);
  return list ? static_cast<int32>(list->size()) : 0;
}

const std::vector<SingleComponentEffect::AudioBus>* SingleComponentEffect::busListOf(MediaType type,
                                                                                     BusDirection dir) const
{
  // Only audio has lists. Adding event buses would start here, but getAudioBus and audioBusCount
  // ask for kAudio explicitly and would not see them.
  if (type != kAudio)
    return nullptr;
  if (dir == kInput)
    return &mAudioInputs;
  if (dir == kOutput)
    return &mAudioOutputs;
  return nullptr;
}

void SingleComponentEffect::dropComponentHandler()
{
  // The extended interfaces were queried from the base handler, so they are released before it.
  // The destructor, terminate and setComponentHandler all rely on this one order.
  mComponentHandler3.reset();
  mComponentHandler2.reset();
  mComponentHandler.reset();
}
} // namespace Vst
} // namespace Steinberg
