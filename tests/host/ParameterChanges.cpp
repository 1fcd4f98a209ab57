/*
 * Holds one block's automation as a host would hand it to a plug-in: a list of queues, each
 * pairing a parameter ID with its (sample offset, value) points. AddPoint and AddEmptyQueue both
 * go through addParameterData, which looks for the ID before it creates a queue, so an ID has at
 * most one queue. Reading a point leaves a trace in its queue, which a test fetches afterwards
 * through Queue().
 */
#include "tests/host/ParameterChanges.h"

namespace Vst3TestHost
{
ParamValueQueue::ParamValueQueue(Vst::ParamID id)
  : mId(id)
{
}

Vst::ParamID PLUGIN_API ParamValueQueue::getParameterId()
{
  return mId;
}

int32 PLUGIN_API ParamValueQueue::getPointCount()
{
  return static_cast<int32>(mPoints.size());
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
  // Counted before the range check, so a call with a bad index shows up in the record too.
  ++mGetPointCalls;
  mLastIndexRead = index;
  if (index < 0 || index >= getPointCount())
    return kResultFalse;
  sampleOffset = mPoints[static_cast<size_t>(index)].first;
  value = mPoints[static_cast<size_t>(index)].second;
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index)
{
  // Points stay in arrival order: nothing sorts them by offset or merges two at the same offset.
  mPoints.emplace_back(sampleOffset, value);
  index = getPointCount() - 1;
  return kResultOk;
}

int32 PLUGIN_API ParameterChanges::getParameterCount()
{
  return static_cast<int32>(mQueues.size());
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
  return Queue(index);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index)
{
  for (size_t i = 0; i < mQueues.size(); ++i)
    if (mQueues[i]->getParameterId() == id)
    {
      index = static_cast<int32>(i);
      return mQueues[i].get();
    }
  mQueues.emplace_back(new ParamValueQueue(id));
  index = static_cast<int32>(mQueues.size() - 1);
  return mQueues.back().get();
}

void ParameterChanges::AddPoint(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
  int32 index = 0;
  int32 pointIndex = 0;
  addParameterData(id, index)->addPoint(sampleOffset, value, pointIndex);
}

void ParameterChanges::AddEmptyQueue(Vst::ParamID id)
{
  int32 index = 0;
  addParameterData(id, index);
}

ParamValueQueue* ParameterChanges::Queue(int32 index)
{
  if (index < 0 || index >= getParameterCount())
    return nullptr;
  return mQueues[static_cast<size_t>(index)].get();
}

void ParameterChanges::Clear()
{
  // Drops the list's references, so a queue pointer obtained earlier must not be used afterwards
  // unless its holder added a reference.
  mQueues.clear();
}
} // namespace Vst3TestHost
