/*
 * Compares the interface IDs declared in the VST3 headers with a table of their text forms, and
 * checks the helpers that format, name and compare IDs. The table drives one parameterised test
 * per interface, and a plain test over the same table looks for duplicates. Further tests fix the
 * byte layout, the answers for unknown and null IDs, and the numeric result codes. A new interface
 * needs a row in the table to be covered here.
 */
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IContextMenu.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IHostApplication.h"
#include "platform/vst3/IMessage.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/IRunLoop.h"
#include "platform/vst3/IUnitInfo.h"
#include "platform/vst3/IidName.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;

namespace
{
struct IidCase
{
  // Points at the declared constant itself rather than a copy, so the test reads the bytes that
  // the headers define.
  const char* iid;
  const char* text; // the 32 hex digits hosts and logs use
  const char* name;
};

// Names the case in test listings and failure messages.
void PrintTo(const IidCase& c, std::ostream* os)
{
  *os << c.name;
}

// Each ID as its text form, written independently of the declarations, so
// a wrong word or a wrong byte order in a header shows up here.
const IidCase kIids[] = {
    {FUnknown::iid, "0000000000000000C000000000000046", "FUnknown"},
    {IPluginBase::iid, "22888DDB156E45AE8358B34808190625", "IPluginBase"},
    {IPluginFactory::iid, "7A4D811C52114A1FAED9D2EE0B43BF9F", "IPluginFactory"},
    {IPluginFactory2::iid, "0007B650F24B4C0BA464EDB9F00B2ABB", "IPluginFactory2"},
    {IPluginFactory3::iid, "4555A2ABC1234E579B12291036878931", "IPluginFactory3"},
    {Vst::IComponent::iid, "E831FF31F2D54301928EBBEE25697802", "IComponent"},
    {Vst::IAudioProcessor::iid, "42043F99B7DA453CA569E79D9AAEC33D", "IAudioProcessor"},
    {Vst::IProcessContextRequirements::iid, "2A654303EF764E3D95B5FE83730EF6D0", "IProcessContextRequirements"},
    {Vst::IEditController::iid, "DCD7BBE37742448DA874AACC979C759E", "IEditController"},
    {Vst::IEditController2::iid, "7F4EFE59F3204967AC27A3AEAFB63038", "IEditController2"},
    {Vst::IComponentHandler::iid, "93A0BEA30BD045DB8E890B0CC1E46AC6", "IComponentHandler"},
    {Vst::IComponentHandler2::iid, "F040B4B3A36045ECABCDC045B4D5A2CC", "IComponentHandler2"},
    {Vst::IComponentHandler3::iid, "69F11617D26B400DA4B6B9647B6EBBAB", "IComponentHandler3"},
    {Vst::IContextMenu::iid, "2E93C8630C9C458897DBECF5AD17817D", "IContextMenu"},
    {Vst::IContextMenuTarget::iid, "3CDF2E7585D34144BF86D36BD7C4894D", "IContextMenuTarget"},
    {Vst::IUnitInfo::iid, "3D4BD6B5913A4FD2A886E768A5EB92C1", "IUnitInfo"},
    {Vst::IConnectionPoint::iid, "70A4156F6E6E4026989148BFAA60D8D1", "IConnectionPoint"},
    {Vst::IMessage::iid, "936F033BC6C047DBBB0882F813C1E613", "IMessage"},
    {Vst::IAttributeList::iid, "1E5F0AEBCC7F4533A254401138AD5EE4", "IAttributeList"},
    {Vst::IHostApplication::iid, "58E595CCDB2D49698B6AAF8C36A664E5", "IHostApplication"},
    {IBStream::iid, "C3BF6EA2309947529B6BF9901EE33E9B", "IBStream"},
    {ISizeableStream::iid, "04F9549EE02F4E6E87E86A8747F4E17F", "ISizeableStream"},
    {Vst::IParameterChanges::iid, "A47796630BB64A56B44384A8466FEB9D", "IParameterChanges"},
    {Vst::IParamValueQueue::iid, "01263A18ED074F6F98C9D3564686F9BA", "IParamValueQueue"},
    {Vst::IEventList::iid, "3A2C4214346349FEB2C4F397B9695A44", "IEventList"},
    {IPlugView::iid, "5BC32507D06049EAA6151B522B755B29", "IPlugView"},
    {IPlugFrame::iid, "367FAF01AFA946938D4DA2A0ED0882A3", "IPlugFrame"},
    {IPlugViewContentScaleSupport::iid, "65ED96908AC445258AADEF7A72EA703F", "IPlugViewContentScaleSupport"},
    {Linux::IRunLoop::iid, "18C3536697764F1A9C5B83857A871389", "Linux::IRunLoop"},
    {Linux::IEventHandler::iid, "561E65C913A0496F813A2C35654D7983", "Linux::IEventHandler"},
    {Linux::ITimerHandler::iid, "10BDD94F41424774821FAD8FECA72CA9", "Linux::ITimerHandler"},
};

class InterfaceIdTest : public ::testing::TestWithParam<IidCase>
{
};

TEST_P(InterfaceIdTest, BytesMatchTheTextFormAndTheNameIsKnown)
{
  const IidCase& c = GetParam();
  // Room for 32 hex digits and the terminator.
  char text[33];
  iidText(c.iid, text);
  EXPECT_STREQ(text, c.text);
  // Null would mean that the lookup behind iidName has no entry for this interface, so the
  // comparison below is skipped.
  ASSERT_NE(iidName(c.iid), nullptr);
  EXPECT_STREQ(iidName(c.iid), c.name);
}

INSTANTIATE_TEST_SUITE_P(AllDeclared, InterfaceIdTest, ::testing::ValuesIn(kIids),
                         [](const ::testing::TestParamInfo<IidCase>& info) {
                           // Test names may not contain colons, so the namespace is cut off. In
                           // "Linux::IRunLoop" the last colon is at index 6, and substr(7) gives
                           // "IRunLoop". What remains must still be unique within the table.
                           std::string name = info.param.name;
                           const auto colon = name.rfind(':');
                           return colon == std::string::npos ? name : name.substr(colon + 1);
                         });

// Runs once over the whole table. Entries are told apart by address, and each pair is compared in
// both orders, so an iidEqual that depended on the order would be noticed too.
TEST(InterfaceIdTest, EveryDeclaredIdIsDistinct)
{
  for (const IidCase& a : kIids)
    for (const IidCase& b : kIids)
      if (&a != &b)
      {
        EXPECT_FALSE(iidEqual(a.iid, b.iid)) << a.name << " and " << b.name;
      }
}

TEST(InterfaceIdTest, ComponentBytesAreBigEndianPerWord)
{
  // The first word, 0xE831FF31, is stored as E8 31 FF 31. A little-endian store would give 31 FF
  // 31 E8, and the ID would no longer match the one the other side of the interface uses.
  const unsigned char expected[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                      0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
  EXPECT_EQ(std::memcmp(Vst::IComponent::iid, expected, 16), 0);
}

TEST(InterfaceIdTest, UnknownIdHasNoNameAndIsDescribedByItsDigits)
{
  // The digits rise through the first two words and fall through the last two, so a swapped word
  // or byte changes the text.
  const TUID unknown = VST3_UID(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
  EXPECT_EQ(iidName(unknown), nullptr);
  char buffer[33];
  // Without a name, the digits are the answer. A known ID, as in the next check, gives its name
  // instead.
  EXPECT_STREQ(iidDescription(unknown, buffer), "0123456789ABCDEFFEDCBA9876543210");
  EXPECT_STREQ(iidDescription(Vst::IUnitInfo::iid, buffer), "IUnitInfo");
  EXPECT_EQ(iidName(nullptr), nullptr);
}

// Host and plug-in exchange these numbers across a binary interface, so both must be built with
// the same values. COM-compatible builds use HRESULT values instead, such as 0x80004002 for
// kNoInterface.
TEST(InterfaceIdTest, ResultCodesHaveTheNonComValues)
{
  EXPECT_EQ(kNoInterface, -1);
  EXPECT_EQ(kResultOk, 0);
  // Equal to kResultOk, so a check against either one accepts both.
  EXPECT_EQ(kResultTrue, 0);
  EXPECT_EQ(kResultFalse, 1);
  EXPECT_EQ(kInvalidArgument, 2);
  EXPECT_EQ(kNotImplemented, 3);
  EXPECT_EQ(kInternalError, 4);
  EXPECT_EQ(kNotInitialized, 5);
  EXPECT_EQ(kOutOfMemory, 6);
}
} // namespace
