#pragma once

#include "platform/iplug/IPlugBase.h"
#include "platform/iplug/IEditor.h"

#include "tests/support/DefineCompressorParameters.h"

#include <utility>
#include <vector>

// A plug-in base with the compressor's parameters that records its hooks:
// each applied index, whether the instance lock was held, the value it saw.
class RecordingPlug : public IPlugBase
{
public:
  struct Applied
  {
    int index;
    bool locked;
    double value;
  };
  struct Informed
  {
    int index;
    double normalized;
  };

  explicit RecordingPlug(int nPresets = 1)
    : IPlugBase(CompressorParameterTable::kCount, "1-1", nPresets, "Recording", "", "Maker", 0x00010001, 1, 2, 0, false,
                false, false, 0)
  {
    DefineCompressorParameters(*this);
  }

  void ApplyParameterChange(int idx) override
  {
    const IParam* p = GetParam(idx);
    applied.push_back({idx, InstanceLock.IsHeldByCaller(), p ? p->Value() : 0.0});
  }

  void InformHostOfParamChange(int idx, double normalized) override
  {
    informed.push_back({idx, normalized});
    informedBeforeApply = applied.empty();
  }

  using IPlugBase::SetBypassed;
  using IPlugBase::SetSampleRate;

  std::vector<Applied> applied;
  std::vector<Informed> informed;
  bool informedBeforeApply = false;
};

// An editor that records what is pushed into it and whether it lives; it
// has no view.
class RecordingGraphics : public IEditor
{
public:
  explicit RecordingGraphics(bool* alive, const WDL_Mutex* lock = nullptr)
    : mAlive(alive)
    , mLock(lock)
  {
    *mAlive = true;
  }
  ~RecordingGraphics() override { *mAlive = false; }

  void SetParameterFromPlug(int paramIdx, double normalizedValue) override
  {
    pushed.emplace_back(paramIdx, normalizedValue);
    if (mLock && !mLock->IsHeldByCaller())
      pushedUnlocked = true;
  }

  Steinberg::IPlugView* CreateView() override { return nullptr; }
  Steinberg::IPlugView* OpenView() override { return nullptr; }

  std::vector<std::pair<int, double>> pushed;
  bool pushedUnlocked = false;

private:
  bool* mAlive;
  const WDL_Mutex* mLock;
};
