// The ALSA device and simple sound player against ALSA's null PCM (the
// configuration file beside this test replaces ALSA's own).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "../platform/TempDir.h"
#include "WaveFixture.h"
#include "sound/alsa/AlsaPcm.h"
#include "sound/alsa/AlsaWaveOut.h"
#include "sound/DebugLogFile.h"
#include "sound/ButtonSounds.h"
#include "sound/LoopHandoff.h"
#include "sound/SilentWave.h"
#include "sound/WavePlayer.h"

namespace vistello::sound::testing {
namespace {

using sound::AlsaOpenStreams;
using sound::AlsaSimpleSound;
using sound::AlsaWaveOut;

int CountIn(const char* dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}
int Threads() { return CountIn("/proc/self/task"); }
int Descriptors() { return CountIn("/proc/self/fd"); }

class Ends final : public SoundEndListener {
 public:
  void SoundEnded() override { ++count; }
  std::atomic<int> count{0};
};

const WaveFormat kStereo = Pcm(44100, 2, 16);

TEST(AlsaWaveOut, TheNullDeviceCountsAndAMissingOneDoesNot) {
  AlsaWaveOut device;
  EXPECT_EQ(device.DeviceCount(), 1);
  AlsaWaveOut missing("no_such_pcm_here");
  EXPECT_EQ(missing.DeviceCount(), 0);
  EXPECT_EQ(AlsaOpenStreams(), 0);
}

TEST(AlsaWaveOut, FormatsAWaveMapperWouldTake) {
  struct Case {
    const char* name;
    WaveFormat format;
    bool accepted;
  };
  auto with = [](WaveFormat f, auto change) {
    change(f);
    return f;
  };
  const std::vector<Case> cases = {
      {"pcm 8", Pcm(8000, 1, 8), true},
      {"pcm 16 stereo", kStereo, true},
      {"pcm 24", Pcm(48000, 2, 24), true},
      {"pcm 32", Pcm(96000, 6, 32), true},
      {"float 32", with(Pcm(44100, 2, 32), [](WaveFormat& f) { f.formatTag = kFormatFloat; }), true},
      {"pcm 12", with(Pcm(8000, 1, 16), [](WaveFormat& f) { f.bitsPerSample = 12; }), false},
      {"adpcm", with(Pcm(8000, 1, 16), [](WaveFormat& f) { f.formatTag = 2; }), false},
      {"extensible", with(Pcm(8000, 1, 16), [](WaveFormat& f) { f.formatTag = 0xFFFE; }), false},
      {"no channels", with(Pcm(8000, 1, 16), [](WaveFormat& f) { f.channels = 0; }), false},
      {"wrong alignment", with(kStereo, [](WaveFormat& f) { f.blockAlign = 2; }), false},
      {"wrong rate of bytes", with(kStereo, [](WaveFormat& f) { f.avgBytesPerSec = 0xFFFFFFFFu; }), false},
      {"no rate", Pcm(0, 1, 16), false},
      {"all zero", WaveFormat{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    snd_pcm_format_t f;
    EXPECT_EQ(sound::alsa::SampleFormatFor(c.format, f), c.accepted);
    AlsaWaveOut device;
    LoopHandoff gui;  // stands in for a queue nobody reads
    class Sink final : public NoticeQueue {
     public:
      void Post(const WaveMessage&) override {}
    } sink;
    EXPECT_EQ(device.Open(c.format, sink), c.accepted);
    device.Close();
  }
  EXPECT_EQ(AlsaOpenStreams(), 0);
}

class AlsaPlayerTest : public ::testing::Test {
 protected:
  AlsaWaveOut device_;
  AlsaSimpleSound simple_;
  LoopHandoff gui_;
  Ends ends_;
  WavePlayer player_{device_, simple_, gui_, &ends_};
};

TEST_F(AlsaPlayerTest, ASoundPlaysToItsEndAndThePlayerGoesIdle) {
  struct Case {
    const char* name;
    WaveFormat format;
    double seconds;
  };
  const std::vector<Case> cases = {
      {"button sound", kStereo, 0.3},
      {"three blocks", Pcm(22050, 1, 16), 5.0},
      {"tiny", Pcm(8000, 1, 8), 0.001},
  };
  int ends = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto frames = static_cast<std::size_t>(c.seconds * c.format.samplesPerSec);
    const Bytes image = SimpleWave(c.format, frames * c.format.blockAlign);
    ASSERT_TRUE(player_.PlayWave(image.data(), image.size()));
    ASSERT_TRUE(player_.IsOpen());
    // The feeder ends once the last block is queued; the device thread hands
    // that block on by itself.
    EXPECT_TRUE(gui_.PumpUntil([&] {
      return ends_.count.load() == ends + 1 && player_.LiveFeeders() == 0 && device_.FramesHanded() >= frames;
    }));
    ++ends;
    EXPECT_EQ(device_.FramesHanded(), frames);
    EXPECT_EQ(player_.WritePosition(), player_.DataLength());
    EXPECT_EQ(device_.PositionBytes(), player_.DataLength());  // the null device plays at once
  }
  player_.Shutdown();
  EXPECT_EQ(AlsaOpenStreams(), 0);
}

TEST(AlsaPlayer, TwoHundredQuickRequestsLeaveNothingBehind) {
  // A sanitizer may start a helper thread of its own with the first thread.
  std::thread([] {}).join();
  const int threads = Threads();
  const int descriptors = Descriptors();
  const Bytes sounds[] = {SimpleWave(kStereo, 44100 * 4 / 10 * 3, 1), SimpleWave(Pcm(22050, 1, 16), 22050 * 2 * 5, 2),
                          SimpleWave(Pcm(8000, 1, 8), 100, 3)};
  {
    AlsaWaveOut device;
    AlsaSimpleSound simple;
    LoopHandoff gui;
    WavePlayer player(device, simple, gui);
    for (int i = 0; i < 200; ++i) {
      const Bytes& s = sounds[i % 3];
      ASSERT_TRUE(player.PlayWave(s.data(), s.size()));
      if (i % 7 == 0) gui.RunPending();
      EXPECT_LE(AlsaOpenStreams(), 1);
    }
    // The last sound ends; its device stays open until the next request.
    EXPECT_TRUE(gui.PumpUntil([&] { return player.LiveFeeders() == 0; }));
    EXPECT_EQ(AlsaOpenStreams(), 1);
    // Openings wait only for their feeder: once every feeder has ended, the
    // next request frees all but its own. (How many wait before that depends
    // on the scheduler, so it is not checked.)
    ASSERT_TRUE(player.PlayWave(sounds[2].data(), sounds[2].size()));
    EXPECT_EQ(player.KeptOpenings(), 1u);
    EXPECT_TRUE(gui.PumpUntil([&] { return player.LiveFeeders() == 0; }));
    player.Shutdown();
    EXPECT_EQ(AlsaOpenStreams(), 0);
    EXPECT_EQ(player.KeptOpenings(), 0u);
    // No feeder is left; the device keeps its one thread until it goes.
    EXPECT_EQ(Threads(), threads + 1);
  }
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(Descriptors(), descriptors);
}

TEST(AlsaSimpleSound, TheSilentWavePlaysOutAndClosesItsStream) {
  AlsaSimpleSound simple;
  const auto image = SilentWaveImage();
  ASSERT_TRUE(simple.PlayImage(image.data(), image.size()));
  LoopHandoff wait;
  EXPECT_TRUE(wait.PumpUntil([&] { return !simple.Playing(); }));
  EXPECT_EQ(AlsaOpenStreams(), 0);
  // A purge with nothing playing, then one while it plays.
  simple.Purge();
  ASSERT_TRUE(simple.PlayImage(image.data(), image.size()));
  simple.Purge();
  EXPECT_FALSE(simple.Playing());
  EXPECT_EQ(AlsaOpenStreams(), 0);
}

TEST(AlsaSimpleSound, RefusesWhatItCannotPlay) {
  AlsaSimpleSound simple;
  const Bytes broken = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  EXPECT_FALSE(simple.PlayImage(broken.data(), broken.size()));
  const Bytes adpcm = MakeImage({{"fmt ", FmtBody(WaveFormat{2, 1, 8000, 4000, 256, 4, 0})}, {"data", Pattern(64)}});
  EXPECT_FALSE(simple.PlayImage(adpcm.data(), adpcm.size()));
  AlsaSimpleSound missing("no_such_pcm_here");
  const auto image = SilentWaveImage();
  EXPECT_FALSE(missing.PlayImage(image.data(), image.size()));
  EXPECT_EQ(AlsaOpenStreams(), 0);
}

TEST_F(AlsaPlayerTest, AFormatTheDeviceRefusesStillSucceedsAndPlaysNothing) {
  const Bytes adpcm = MakeImage({{"fmt ", FmtBody(WaveFormat{2, 1, 8000, 4000, 256, 4, 0})}, {"data", Pattern(64)}});
  EXPECT_TRUE(player_.PlayWave(adpcm.data(), adpcm.size()));
  EXPECT_FALSE(player_.IsOpen());
  EXPECT_EQ(AlsaOpenStreams(), 0);
}

class NullUi final : public SoundUi {
 public:
  void ErrorBeep() override {}
  void StandardBeep() override {}
  void ShowError(SoundMessage) override {}
};

TEST(DebugLogFile, LinesGoBesideTheProgramOrWhereverItIsToldWithCrLf) {
  vistello::testing::TempDir dir;
  sound::DebugLogFile file(dir / "DebugMes.Err");
  NullUi ui;
  DebugLog log(file, ui);
  log.Add("スキン0のボタン1の音声2の再生に連続3回失敗しました", true);
  log.Add("two", true);
  EXPECT_EQ(vistello::testing::ReadFile(dir / "DebugMes.Err"),
            "スキン0のボタン1の音声2の再生に連続3回失敗しました\r\ntwo\r\n");
  EXPECT_EQ(vistello::testing::CountEntries(dir.Path()), 1);  // no temporary file left

  sound::DebugLogFile beside;
  EXPECT_EQ(beside.Path(), std::filesystem::canonical("/proc/self/exe").parent_path() / "DebugMes.Err");
}

// A program folder that cannot be written sends the log to the fallback
// folder (made for it), and the following messages too.
TEST(DebugLogFile, AnUnwritableProgramFolderFallsBack) {
  vistello::testing::TempDir dir;
  sound::DebugLogFile file(dir / "missing/DebugMes.Err", dir / "state/vistello/DebugMes.Err");
  NullUi ui;
  DebugLog log(file, ui);
  log.Add("one", true);
  log.Add("two", true);
  EXPECT_EQ(vistello::testing::ReadFile(dir / "state/vistello/DebugMes.Err"), "one\r\ntwo\r\n");
  EXPECT_EQ(file.Path(), dir / "state/vistello/DebugMes.Err");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(DebugLogFile, AWritableProgramFolderKeepsTheLog) {
  vistello::testing::TempDir dir;
  sound::DebugLogFile file(dir / "DebugMes.Err", dir / "state/DebugMes.Err");
  EXPECT_TRUE(file.Replace("x"));
  EXPECT_EQ(vistello::testing::ReadFile(dir / "DebugMes.Err"), "x");
  EXPECT_FALSE(std::filesystem::exists(dir / "state"));
}

TEST(DebugLogFile, APlaceThatCannotBeWrittenIsIgnored) {
  vistello::testing::TempDir dir;
  std::filesystem::create_directory(dir / "taken");
  std::filesystem::create_directory(dir / "taken/DebugMes.Err");  // a folder where the file would go
  vistello::testing::WriteFile(dir / "plain", "x");
  const std::vector<std::string> places = {
      dir / "missing/DebugMes.Err",
      dir / "taken/DebugMes.Err",
      dir / "plain/DebugMes.Err",
      "",  // the program's folder was unknown
  };
  for (const std::string& place : places) {
    SCOPED_TRACE(place);
    sound::DebugLogFile file(place);
    NullUi ui;
    DebugLog log(file, ui);
    log.Add("line", true);
    log.Add("line", false);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_FALSE(file.Replace("x"));
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken/DebugMes.Err"));
  EXPECT_EQ(vistello::testing::ReadFile(dir / "plain"), "x");
}

}  // namespace
}  // namespace vistello::sound::testing

int main(int argc, char** argv) {
  // Never a real sound card: the null device is the only one.
  ::setenv("ALSA_CONFIG_PATH", VISTELLO_ALSA_NULL_CONF, 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
