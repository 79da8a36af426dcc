// The Qt hand-off: tasks from other threads run on the GUI thread through
// the event loop, or at once when the GUI thread asks for pending ones.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

#include "tests/sound/WaveFixture.h"
#include "app/qt/QtGuiHandoff.h"
#include "sound/NoDevice.h"
#include "sound/WavePlayer.h"
#include "sound/testing/TestWaveOut.h"

namespace vistello::sound::testing {
namespace {

struct Probe {
  std::atomic<int> runs{0};
  QThread* ranOn = nullptr;
  static void Run(void* p) {
    auto* probe = static_cast<Probe*>(p);
    probe->ranOn = QThread::currentThread();
    ++probe->runs;
  }
};

template <typename Done>
bool LoopUntil(Done done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

TEST(QtGuiHandoff, AWorkersTaskRunsOnTheGuiThreadAndTheWorkerWaitsForIt) {
  app::QtGuiHandoff handoff;
  Probe probe;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    handoff.RunOnGuiThread(&Probe::Run, &probe);
    // The task has run by the time the call returns.
    EXPECT_EQ(probe.runs.load(), 1);
    returned = true;
  });
  EXPECT_TRUE(LoopUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(probe.ranOn, QThread::currentThread());
}

TEST(QtGuiHandoff, OnTheGuiThreadTheTaskRunsAtOnce) {
  app::QtGuiHandoff handoff;
  Probe probe;
  handoff.RunOnGuiThread(&Probe::Run, &probe);
  EXPECT_EQ(probe.runs.load(), 1);
}

TEST(QtGuiHandoff, RunPendingServesAWaitingWorkerWithoutTheEventLoop) {
  app::QtGuiHandoff handoff;
  Probe probe;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    handoff.RunOnGuiThread(&Probe::Run, &probe);
    returned = true;
  });
  while (!returned.load()) {
    handoff.RunPending();
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(probe.runs.load(), 1);
  EXPECT_EQ(probe.ranOn, QThread::currentThread());
}

TEST(QtGuiHandoff, ThePlayerRefillsThroughTheEventLoopAndShutsDownWhileAFeederWaits) {
  TestWaveOut device;
  NoSimpleSound simple;
  app::QtGuiHandoff handoff;
  auto player = std::make_unique<WavePlayer>(device, simple, handoff);
  const Bytes image = SimpleWave(Pcm(1000, 1, 8), 9000);
  ASSERT_TRUE(player->PlayWave(image.data(), image.size()));
  ASSERT_TRUE(device.CompleteNext());
  EXPECT_TRUE(LoopUntil([&] { return device.WrittenLengths().size() == 3; }));
  // A feeder now waits for the GUI thread, which does not run its loop.
  ASSERT_TRUE(device.CompleteNext());
  QThread::msleep(20);
  player.reset();
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(device.WrittenLengths().size(), 3u);
}

}  // namespace
}  // namespace vistello::sound::testing

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
