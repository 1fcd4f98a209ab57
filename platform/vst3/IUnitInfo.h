#pragma once

#include "platform/vst3/IBStream.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32 kAllProgramInvalid = -1;

/// One unit (a group of parameters).
struct UnitInfo
{
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

/// One program list.
struct ProgramListInfo
{
  ProgramListID id;
  String128 name;
  int32 programCount;
};

/// Units and program lists of a controller; an extra base beside
/// IEditController. [main thread unless noted]
class IUnitInfo : public FUnknown
{
public:
  virtual int32 PLUGIN_API getUnitCount() = 0;                                               // slot 3
  virtual tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;               // slot 4
  virtual int32 PLUGIN_API getProgramListCount() = 0;                                        // slot 5
  virtual tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0; // slot 6
  /// The name of a program, into 128 UTF-16 units.
  virtual tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0; // slot 7
  /// `attributeId` is 8-bit.
  virtual tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                            String128 attributeValue) = 0;                       // slot 8
  virtual tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0; // slot 9
  virtual tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                 String128 name) = 0; // slot 10
  virtual UnitID PLUGIN_API getSelectedUnit() = 0;                    // slot 11
  virtual tresult PLUGIN_API selectUnit(UnitID unitId) = 0;           // slot 12
  virtual tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                          UnitID& unitId) = 0;                                               // slot 13
  virtual tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0; // slot 14

  static constexpr TUID iid = VST3_UID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
};

static_assert(sizeof(UnitInfo) == 268 && alignof(UnitInfo) == 4, "UnitInfo layout");
static_assert(offsetof(UnitInfo, name) == 8 && offsetof(UnitInfo, programListId) == 264, "UnitInfo offsets");
static_assert(sizeof(ProgramListInfo) == 264 && alignof(ProgramListInfo) == 4, "ProgramListInfo layout");
static_assert(offsetof(ProgramListInfo, name) == 4 && offsetof(ProgramListInfo, programCount) == 260,
              "ProgramListInfo offsets");
} // namespace Vst
} // namespace Steinberg
