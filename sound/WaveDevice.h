// The wave-out device as the player sees it: a format, blocks with their
// headers, completion notices delivered to a queue, and the simple sound
// player that plays a whole image on its own. Implementations: ALSA
// (alsa/AlsaWaveOut.h), waveOut (win32/WaveOutDevice.h), none (NoDevice.h) and an in-process recorder
// for tests (testing/TestWaveOut.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vistello::sound {

// The "fmt " record of a wave image; handed to the device unchanged.
struct WaveFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;
  friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

inline constexpr std::uint16_t kFormatPcm = 1;
inline constexpr std::uint16_t kFormatFloat = 3;

// The header in front of every block's samples. The device reads `data` and
// `bufferLength` of a block it was given and sets the flags; `user` is the
// player's abandoned mark, read by the feeder thread.
struct WaveHeader {
  static constexpr std::uint32_t kDone = 1;
  static constexpr std::uint32_t kPrepared = 2;
  static constexpr std::uint32_t kInQueue = 16;

  std::uint8_t* data = nullptr;
  std::uint32_t bufferLength = 0;
  std::atomic<std::uint32_t> user{0};
  std::atomic<std::uint32_t> flags{0};
};

struct WaveCaps {
  static constexpr std::uint32_t kVolume = 4;
  static constexpr std::uint32_t kLrVolume = 8;
  std::uint32_t support = 0;
};

// What a device tells the thread that fed it. `block` is set for Done only.
enum class WaveNotice : std::uint8_t { Opened, Closed, Done, Quit };
struct WaveMessage {
  WaveNotice kind = WaveNotice::Opened;
  WaveHeader* block = nullptr;
};

// Where a device posts its notices. Post may be called from any thread and
// never blocks.
class NoticeQueue {
 public:
  virtual ~NoticeQueue() = default;
  virtual void Post(const WaveMessage& message) = 0;
};

// One wave-out device, opened for one format at a time. All calls come from
// the GUI thread. While open, the device posts Opened once, Done for each
// written block once its samples have been handed on (also for every block a
// Reset returns unplayed), and Closed from Close. Nothing is posted to a
// queue after Close has returned.
class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;
  // How many devices there are; 0 means no sound output at all.
  virtual int DeviceCount() = 0;
  virtual bool Open(const WaveFormat& format, NoticeQueue& notices) = 0;
  virtual bool IsOpen() const = 0;
  virtual bool GetCaps(WaveCaps& caps) = 0;
  virtual bool Prepare(WaveHeader& block) = 0;
  virtual bool Unprepare(WaveHeader& block) = 0;
  // Queues a prepared block; its Done notice follows once it has been handed on.
  virtual bool Write(WaveHeader& block) = 0;
  virtual void Pause() = 0;
  virtual void Restart() = 0;
  // Stops at once, returns every queued block as done, position back to 0.
  virtual void Reset() = 0;
  // Bytes played since the device opened or was last reset.
  virtual std::uint64_t PositionBytes() = 0;
  // Low word left, high word right.
  virtual bool GetVolume(std::uint32_t& volume) = 0;
  virtual bool SetVolume(std::uint32_t volume) = 0;
  virtual void Close() = 0;
};

// Stands in for the system's simple sound player: plays one whole wave
// image on a stream of its own.
class SimpleSoundPlayer {
 public:
  virtual ~SimpleSoundPlayer() = default;
  // Starts the image and returns once it has been accepted (it then plays on
  // by itself); false when it cannot be played. A sound already playing is
  // stopped first. The image may be freed once the call has returned.
  virtual bool PlayImage(const std::uint8_t* image, std::size_t size) = 0;
  // Stops whatever it plays; returns at once when nothing plays.
  virtual void Purge() = 0;
};

}  // namespace vistello::sound
