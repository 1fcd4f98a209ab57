#pragma once

#include "platform/vst3/FUnknownImpl.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/ModuleEntry.h"

#include <vector>

/// The module's current factory: set by the plug-in's GetPluginFactory,
/// cleared by ~CPluginFactory when that factory's last reference goes.
extern Steinberg::IPluginFactory* gPluginFactory;

namespace Steinberg
{
/// The class factory a module hands out: a copy of its factory record and
/// a list of classes, each an extended class record with a create-instance
/// callback and its context. Answers IPluginFactory, 2 and 3.
class CPluginFactory : public FUnknownImpl<IPluginFactory3>
{
public:
  /// Makes an instance of a class; answers it with one reference (for the
  /// factory to hand on), or null.
  using CreateFunc = FUnknown* (*)(void* context);

  /// Copies `info`; the factory starts with one reference (the creator's).
  explicit CPluginFactory(const PFactoryInfo& info);
  /// Releases the host context and clears gPluginFactory if it is this.
  ~CPluginFactory() override;

  /// Adds a class: `info` is copied byte for byte. Answers false when an
  /// argument is null or the list cannot grow. [main thread]
  bool registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context);

  /// Adds a class from a basic record (the extended fields zeroed).
  bool registerClass(const PClassInfo* info, CreateFunc createFunc, void* context);

  /// True when a class with `cid` is registered.
  bool isRegistered(const TUID cid) const;

  /// The context given to setHostContext (no reference added), or null.
  FUnknown* hostContext() const { return mHostContext.get(); }

  // --- IPluginFactory ------------------------------------------------------
  /// [main thread]
  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
  /// [main thread]
  int32 PLUGIN_API countClasses() override;
  /// cid, cardinality, category and name of class `index`. [main thread]
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
  /// Calls the class's callback, asks the new object for `iid` and drops
  /// the callback's reference, so the caller holds exactly one. Unknown
  /// class: kNoInterface; callback answering null or throwing, or no such
  /// interface: kNoInterface with `*obj` null. [any thread]
  tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;

  // --- IPluginFactory2 -----------------------------------------------------
  /// The registered record of class `index`, byte for byte. [main thread]
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;

  // --- IPluginFactory3 -----------------------------------------------------
  /// The record of class `index` with name, vendor, version and SDK version
  /// as UTF-16. [main thread]
  tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  /// Keeps `context` (a reference added; null drops it). [main thread]
  tresult PLUGIN_API setHostContext(FUnknown* context) override;

private:
  struct ClassEntry
  {
    PClassInfo2 info;
    CreateFunc createFunc;
    void* context;
  };

  const ClassEntry* entryAt(int32 index) const;

  PFactoryInfo mFactoryInfo;
  std::vector<ClassEntry> mClasses;
  IPtr<FUnknown> mHostContext;
};
} // namespace Steinberg
