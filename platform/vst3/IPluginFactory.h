#pragma once

#include "platform/vst3/FUnknown.h"

#include <cstddef>

namespace Steinberg
{
/// What the factory says about itself. Texts are 8-bit, zero-filled.
struct PFactoryInfo
{
  enum FactoryFlags : int32
  {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1, // deprecated; hosts ignore it
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4 // class strings are served as UTF-16 too
  };
  enum
  {
    kURLSize = 256,
    kEmailSize = 128,
    kNameSize = 64
  };

  char8 vendor[kNameSize];
  char8 url[kURLSize];
  char8 email[kEmailSize];
  int32 flags;
};

/// One class of the factory, basic form.
struct PClassInfo
{
  enum ClassCardinality : int32
  {
    kManyInstances = 0x7FFFFFFF
  };
  enum
  {
    kCategorySize = 32,
    kNameSize = 64
  };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
};

/// One class of the factory, extended form (8-bit texts).
struct PClassInfo2
{
  enum
  {
    kVendorSize = 64,
    kVersionSize = 64,
    kSubCategoriesSize = 128
  };

  TUID cid;
  int32 cardinality;
  char8 category[PClassInfo::kCategorySize];
  char8 name[PClassInfo::kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char8 vendor[kVendorSize];
  char8 version[kVersionSize];
  char8 sdkVersion[kVersionSize];
};

/// One class of the factory, UTF-16 form. category and subCategories stay
/// 8-bit.
struct PClassInfoW
{
  TUID cid;
  int32 cardinality;
  char8 category[PClassInfo::kCategorySize];
  char16 name[PClassInfo::kNameSize];
  uint32 classFlags;
  char8 subCategories[PClassInfo2::kSubCategoriesSize];
  char16 vendor[PClassInfo2::kVendorSize];
  char16 version[PClassInfo2::kVersionSize];
  char16 sdkVersion[PClassInfo2::kVersionSize];
};

/// Category of an audio processor class.
constexpr const char* kVstAudioEffectClass = "Audio Module Class";
/// Category of a separate edit controller class.
constexpr const char* kVstComponentControllerClass = "Component Controller Class";
/// The factory flags a VST 3 module normally reports.
constexpr int32 kDefaultFactoryFlags = PFactoryInfo::kUnicode;

/// The module's class factory, as GetPluginFactory returns it.
class IPluginFactory : public FUnknown
{
public:
  /// Copies the factory record into `*info`. [main thread]
  virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0; // slot 3
  /// The number of classes. [main thread]
  virtual int32 PLUGIN_API countClasses() = 0; // slot 4
  /// The basic record of class `index`. [main thread]
  virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0; // slot 5
  /// A new object of class `cid`, as interface `iid` in `*obj`; the caller
  /// owns that one reference. `cid` and `iid` point to 16 bytes. [any thread]
  virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) = 0; // slot 6

  static constexpr TUID iid = VST3_UID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory
{
public:
  /// The extended record of class `index`. [main thread]
  virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0; // slot 7

  static constexpr TUID iid = VST3_UID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2
{
public:
  /// The UTF-16 record of class `index`. [main thread]
  virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0; // slot 8
  /// The host's context for the factory (on Linux normally an IRunLoop).
  /// [main thread]
  virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0; // slot 9

  static constexpr TUID iid = VST3_UID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

template<>
struct InterfaceParent<IPluginFactory2>
{
  using type = IPluginFactory;
};
template<>
struct InterfaceParent<IPluginFactory3>
{
  using type = IPluginFactory2;
};

static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4, "PFactoryInfo layout");
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
                  offsetof(PFactoryInfo, flags) == 448,
              "PFactoryInfo offsets");
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4, "PClassInfo layout");
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
                  offsetof(PClassInfo, name) == 52,
              "PClassInfo offsets");
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4, "PClassInfo2 layout");
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
                  offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
                  offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2 offsets");
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
                  offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568,
              "PClassInfoW offsets");
} // namespace Steinberg
