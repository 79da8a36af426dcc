// The Windows sound pieces: the hand-off through the message-only window,
// the program's WAVE resources, the debug log's code page and the waveOut
// device against whatever output Wine offers.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/DebugLogFile.h"
#include "sound/SilentWave.h"
#include "sound/win32/GuiHandoff.h"
#include "sound/win32/ModuleWaveResources.h"
#include "sound/win32/WaveOutDevice.h"

namespace vistello::sound {
namespace {

namespace fs = std::filesystem;

// Written by the task: the id of the thread it ran on, and a flag the other thread can read.
struct TaskRecord {
  DWORD thread = 0;
  std::atomic<bool> ran{false};
};

void RecordThread(void* context) {
  auto* r = static_cast<TaskRecord*>(context);
  r->thread = GetCurrentThreadId();
  r->ran.store(true);
}

// The handoff is created on this thread, so a call from the same thread runs the task before it
// returns.
TEST(WinGuiHandoffTest, RunsAtOnceOnTheGuiThread) {
  WinGuiHandoff handoff;
  TaskRecord r;
  handoff.RunOnGuiThread(&RecordThread, &r);
  EXPECT_TRUE(r.ran.load());
  EXPECT_EQ(r.thread, GetCurrentThreadId());
}

TEST(WinGuiHandoffTest, OtherThreadsWaitForTheGuiThreadToRunTheirTask) {
  WinGuiHandoff handoff;
  TaskRecord r;
  std::atomic<bool> returned{false};
  // This thread blocks in RunOnGuiThread until the main thread runs the task in RunPending.
  std::thread other([&] {
    handoff.RunOnGuiThread(&RecordThread, &r);
    // The task has run by the time the call returns.
    EXPECT_TRUE(r.ran.load());
    returned.store(true);
  });
  // Pumps until the other thread is out of its call, so the task has run and been waited for.
  while (!returned.load()) {
    handoff.RunPending();
    std::this_thread::yield();
  }
  other.join();
  EXPECT_EQ(r.thread, GetCurrentThreadId());
}

TEST(WinGuiHandoffTest, TheMessageLoopRunsTasksToo) {
  WinGuiHandoff handoff;
  TaskRecord r;
  const DWORD gui = GetCurrentThreadId();
  std::thread other([&] {
    handoff.RunOnGuiThread(&RecordThread, &r);
    // Posted only after the call has returned, so the message loop ends after it has run the task.
    PostThreadMessageW(gui, WM_QUIT, 0, 0);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  other.join();
  EXPECT_TRUE(r.ran.load());
  EXPECT_EQ(r.thread, gui);
}

struct ResourceCase {
  const char* name;
  sound::ResourceStatus status;
};

class ModuleWaveResourcesTest : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(ModuleWaveResourcesTest, ReportsWhatTheProgramHolds) {
  ModuleWaveResources resources;
  std::span<const std::uint8_t> image;
  EXPECT_EQ(resources.FindWave(GetParam().name, image), GetParam().status);
  // Only a found resource is compared: it must match the program's silent wave byte for byte.
  if (GetParam().status == sound::ResourceStatus::Found) {
    const auto silent = sound::SilentWaveImage();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), silent.begin(), silent.end()));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleWaveResourcesTest,
                         ::testing::Values(ResourceCase{"DUMMYSILENT", sound::ResourceStatus::Found},
                                           ResourceCase{"NOSUCHWAVE", sound::ResourceStatus::NotFound},
                                           ResourceCase{"EMPTYWAVE", sound::ResourceStatus::NotLoadable}));

TEST(Win32DebugLogFileTest, WritesTheSystemCodePage) {
  const fs::path dir = fs::path(VISTELLO_TEST_TMP) / "debug_log";
  fs::create_directories(dir);
  const fs::path file = dir / "DebugMes.Err";
  // Replace takes UTF-8 text, and the file must hold the system code page's bytes for it.
  DebugLogFile log(file.string());
  // "エラー" then CR LF: code page 932 takes two bytes for each.
  ASSERT_TRUE(log.Replace("\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\r\n"));
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  const std::vector<char> expected{'\x83', '\x47', '\x83', '\x89', '\x81', '\x5B', '\r', '\n'};
  EXPECT_EQ(bytes, expected);
}

// Notices in the order the device posted them.
class Recorder final : public sound::NoticeQueue {
 public:
  void Post(const sound::WaveMessage& message) override {
    {
      std::lock_guard lock(mutex_);
      messages_.push_back(message);
    }
    changed_.notify_all();
  }
  // Blocks until at least count notices have arrived; returns how many there are then.
  std::size_t WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return messages_.size() >= count; });
    return messages_.size();
  }
  std::vector<sound::WaveMessage> Taken() {
    std::lock_guard lock(mutex_);
    return {messages_.begin(), messages_.end()};
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<sound::WaveMessage> messages_;
};

sound::WaveFormat Mono16() {
  // 8000 samples per second of two bytes each: 16000 bytes per second, block align 2.
  return {sound::kFormatPcm, 1, 8000, 16000, 2, 16, 0};
}

// Whatever Wine offers: no device at all, or one that plays. Either way the
// device keeps its contract.
TEST(WinWaveOutTest, OpensOnlyWithADeviceAndReturnsEveryBlock) {
  WinWaveOut device;
  Recorder notices;
  // Records the device count in the test's output, since the checks depend on it.
  RecordProperty("wave_out_devices", device.DeviceCount());
  if (device.DeviceCount() == 0) {
    EXPECT_FALSE(device.Open(Mono16(), notices));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(notices.Taken().empty());
    return;
  }
  ASSERT_TRUE(device.Open(Mono16(), notices));
  // 1600 zero bytes, 800 samples or a tenth of a second. Both blocks share the buffer.
  std::vector<std::uint8_t> samples(2 * 800, 0);
  sound::WaveHeader blocks[2];
  for (auto& b : blocks) {
    b.data = samples.data();
    b.bufferLength = static_cast<std::uint32_t>(samples.size());
    ASSERT_TRUE(device.Prepare(b));
  }
  // Paused while both blocks are written, so both are queued before playback starts.
  device.Pause();
  for (auto& b : blocks) ASSERT_TRUE(device.Write(b));
  device.Restart();
  // Opened plus one Done per block. Reset then Close adds Closed, four notices in all.
  notices.WaitFor(3);
  device.Reset();
  for (auto& b : blocks) {
    // Every returned block is marked done and can be unprepared before the device closes.
    EXPECT_TRUE(b.flags.load() & sound::WaveHeader::kDone);
    EXPECT_TRUE(device.Unprepare(b));
  }
  device.Close();
  const auto taken = notices.Taken();
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken.front().kind, sound::WaveNotice::Opened);
  EXPECT_EQ(taken[1].kind, sound::WaveNotice::Done);
  EXPECT_EQ(taken[2].kind, sound::WaveNotice::Done);
  EXPECT_EQ(taken.back().kind, sound::WaveNotice::Closed);
  // Each block came back once.
  EXPECT_NE(taken[1].block, taken[2].block);
  EXPECT_FALSE(device.IsOpen());
}

TEST(WinWaveOutTest, RefusesBlocksItWasNotGiven) {
  WinWaveOut device;
  sound::WaveHeader block;
  // A fresh device refuses writes, reports position 0 and has no volume to read.
  EXPECT_FALSE(device.Write(block));  // not open, not prepared
  EXPECT_EQ(device.PositionBytes(), 0u);
  std::uint32_t volume = 0;
  EXPECT_FALSE(device.GetVolume(volume));
}

TEST(WinSimpleSoundTest, RefusesWhatIsNoWave) {
  WinSimpleSound simple;
  // A RIFF header whose form is not WAVE, and below it an empty null image: both are refused.
  const std::uint8_t junk[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'J', 'U', 'N', 'K'};
  EXPECT_FALSE(simple.PlayImage(junk, sizeof junk));
  EXPECT_FALSE(simple.PlayImage(nullptr, 0));
  simple.Purge();  // nothing plays: returns at once
}

}  // namespace
}  // namespace vistello::sound
