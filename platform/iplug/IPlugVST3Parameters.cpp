// IEditController side of IPlugVST3: the parameter list the host sees and
// the conversions between normalised values, real values and texts.
#include "platform/iplug/IPlugVST3.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

#include "platform/vst3/Guard.h"
#include "platform/vst3/StringCopy.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// "Preset" and "Bypass" come before the plug-in's own parameters.
constexpr int32 kPresetIndex = 0;
constexpr int32 kBypassIndex = 1;
constexpr int32 kFirstPlugParamIndex = 2;

// strtod as in the C locale, whatever LC_NUMERIC the host set: '.' is the
// decimal point. Answers the end of the number through `end` (`text` when
// there is none).
double ParseNumber(const char* text, char** end)
{
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (!cLocale)
  {
    *end = const_cast<char*>(text);
    return 0.0;
  }
  return strtod_l(text, end, cLocale);
}
} // namespace

IParam* IPlugVST3::ParamForId(ParamID id)
{
  return id < static_cast<ParamID>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr;
}

const IParam* IPlugVST3::ParamForId(ParamID id) const
{
  return id < static_cast<ParamID>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr;
}

int32 IPlugVST3::getParameterCount()
{
  return NParams() + kFirstPlugParamIndex;
}

tresult IPlugVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
  return guardedCall(kInternalError, [&]() -> tresult {
    VST3_GUARD(paramIndex >= 0 && paramIndex < getParameterCount(), kInvalidArgument);
    std::memset(&info, 0, sizeof info);
    info.unitId = kRootUnitId;
    if (paramIndex == kPresetIndex)
    {
      info.id = kPresetParamId;
      strncpy16(info.title, "Preset");
      info.stepCount = std::max(NPresets(), 1);
      info.defaultNormalizedValue = 0.0;
      info.flags = ParameterInfo::kIsProgramChange;
      return kResultOk;
    }
    if (paramIndex == kBypassIndex)
    {
      info.id = kBypassParamId;
      strncpy16(info.title, "Bypass");
      info.stepCount = 1;
      info.defaultNormalizedValue = 0.0;
      // A list of two entries, "off" and "on"; validators accept no flag
      // but kCanAutomate beside kIsBypass.
      info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
      return kResultOk;
    }
    const int idx = paramIndex - kFirstPlugParamIndex;
    const IParam* param = GetParam(idx);
    info.id = static_cast<ParamID>(idx);
    strncpy16(info.title, param->Name());
    strncpy16(info.units, param->Label());
    info.stepCount = 0;
    info.defaultNormalizedValue = param->DefaultNormalized();
    info.flags = ParameterInfo::kCanAutomate;
    return kResultOk;
  });
}

tresult IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
  return guardedCall(kInternalError, [&]() -> tresult {
    const IParam* param = ParamForId(id);
    VST3_GUARD(string, kResultFalse);
    if (!param)
      return kResultFalse;
    char text[IParam::kMaxDisplayLength];
    param->FormatParameterForHost(valueNormalized, true, text, sizeof text);
    strncpy16(string, text);
    return kResultOk;
  });
}

tresult IPlugVST3::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
  return guardedCall(kInternalError, [&]() -> tresult {
    const IParam* param = ParamForId(id);
    VST3_GUARD(string, kResultFalse);
    if (!param)
      return kResultFalse;
    char text[IParam::kMaxDisplayLength];
    strncpy8(text, string, sizeof text);
    char* end = nullptr;
    const double value = ParseNumber(text, &end);
    if (end == text || std::isnan(value))
      return kResultFalse;
    valueNormalized = param->ToNormalized(value);
    return kResultOk;
  });
}

ParamValue IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
  if (id == kPresetParamId)
    return valueNormalized * NPresets();
  const IParam* param = ParamForId(id);
  return param ? param->FromNormalized(valueNormalized) : valueNormalized;
}

ParamValue IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
  if (id == kPresetParamId)
    return NPresets() > 0 ? plainValue / NPresets() : 0.0;
  const IParam* param = ParamForId(id);
  return param ? param->ToNormalized(plainValue) : plainValue;
}

ParamValue IPlugVST3::getParamNormalized(ParamID id)
{
  if (id == kBypassParamId)
    return IsBypassed() ? 1.0 : 0.0;
  if (id == kPresetParamId)
    return NPresets() > 0 ? static_cast<double>(GetCurrentPresetIdx()) / NPresets() : 0.0;
  const IParam* param = ParamForId(id);
  return param ? param->GetNormalizedValue() : 0.0;
}

tresult IPlugVST3::setParamNormalized(ParamID id, ParamValue value)
{
  if (id == kBypassParamId)
  {
    if (!std::isnan(value))
      SetBypassed(value > 0.5);
    return kResultOk;
  }
  // A preset is restored only through the process call.
  if (id == kPresetParamId)
    return kResultOk;
  IParam* param = ParamForId(id);
  if (!param)
    return kResultFalse;
  return guardedCall(kInternalError, [&]() -> tresult {
    param->SetNormalizedValue(value);
    // The host sets the controller's value so that the editor shows it;
    // the processor gets the same change through the process call.
    if (IEditor* gui = GetGUI())
      gui->SetParameterFromPlug(static_cast<int>(id), param->GetNormalizedValue());
    return kResultOk;
  });
}
