// The wave-out device and the simple sound player over winmm: waveOut with
// a function callback that posts straight into the feeder's queue, and
// PlaySound from memory.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <cstdint>
#include <mutex>

#include "sound/WaveDevice.h"

namespace vistello::sound {

// The system's headers live here, one per block the player prepares. The
// device posts Opened and Closed itself, and returns queued blocks as done
// itself on Reset and Close, so what the player sees does not depend on
// when the system's own callbacks arrive; a late system callback for a
// block already returned is dropped. No waveOut call is made under the
// lock the callback takes.
class WinWaveOut final : public sound::WaveOutDevice {
 public:
  WinWaveOut() = default;
  ~WinWaveOut() override { Close(); }
  WinWaveOut(const WinWaveOut&) = delete;
  WinWaveOut& operator=(const WinWaveOut&) = delete;

  int DeviceCount() override;
  bool Open(const sound::WaveFormat& format, sound::NoticeQueue& notices) override;
  bool IsOpen() const override;
  bool GetCaps(sound::WaveCaps& caps) override;
  bool Prepare(sound::WaveHeader& block) override;
  bool Unprepare(sound::WaveHeader& block) override;
  bool Write(sound::WaveHeader& block) override;
  void Pause() override;
  void Restart() override;
  void Reset() override;
  std::uint64_t PositionBytes() override;
  bool GetVolume(std::uint32_t& volume) override;
  bool SetVolume(std::uint32_t volume) override;
  void Close() override;

 private:
  struct Slot {
    sound::WaveHeader* block = nullptr;
    WAVEHDR header{};
    bool systemPrepared = false;
  };
  static void CALLBACK Callback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                DWORD_PTR param2);
  void OnDone(WAVEHDR* header);
  Slot* SlotOf(const sound::WaveHeader& block);
  void ReturnQueued();  // under the lock
  void ReleaseSystemHeaders();

  HWAVEOUT device_ = nullptr;
  std::array<Slot, 4> slots_{};
  mutable std::mutex mutex_;
  sound::NoticeQueue* notices_ = nullptr;
};

// PlaySound from memory, played to its end before the call returns.
class WinSimpleSound final : public sound::SimpleSoundPlayer {
 public:
  bool PlayImage(const std::uint8_t* image, std::size_t size) override;
  void Purge() override;
};

}  // namespace vistello::sound
