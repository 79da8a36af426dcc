// No sound output: no wave-out device and a simple sound player that plays
// nothing. The player treats a count of 0 as "succeed and do nothing".
#pragma once

#include "sound/WaveDevice.h"

namespace vistello::sound {

class NoWaveOut final : public WaveOutDevice {
 public:
  int DeviceCount() override { return 0; }
  bool Open(const WaveFormat&, NoticeQueue&) override { return false; }
  bool IsOpen() const override { return false; }
  bool GetCaps(WaveCaps&) override { return false; }
  bool Prepare(WaveHeader&) override { return false; }
  bool Unprepare(WaveHeader&) override { return false; }
  bool Write(WaveHeader&) override { return false; }
  void Pause() override {}
  void Restart() override {}
  void Reset() override {}
  std::uint64_t PositionBytes() override { return 0; }
  bool GetVolume(std::uint32_t&) override { return false; }
  bool SetVolume(std::uint32_t) override { return false; }
  void Close() override {}
};

class NoSimpleSound final : public SimpleSoundPlayer {
 public:
  bool PlayImage(const std::uint8_t*, std::size_t) override { return false; }
  void Purge() override {}
};

}  // namespace vistello::sound
