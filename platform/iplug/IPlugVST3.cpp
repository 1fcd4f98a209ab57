/*
 * Connects the plug-in to a VST 3 host: interface lookup, bus declaration, activation, the editor
 * view, parameter gestures and the host's context menu. The constructor sizes mBridge, and
 * setActive or setupProcessing may later swap in larger buffers; since process uses them under
 * InstanceLock, each swap takes that lock too. Gestures run begin, change, end, tracked per
 * parameter in mEditing. ArrangementFor and BufferFrames at the end are shared with the processing
 * code, so both sides agree on layouts and sizes.
 */
#include "platform/iplug/IPlugVST3.h"

#include "platform/vst3/Guard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

IPlugVST3::IPlugVST3(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                     const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
                     int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int plugScChans)
  : IPlugBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
              latency, plugDoesMidi, plugDoesChunks, plugIsInst, plugScChans)
  , mEditing(static_cast<size_t>(NParams()), false)
{
  AllocateBuffers(GetBlockSize(), &mBridge);
}

IPlugVST3::~IPlugVST3() = default;

// Both IUnitInfo and SingleComponentEffect inherit these three FUnknown methods; overriding them
// here sends calls through either base to the same reference count.
tresult IPlugVST3::queryInterface(const TUID iid, void** obj)
{
  return SingleComponentEffect::queryInterface(iid, obj);
}

uint32 IPlugVST3::addRef()
{
  return SingleComponentEffect::addRef();
}

uint32 IPlugVST3::release()
{
  return SingleComponentEffect::release();
}

tresult IPlugVST3::queryInterfaceExtra(const TUID iid, void** obj)
{
  if (iidEqual(iid, IUnitInfo::iid))
  {
    // The caller receives its own reference. The cast matters because the IUnitInfo base sits at a
    // different address from the other bases.
    addRef();
    *obj = static_cast<IUnitInfo*>(this);
    return kResultOk;
  }
  return SingleComponentEffect::queryInterfaceExtra(iid, obj);
}

tresult IPlugVST3::initialize(FUnknown* context)
{
  return guardedCall(kInternalError, [&]() -> tresult {
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
      return result;
    if (!mBusesDeclared)
    {
      // A side without channels gets no bus, matching setBusArrangements, which then accepts only
      // a bus count of 0.
      if (NInChannels() > 0)
        addAudioInput(u"Main Input", ArrangementFor(NInChannels()));
      if (NOutChannels() > 0)
        addAudioOutput(u"Output", ArrangementFor(NOutChannels()));
      mBusesDeclared = true;
    }
    RestorePresetAt(0);
    return kResultOk;
  });
}

tresult IPlugVST3::terminate()
{
  return guardedCall(kInternalError, [&]() -> tresult { return SingleComponentEffect::terminate(); });
}

tresult IPlugVST3::setActive(TBool state)
{
  return guardedCall(kInternalError, kOutOfMemory, [&]() -> tresult {
    if (!state)
      return kResultOk;
    const int frames = BufferFrames(GetBlockSize());
    {
      // setupProcessing swaps the bridge under the lock.
      WDL_MutexLock lock(&InstanceLock);
      if (mBridge.Capacity() >= frames)
        return kResultOk;
    }
    // Allocated and freed outside the lock; only the swap is inside.
    AudioBridge bridge;
    AllocateBuffers(frames, &bridge);
    // Declared after `bridge`, so the lock is released first and the swapped-out buffers are freed
    // outside it.
    WDL_MutexLock lock(&InstanceLock);
    // Checked again because setupProcessing may have installed larger buffers while the lock was
    // free; swapping blindly could shrink them.
    if (mBridge.Capacity() < bridge.Capacity())
      mBridge.swap(bridge);
    return kResultOk;
  });
}

IPlugView* IPlugVST3::createView(FIDString name)
{
  VST3_GUARD(name, nullptr);
  return guardedCall(static_cast<IPlugView*>(nullptr), [&]() -> IPlugView* {
    if (std::strcmp(name, ViewType::kEditor) != 0 || !GetGUI())
      return nullptr;
    return GetGUI()->CreateView();
  });
}

void IPlugVST3::BeginInformHostOfParamChange(int idx)
{
  VST3_GUARD(GetParam(idx), );
  // The guard above has already returned for a null parameter, before idx is used as an index.
  if (mEditing[static_cast<size_t>(idx)])
    GestureFault("beginEdit inside a gesture", idx);
  // Recorded even without a component handler, so the gesture checks don't depend on a connected
  // host.
  mEditing[static_cast<size_t>(idx)] = true;
  if (IComponentHandler* handler = getComponentHandler())
    handler->beginEdit(static_cast<ParamID>(idx));
}

void IPlugVST3::InformHostOfParamChange(int idx, double normalizedValue)
{
  VST3_GUARD(GetParam(idx), );
  if (!mEditing[static_cast<size_t>(idx)])
    GestureFault("performEdit outside a gesture", idx);
  if (IComponentHandler* handler = getComponentHandler())
    handler->performEdit(static_cast<ParamID>(idx), normalizedValue);
}

void IPlugVST3::EndInformHostOfParamChange(int idx)
{
  VST3_GUARD(GetParam(idx), );
  if (!mEditing[static_cast<size_t>(idx)])
    GestureFault("endEdit outside a gesture", idx);
  mEditing[static_cast<size_t>(idx)] = false;
  if (IComponentHandler* handler = getComponentHandler())
    handler->endEdit(static_cast<ParamID>(idx));
}

void IPlugVST3::GestureFault(const char* what, int idx) const
{
  char message[96];
  std::snprintf(message, sizeof message, "%s (parameter %d)", what, idx);
  // The reported position is always this line, so `what` has to tell which call was at fault.
  guardFailed(message, __FILE__, __LINE__);
}

bool IPlugVST3::PopupHostContextMenuForParam(int idx, int x, int y)
{
  // The host wants the view that asks: the editor's open view.
  IPlugView* view = GetGUI() ? GetGUI()->OpenView() : nullptr;
  IComponentHandler3* handler = getComponentHandler3();
  if (!handler || !view)
    return false;
  VST3_GUARD(GetParam(idx), false);
  const ParamID id = static_cast<ParamID>(idx);
  IPtr<IContextMenu> menu(handler->createContextMenu(view, &id));
  if (!menu)
    return false;
  menu->popup(x, y);
  return true;
}

SpeakerArrangement IPlugVST3::ArrangementFor(int nChannels)
{
  if (nChannels == 1)
    return SpeakerArr::kMono;
  if (nChannels == 2)
    return SpeakerArr::kStereo;
  // Sets the lowest nChannels bits: 6 channels give (1 << 6) - 1 = 0x3F. From 64 up the shift
  // would be undefined, so every bit is set. Mono is handled above because kMono is not the lowest
  // bit.
  return nChannels >= 64 ? ~SpeakerArrangement(0) : (SpeakerArrangement(1) << nChannels) - 1;
}

int IPlugVST3::BufferFrames(int maxFrames)
{
  // An announced 16 becomes 64, 512 stays, and 100000 becomes 65536; zero or negative sizes also
  // give 64.
  return std::max(kMinBufferFrames, std::min(maxFrames, kMaxBufferFrames));
}

void IPlugVST3::AllocateBuffers(int maxFrames, AudioBridge* bridge) const
{
  bridge->Allocate(NInChannels(), NOutChannels(), BufferFrames(maxFrames));
}

bool IPlugVST3::BuffersFit(int maxFrames, const AudioBridge& bridge) const
{
  // Must ask for exactly what AllocateBuffers provides: setupProcessing loops until its new
  // buffers pass this test.
  return bridge.Fits(NInChannels(), NOutChannels(), BufferFrames(maxFrames));
}
