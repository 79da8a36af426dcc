// An in-process wave-out device for tests and fuzzing: records every call,
// keeps written blocks queued until the test completes them, and fails the
// operations a test asks it to. Safe to drive from several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "sound/WaveDevice.h"

namespace vistello::sound::testing {

class TestWaveOut final : public WaveOutDevice {
 public:
  enum class Op { Open, Caps, Prepare, Unprepare, Write, Pause, Restart, Reset, Position, GetVolume, SetVolume, Close };
  struct Call {
    explicit Call(Op o, WaveHeader* b = nullptr, std::uint32_t len = 0, std::uint32_t v = 0, WaveFormat f = {})
        : op(o), block(b), length(len), value(v), format(f) {}
    Op op;
    WaveHeader* block = nullptr;
    std::uint32_t length = 0;   // Write: bytes in the block
    std::uint32_t value = 0;    // SetVolume: the volume
    WaveFormat format;          // Open
    std::vector<std::uint8_t> bytes;  // Write, when keeping bytes
  };

  struct Config {
    int count = 1;
    bool failOpen = false;
    bool failCaps = false;
    int failPrepareAt = -1;  // 0-based among the Prepare calls of one opening
    WaveCaps caps{WaveCaps::kVolume | WaveCaps::kLrVolume};
    std::uint32_t volume = 0xFFFFFFFFu;
    bool keepBytes = false;  // copy every written block into its Call
    bool record = true;      // false: keep no Call list (fuzzing)
  };

  TestWaveOut() = default;
  explicit TestWaveOut(Config config) : config_(std::move(config)) {}

  // Called with each written block, on the writing thread.
  void OnWrite(std::function<void(const WaveHeader&)> observer);

  // The test's side: marks the oldest queued block done and posts its
  // notice. False when nothing is queued.
  bool CompleteNext();
  int Queued() const;
  std::vector<Call> Calls() const;
  int CountOf(Op op) const;
  std::vector<std::uint32_t> WrittenLengths() const;
  void ClearCalls();
  int Opens() const;
  std::uint32_t Volume() const;

  int DeviceCount() override { return config_.count; }
  bool Open(const WaveFormat& format, NoticeQueue& notices) override;
  bool IsOpen() const override;
  bool GetCaps(WaveCaps& caps) override;
  bool Prepare(WaveHeader& block) override;
  bool Unprepare(WaveHeader& block) override;
  bool Write(WaveHeader& block) override;
  void Pause() override;
  void Restart() override;
  void Reset() override;
  std::uint64_t PositionBytes() override;
  bool GetVolume(std::uint32_t& volume) override;
  bool SetVolume(std::uint32_t volume) override;
  void Close() override;

 private:
  void Record(Call call);

  Config config_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::function<void(const WaveHeader&)> onWrite_;
  NoticeQueue* notices_ = nullptr;
  std::vector<WaveHeader*> queued_;  // oldest first; reused without allocating
  std::uint64_t position_ = 0;
  std::uint32_t volume_ = 0;
  int prepares_ = 0;
  int opens_ = 0;
};

}  // namespace vistello::sound::testing
