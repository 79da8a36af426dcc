/*
 * Tests ScanWave and the player's ParseWave and PlayWave. A table of images built with the
 * WaveFixture helpers checks what the scan reports for whole, cut, odd and oversized inputs. Cut
 * images still give Ok along with whatever fields were read before the end. A chunk size that runs
 * past the image stops the walk. Player tests cover the result codes, the sample limit, the
 * derived block size, clearing the last sound on a refused image, and a player with no device that
 * accepts anything.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "WaveFixture.h"
#include "sound/LoopHandoff.h"
#include "sound/NoDevice.h"
#include "sound/WaveImage.h"
#include "sound/WavePlayer.h"
#include "sound/testing/TestWaveOut.h"

namespace vistello::sound::testing {
namespace {

// 8000 Hz, mono, 16-bit PCM.
const WaveFormat kMono8k = Pcm(8000, 1, 16);

struct ScanCase {
  const char* name;
  Bytes image;
  WaveParse result;
  bool hasData;
  std::uint32_t dataSize;
  std::size_t dataPresent;
  WaveFormat format;
};

Bytes Cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

Bytes WithRiffTag(const char* tag) {
  Bytes b = SimpleWave(kMono8k, 16);
  std::memcpy(b.data(), tag, 4);
  return b;
}

std::vector<ScanCase> ScanCases() {
  const Bytes good = SimpleWave(kMono8k, 100);
  const std::size_t headerEnd = 12;                 // "RIFF" size "WAVE"
  // The data chunk header starts at 12 + 8 + 16 = 36, after the fmt header and its 16-byte body.
  const std::size_t dataHeader = headerEnd + 8 + 16;  // after the fmt chunk
  WaveFormat ext = kMono8k;
  // "cut in fmt body" keeps 6 body bytes: the tag, the channels and the two low bytes of the rate,
  // which hold all of 8000 (0x1F40). "cut in data body" keeps 30 of the 100 samples, and "data
  // size 2^32-1" keeps the declared size while dataPresent counts only the 64 bytes present. With
  // the LIST sizes near 2^32, a 32-bit sum of offset and size would wrap to a small value; the
  // expected results show the scan stops instead, finding no later fmt or data.
  std::vector<ScanCase> cases = {
      {"whole", good, WaveParse::Ok, true, 100, 100, kMono8k},
      {"empty", {}, WaveParse::NotRiff, false, 0, 0, {}},
      {"seven bytes", Cut(good, 7), WaveParse::NotRiff, false, 0, 0, {}},
      {"not riff", WithRiffTag("RIFX"), WaveParse::NotRiff, false, 0, 0, {}},
      {"riff only", Cut(good, 8), WaveParse::NotWave, false, 0, 0, {}},
      {"wave cut", Cut(good, 11), WaveParse::NotWave, false, 0, 0, {}},
      {"not wave", MakeImage({{"fmt ", FmtBody(kMono8k)}}, "RIFF", "AVI "), WaveParse::NotWave, false, 0, 0, {}},
      {"no chunks", Cut(good, headerEnd), WaveParse::Ok, false, 0, 0, {}},
      {"cut in fmt header", Cut(good, headerEnd + 5), WaveParse::Ok, false, 0, 0, {}},
      {"cut in fmt body", Cut(good, headerEnd + 8 + 6), WaveParse::Ok, false, 0, 0,
       WaveFormat{kFormatPcm, 1, 8000, 0, 0, 0, 0}},
      {"cut in data header", Cut(good, dataHeader + 7), WaveParse::Ok, false, 0, 0, kMono8k},
      {"cut in data body", Cut(good, dataHeader + 8 + 30), WaveParse::Ok, true, 100, 30, kMono8k},
      {"data size 0", MakeImage({{"fmt ", FmtBody(kMono8k)}, {"data", {}}}), WaveParse::Ok, true, 0, 0, kMono8k},
      {"fmt of 18 bytes", MakeImage({{"fmt ", FmtBody(kMono8k, 18, 0x1234)}, {"data", Pattern(10)}}), WaveParse::Ok,
       true, 10, 10, kMono8k},
      {"fmt of 40 bytes", MakeImage({{"fmt ", FmtBody(ext, 40, 22)}, {"fact", Bytes(4, 1)}, {"data", Pattern(10)}}),
       WaveParse::Ok, true, 10, 10, kMono8k},
      {"LIST before fmt", MakeImage({{"LIST", Bytes(26, 'x')}, {"fmt ", FmtBody(kMono8k)}, {"data", Pattern(12)}}),
       WaveParse::Ok, true, 12, 12, kMono8k},
      {"LIST between", MakeImage({{"fmt ", FmtBody(kMono8k)}, {"LIST", Bytes(4, 'x')}, {"data", Pattern(12)}}),
       WaveParse::Ok, true, 12, 12, kMono8k},
      // No pad byte follows an odd chunk: the 3-byte chunk is followed at once
      // by the data chunk.
      {"odd chunk", MakeImage({{"fmt ", FmtBody(kMono8k)}, {"odd ", Bytes(3, 'x')}, {"data", Pattern(12)}}),
       WaveParse::Ok, true, 12, 12, kMono8k},
      {"no fmt", MakeImage({{"data", Pattern(12)}}), WaveParse::Ok, true, 12, 12, {}},
      {"no data", MakeImage({{"fmt ", FmtBody(kMono8k)}}), WaveParse::Ok, false, 0, 0, kMono8k},
      {"data size 2^32-1", MakeImage({{"fmt ", FmtBody(kMono8k)}, {"data", Pattern(64), 0xFFFFFFFFu}}),
       WaveParse::Ok, true, 0xFFFFFFFFu, 64, kMono8k},
      {"LIST size 2^32-1", MakeImage({{"fmt ", FmtBody(kMono8k)}, {"LIST", Bytes(4), 0xFFFFFFFFu}, {"data", Pattern(8)}}),
       WaveParse::Ok, false, 0, 0, kMono8k},
      {"LIST size 2^32-8", MakeImage({{"LIST", Bytes(4), 0xFFFFFFF8u}, {"fmt ", FmtBody(kMono8k)}, {"data", Pattern(8)}}),
       WaveParse::Ok, false, 0, 0, {}},
      {"fmt size 2^32-1", MakeImage({{"fmt ", FmtBody(kMono8k), 0xFFFFFFFFu}, {"data", Pattern(8)}}), WaveParse::Ok,
       false, 0, 0, kMono8k},
  };
  // A later fmt chunk replaces an earlier one.
  cases.push_back({"two fmt", MakeImage({{"fmt ", FmtBody(Pcm(11025, 2, 8))}, {"fmt ", FmtBody(kMono8k)}, {"data", Pattern(4)}}),
                   WaveParse::Ok, true, 4, 4, kMono8k});
  return cases;
}

// Every case must also leave extraSize at 0. Whenever data is found, the reported samples must lie
// inside the image.
TEST(ScanWave, Table) {
  for (const ScanCase& c : ScanCases()) {
    SCOPED_TRACE(c.name);
    const WaveScan scan = ScanWave(c.image.data(), c.image.size());
    EXPECT_EQ(scan.result, c.result);
    EXPECT_EQ(scan.hasData, c.hasData);
    EXPECT_EQ(scan.dataSize, c.dataSize);
    EXPECT_EQ(scan.dataPresent, c.dataPresent);
    EXPECT_EQ(scan.format, c.format);
    EXPECT_EQ(scan.format.extraSize, 0);
    if (scan.hasData) {
      EXPECT_LE(scan.dataOffset + scan.dataPresent, c.image.size());
    }
  }
}

TEST(ScanWave, NullImage) {
  // A null image with a non-zero size fails. A null image with size 0 gives NotRiff, the same as
  // an empty one.
  EXPECT_EQ(ScanWave(nullptr, 10).result, WaveParse::Failed);
  EXPECT_EQ(ScanWave(nullptr, 0).result, WaveParse::NotRiff);
}

TEST(ScanWave, DataOffsetPointsAtTheSamples) {
  const Bytes image = MakeImage({{"LIST", Bytes(5, 'x')}, {"fmt ", FmtBody(kMono8k, 40)}, {"data", Pattern(50)}});
  const WaveScan scan = ScanWave(image.data(), image.size());
  ASSERT_TRUE(scan.hasData);
  const Bytes expected = Pattern(50);
  // After an odd 5-byte LIST and a 40-byte fmt, the bytes from dataOffset to the end are exactly
  // the 50 samples.
  EXPECT_EQ(Bytes(image.begin() + static_cast<std::ptrdiff_t>(scan.dataOffset), image.end()), expected);
}

// ParseWave on the player: the codes as PlayWave's callers see them.
class ParseWaveTest : public ::testing::Test {
 protected:
  TestWaveOut device_;
  NoSimpleSound simple_;
  LoopHandoff gui_;
  WavePlayer player_{device_, simple_, gui_};
};

TEST_F(ParseWaveTest, CodesAndWhatPlayWaveReturns) {
  struct Case {
    const char* name;
    Bytes image;
    WaveParse code;
    std::size_t sampleLimit;
  };
  const std::vector<Case> cases = {
      {"good", SimpleWave(kMono8k, 100), WaveParse::Ok, 1 << 20},
      {"not riff", WithRiffTag("JUNK"), WaveParse::NotRiff, 1 << 20},
      {"not wave", MakeImage({}, "RIFF", "WAVX"), WaveParse::NotWave, 1 << 20},
      {"no memory", SimpleWave(kMono8k, 100), WaveParse::NoMemory, 99},
      {"at the limit", SimpleWave(kMono8k, 100), WaveParse::Ok, 100},
  };
  // The sample limit persists on the player, so each case sets it. 100 data bytes against a limit
  // of 99 give NoMemory, while a limit of exactly 100 is accepted. PlayWave returns true only
  // where ParseWave gives Ok.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player_.SetSampleLimit(c.sampleLimit);
    EXPECT_EQ(player_.ParseWave(c.image.data(), c.image.size()), c.code);
    EXPECT_EQ(player_.PlayWave(c.image.data(), c.image.size()), c.code == WaveParse::Ok);
  }
  EXPECT_EQ(player_.ParseWave(nullptr, 44), WaveParse::Failed);
  EXPECT_FALSE(player_.PlayWave(nullptr, 44));
  // The numeric values of the codes are fixed as well: -1, -3, -4 and -100.
  EXPECT_EQ(static_cast<int>(WaveParse::Failed), -1);
  EXPECT_EQ(static_cast<int>(WaveParse::NotRiff), -3);
  EXPECT_EQ(static_cast<int>(WaveParse::NotWave), -4);
  EXPECT_EQ(static_cast<int>(WaveParse::NoMemory), -100);
}

TEST_F(ParseWaveTest, SetsFormatBlockSizeAndPassCount) {
  const WaveFormat stereo = Pcm(44100, 2, 16);
  const Bytes image = MakeImage({{"fmt ", FmtBody(stereo, 18, 0x55)}, {"data", Pattern(400)}});
  EXPECT_EQ(player_.BlockSize(), WavePlayer::kInitialBlockSize);
  ASSERT_EQ(player_.ParseWave(image.data(), image.size()), WaveParse::Ok);
  EXPECT_EQ(player_.Format(), stereo);
  EXPECT_EQ(player_.Format().extraSize, 0);
  // The block holds two seconds: 44100 * 2 channels * 2 bytes = 176400 bytes per second, so the
  // block is 352800 bytes.
  EXPECT_EQ(player_.BlockSize(), 2u * stereo.avgBytesPerSec);
  EXPECT_EQ(player_.DataLength(), 400u);
  EXPECT_EQ(player_.PassCount(), 1);
  EXPECT_FALSE(player_.IsOpen());  // parsing alone opens nothing
}

TEST_F(ParseWaveTest, ARefusedImageLeavesNothingOfTheLastSound) {
  const Bytes good = SimpleWave(kMono8k, 100);
  ASSERT_TRUE(player_.PlayWave(good.data(), good.size()));
  ASSERT_TRUE(player_.IsOpen());
  const Bytes bad = WithRiffTag("RIFX");
  // Refusing the image also closes the device left open by the good one, and clears the data
  // length and the format.
  EXPECT_EQ(player_.ParseWave(bad.data(), bad.size()), WaveParse::NotRiff);
  EXPECT_FALSE(player_.IsOpen());
  EXPECT_EQ(player_.DataLength(), 0u);
  EXPECT_EQ(player_.Format(), WaveFormat{});
}

TEST(ParseWaveNoDevice, EverythingSucceedsAndNothingIsRead) {
  NoWaveOut device;
  NoSimpleSound simple;
  LoopHandoff gui;
  WavePlayer player(device, simple, gui);
  EXPECT_EQ(player.DeviceCount(), 0);
  const Bytes junk = {'n', 'o', 'p', 'e'};
  // With no device, even four junk bytes parse as Ok, and PlayWave returns true even for a null
  // image, without opening anything or starting a feeder.
  EXPECT_EQ(player.ParseWave(junk.data(), junk.size()), WaveParse::Ok);
  EXPECT_TRUE(player.PlayWave(junk.data(), junk.size()));
  EXPECT_TRUE(player.PlayWave(nullptr, 100));
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(player.LiveFeeders(), 0);
}

}  // namespace
}  // namespace vistello::sound::testing
