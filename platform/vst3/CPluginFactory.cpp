/*
 * Keeps a module's class records in registration order and serves them by index, or creates an
 * object by class id. Each class is stored as a PClassInfo2; the basic form is widened to it on
 * registration, and the basic and UTF-16 forms are derived from it on request. Nothing locks the
 * list, so registration has to be over before other threads call createInstance. List growth,
 * create callbacks and interface queries run inside guardedCall, which turns an exception into a
 * failure result.
 */
#include "platform/vst3/CPluginFactory.h"

#include "platform/vst3/Guard.h"
#include "platform/vst3/StringCopy.h"

#include <cstring>
#include <limits>

Steinberg::IPluginFactory* gPluginFactory = nullptr;

namespace Steinberg
{
CPluginFactory::CPluginFactory(const PFactoryInfo& info)
{
  std::memcpy(&mFactoryInfo, &info, sizeof mFactoryInfo);
}

CPluginFactory::~CPluginFactory()
{
  // Compared first, so that destroying one factory leaves the global alone when it already points
  // to another.
  if (gPluginFactory == static_cast<IPluginFactory*>(this))
    gPluginFactory = nullptr;
}

// Duplicates are not refused: a cid added twice is counted twice, and createInstance uses the
// first entry.
bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context)
{
  VST3_GUARD(info && createFunc, false);
  // Indexes and countClasses are int32, so the list stops where that count would overflow.
  if (mClasses.size() >= static_cast<size_t>(std::numeric_limits<int32>::max()))
    return false;
  return guardedCall(false, [&] {
    ClassEntry entry;
    std::memcpy(&entry.info, info, sizeof entry.info);
    entry.createFunc = createFunc;
    entry.context = context;
    mClasses.push_back(entry);
    return true;
  });
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunc createFunc, void* context)
{
  // Only `info` is checked here because it is read here; the other overload checks `createFunc`.
  VST3_GUARD(info, false);
  PClassInfo2 extended;
  std::memset(&extended, 0, sizeof extended);
  std::memcpy(extended.cid, info->cid, sizeof(TUID));
  extended.cardinality = info->cardinality;
  std::memcpy(extended.category, info->category, sizeof extended.category);
  std::memcpy(extended.name, info->name, sizeof extended.name);
  return registerClass(&extended, createFunc, context);
}

bool CPluginFactory::isRegistered(const TUID cid) const
{
  for (const ClassEntry& entry : mClasses)
    if (iidEqual(entry.info.cid, cid))
      return true;
  return false;
}

// The pointer is good only until the next registerClass, since growing the vector can move its
// entries.
const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const
{
  if (index < 0 || static_cast<size_t>(index) >= mClasses.size())
    return nullptr;
  return &mClasses[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  VST3_GUARD(info, kInvalidArgument);
  std::memcpy(info, &mFactoryInfo, sizeof mFactoryInfo);
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
  return static_cast<int32>(mClasses.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
  VST3_GUARD(info, kInvalidArgument);
  const ClassEntry* entry = entryAt(index);
  VST3_GUARD(entry, kInvalidArgument);
  std::memcpy(info->cid, entry->info.cid, sizeof(TUID));
  info->cardinality = entry->info.cardinality;
  std::memcpy(info->category, entry->info.category, sizeof info->category);
  std::memcpy(info->name, entry->info.name, sizeof info->name);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
  VST3_GUARD(info, kInvalidArgument);
  const ClassEntry* entry = entryAt(index);
  VST3_GUARD(entry, kInvalidArgument);
  std::memcpy(info, &entry->info, sizeof *info);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  VST3_GUARD(info, kInvalidArgument);
  const ClassEntry* entry = entryAt(index);
  VST3_GUARD(entry, kInvalidArgument);
  const PClassInfo2& source = entry->info;
  // Cleared first, so no byte of the caller's record keeps old content.
  std::memset(info, 0, sizeof *info);
  std::memcpy(info->cid, source.cid, sizeof(TUID));
  info->cardinality = source.cardinality;
  std::memcpy(info->category, source.category, sizeof info->category);
  // Name, vendor and versions are widened to UTF-16; category and subCategories stay 8-bit and are
  // copied as bytes.
  copyField16(info->name, source.name);
  info->classFlags = source.classFlags;
  std::memcpy(info->subCategories, source.subCategories, sizeof info->subCategories);
  copyField16(info->vendor, source.vendor);
  copyField16(info->version, source.version);
  copyField16(info->sdkVersion, source.sdkVersion);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
  // Checked and cleared ahead of the ids, so a null `cid` or `iid` also leaves the caller with a
  // null pointer.
  VST3_GUARD(obj, kInvalidArgument);
  *obj = nullptr;
  VST3_GUARD(cid && iid, kInvalidArgument);

  const ClassEntry* found = nullptr;
  for (const ClassEntry& entry : mClasses)
    if (iidEqual(entry.info.cid, cid))
    {
      found = &entry;
      break;
    }
  if (!found)
    return kNoInterface;

  // Holds the callback's reference: the caller keeps only the queried one.
  IPtr<FUnknown> instance(
      guardedCall(static_cast<FUnknown*>(nullptr), [&] { return found->createFunc(found->context); }));
  if (!instance)
    return kNoInterface;

  // The count goes from 1 (callback) to 2 on a successful query, then back to 1 when `instance`
  // leaves scope. After a failed query that same release drops it to 0 and the object deletes
  // itself.
  tresult result = guardedCall(kNoInterface, [&]() -> tresult { return instance->queryInterface(iid, obj); });
  if (result != kResultOk)
  {
    // A failed query leaves no pointer for the caller to release.
    *obj = nullptr;
    result = kNoInterface;
  }
  return result;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
  mHostContext = IPtr<FUnknown>::share(context);
  return kResultOk;
}
} // namespace Steinberg
