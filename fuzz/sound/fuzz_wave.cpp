// ParseWave and a whole play on the in-process device over arbitrary images.
// Checks the player's contract: the blocks handed to the device carry the
// image's samples in order, then silence up to the stated length; no block
// exceeds the block size; nothing is left open or running afterwards.
//
// Seeds: the default skins' sounds (skins/*/sounds/*.wav); dictionary
// fuzz/sound/wave.dict.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

#include "sound/LoopHandoff.h"
#include "sound/NoDevice.h"
#include "sound/WaveImage.h"
#include "sound/WavePlayer.h"
#include "sound/testing/TestWaveOut.h"

using namespace vistello::sound;

namespace {

constexpr std::uint64_t kMaxBytesPlayed = std::uint64_t{1} << 20;

// Compared in whole runs: a byte loop here would cost more than the player.
bool AllZero(const std::uint8_t* p, std::size_t n) {
  static const std::uint8_t zeros[4096] = {};
  for (std::size_t done = 0; done < n;) {
    const std::size_t k = std::min(n - done, sizeof zeros);
    if (std::memcmp(p + done, zeros, k) != 0) return false;
    done += k;
  }
  return true;
}
constexpr int kMaxCompletions = 64;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Expectation {
  const std::uint8_t* samples = nullptr;
  std::size_t present = 0;
  std::uint64_t length = 0;
  std::uint64_t blockSize = 0;
  std::uint64_t offset = 0;  // of the next block in the sound
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const WaveScan scan = ScanWave(data, size);
  Check(scan.format.extraSize == 0);
  if (scan.hasData) Check(scan.dataOffset <= size && scan.dataPresent <= size - scan.dataOffset);

  testing::TestWaveOut device(testing::TestWaveOut::Config{.record = false});
  NoSimpleSound simple;
  LoopHandoff gui;
  Expectation e;
  device.OnWrite([&e](const WaveHeader& block) {
    Check(block.bufferLength > 0 && block.bufferLength <= e.blockSize);
    Check(e.offset + block.bufferLength <= e.length);
    const std::uint64_t fromImage = e.offset < e.present ? std::min<std::uint64_t>(e.present - e.offset, block.bufferLength) : 0;
    if (fromImage > 0) Check(std::memcmp(block.data, e.samples + e.offset, fromImage) == 0);
    Check(AllZero(block.data + fromImage, block.bufferLength - fromImage));
    e.offset += block.bufferLength;
  });
  {
    WavePlayer player(device, simple, gui);
    const WaveParse code = player.ParseWave(data, size);
    Check(code == scan.result);
    if (code != WaveParse::Ok) {
      Check(!player.PlayWave(data, size));
      return 0;
    }
    e.samples = data + scan.dataOffset;
    e.present = scan.dataPresent;
    e.length = scan.hasData ? scan.dataSize : 0;
    e.blockSize = 2 * std::uint64_t{scan.format.avgBytesPerSec};
    Check(player.DataLength() == e.length && player.BlockSize() == e.blockSize);
    Check(player.PlayWave(data, size));

    for (int i = 0; i < kMaxCompletions && e.offset < kMaxBytesPlayed && player.LiveFeeders() > 0; ++i) {
      const long before = gui.TasksRun();
      if (!device.CompleteNext()) break;
      while (gui.TasksRun() == before && player.LiveFeeders() > 0) {
        gui.RunPending();
        std::this_thread::yield();
      }
    }
    Check(player.WritePosition() == e.offset);
    Check(e.offset <= e.length);
    // The request that follows cuts it off and starts from the beginning.
    if (size % 2) {
      e.offset = 0;
      Check(player.PlayWave(data, size));
    }
  }
  Check(!device.IsOpen());
  return 0;
}
