#pragma once

#include "platform/vst3/FUnknownImpl.h"
#include "platform/vst3/IPtr.h"

#include "platform/vst3/IParameterChanges.h"

#include <utility>
#include <vector>

namespace Vst3TestHost
{
using namespace Steinberg;

// One parameter's points within a block, as a host sends them.
class ParamValueQueue : public FUnknownImpl<Vst::IParamValueQueue>
{
public:
  explicit ParamValueQueue(Vst::ParamID id);

  Vst::ParamID PLUGIN_API getParameterId() override;
  int32 PLUGIN_API getPointCount() override;
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
  tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override;

  // How many getPoint calls the plug-in made, and the last index asked.
  int GetPointCalls() const { return mGetPointCalls; }
  int LastIndexRead() const { return mLastIndexRead; }

private:
  Vst::ParamID mId;
  std::vector<std::pair<int32, Vst::ParamValue>> mPoints;
  int mGetPointCalls = 0;
  int mLastIndexRead = -1;
};

// The parameter changes of one block: queues in the order they were added.
// Queues belong to the list (no reference is added when one is handed out).
class ParameterChanges : public FUnknownImpl<Vst::IParameterChanges>
{
public:
  int32 PLUGIN_API getParameterCount() override;
  Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
  Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override;

  // Adds a point to the queue of `id`, creating the queue if needed.
  void AddPoint(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value);

  // Adds an empty queue for `id` (what a parameter flush sends).
  void AddEmptyQueue(Vst::ParamID id);

  // The queue at `index`, for checking what the plug-in read.
  ParamValueQueue* Queue(int32 index);

  // Removes every queue.
  void Clear();

private:
  std::vector<IPtr<ParamValueQueue>> mQueues;
};
} // namespace Vst3TestHost
