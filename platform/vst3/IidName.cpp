/*
 * Turns 16-byte interface IDs into readable text. A constant table pairs IDs with names, and a
 * linear search over it answers a name or null. A separate formatter writes the raw bytes as hex,
 * and the description function tries the name first and falls back to the hex form. Nothing here
 * changes shared state, so calls need no order or lock; the hex form uses memory the caller
 * supplies.
 */
#include "platform/vst3/IidName.h"

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IBStream.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IContextMenu.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IEventList.h"
#include "platform/vst3/IHostApplication.h"
#include "platform/vst3/IMessage.h"
#include "platform/vst3/IParameterChanges.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/IRunLoop.h"
#include "platform/vst3/IUnitInfo.h"

namespace Steinberg
{
namespace
{
// Here `id` points at 16 raw bytes, not at a C string. An ID may contain a zero byte and has no
// terminator, so compare it with iidEqual and not with string functions.
struct KnownIid
{
  const char* id;
  const char* name;
};

// Interfaces without a declaration here, which hosts still ask for.
constexpr TUID kIMidiMapping = VST3_UID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
constexpr TUID kIAudioPresentationLatency = VST3_UID(0x309ECE78, 0xEB7D4FAE, 0x8B2225D9, 0x09FD08B6);
constexpr TUID kIEditControllerHostEditing = VST3_UID(0xC1271208, 0x70594098, 0xB9DD34B3, 0x6BB0195E);
constexpr TUID kIUnitHandler = VST3_UID(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
constexpr TUID kIProgramListData = VST3_UID(0x8683B01F, 0x7B354F70, 0xA2651DEC, 0x353AF4FF);
constexpr TUID kIUnitData = VST3_UID(0x6C389611, 0xD391455D, 0xB870B833, 0x94A0EFDD);
constexpr TUID kIParameterFinder = VST3_UID(0x0F618302, 0x215D4587, 0xA512073C, 0x77B9D383);
constexpr TUID kIPluginCompatibility = VST3_UID(0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6);

// The search stops at the first match, so an ID listed twice would report the earlier name. The
// loop takes its length from the array, so a new interface needs just one more row.
const KnownIid kKnown[] = {
    {FUnknown::iid, "FUnknown"},
    {IPluginBase::iid, "IPluginBase"},
    {IPluginFactory::iid, "IPluginFactory"},
    {IPluginFactory2::iid, "IPluginFactory2"},
    {IPluginFactory3::iid, "IPluginFactory3"},
    {IBStream::iid, "IBStream"},
    {ISizeableStream::iid, "ISizeableStream"},
    {Vst::IComponent::iid, "IComponent"},
    {Vst::IAudioProcessor::iid, "IAudioProcessor"},
    {Vst::IProcessContextRequirements::iid, "IProcessContextRequirements"},
    {Vst::IEditController::iid, "IEditController"},
    {Vst::IEditController2::iid, "IEditController2"},
    {Vst::IComponentHandler::iid, "IComponentHandler"},
    {Vst::IComponentHandler2::iid, "IComponentHandler2"},
    {Vst::IComponentHandler3::iid, "IComponentHandler3"},
    {Vst::IContextMenu::iid, "IContextMenu"},
    {Vst::IContextMenuTarget::iid, "IContextMenuTarget"},
    {Vst::IUnitInfo::iid, "IUnitInfo"},
    {Vst::IConnectionPoint::iid, "IConnectionPoint"},
    {Vst::IMessage::iid, "IMessage"},
    {Vst::IAttributeList::iid, "IAttributeList"},
    {Vst::IHostApplication::iid, "IHostApplication"},
    {Vst::IParameterChanges::iid, "IParameterChanges"},
    {Vst::IParamValueQueue::iid, "IParamValueQueue"},
    {Vst::IEventList::iid, "IEventList"},
    {IPlugView::iid, "IPlugView"},
    {IPlugFrame::iid, "IPlugFrame"},
    {IPlugViewContentScaleSupport::iid, "IPlugViewContentScaleSupport"},
    {Linux::IRunLoop::iid, "Linux::IRunLoop"},
    {Linux::IEventHandler::iid, "Linux::IEventHandler"},
    {Linux::ITimerHandler::iid, "Linux::ITimerHandler"},
    {kIMidiMapping, "IMidiMapping"},
    {kIAudioPresentationLatency, "IAudioPresentationLatency"},
    {kIEditControllerHostEditing, "IEditControllerHostEditing"},
    {kIUnitHandler, "IUnitHandler"},
    {kIProgramListData, "IProgramListData"},
    {kIUnitData, "IUnitData"},
    {kIParameterFinder, "IParameterFinder"},
    {kIPluginCompatibility, "IPluginCompatibility"},
};
} // namespace

// The answer is a string literal from the table: it stays valid for the whole run and must not be
// freed.
const char* iidName(const TUID iid)
{
  // An array parameter is really a pointer, so it can be null and has to be tested before the
  // comparison reads 16 bytes.
  if (!iid)
    return nullptr;
  for (const KnownIid& known : kKnown)
    if (iidEqual(iid, known.id))
      return known.name;
  return nullptr;
}

// The digits follow the bytes in memory order: byte 0 fills text[0] and text[1], byte 15 fills
// text[30] and text[31]. `iid` must not be null here, as the bytes are read without a test.
void iidText(const TUID iid, char text[33])
{
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i)
  {
    // Plain char may be signed, and a negative value would index in front of kHex. As unsigned,
    // 0xDF is 223: the shift gives 13 ('D') and the mask gives 15 ('F').
    const auto byte = static_cast<unsigned char>(iid[i]);
    text[2 * i] = kHex[byte >> 4];
    text[2 * i + 1] = kHex[byte & 0xF];
  }
  text[32] = '\0';
}

// Callers must use the returned pointer, not `buffer`, which stays unwritten for a null or a known
// ID.
const char* iidDescription(const TUID iid, char buffer[33])
{
  if (!iid)
    return "(null)";
  if (const char* name = iidName(iid))
    return name;
  iidText(iid, buffer);
  return buffer;
}
} // namespace Steinberg
