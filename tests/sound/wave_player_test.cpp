/*
 * Drives WavePlayer with a recording TestWaveOut, a counting simple player, a LoopHandoff as the
 * GUI thread and a counting end listener, then checks the device calls, block lengths and bytes it
 * produces. The test finishes each queued block with CompleteNext. The player's feeder then asks
 * the GUI side for a refill, which runs only when the test pumps the handoff, so the Complete
 * helper always does both steps. Most cases use the slow format, where a block is 2000 bytes, so
 * splitting a sound into blocks is easy to count. Separate suites cover failed openings, volume
 * handling and a system with no output device.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "WaveFixture.h"
#include "sound/LoopHandoff.h"
#include "sound/NoDevice.h"
#include "sound/WavePlayer.h"
#include "sound/testing/TestWaveOut.h"

namespace vistello::sound::testing {
namespace {

using Op = TestWaveOut::Op;

// 8-bit mono at 1000 bytes per second: a block of two seconds is 2000 bytes.
const WaveFormat kSlow = Pcm(1000, 1, 8);
// Expected block length for kSlow; the expected write lengths below are built from it.
constexpr std::uint32_t kBlock = 2000;

// Counts end notices. It is atomic because a feeder runs on its own thread (see the Waiting checks
// below) while the test reads the count.
class CountingOwner final : public SoundEndListener {
 public:
  void SoundEnded() override { ++ends; }
  std::atomic<int> ends{0};
};

// Simple player that accepts every image and only counts plays and purges, so a test can see that
// the wave player stops it before opening the device.
class RecordingSimple final : public SimpleSoundPlayer {
 public:
  bool PlayImage(const std::uint8_t*, std::size_t) override { return ++plays, true; }
  void Purge() override { ++purges; }
  int plays = 0;
  int purges = 0;
};

class WavePlayerTest : public ::testing::Test {
 protected:
  // Every fixture device keeps the written bytes, whatever config is passed, because Written reads
  // them back for the byte checks.
  explicit WavePlayerTest(TestWaveOut::Config config = {}) : device_(Keep(config)) {}
  static TestWaveOut::Config Keep(TestWaveOut::Config c) {
    c.keepBytes = true;
    return c;
  }

  // Completes the oldest queued block and waits until the feeder has dealt
  // with its notice (a refill run, or the feeder gone).
  void Complete() {
    // Both snapshots are taken before CompleteNext: the feeder may react at once, and a snapshot
    // taken afterwards could already include the refill or the feeder's exit.
    const long before = gui_.TasksRun();
    const int feeders = player_.LiveFeeders();
    ASSERT_TRUE(device_.CompleteNext());
    // Either a GUI task ran (the refill) or a feeder ended. Either one shows that the notice was
    // handled.
    ASSERT_TRUE(gui_.PumpUntil([&] { return gui_.TasksRun() > before || player_.LiveFeeders() < feeders; }));
  }
  bool FeedersGone() {
    // Pumps the handoff until no feeder is left; false if PumpUntil gives up first.
    return gui_.PumpUntil([&] { return player_.LiveFeeders() == 0; });
  }
  // Bytes of each Write call in call order, for comparing with the expected slices of the pattern.
  std::vector<Bytes> Written() const {
    std::vector<Bytes> out;
    for (const auto& c : device_.Calls())
      if (c.op == Op::Write) out.push_back(c.bytes);
    return out;
  }

  TestWaveOut device_;
  RecordingSimple simple_;
  LoopHandoff gui_;
  CountingOwner owner_;
  // Declared last, so it is built after the device, players, handoff and owner it refers to, and
  // destroyed before them.
  WavePlayer player_{device_, simple_, gui_, &owner_};
};

// 700 bytes is less than one 2000-byte block, so exactly one write of 700 goes out. A pass count
// of -1 shows the single pass is already spent.
TEST_F(WavePlayerTest, ASoundShorterThanABlockIsOneBlockOfItsLength) {
  const Bytes image = SimpleWave(kSlow, 700);
  ASSERT_TRUE(player_.PlayWave(image.data(), image.size()));
  EXPECT_TRUE(player_.IsOpen());
  EXPECT_EQ(player_.State(), PlayerState::Playing);
  EXPECT_EQ(device_.WrittenLengths(), std::vector<std::uint32_t>{700});
  EXPECT_EQ(Written()[0], Pattern(700));
  EXPECT_EQ(player_.PassCount(), -1);

  // The calls of one start, in order.
  std::vector<Op> ops;
  for (const auto& c : device_.Calls()) ops.push_back(c.op);
  // Two Prepare calls: the player uses two blocks. The device is paused while the first writes are
  // queued and then restarted.
  const std::vector<Op> expected = {Op::Open,    Op::Caps,      Op::Prepare,   Op::Prepare, Op::GetVolume,
                                    Op::Position, Op::Pause,    Op::Write,     Op::Restart};
  EXPECT_EQ(ops, expected);
  EXPECT_EQ(device_.Calls()[0].format, kSlow);
  EXPECT_EQ(simple_.purges, 1);  // the simple player is stopped before the device opens

  // Completing the only block ends the feeder and notifies the owner once, but it does not close
  // the device.
  Complete();
  EXPECT_TRUE(FeedersGone());
  EXPECT_EQ(owner_.ends.load(), 1);
  // The device stays open, silent, until the next request.
  EXPECT_TRUE(player_.IsOpen());
  EXPECT_EQ(device_.CountOf(Op::Close), 0);
}

// 5000 bytes split as 2000 + 2000 + 1000. The two blocks are written at start (write position
// 4000), and the 1000-byte tail goes out when the first block comes back.
TEST_F(WavePlayerTest, FiveSecondsPlayAsTwoTwoAndOne) {
  const Bytes image = SimpleWave(kSlow, 5000);
  ASSERT_TRUE(player_.PlayWave(image.data(), image.size()));
  EXPECT_EQ(device_.WrittenLengths(), (std::vector<std::uint32_t>{kBlock, kBlock}));
  EXPECT_EQ(player_.WritePosition(), 4000u);

  // The third block goes out on the first completion.
  Complete();
  EXPECT_EQ(device_.WrittenLengths(), (std::vector<std::uint32_t>{kBlock, kBlock, 1000}));
  EXPECT_EQ(player_.LiveFeeders(), 1);
  EXPECT_EQ(owner_.ends.load(), 0);
  const Bytes all = Pattern(5000);
  // The third write is bytes 4000 to 5000 of the pattern, so the refill continues from the write
  // position.
  EXPECT_EQ(Written()[2], Bytes(all.begin() + 4000, all.end()));
  EXPECT_EQ(Written()[1], Bytes(all.begin() + 2000, all.begin() + 4000));

  // The feeder ends on the second, with the third block still queued.
  Complete();
  EXPECT_TRUE(FeedersGone());
  EXPECT_EQ(owner_.ends.load(), 1);
  EXPECT_EQ(device_.Queued(), 1);
  EXPECT_EQ(device_.WrittenLengths().size(), 3u);
  // The blocks alternate: the third write reused the first block.
  const auto calls = device_.Calls();
  std::vector<WaveHeader*> blocks;
  for (const auto& c : calls)
    if (c.op == Op::Write) blocks.push_back(c.block);
  EXPECT_NE(blocks[0], blocks[1]);
  EXPECT_EQ(blocks[0], blocks[2]);
}

TEST_F(WavePlayerTest, ANewRequestCutsTheSoundOffAndStartsTheNextFromItsBeginning) {
  // The sounds differ in fill pattern and rate. At 2000 bytes per second the second sound's block
  // is 4000 bytes, which is why its first write is its first 4000 bytes.
  const Bytes first = SimpleWave(kSlow, 9000, 1);
  const Bytes second = SimpleWave(Pcm(2000, 1, 8), 9000, 2);
  ASSERT_TRUE(player_.PlayWave(first.data(), first.size()));
  Complete();  // playing its third block
  device_.ClearCalls();

  ASSERT_TRUE(player_.PlayWave(second.data(), second.size()));
  std::vector<Op> ops;
  for (const auto& c : device_.Calls()) ops.push_back(c.op);
  // Stop: pause, reset, close (volume back, reset, unprepare both); then the new opening.
  const std::vector<Op> expected = {Op::Pause,   Op::Reset,     Op::SetVolume, Op::Reset,    Op::Unprepare,
                                    Op::Unprepare, Op::Close,   Op::Open,      Op::Caps,     Op::Prepare,
                                    Op::Prepare,   Op::GetVolume, Op::Position, Op::Pause,   Op::Write,
                                    Op::Write,     Op::Restart};
  EXPECT_EQ(ops, expected);
  // Index 7 is the Open that follows the seven stop calls, so it must carry the second sound's
  // format.
  EXPECT_EQ(device_.Calls()[7].format, Pcm(2000, 1, 8));
  const Bytes all = Pattern(9000, 2);
  EXPECT_EQ(Written()[0], Bytes(all.begin(), all.begin() + 4000));
  EXPECT_EQ(player_.State(), PlayerState::Playing);
  // The first sound's feeder ends on its abandoned blocks or the close notice.
  EXPECT_TRUE(gui_.PumpUntil([&] { return player_.LiveFeeders() == 1; }));
  EXPECT_EQ(owner_.ends.load(), 1);
}

TEST_F(WavePlayerTest, QuickSuccessionKeepsOneDeviceAndNoFeederBehind) {
  for (int i = 0; i < 50; ++i) {
    // Lengths grow by 97 bytes per request (100, 197, ... 4853), with a different fill each time.
    // The GUI runs only every third request, so refills and feeder exits pile up between pumps.
    const Bytes image = SimpleWave(kSlow, 100 + 97 * static_cast<std::size_t>(i), static_cast<std::uint8_t>(i));
    ASSERT_TRUE(player_.PlayWave(image.data(), image.size()));
    EXPECT_TRUE(device_.IsOpen());
    if (i % 3 == 0) gui_.RunPending();
  }
  // Every request opens the device again and closes the previous opening, so 50 opens give 49
  // closes. Shutdown closes the last one.
  EXPECT_EQ(device_.Opens(), 50);
  EXPECT_EQ(device_.CountOf(Op::Close), 49);
  EXPECT_TRUE(gui_.PumpUntil([&] { return player_.LiveFeeders() == 1; }));
  player_.Shutdown();
  EXPECT_EQ(player_.LiveFeeders(), 0);
  EXPECT_EQ(player_.KeptOpenings(), 0u);
  EXPECT_FALSE(device_.IsOpen());
}

TEST_F(WavePlayerTest, PassCounts) {
  struct Case {
    int passes;
    std::uint32_t bytes;
    int completions;
    std::vector<std::uint32_t> writes;
    bool feederEnds;
  };
  const std::vector<Case> cases = {
      // Once: one block, then the end.
      {1, 700, 1, {700}, true},
      // Three passes of a short sound: one block per pass.
      {3, 700, 2, {700, 700, 700}, true},
      // Three passes of a longer one: each pass ends early in a short block.
      {3, 3000, 5, {2000, 1000, 2000, 1000, 2000, 1000}, true},
      // Without end: still going after many blocks.
      {0, 700, 12, std::vector<std::uint32_t>(14, 700), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passes);
    SCOPED_TRACE(c.bytes);
    const Bytes image = SimpleWave(kSlow, c.bytes);
    // ParseWave and StartPlayback are called separately so each case can choose its pass count on
    // the same parsed image.
    ASSERT_EQ(player_.ParseWave(image.data(), image.size()), WaveParse::Ok);
    device_.ClearCalls();
    player_.StartPlayback(c.passes);
    for (int i = 0; i < c.completions; ++i) Complete();
    EXPECT_EQ(device_.WrittenLengths(), c.writes);
    const Bytes all = Pattern(c.bytes);
    for (const Bytes& w : Written()) {
      // A short block is the tail of a pass; every other one starts it.
      const std::size_t start = c.bytes > kBlock && w.size() < kBlock ? kBlock : 0;
      EXPECT_EQ(w, Bytes(all.begin() + static_cast<std::ptrdiff_t>(start),
                         all.begin() + static_cast<std::ptrdiff_t>(start + w.size())));
    }
    if (c.feederEnds) {
      EXPECT_TRUE(FeedersGone());
      // A finite count is used up and reads -1 once the passes are done; an endless run still
      // reads 0.
      EXPECT_EQ(player_.PassCount(), -1);
    } else {
      EXPECT_EQ(player_.LiveFeeders(), 1);
      EXPECT_EQ(player_.PassCount(), 0);
    }
    // Stopping must end the endless feeder too, so the next case starts with none.
    player_.StopPlayback();
    EXPECT_EQ(player_.State(), PlayerState::Stopped);
    EXPECT_TRUE(FeedersGone());
  }
}

TEST_F(WavePlayerTest, MinusOneKeepsThePassCount) {
  const Bytes image = SimpleWave(kSlow, 700);
  ASSERT_EQ(player_.ParseWave(image.data(), image.size()), WaveParse::Ok);
  // Two passes of 700 bytes fill both blocks at once. That uses the count up, so it reads -1
  // before any completion.
  player_.StartPlayback(2);
  EXPECT_EQ(device_.WrittenLengths(), (std::vector<std::uint32_t>{700, 700}));
  EXPECT_EQ(player_.PassCount(), -1);
  player_.StopPlayback();
  // A spent count starts again as one pass.
  device_.ClearCalls();
  // Passing -1 reuses the stored count, and a spent count plays as one pass: one write of 700.
  player_.StartPlayback(-1);
  EXPECT_EQ(device_.WrittenLengths(), (std::vector<std::uint32_t>{700}));
}

TEST_F(WavePlayerTest, DataSizeZeroOrNoDataPlaysNothing) {
  // One image has a data chunk of size zero, the other has no data chunk. In both, PlayWave
  // succeeds and nothing is queued.
  const std::vector<Bytes> images = {
      MakeImage({{"fmt ", FmtBody(kSlow)}, {"data", {}}}),
      MakeImage({{"fmt ", FmtBody(kSlow)}}),
  };
  for (const Bytes& image : images) {
    device_.ClearCalls();
    EXPECT_TRUE(player_.PlayWave(image.data(), image.size()));
    EXPECT_EQ(device_.CountOf(Op::Write), 0);
    EXPECT_EQ(device_.Queued(), 0);
  }
}

TEST_F(WavePlayerTest, TheMissingTailOfAShortDataChunkIsSilence) {
  Bytes image = SimpleWave(kSlow, 3000);
  // Removes 1800 bytes from the end while the header still says 3000, so only 1200 sample bytes
  // are in the image.
  image.resize(image.size() - 1800);  // 1200 of 3000 bytes present
  ASSERT_TRUE(player_.PlayWave(image.data(), image.size()));
  Complete();
  const auto w = Written();
  ASSERT_EQ(w.size(), 2u);
  // First block: 1200 real bytes then 800 zeros to fill 2000. The second block is the 1000-byte
  // tail, all zeros.
  Bytes expected = Pattern(1200);
  expected.resize(2000, 0);
  EXPECT_EQ(w[0], expected);
  EXPECT_EQ(w[1], Bytes(1000, 0));
}

TEST_F(WavePlayerTest, AHugeStatedDataSizeCostsNoMemoryAndPlaysSilence) {
  // The data chunk holds 10 bytes but states a length near the 32-bit limit.
  const Bytes image = MakeImage({{"fmt ", FmtBody(kSlow)}, {"data", Pattern(10), 0xFFFFFFF0u}});
  ASSERT_TRUE(player_.PlayWave(image.data(), image.size()));
  // The stated length is kept as is. The blocks are filled from the 10 real bytes and zeros,
  // without a buffer of that size.
  EXPECT_EQ(player_.DataLength(), 0xFFFFFFF0u);
  // Two blocks at start plus four completions give six writes. The write position is 6 × 2000 =
  // 12000.
  for (int i = 0; i < 4; ++i) Complete();
  const auto w = Written();
  ASSERT_EQ(w.size(), 6u);
  Bytes first = Pattern(10);
  first.resize(kBlock, 0);
  EXPECT_EQ(w[0], first);
  EXPECT_EQ(w[5], Bytes(kBlock, 0));
  EXPECT_EQ(player_.WritePosition(), 6u * kBlock);
}

TEST_F(WavePlayerTest, AnImageWithoutFormatDoesNotPlayInThePreviousOne) {
  const Bytes good = SimpleWave(kSlow, 100);
  ASSERT_TRUE(player_.PlayWave(good.data(), good.size()));
  // An image with a data chunk but no fmt chunk.
  const Bytes noFmt = MakeImage({{"data", Pattern(100)}});
  device_.ClearCalls();
  ASSERT_TRUE(player_.PlayWave(noFmt.data(), noFmt.size()));
  const auto calls = device_.Calls();
  const auto open = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.op == Op::Open; });
  ASSERT_NE(open, calls.end());
  // The opening uses a default-constructed format, not the format left over from the previous
  // sound.
  EXPECT_EQ(open->format, WaveFormat{});
}

TEST_F(WavePlayerTest, AStaleRefillDoesNotWriteIntoTheNextSound) {
  const Bytes first = SimpleWave(kSlow, 9000, 1);
  const Bytes second = SimpleWave(kSlow, 9000, 2);
  ASSERT_TRUE(player_.PlayWave(first.data(), first.size()));
  // The first sound's feeder asks for a refill; the GUI thread is busy.
  ASSERT_TRUE(device_.CompleteNext());
  const auto waitingSince = std::chrono::steady_clock::now();
  // Waits up to ten seconds until the feeder is blocked in the handoff. This ensures the stale
  // refill is pending before the next request.
  while (gui_.Waiting() == 0 && std::chrono::steady_clock::now() - waitingSince < std::chrono::seconds(10))
    std::this_thread::yield();
  ASSERT_EQ(gui_.Waiting(), 1);
  // ... with the press of the next sound.
  ASSERT_TRUE(player_.PlayWave(second.data(), second.size()));
  device_.ClearCalls();
  // Pumping now runs the first sound's refill. It must write nothing, and the second sound's write
  // position stays at its own 4000.
  EXPECT_TRUE(gui_.PumpUntil([&] { return player_.LiveFeeders() == 1; }));
  EXPECT_EQ(device_.CountOf(Op::Write), 0);
  EXPECT_EQ(player_.WritePosition(), 4000u);
  // The second sound goes on as it should.
  Complete();
  const auto w = Written();
  ASSERT_EQ(w.size(), 1u);
  const Bytes all = Pattern(9000, 2);
  // The next refill writes the second sound's bytes 4000 to 6000, continuing from where it stood.
  EXPECT_EQ(w[0], Bytes(all.begin() + 4000, all.begin() + 6000));
}

TEST_F(WavePlayerTest, AClosedDevicesBlocksAreKeptUntilItsFeederHasEnded) {
  const Bytes image = SimpleWave(kSlow, 9000);
  ASSERT_TRUE(player_.PlayWave(image.data(), image.size()));
  // A completion puts the feeder in the handoff queue, waiting on the GUI thread.
  ASSERT_TRUE(device_.CompleteNext());
  while (gui_.Waiting() == 0) std::this_thread::yield();
  // The feeder waits on the GUI thread; closing the device must not free
  // blocks it may still look at.
  player_.StopPlayback();
  EXPECT_FALSE(player_.IsOpen());
  // The closed opening is counted as kept while its feeder may still read its blocks.
  EXPECT_EQ(player_.KeptOpenings(), 1u);
  EXPECT_TRUE(FeedersGone());
  // Reaped with the next opening.
  ASSERT_TRUE(player_.PlayWave(image.data(), image.size()));
  // After the next request the count is one, not two.
  EXPECT_EQ(player_.KeptOpenings(), 1u);
}

TEST_F(WavePlayerTest, ShutdownWhileASoundPlaysAndAFeederWaits) {
  const Bytes image = SimpleWave(kSlow, 9000);
  ASSERT_TRUE(player_.PlayWave(image.data(), image.size()));
  ASSERT_TRUE(device_.CompleteNext());
  while (gui_.Waiting() == 0) std::this_thread::yield();
  // Shutdown while the feeder waits. The waiting task must be released (Waiting back to 0) and
  // nothing may stay kept or open.
  player_.Shutdown();
  EXPECT_EQ(player_.LiveFeeders(), 0);
  EXPECT_EQ(player_.KeptOpenings(), 0u);
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_EQ(gui_.Waiting(), 0);
  // Later requests succeed and do nothing.
  const int opens = device_.Opens();
  EXPECT_TRUE(player_.PlayWave(image.data(), image.size()));
  EXPECT_EQ(device_.Opens(), opens);
}

// One way an opening can fail, with the numbers of device opens and closes expected afterwards.
struct OpenFailure {
  const char* name;
  TestWaveOut::Config config;
  int opens;
  int closes;
};

class OpenFailureTest : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(OpenFailureTest, TheRequestSucceedsAndNothingIsLeftOpen) {
  // Each case builds its own device from the case's config, so a failure setting never reaches
  // another case.
  TestWaveOut device(GetParam().config);
  RecordingSimple simple;
  LoopHandoff gui;
  WavePlayer player(device, simple, gui);
  const Bytes image = SimpleWave(kSlow, 700);
  EXPECT_TRUE(player.PlayWave(image.data(), image.size()));
  EXPECT_FALSE(player.IsOpen());
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(device.CountOf(Op::Write), 0);
  EXPECT_EQ(device.Opens(), GetParam().opens);
  EXPECT_EQ(device.CountOf(Op::Close), GetParam().closes);
  EXPECT_EQ(player.LiveFeeders(), 0);
  EXPECT_EQ(player.KeptOpenings(), 0u);
  EXPECT_EQ(player.State(), PlayerState::Idle);
  // Prepared blocks are unprepared again.
  EXPECT_EQ(device.CountOf(Op::Unprepare), std::max(0, GetParam().config.failPrepareAt));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailureTest,
    ::testing::Values(OpenFailure{"open", {.failOpen = true}, 0, 0}, OpenFailure{"caps", {.failCaps = true}, 1, 1},
                      OpenFailure{"first block", {.failPrepareAt = 0}, 1, 1},
                      OpenFailure{"second block", {.failPrepareAt = 1}, 1, 1}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(WavePlayerBlocks, ABlockBeyondTheLimitFailsTheOpening) {
  TestWaveOut device;
  RecordingSimple simple;
  LoopHandoff gui;
  WavePlayer player(device, simple, gui);
  WaveFormat huge = Pcm(44100, 2, 16);
  // A block sized from this rate goes past the player's limit, so the opening fails. PlayWave
  // still reports success.
  huge.avgBytesPerSec = 0xFFFFFFFFu;  // what the image says, not what the format implies
  const Bytes image = MakeImage({{"fmt ", FmtBody(huge)}, {"data", Pattern(64)}});
  EXPECT_TRUE(player.PlayWave(image.data(), image.size()));
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(device.CountOf(Op::Write), 0);
  EXPECT_FALSE(device.IsOpen());
}

// Device capability bits, and whether the player's own volume pair should reach the device.
struct VolumeCase {
  const char* name;
  std::uint32_t caps;
  bool pairSent;
};

class VolumeTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeTest, ThePairGoesOnlyToDevicesWithoutAVolumeControlAndTheOldVolumeComesBack) {
  // The device starts with its own volume, which must be back in place after the player closes it.
  TestWaveOut device({.caps = WaveCaps{GetParam().caps}, .volume = 0x12345678u});
  RecordingSimple simple;
  LoopHandoff gui;
  WavePlayer player(device, simple, gui);
  // Both channels start at 0x8000. Without a volume control they go out packed as 0x80008000.
  EXPECT_EQ(player.VolumeLeft(), 0x8000);
  EXPECT_EQ(player.VolumeRight(), 0x8000);
  const Bytes image = SimpleWave(kSlow, 700);
  ASSERT_TRUE(player.PlayWave(image.data(), image.size()));
  EXPECT_EQ(device.Volume(), GetParam().pairSent ? 0x80008000u : 0x12345678u);
  player.SetVolume(0x1000, 0x2000);
  // Left 0x1000 and right 0x2000 give 0x20001000: right in the high 16 bits, left in the low 16
  // bits.
  EXPECT_EQ(device.Volume(), GetParam().pairSent ? 0x20001000u : 0x12345678u);
  player.CloseDevice();
  // Written back before closing.
  const auto calls = device.Calls();
  std::uint32_t last = 0;
  // Only the last SetVolume counts: closing must end on the saved volume.
  for (const auto& c : calls)
    if (c.op == Op::SetVolume) last = c.value;
  EXPECT_EQ(last, 0x12345678u);
}

INSTANTIATE_TEST_SUITE_P(Cases, VolumeTest,
                         ::testing::Values(VolumeCase{"with_control", WaveCaps::kVolume | WaveCaps::kLrVolume, false},
                                           VolumeCase{"without_control", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WavePlayerNoDevice, NothingIsOpenedOrStarted) {
  // A device count of zero. The player must not open, call the device, or purge the simple player.
  TestWaveOut device({.count = 0});
  RecordingSimple simple;
  LoopHandoff gui;
  WavePlayer player(device, simple, gui);
  const Bytes image = SimpleWave(kSlow, 700);
  EXPECT_TRUE(player.PlayWave(image.data(), image.size()));
  EXPECT_TRUE(device.Calls().empty());
  EXPECT_EQ(simple.purges, 0);
  EXPECT_EQ(player.LiveFeeders(), 0);
}

}  // namespace
}  // namespace vistello::sound::testing
