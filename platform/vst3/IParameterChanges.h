#pragma once

#include "platform/vst3/FUnknown.h"

namespace Steinberg
{
namespace Vst
{
/// The changes of one parameter within a block: points ordered by sample
/// offset. A queue may hold no points (a parameter flush). [audio thread]
class IParamValueQueue : public FUnknown
{
public:
  virtual ParamID PLUGIN_API getParameterId() = 0; // slot 3
  virtual int32 PLUGIN_API getPointCount() = 0;    // slot 4
  /// The point `index`: its offset in the block and its normalised value.
  virtual tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0; // slot 5
  virtual tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;  // slot 6

  static constexpr TUID iid = VST3_UID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

/// The parameter changes of one block, one queue per changed parameter.
/// Returned queues belong to the list; no reference is added. [audio thread]
class IParameterChanges : public FUnknown
{
public:
  virtual int32 PLUGIN_API getParameterCount() = 0; // slot 3
  /// The queue `index`, or null.
  virtual IParamValueQueue* PLUGIN_API getParameterData(int32 index) = 0; // slot 4
  /// The queue of `id` (created if missing); its index goes to `index`.
  virtual IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) = 0; // slot 5

  static constexpr TUID iid = VST3_UID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};
} // namespace Vst
} // namespace Steinberg
