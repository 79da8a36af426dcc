/*
 * Tests ButtonSounds. It picks one variant of a button's sound at random, plays it through
 * WavePlayer on a fake device, retries after failures and writes each failure to a DebugLog saved
 * through a LogFileWriter. The fakes push every UI, simple-player and waiter call into one shared
 * Events list, so a test can compare the exact order of effects. The fixture seeds ButtonSounds'
 * generator and a reference generator with the same seed, so ReferenceVariant predicts which
 * variant each draw picks. PlaySilentWave outcomes and the zero-device case are also covered.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "WaveFixture.h"
#include "sound/ButtonSounds.h"
#include "sound/LoopHandoff.h"
#include "sound/NoDevice.h"
#include "sound/SilentWave.h"
#include "sound/testing/TestWaveOut.h"

namespace vistello::sound::testing {
namespace {

using Op = TestWaveOut::Op;

// One record of what happened, in order, across the fakes.
using Events = std::vector<std::string>;

// Maps the two message kinds to the strings "message (1)" and "message (2)" that the expected
// event lists use.
class FakeUi final : public SoundUi {
 public:
  explicit FakeUi(Events& events) : events_(events) {}
  void ErrorBeep() override { events_.push_back("error beep"); }
  void StandardBeep() override { events_.push_back("beep"); }
  void ShowError(SoundMessage message) override {
    events_.push_back(message == SoundMessage::PrimingMissing ? "message (1)" : "message (2)");
  }

 private:
  Events& events_;
};

// accept sets what PlayImage returns. throwOnPurge makes Purge throw, which drives the exception
// path. played keeps the last image span so a test can check which image was passed.
class FakeSimple final : public SimpleSoundPlayer {
 public:
  explicit FakeSimple(Events& events) : events_(events) {}
  bool PlayImage(const std::uint8_t* image, std::size_t size) override {
    events_.push_back("simple play");
    played = std::span<const std::uint8_t>(image, size);
    return accept;
  }
  void Purge() override {
    events_.push_back("purge");
    if (throwOnPurge) throw std::runtime_error("purge");
  }
  bool accept = true;
  bool throwOnPurge = false;
  std::span<const std::uint8_t> played;

 private:
  Events& events_;
};

class FakeWaiter final : public Waiter {
 public:
  explicit FakeWaiter(Events& events) : events_(events) {}
  void Wait(std::chrono::milliseconds time) override { events_.push_back("wait " + std::to_string(time.count())); }

 private:
  Events& events_;
};

// Counts every Replace call, refused ones included. It keeps only the last accepted bytes, so file
// holds the log as of the latest successful write.
class MemoryLog final : public LogFileWriter {
 public:
  bool Replace(std::string_view bytes) override {
    ++writes;
    if (!writable) return false;
    file = bytes;
    return true;
  }
  bool writable = true;
  int writes = 0;
  std::string file;
};

class FixedResources final : public WaveResources {
 public:
  explicit FixedResources(ResourceStatus status) : status_(status) {}
  // Returns the fixed status and never fills the span.
  ResourceStatus FindWave(std::string_view, std::span<const std::uint8_t>&) override { return status_; }

 private:
  ResourceStatus status_;
};

// Variants told apart by their sample rate.
struct Variants {
  // Broken variants are 8-byte images tagged RIFX, which ScanWave rejects as NotRiff. Good ones
  // are 50-sample 8-bit mono waves whose rate encodes their index. data and size point into
  // images, so a copied Variants would still point at the original's buffers.
  explicit Variants(int n, bool broken = false) {
    for (int i = 0; i < n; ++i) {
      images[static_cast<std::size_t>(i)] =
          broken ? Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0} : SimpleWave(Pcm(RateOf(i), 1, 8), 50);
      Bytes& b = images[static_cast<std::size_t>(i)];
      while (b.size() % 8) b.push_back(0);  // the skin pads every sound
      data[static_cast<std::size_t>(i)] = b.data();
      size[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(b.size());
    }
  }
  // Variant 3 plays at 8000 + 3000 = 11000 Hz.
  static std::uint32_t RateOf(int variant) { return 8000 + 1000 * static_cast<std::uint32_t>(variant); }
  SoundVariants View() const { return {data, size}; }
  std::array<Bytes, 5> images;
  std::array<const std::uint8_t*, 5> data{};
  std::array<std::uint32_t, 5> size{};
};

class ButtonSoundsTest : public ::testing::Test {
 protected:
  // deviceCount defaults to 1; the no-device fixture passes 0. Both generators get kSeed so their
  // draws stay in step.
  explicit ButtonSoundsTest(int deviceCount = 1) : device_(TestWaveOut::Config{.count = deviceCount}) {
    sounds_.SetWaiter(waiter_);
    sounds_.Random().SeedRandom(kSeed);
    reference_.SeedRandom(kSeed);
  }

  static constexpr std::int32_t kSeed = 20240607;

  // The variants the opened devices were opened for, by rate.
  std::vector<int> PlayedVariants() const {
    std::vector<int> v;
    for (const auto& c : device_.Calls())
      if (c.op == Op::Open) v.push_back(static_cast<int>((c.format.samplesPerSec - 8000) / 1000));
    return v;
  }
  int ReferenceVariant(int n) {
    // Truncates r * 1e-9 * n. For example, a draw of 600000000 with n = 5 gives 3.0, which is
    // variant 3.
    return static_cast<int>(static_cast<long double>(reference_.Draw()) * static_cast<long double>(1e-9) * n);
  }

  // Members are built in declaration order. events_ comes before the fakes that hold a reference
  // to it, and the device and fakes come before player_ and sounds_, which take references to
  // them.
  Events events_;
  TestWaveOut device_;
  FakeSimple simple_{events_};
  LoopHandoff gui_;
  FakeUi ui_{events_};
  MemoryLog log_;
  FakeWaiter waiter_{events_};
  WavePlayer player_{device_, simple_, gui_};
  ButtonSounds sounds_{player_, simple_, ui_, log_};
  SubtractiveRandom reference_;
};

TEST_F(ButtonSoundsTest, OneVariantAlwaysPlaysVariantZero) {
  const Variants v(1);
  for (int i = 0; i < 40; ++i) sounds_.PlayButtonSound(7, 1, v.View(), 0, false);
  // With one variant, every one of the 40 presses opens the device at variant 0's rate.
  EXPECT_EQ(PlayedVariants(), std::vector<int>(40, 0));
  EXPECT_TRUE(sounds_.Log().Lines().empty());
  // Successful plays neither add a log line nor write the file.
  EXPECT_EQ(log_.writes, 0);
}

TEST_F(ButtonSoundsTest, FiveVariantsAreChosenAboutEquallyOften) {
  const Variants v(5);
  constexpr int kDraws = 3000;
  std::array<int, 5> counts{};
  for (int i = 0; i < kDraws; ++i) {
    device_.ClearCalls();
    sounds_.PlayButtonSound(3, 5, v.View(), 0, false);
    const auto played = PlayedVariants();
    ASSERT_EQ(played.size(), 1u);
    ASSERT_GE(played[0], 0);
    ASSERT_LT(played[0], 5);
    ++counts[static_cast<std::size_t>(played[0])];
    // Each press draws once, with r * 10^-9 * n.
    ASSERT_EQ(played[0], ReferenceVariant(5));
  }
  double chi2 = 0;
  // This is a chi-squared sum against the 600 presses per variant expected from 3000 draws.
  for (int c : counts) chi2 += (c - kDraws / 5.0) * (c - kDraws / 5.0) / (kDraws / 5.0);
  // Four degrees of freedom: 18.47 is exceeded by chance once in a thousand.
  EXPECT_LT(chi2, 18.47) << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3] << " " << counts[4];
}

TEST_F(ButtonSoundsTest, MuteDoesNothingAtAll) {
  const Variants broken(3, true);
  // The last argument true mutes the press: the broken images are never looked at, no device call
  // or event happens, and the generator does not advance.
  sounds_.PlayButtonSound(5, 3, broken.View(), 2, true);
  EXPECT_TRUE(device_.Calls().empty());
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(sounds_.Log().Lines().empty());
  EXPECT_EQ(log_.writes, 0);
  // The generator has not moved.
  EXPECT_EQ(sounds_.Random().Draw(), reference_.Draw());
}

TEST_F(ButtonSoundsTest, BrokenVariantsTryThreeTimesPrimeOnceAndLogOneQuietLine) {
  const Variants broken(5, true);
  sounds_.PlayButtonSound(12, 5, broken.View(), 3, false);
  // Each of the three attempts purges and then waits 100 ms. Only the second attempt also primes
  // by playing the silent wave through the simple player.
  const Events expected = {"purge", "wait 100", "purge", "simple play", "wait 100", "purge", "wait 100"};
  EXPECT_EQ(events_, expected);  // no beep: the line is quiet
  // The pointer must be the built-in silent image itself, not merely equal bytes.
  EXPECT_EQ(simple_.played.data(), SilentWaveImage().data());

  // Skips the first two draws so that third is the variant of the last, logged attempt.
  ReferenceVariant(5);
  ReferenceVariant(5);
  const int third = ReferenceVariant(5);
  char line[160];
  std::snprintf(line, sizeof line, "スキン%dのボタン%dの音声%dの再生に連続%d回失敗しました", 3, 12, third, 3);
  ASSERT_EQ(sounds_.Log().Lines(), std::vector<std::string>{line});
  EXPECT_EQ(log_.file, std::string(line) + "\r\n");
  // Broken images are rejected before any open, so the device is never opened.
  EXPECT_EQ(device_.CountOf(Op::Open), 0);
}

TEST_F(ButtonSoundsTest, ASoundThatPlaysOnALaterAttemptIsLoggedWithItsFailures) {
  // Variant 0 is broken, variant 1 plays: find a seed whose draws give 0, 1.
  Variants v(2);
  // 16 'x' bytes are not RIFF, so variant 0 always fails. data[0] and size[0] are re-pointed
  // because images[0] was replaced.
  v.images[0] = Bytes(16, 'x');
  v.data[0] = v.images[0].data();
  v.size[0] = 16;
  std::int32_t seed = 1;
  // Searches for a seed whose first two draws pick variant 0 and then variant 1. The loop has no
  // bound and ends only when such a seed is found.
  for (;; ++seed) {
    reference_.SeedRandom(seed);
    if (ReferenceVariant(2) == 0 && ReferenceVariant(2) == 1) break;
  }
  sounds_.Random().SeedRandom(seed);
  sounds_.PlayButtonSound(4, 2, v.View(), 1, false);
  // The last purge is the player's, before it opens the device.
  EXPECT_EQ(events_, (Events{"purge", "wait 100", "purge"}));
  EXPECT_EQ(PlayedVariants(), std::vector<int>{1});
  ASSERT_EQ(sounds_.Log().Lines().size(), 1u);
  // One failure before the success is logged with variant 1 and a count of 1.
  EXPECT_EQ(sounds_.Log().Lines()[0], "スキン1のボタン4の音声1の再生に連続1回失敗しました");
}

TEST_F(ButtonSoundsTest, EveryFailureAddsALineAndTheFileHoldsThemAll) {
  const Variants broken(1, true);
  sounds_.PlayButtonSound(0, 1, broken.View(), 0, false);
  sounds_.PlayButtonSound(1, 1, broken.View(), 0, false);
  ASSERT_EQ(sounds_.Log().Lines().size(), 2u);
  // Each line ends with CRLF, and each failure rewrites the whole file, which gives two writes for
  // two lines.
  EXPECT_EQ(log_.file, sounds_.Log().Lines()[0] + "\r\n" + sounds_.Log().Lines()[1] + "\r\n");
  EXPECT_EQ(log_.writes, 2);
}

TEST_F(ButtonSoundsTest, ALogFileThatCannotBeWrittenIsIgnored) {
  log_.writable = false;
  const Variants broken(2, true);
  sounds_.PlayButtonSound(9, 2, broken.View(), 0, false);
  // The refused write is tried once; the line stays in memory.
  EXPECT_EQ(log_.writes, 1);
  EXPECT_EQ(sounds_.Log().Lines().size(), 1u);
  // And the next sound still plays.
  const Variants good(2);
  sounds_.PlayButtonSound(9, 2, good.View(), 0, false);
  EXPECT_EQ(device_.CountOf(Op::Open), 1);
}

TEST_F(ButtonSoundsTest, AnExceptionEndsTheRequestWithALoudLine) {
  // Purge throws on the first attempt, so the request ends there: no wait or retry follows, only a
  // standard beep and a line marked as an exception.
  simple_.throwOnPurge = true;
  const Variants broken(1, true);
  sounds_.PlayButtonSound(6, 1, broken.View(), 2, false);
  EXPECT_EQ(events_, (Events{"purge", "beep"}));
  ASSERT_EQ(sounds_.Log().Lines().size(), 1u);
  EXPECT_EQ(sounds_.Log().Lines()[0], "スキン2のボタン6の音声0の再生に失敗しました（例外送出）");
}

TEST_F(ButtonSoundsTest, CountsBeyondTheVariantsHeldAreCut) {
  const Variants v(2);
  // A span of two: a count of 5 must not read past it.
  const SoundVariants view{std::span(v.data).first(2), std::span(v.size).first(2)};
  for (int i = 0; i < 50; ++i) sounds_.PlayButtonSound(1, 5, view, 0, false);
  for (int p : PlayedVariants()) EXPECT_LT(p, 2);
  // A count of 0 plays nothing, so the open count stays at 50.
  sounds_.PlayButtonSound(1, 0, v.View(), 0, false);
  EXPECT_EQ(PlayedVariants().size(), 50u);
}

struct PrimingCase {
  const char* name;
  // When resource is unset, SetResources is never called and the compiled silent wave is used.
  std::optional<ResourceStatus> resource;  // unset: the compiled one
  bool accept;
  PrimingResult result;
  Events events;
};

class PrimingTest : public ::testing::TestWithParam<PrimingCase> {};

TEST_P(PrimingTest, ResultAndMessages) {
  const PrimingCase& c = GetParam();
  Events events;
  TestWaveOut device;
  FakeSimple simple(events);
  simple.accept = c.accept;
  LoopHandoff gui;
  FakeUi ui(events);
  MemoryLog log;
  WavePlayer player(device, simple, gui);
  ButtonSounds sounds(player, simple, ui, log);
  // fixed is always built but installed only when the case sets a status.
  FixedResources fixed(c.resource.value_or(ResourceStatus::Found));
  if (c.resource) sounds.SetResources(fixed);
  EXPECT_EQ(sounds.PlaySilentWave(), c.result);
  EXPECT_EQ(events, c.events);
  if (c.result == PrimingResult::Accepted) {
    // On acceptance the simple player received the whole silent image.
    EXPECT_EQ(simple.played.size(), kSilentWaveSize);
  }
  // Priming goes only through the simple player and never touches the wave-out device.
  EXPECT_TRUE(device.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimingTest,
    ::testing::Values(
        PrimingCase{"accepted", std::nullopt, true, PrimingResult::Accepted, {"simple play"}},
        PrimingCase{"refused", std::nullopt, false, PrimingResult::Refused, {"simple play"}},
        PrimingCase{"missing",
                    ResourceStatus::NotFound,
                    true,
                    PrimingResult::ResourceMissing,
                    {"error beep", "message (1)"}},
        PrimingCase{"unloadable",
                    ResourceStatus::NotLoadable,
                    true,
                    PrimingResult::ResourceUnloadable,
                    {"error beep", "message (2)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonSoundsTest, ThePrimingMessageAppearsDuringARetryToo) {
  FixedResources missing(ResourceStatus::NotFound);
  sounds_.SetResources(missing);
  const Variants broken(1, true);
  sounds_.PlayButtonSound(2, 1, broken.View(), 0, false);
  // With the resource missing, the second attempt's priming gives an error beep and message (1)
  // instead of a simple play, and the retries still go on.
  const Events expected = {"purge",      "wait 100",
                           "purge",      "error beep",
                           "message (1)",
                           "wait 100",   "purge",
                           "wait 100"};
  EXPECT_EQ(events_, expected);
}

class ButtonSoundsNoDeviceTest : public ButtonSoundsTest {
 protected:
  ButtonSoundsNoDeviceTest() : ButtonSoundsTest(0) {}
};

// With no device, every request counts as played at once, even with broken images: no purge, wait,
// log line or device call.
TEST_F(ButtonSoundsNoDeviceTest, EveryRequestSucceedsAtOnceAndNothingIsLogged) {
  const Variants broken(5, true);
  for (int i = 0; i < 10; ++i) sounds_.PlayButtonSound(i, 5, broken.View(), 0, false);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(sounds_.Log().Lines().empty());
  EXPECT_EQ(log_.writes, 0);
  EXPECT_TRUE(device_.Calls().empty());
}

// Uses the no-op device and simple player. PlaySilentWave reports Refused without any beep,
// message or log write.
TEST(ButtonSoundsReal, NoDeviceAndNoSimplePlayerLeaveStartUpAsItIs) {
  NoWaveOut device;
  NoSimpleSound simple;
  LoopHandoff gui;
  Events events;
  FakeUi ui(events);
  MemoryLog log;
  WavePlayer player(device, simple, gui);
  ButtonSounds sounds(player, simple, ui, log);
  EXPECT_EQ(sounds.PlaySilentWave(), PrimingResult::Refused);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(log.writes, 0);
}

}  // namespace
}  // namespace vistello::sound::testing
