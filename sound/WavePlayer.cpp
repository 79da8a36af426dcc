#include "sound/WavePlayer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

namespace vistello::sound {

// One device opening: the two blocks, the queue the device posts to, and the
// feeder thread that reads it.
class WavePlayer::Opening final : public NoticeQueue {
 public:
  explicit Opening(WavePlayer& player) : player_(player) {}
  ~Opening() override {
    if (thread_.joinable()) thread_.join();
    for (int i = 0; i < 2; ++i) {
      if (headers_[i]) headers_[i]->~WaveHeader();
      player_.KeepBlockMemory(std::move(memory_[i]));
    }
  }

  // One allocation per block: the header, then the samples.
  bool AllocateBlock(int i, std::size_t blockSize) {
    const std::size_t units = (sizeof(WaveHeader) + blockSize + sizeof(Unit) - 1) / sizeof(Unit);
    memory_[i] = player_.TakeBlockMemory(units);
    if (!memory_[i].units) return false;
    headers_[i] = new (memory_[i].units.get()) WaveHeader;
    headers_[i]->data = reinterpret_cast<std::uint8_t*>(memory_[i].units.get()) + sizeof(WaveHeader);
    headers_[i]->bufferLength = static_cast<std::uint32_t>(blockSize);
    return true;
  }
  WaveHeader* Block(int i) const { return headers_[i]; }
  void MarkAbandoned() {
    for (WaveHeader* h : headers_)
      if (h) h->user.store(1);
  }

  void Post(const WaveMessage& message) override {
    {
      std::lock_guard lock(mutex_);
      // The queue holds at most the open notice, one notice per block in
      // flight, the close notice and the quit request.
      if (count_ == ring_.size()) return;
      ring_[(head_ + count_) % ring_.size()] = message;
      ++count_;
    }
    arrived_.notify_one();
  }

  void Start() {
    started_ = true;
    thread_ = std::thread([this] { Run(); });
  }
  bool Started() const { return started_; }
  bool Ended() const { return ended_.load(); }
  void AskToEnd() {
    askedToEnd_.store(true);
    Post({WaveNotice::Quit, nullptr});
  }

 private:
  using Unit = BlockUnit;

  WaveMessage Wait() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return count_ > 0; });
    const WaveMessage m = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return m;
  }

  struct Call {
    WavePlayer* player;
    Opening* from;
  };
  static void RefillThunk(void* c) {
    auto* call = static_cast<Call*>(c);
    call->player->OnRefill(call->from);
  }
  static void ClosedThunk(void* c) {
    auto* call = static_cast<Call*>(c);
    call->player->OnDeviceClosed(call->from);
  }

  // The feeder thread: waits for the device's notices and refills its blocks.
  void Run() {
    WavePlayer& p = player_;
    Call call{&p, this};
    bool done = false;
    while (!done && !askedToEnd_.load() && !p.terminating_.load()) {
      const WaveMessage m = Wait();
      switch (m.kind) {
        case WaveNotice::Opened: break;
        case WaveNotice::Quit: done = true; break;
        case WaveNotice::Closed:
          p.gui_.RunOnGuiThread(&ClosedThunk, &call);
          done = true;
          break;
        case WaveNotice::Done:
          if (p.writePos_.load() >= p.dataLength_.load() || (m.block && m.block->user.load() != 0)) {
            if (p.owner_) p.owner_->SoundEnded();
            done = true;
          } else {
            p.gui_.RunOnGuiThread(&RefillThunk, &call);
          }
          break;
      }
    }
    {
      std::lock_guard lock(mutex_);
      head_ = 0;
      count_ = 0;
    }
    ended_.store(true);
    p.FeederEnded();
  }

  WavePlayer& player_;
  std::array<BlockMemory, 2> memory_;
  std::array<WaveHeader*, 2> headers_{};

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::array<WaveMessage, 32> ring_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;

  std::thread thread_;
  bool started_ = false;
  std::atomic<bool> askedToEnd_{false};
  std::atomic<bool> ended_{false};
};

WavePlayer::WavePlayer(WaveOutDevice& device, SimpleSoundPlayer& simple, GuiHandoff& gui, SoundEndListener* owner)
    : device_(device), simple_(simple), gui_(gui), owner_(owner) {
  deviceCount_ = device_.DeviceCount();
}

WavePlayer::~WavePlayer() { Shutdown(); }

bool WavePlayer::PlayWave(const std::uint8_t* image, std::size_t size) {
  if (deviceCount_ == 0 || shutDown_) return true;
  if (ParseWave(image, size) != WaveParse::Ok) return false;
  StartPlayback(-1);
  return true;
}

WaveParse WavePlayer::ParseWave(const std::uint8_t* image, std::size_t size) {
  if (deviceCount_ == 0) return WaveParse::Ok;
  try {
    if (IsOpen()) StopPlayback();
    writePos_.store(0);
    playPos_ = 0;
    CloseDevice();
    samples_.reset();
    samplesPresent_ = 0;
    dataLength_.store(0);
    // A sound without a format of its own must not play in the last one's.
    format_ = WaveFormat{};

    const WaveScan scan = ScanWave(image, size);
    if (scan.result != WaveParse::Ok) return scan.result;
    format_ = scan.format;
    if (scan.hasData) {
      // Only the bytes present are copied; the rest of the stated length
      // plays as silence, so a corrupt size costs no memory.
      if (scan.dataPresent > sampleLimit_) return WaveParse::NoMemory;
      if (scan.dataPresent > 0) {
        samples_.reset(new (std::nothrow) std::uint8_t[scan.dataPresent]);
        if (!samples_) return WaveParse::NoMemory;
        std::memcpy(samples_.get(), image + scan.dataOffset, scan.dataPresent);
      }
      samplesPresent_ = scan.dataPresent;
      dataLength_.store(scan.dataSize);
    }
    blockSize_ = 2 * static_cast<std::size_t>(format_.avgBytesPerSec);
    passCount_ = 1;
    return WaveParse::Ok;
  } catch (...) {
    return WaveParse::Failed;
  }
}

void WavePlayer::StartPlayback(int passes) {
  if (IsOpen() || shutDown_) return;
  if (!Open(false)) return;
  if (passes >= 0) {
    passCount_ = passes;
  } else if (passCount_ == -1) {
    passCount_ = 1;
  }
  playPos_ += device_.PositionBytes();
  writePos_.store(playPos_);
  device_.Pause();
  WriteNextBlock();
  WriteNextBlock();
  nextBlock_ = 0;
  device_.Restart();
  state_ = PlayerState::Playing;
  // Started once the first samples are on their way: the queue holds any
  // notice that comes before. Earlier openings are freed after that too.
  StartFeeder();
  ReapEnded();
}

void WavePlayer::StopPlayback() {
  if (!IsOpen()) return;
  device_.Pause();
  current_->MarkAbandoned();
  device_.Reset();
  CloseDevice();
  state_ = PlayerState::Stopped;
}

bool WavePlayer::Open(bool startFeeder) {
  if (deviceCount_ == 0 || shutDown_) return false;
  if (IsOpen()) return true;
  simple_.Purge();

  auto opening = std::make_unique<Opening>(*this);
  if (!device_.Open(format_, *opening)) return false;
  // Anything failing from here on releases the device and the blocks at once.
  bool ok = device_.GetCaps(caps_) && blockSize_ <= kMaxBlockSize;
  int prepared = 0;
  for (int i = 0; ok && i < 2; ++i) {
    ok = opening->AllocateBlock(i, blockSize_) && device_.Prepare(*opening->Block(i));
    if (ok) ++prepared;
  }
  if (!ok) {
    for (int i = 0; i < prepared; ++i) device_.Unprepare(*opening->Block(i));
    device_.Close();
    return false;
  }

  nextBlock_ = 0;
  haveSavedVolume_ = device_.GetVolume(savedVolume_);
  current_ = std::move(opening);
  SetVolume(volumeLeft_, volumeRight_);
  if (startFeeder) StartFeeder();
  return true;
}

void WavePlayer::StartFeeder() {
  if (!current_ || current_->Started()) return;
  liveFeeders_.fetch_add(1);
  current_->Start();
}

void WavePlayer::CloseDevice() {
  state_ = PlayerState::Idle;
  if (!IsOpen()) return;
  if (haveSavedVolume_) device_.SetVolume(savedVolume_);
  current_->MarkAbandoned();
  device_.Reset();
  for (int i = 0; i < 2; ++i) device_.Unprepare(*current_->Block(i));
  device_.Close();
  retired_.push_back(std::move(current_));
  const std::uint64_t length = dataLength_.load();
  if (length > 0 && writePos_.load() >= length) playPos_ = 0;
}

void WavePlayer::SetVolume(std::uint16_t left, std::uint16_t right) {
  volumeLeft_ = left;
  volumeRight_ = right;
  // Devices with a volume control of their own keep the volume they have.
  if (IsOpen() && !(caps_.support & WaveCaps::kVolume))
    device_.SetVolume(static_cast<std::uint32_t>(left) | (static_cast<std::uint32_t>(right) << 16));
}

void WavePlayer::WriteNextBlock() {
  if (!IsOpen() || terminating_.load()) return;
  WaveHeader& block = *current_->Block(nextBlock_);
  nextBlock_ = 1 - nextBlock_;

  const std::uint64_t pos = writePos_.load();
  const std::uint64_t length = dataLength_.load();
  if (pos >= length) return;
  const bool last = pos + blockSize_ >= length;
  const std::uint64_t n = last ? length - pos : blockSize_;
  if (n == 0) return;

  bool rewind = false;
  if (last) {
    if (passCount_ == 1 || passCount_ < 0) {
      passCount_ = -1;
    } else {
      rewind = true;
      if (passCount_ != 0) --passCount_;
    }
  }

  // Samples beyond the bytes the image held are silence.
  const std::uint64_t fromCopy = pos < samplesPresent_ ? std::min<std::uint64_t>(n, samplesPresent_ - pos) : 0;
  if (fromCopy > 0) std::memcpy(block.data, samples_.get() + pos, static_cast<std::size_t>(fromCopy));
  if (fromCopy < n) std::memset(block.data + fromCopy, 0, static_cast<std::size_t>(n - fromCopy));
  writePos_.store(rewind ? 0 : pos + n);

  block.bufferLength = static_cast<std::uint32_t>(n);
  block.flags.fetch_and(~WaveHeader::kDone);
  device_.Write(block);
}

void WavePlayer::OnRefill(Opening* from) {
  // A refill asked for by the feeder of a device closed since must not write
  // into the blocks of the sound that followed.
  if (from != current_.get()) return;
  WriteNextBlock();
}

void WavePlayer::OnDeviceClosed(Opening* from) {
  if (!IsOpen()) {
    state_ = PlayerState::Idle;
  } else if (from == current_.get() && !terminating_.load() && device_.PositionBytes() >= dataLength_.load()) {
    CloseDevice();
    playPos_ = 0;
    writePos_.store(0);
  }
}

void WavePlayer::FeederEnded() {
  {
    std::lock_guard lock(endedMutex_);
    liveFeeders_.fetch_sub(1);
  }
  endedCv_.notify_all();
}

WavePlayer::BlockMemory WavePlayer::TakeBlockMemory(std::size_t units) {
  for (BlockMemory& spare : spareBlocks_) {
    if (spare.units && spare.count >= units) return std::exchange(spare, BlockMemory{});
  }
  BlockMemory fresh;
  fresh.units.reset(new (std::nothrow) BlockUnit[units]);
  if (fresh.units) fresh.count = units;
  return fresh;
}

void WavePlayer::KeepBlockMemory(BlockMemory memory) {
  if (!memory.units || memory.count * sizeof(BlockUnit) > kMaxKeptBlock) return;
  for (BlockMemory& spare : spareBlocks_) {
    if (!spare.units || spare.count < memory.count) {
      std::swap(spare, memory);
      if (!memory.units) return;
    }
  }
}

void WavePlayer::ReapEnded() {
  std::erase_if(retired_, [](const std::unique_ptr<Opening>& o) { return !o->Started() || o->Ended(); });
}

void WavePlayer::Shutdown() {
  if (shutDown_) return;
  terminating_.store(true);
  if (IsOpen()) {
    device_.Pause();
    current_->MarkAbandoned();
    device_.Reset();
    CloseDevice();
  }
  shutDown_ = true;
  for (auto& o : retired_)
    if (o->Started() && !o->Ended()) o->AskToEnd();
  // A feeder may be waiting for the GUI thread, which is this one: run what
  // it waits for until every feeder has ended.
  for (;;) {
    gui_.RunPending();
    std::unique_lock lock(endedMutex_);
    if (liveFeeders_.load() == 0) break;
    endedCv_.wait_for(lock, std::chrono::milliseconds(2));
  }
  retired_.clear();
}

}  // namespace vistello::sound
