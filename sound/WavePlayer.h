// The wave player: one sound at a time from a RIFF/WAVE image, copied once
// and streamed to the wave-out device in two alternating blocks of two
// seconds each. One feeder thread per device opening receives the device's
// notices and has each refill run on the GUI thread; everything else runs on
// the GUI thread, which is the thread that created the player.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/GuiHandoff.h"
#include "sound/WaveDevice.h"
#include "sound/WaveImage.h"

namespace vistello::sound {

enum class PlayerState { Idle, Playing, Stopped };

// Told, on a feeder thread, when a sound has been queued to its end (or its
// blocks came back abandoned). Must not block.
class SoundEndListener {
 public:
  virtual ~SoundEndListener() = default;
  virtual void SoundEnded() = 0;
};

class WavePlayer {
 public:
  static constexpr std::size_t kInitialBlockSize = 22050;
  // Blocks larger than this are refused like a failed allocation: two
  // seconds of 8 channels of 32-bit samples at 768 kHz stay below it.
  static constexpr std::size_t kMaxBlockSize = std::size_t{64} << 20;
  static constexpr std::uint16_t kInitialVolume = 0x8000;
  // A closed device's block allocations up to this size are kept for the
  // next opening instead of going back to the heap.
  static constexpr std::size_t kMaxKeptBlock = std::size_t{2} << 20;

  // Counts the devices once. The device, the simple sound
  // player and the hand-off must outlive the player; `owner` may be null.
  WavePlayer(WaveOutDevice& device, SimpleSoundPlayer& simple, GuiHandoff& gui, SoundEndListener* owner = nullptr);
  ~WavePlayer();
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Stops what plays and starts `image` from its beginning. False only when
  // the image is refused (ParseWave not Ok); true with no device, after
  // Shutdown, and when the device could not be opened.
  bool PlayWave(const std::uint8_t* image, std::size_t size);

  WaveParse ParseWave(const std::uint8_t* image, std::size_t size);
  // passes >= 0 sets the pass count (0 repeats without end); -1 keeps it.
  void StartPlayback(int passes);
  void StopPlayback();
  void CloseDevice();
  void SetVolume(std::uint16_t left, std::uint16_t right);
  void WriteNextBlock();

  // Stops and closes the device and ends every feeder thread; returns
  // within milliseconds even while a sound plays. Later requests do nothing
  // and succeed. The destructor calls it.
  void Shutdown();

  // Sample copies larger than this fail as NoMemory (tests lower it).
  void SetSampleLimit(std::size_t bytes) { sampleLimit_ = bytes; }

  int DeviceCount() const { return deviceCount_; }
  bool IsOpen() const { return current_ != nullptr; }
  PlayerState State() const { return state_; }
  int PassCount() const { return passCount_; }
  std::uint64_t WritePosition() const { return writePos_.load(); }
  std::uint64_t PlayPosition() const { return playPos_; }
  std::uint64_t DataLength() const { return dataLength_.load(); }
  std::size_t BlockSize() const { return blockSize_; }
  const WaveFormat& Format() const { return format_; }
  std::uint16_t VolumeLeft() const { return volumeLeft_; }
  std::uint16_t VolumeRight() const { return volumeRight_; }
  // Feeder threads that have not ended their loop.
  int LiveFeeders() const { return liveFeeders_.load(); }
  // Device openings whose blocks are still kept (the current one included).
  std::size_t KeptOpenings() const { return retired_.size() + (current_ ? 1 : 0); }

 private:
  class Opening;
  // Raw block memory: a header and the samples in one allocation.
  using BlockUnit = std::max_align_t;
  struct BlockMemory {
    std::unique_ptr<BlockUnit[]> units;
    std::size_t count = 0;
  };

  bool Open(bool startFeeder);
  void StartFeeder();
  void OnRefill(Opening* from);
  void OnDeviceClosed(Opening* from);
  void ReapEnded();
  void FeederEnded();
  BlockMemory TakeBlockMemory(std::size_t units);
  void KeepBlockMemory(BlockMemory memory);

  WaveOutDevice& device_;
  SimpleSoundPlayer& simple_;
  GuiHandoff& gui_;
  SoundEndListener* owner_;
  int deviceCount_ = 0;

  WaveFormat format_;
  std::unique_ptr<std::uint8_t[]> samples_;
  std::size_t samplesPresent_ = 0;  // the rest of the data length is silence
  std::size_t sampleLimit_ = std::size_t{256} << 20;
  std::size_t blockSize_ = kInitialBlockSize;
  int nextBlock_ = 0;
  std::uint64_t playPos_ = 0;
  int passCount_ = 1;
  WaveCaps caps_;
  std::uint16_t volumeLeft_ = kInitialVolume;
  std::uint16_t volumeRight_ = kInitialVolume;
  std::uint32_t savedVolume_ = 0;
  bool haveSavedVolume_ = false;
  PlayerState state_ = PlayerState::Idle;
  bool shutDown_ = false;

  // Read by the feeder threads while the GUI thread writes them.
  std::atomic<std::uint64_t> writePos_{0};
  std::atomic<std::uint64_t> dataLength_{0};
  std::atomic<bool> terminating_{false};
  std::atomic<int> liveFeeders_{0};

  // The open device's blocks, queue and feeder. A closed device's opening is
  // kept, blocks included, until its feeder has ended: completion notices
  // for those blocks may still be on their way to it.
  std::array<BlockMemory, 2> spareBlocks_;
  std::unique_ptr<Opening> current_;
  std::vector<std::unique_ptr<Opening>> retired_;
  std::mutex endedMutex_;
  std::condition_variable endedCv_;
};

}  // namespace vistello::sound
