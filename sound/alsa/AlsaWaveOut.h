// The wave-out device and the simple sound player over ALSA's `default`
// PCM, which desktops with PipeWire or PulseAudio route to their server.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/WaveDevice.h"

namespace vistello::sound {

namespace alsa {
class Pcm;
}

// A device thread writes the queued blocks' frames into the stream as it
// takes them and posts each block's done notice once all its frames have
// been handed on; the first frames of a start go out at once from Restart.
// Every ALSA call is made under one lock, which the thread drops while it
// sleeps. The thread lives from the first opening to the destructor, so
// opening and closing cost no thread.
class AlsaWaveOut final : public sound::WaveOutDevice {
 public:
  explicit AlsaWaveOut(std::string pcmName = "default");
  ~AlsaWaveOut() override;
  AlsaWaveOut(const AlsaWaveOut&) = delete;
  AlsaWaveOut& operator=(const AlsaWaveOut&) = delete;

  // 1 when the PCM opens at all (tried once, at the first call), else 0.
  int DeviceCount() override;
  bool Open(const sound::WaveFormat& format, sound::NoticeQueue& notices) override;
  bool IsOpen() const override;
  // The stream has no volume of its own: the device reports a volume
  // control and keeps the value it is given, so the player leaves the
  // desktop's volume alone.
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

  // Frames handed to ALSA since the last Open, and when the first of them
  // went (steady clock, nanoseconds; 0 before).
  std::uint64_t FramesHanded() const { return framesHanded_.load(); }
  std::int64_t FirstFramesAt() const { return firstFramesAt_.load(); }

 private:
  void Run();
  bool Feed();  // true when waiting for room in the stream
  void ReturnQueued();
  void Wake() { wake_.notify_one(); }

  std::string pcmName_;
  int deviceCount_ = -1;
  std::unique_ptr<alsa::Pcm> pcm_;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  sound::NoticeQueue* notices_ = nullptr;
  std::vector<sound::WaveHeader*> queued_;  // oldest first
  std::size_t headOffset_ = 0;               // bytes of the oldest block handed on
  std::uint64_t framesWritten_ = 0;          // since open or reset
  bool paused_ = false;
  bool clean_ = false;  // just reset: nothing handed on since
  bool quit_ = false;
  std::uint32_t volume_ = 0xFFFFFFFFu;
  std::atomic<std::uint64_t> framesHanded_{0};
  std::atomic<std::int64_t> firstFramesAt_{0};
};

// Plays one image at a time on a stream of its own, on a thread that closes
// the stream once the sound has played out.
class AlsaSimpleSound final : public sound::SimpleSoundPlayer {
 public:
  explicit AlsaSimpleSound(std::string pcmName = "default");
  ~AlsaSimpleSound() override;
  AlsaSimpleSound(const AlsaSimpleSound&) = delete;
  AlsaSimpleSound& operator=(const AlsaSimpleSound&) = delete;

  bool PlayImage(const std::uint8_t* image, std::size_t size) override;
  void Purge() override;

  // True while a sound plays (its thread has not ended).
  bool Playing() const { return playing_.load(); }

 private:
  void Run();

  std::string pcmName_;
  std::unique_ptr<alsa::Pcm> pcm_;
  std::thread thread_;
  std::vector<std::uint8_t> samples_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::atomic<bool> playing_{false};
};

// Streams open now in the process, of both kinds.
int AlsaOpenStreams();

}  // namespace vistello::sound
