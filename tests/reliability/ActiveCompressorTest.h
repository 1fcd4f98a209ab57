#pragma once

#include "tests/reliability/ExposedCompressor.h"

#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

// A fixture with one in-process compressor as a host leaves it ready for
// audio: initialised with a host context and a recording component
// handler, set up for 64-bit real-time blocks, active and processing.
// TearDown takes it back down and checks that nothing else holds it.
class ActiveCompressorTest : public ::testing::Test
{
protected:
  void StartCompressor(double sampleRate, int maxFrames)
  {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    plug = new ExposedCompressor();
    host = IPtr<Vst3TestHost::HostApplication>(new Vst3TestHost::HostApplication());
    handler = IPtr<Vst3TestHost::RecordingComponentHandler>(new Vst3TestHost::RecordingComponentHandler());
    ASSERT_EQ(plug->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    ProcessSetup setup{};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = kSample64;
    setup.maxSamplesPerBlock = maxFrames;
    setup.sampleRate = sampleRate;
    ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
    ASSERT_EQ(plug->setActive(true), kResultOk);
    ASSERT_EQ(plug->setProcessing(true), kResultOk);
  }

  void TearDown() override
  {
    if (!plug)
      return;
    plug->setProcessing(false);
    plug->setActive(false);
    plug->setComponentHandler(nullptr);
    plug->terminate();
    EXPECT_EQ(plug->release(), 0u);
  }

  ExposedCompressor* plug = nullptr;
  Steinberg::IPtr<Vst3TestHost::HostApplication> host;
  Steinberg::IPtr<Vst3TestHost::RecordingComponentHandler> handler;
};
