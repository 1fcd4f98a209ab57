// IUnitInfo side of IPlugVST3: one root unit that holds the preset list,
// whose programs are the plug-in's presets.
#include "platform/iplug/IPlugVST3.h"

#include <cstring>

#include "platform/vst3/Guard.h"
#include "platform/vst3/StringCopy.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// The preset list has the ID of the "Preset" parameter that selects from it.
constexpr ProgramListID kPresetListId = static_cast<ProgramListID>(IPlugVST3::kPresetParamId);
} // namespace

int32 IPlugVST3::getUnitCount()
{
  return 1;
}

tresult IPlugVST3::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
  VST3_GUARD(unitIndex == 0, kResultFalse);
  // Cleared first, so fields not set below reach the host as zeros instead of leftover memory.
  std::memset(&info, 0, sizeof info);
  info.id = kRootUnitId;
  info.parentUnitId = kNoParentUnitId;
  strncpy16(info.name, "Root");
  // Uses the same test as getProgramListCount, so with no presets the unit points at no list
  // rather than at one that getProgramListInfo would refuse.
  info.programListId = NPresets() > 0 ? kPresetListId : kNoProgramListId;
  return kResultOk;
}

int32 IPlugVST3::getProgramListCount()
{
  return NPresets() > 0 ? 1 : 0;
}

tresult IPlugVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
  // Index 0 is valid only while there are presets, which keeps this in step with a list count of 0
  // or 1.
  VST3_GUARD(listIndex == 0 && NPresets() > 0, kResultFalse);
  std::memset(&info, 0, sizeof info);
  info.id = kPresetListId;
  strncpy16(info.name, "Presets");
  info.programCount = NPresets();
  return kResultOk;
}

tresult IPlugVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
  // With 3 presets, indices 0 to 2 pass and 3 is refused; with none, no index can pass. The range
  // is checked before GetPresetName sees the index, and `name` before it is written to.
  VST3_GUARD(listId == kPresetListId && programIndex >= 0 && programIndex < NPresets() && name, kResultFalse);
  const char* presetName = GetPresetName(programIndex);
  // The first character is read directly, so GetPresetName has to return a real string for an
  // index in range. A blank name is replaced so that the host's list shows no empty row.
  strncpy16(name, presetName[0] ? presetName : "Empty");
  return kResultOk;
}

tresult IPlugVST3::getProgramInfo(ProgramListID /*listId*/, int32 /*programIndex*/, Vst::CString /*attributeId*/,
                                  String128 /*attributeValue*/)
{
  return kResultFalse;
}

tresult IPlugVST3::hasProgramPitchNames(ProgramListID /*listId*/, int32 /*programIndex*/)
{
  return kResultFalse;
}

tresult IPlugVST3::getProgramPitchName(ProgramListID /*listId*/, int32 /*programIndex*/, int16 /*midiPitch*/,
                                       String128 /*name*/)
{
  return kResultFalse;
}

UnitID IPlugVST3::getSelectedUnit()
{
  return kRootUnitId;
}

tresult IPlugVST3::selectUnit(UnitID unitId)
{
  // The root is the sole unit and getSelectedUnit reports it regardless, so selecting it succeeds
  // without storing anything.
  return unitId == kRootUnitId ? kResultOk : kResultFalse;
}

tresult IPlugVST3::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 /*channel*/, UnitID& unitId)
{
  // A direction that is neither input nor output counts as 0 channels and is refused below, as is
  // a side without channels. With 0 inputs and 2 outputs, input bus 0 fails and output bus 0
  // belongs to the root unit.
  const int channels = dir == kInput ? NInChannels() : dir == kOutput ? NOutChannels() : 0;
  VST3_GUARD(type == kAudio && busIndex == 0 && channels > 0, kResultFalse);
  unitId = kRootUnitId;
  return kResultOk;
}

tresult IPlugVST3::setUnitProgramData(int32 /*listOrUnitId*/, int32 /*programIndex*/, IBStream* /*data*/)
{
  return kNotImplemented;
}
