#pragma once

#include "platform/vst3/IBStream.h"
#include "platform/vst3/IPluginBase.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
enum MediaTypes : MediaType
{
  kAudio = 0,
  kEvent = 1,
  kNumMediaTypes
};

enum BusDirections : BusDirection
{
  kInput = 0,
  kOutput = 1
};

enum BusTypes : BusType
{
  kMain = 0,
  kAux = 1 // a side-chain is an input bus of this type
};

enum IoModes : IoMode
{
  kSimple = 0,
  kAdvanced = 1,
  kOfflineProcessing = 2
};

/// PClassInfo2::classFlags of an audio module class.
enum ComponentFlags : uint32
{
  kDistributable = 1 << 0,
  kSimpleModeSupported = 1 << 1
};

/// One bus as the component describes it.
struct BusInfo
{
  enum BusFlags : uint32
  {
    kDefaultActive = 1 << 0,
    kIsControlVoltage = 1 << 1
  };

  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

/// A (media type, bus, channel) address for routing queries; channel -1
/// means all.
struct RoutingInfo
{
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

/// The processing part of a plug-in: buses, activation and component state.
class IComponent : public IPluginBase
{
public:
  /// The class ID of a separate edit controller; kResultFalse for a single
  /// component. [main thread]
  virtual tresult PLUGIN_API getControllerClassId(TUID classId) = 0; // slot 5
  /// [main thread, !active]
  virtual tresult PLUGIN_API setIoMode(IoMode mode) = 0; // slot 6
  /// [main thread]
  virtual int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) = 0; // slot 7
  /// Fills `bus` for a bus below getBusCount. [main thread]
  virtual tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0; // slot 8
  /// [main thread]
  virtual tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0; // slot 9
  /// [main thread, !active]
  virtual tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0; // slot 10
  /// [main thread]
  virtual tresult PLUGIN_API setActive(TBool state) = 0; // slot 11
  /// Reads the component state from the stream's current position.
  /// [main thread]
  virtual tresult PLUGIN_API setState(IBStream* state) = 0; // slot 12
  /// Writes the component state at the stream's current position; never
  /// seeks to an absolute position. [main thread]
  virtual tresult PLUGIN_API getState(IBStream* state) = 0; // slot 13

  static constexpr TUID iid = VST3_UID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4, "BusInfo layout");
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12 &&
                  offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272,
              "BusInfo offsets");
static_assert(sizeof(RoutingInfo) == 12, "RoutingInfo layout");
} // namespace Vst

template<>
struct InterfaceParent<Vst::IComponent>
{
  using type = IPluginBase;
};
} // namespace Steinberg
