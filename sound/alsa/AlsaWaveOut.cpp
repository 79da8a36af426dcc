#include "sound/alsa/AlsaWaveOut.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "sound/alsa/AlsaApi.h"
#include "sound/alsa/AlsaPcm.h"
#include "sound/WaveImage.h"

namespace vistello::sound {

using sound::WaveHeader;
using sound::WaveMessage;
using sound::WaveNotice;

namespace {

// Enough buffer to ride out a busy GUI thread, short enough that a cut-off
// is heard at once.
constexpr unsigned kDeviceLatencyUs = 100000;

}  // namespace

int AlsaOpenStreams() { return alsa::OpenStreams(); }

// ---- wave-out device ----

AlsaWaveOut::AlsaWaveOut(std::string pcmName) : pcmName_(std::move(pcmName)), pcm_(std::make_unique<alsa::Pcm>()) {
  queued_.reserve(4);
}

AlsaWaveOut::~AlsaWaveOut() {
  Close();
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  Wake();
  if (thread_.joinable()) thread_.join();
}

int AlsaWaveOut::DeviceCount() {
  if (deviceCount_ < 0) {
    alsa::SilenceErrors();
    snd_pcm_t* probe = nullptr;
    const alsa::AlsaApi* api = alsa::Alsa();
    deviceCount_ = api && api->pcm_open(&probe, pcmName_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0 ? 1 : 0;
    if (probe) api->pcm_close(probe);
  }
  return deviceCount_;
}

bool AlsaWaveOut::Open(const sound::WaveFormat& format, sound::NoticeQueue& notices) {
  if (IsOpen()) return false;
  if (!pcm_->Open(pcmName_, format, kDeviceLatencyUs)) return false;
  {
    std::lock_guard lock(mutex_);
    notices_ = &notices;
    queued_.clear();
    headOffset_ = 0;
    framesWritten_ = 0;
    paused_ = false;
    clean_ = true;
    volume_ = 0xFFFFFFFFu;
    framesHanded_.store(0);
    firstFramesAt_.store(0);
    notices.Post({WaveNotice::Opened, nullptr});
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  return true;
}

bool AlsaWaveOut::IsOpen() const {
  std::lock_guard lock(mutex_);
  return notices_ != nullptr;
}

bool AlsaWaveOut::GetCaps(sound::WaveCaps& caps) {
  if (!IsOpen()) return false;
  caps.support = sound::WaveCaps::kVolume | sound::WaveCaps::kLrVolume;
  return true;
}

bool AlsaWaveOut::Prepare(WaveHeader& block) {
  if (!block.data && block.bufferLength > 0) return false;
  block.flags.fetch_or(WaveHeader::kPrepared);
  return true;
}

bool AlsaWaveOut::Unprepare(WaveHeader& block) {
  if (block.flags.load() & WaveHeader::kInQueue) return false;
  block.flags.fetch_and(~WaveHeader::kPrepared);
  return true;
}

bool AlsaWaveOut::Write(WaveHeader& block) {
  std::lock_guard lock(mutex_);
  const std::uint32_t flags = block.flags.load();
  if (!notices_ || !(flags & WaveHeader::kPrepared) || (flags & WaveHeader::kInQueue)) return false;
  block.flags.fetch_and(~WaveHeader::kDone);
  block.flags.fetch_or(WaveHeader::kInQueue);
  queued_.push_back(&block);
  // Paused (as between the writes of a start), the thread has nothing to do.
  if (!paused_) Wake();
  return true;
}

void AlsaWaveOut::Pause() {
  std::lock_guard lock(mutex_);
  if (!notices_) return;
  paused_ = true;
  pcm_->SetPaused(true);
}

void AlsaWaveOut::Restart() {
  std::lock_guard lock(mutex_);
  if (!notices_) return;
  paused_ = false;
  pcm_->SetPaused(false);
  // The first frames go out at once, not when the device thread next runs;
  // it takes over from there.
  Feed();
  Wake();
}

// Under the lock: every queued block goes back as done, in order.
void AlsaWaveOut::ReturnQueued() {
  for (WaveHeader* b : queued_) {
    b->flags.fetch_and(~WaveHeader::kInQueue);
    b->flags.fetch_or(WaveHeader::kDone);
    if (notices_) notices_->Post({WaveNotice::Done, b});
  }
  queued_.clear();
  headOffset_ = 0;
}

void AlsaWaveOut::Reset() {
  std::lock_guard lock(mutex_);
  if (!notices_) return;
  // A stream that has taken nothing since it was opened or reset has
  // nothing to drop.
  if (!clean_) {
    pcm_->DropAndPrepare();
    clean_ = true;
  }
  ReturnQueued();
  framesWritten_ = 0;
  paused_ = false;
}

std::uint64_t AlsaWaveOut::PositionBytes() {
  std::lock_guard lock(mutex_);
  if (!notices_) return 0;
  const auto delay = static_cast<std::uint64_t>(pcm_->Delay());
  const std::uint64_t played = framesWritten_ > delay ? framesWritten_ - delay : 0;
  return played * pcm_->FrameBytes();
}

bool AlsaWaveOut::GetVolume(std::uint32_t& volume) {
  std::lock_guard lock(mutex_);
  if (!notices_) return false;
  volume = volume_;
  return true;
}

bool AlsaWaveOut::SetVolume(std::uint32_t volume) {
  std::lock_guard lock(mutex_);
  if (!notices_) return false;
  volume_ = volume;
  return true;
}

void AlsaWaveOut::Close() {
  // The device thread touches the stream only under the lock and never
  // waits on it, so it can be closed here without waiting for the thread.
  std::lock_guard lock(mutex_);
  if (!notices_) return;
  ReturnQueued();
  pcm_->Close();
  notices_->Post({WaveNotice::Closed, nullptr});
  notices_ = nullptr;
}

bool AlsaWaveOut::Feed() {
  for (;;) {
    if (paused_ || queued_.empty()) {
      if (!paused_) pcm_->StartIfHolding();  // a sound shorter than the start threshold
      return false;
    }
    WaveHeader* head = queued_.front();
    const std::size_t frameBytes = pcm_->FrameBytes();
    const std::size_t frames = (head->bufferLength - headOffset_) / frameBytes;
    if (frames > 0) {
      const long n = pcm_->Write(head->data + headOffset_, frames);
      if (n == 0) return true;
      if (n < 0) {
        // The stream is gone: give the blocks back so the player moves on.
        ReturnQueued();
        return false;
      }
      clean_ = false;
      headOffset_ += static_cast<std::size_t>(n) * frameBytes;
      framesWritten_ += static_cast<std::uint64_t>(n);
      if (framesHanded_.fetch_add(static_cast<std::uint64_t>(n)) == 0)
        firstFramesAt_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
      if (static_cast<std::size_t>(n) < frames) continue;
    }
    // All whole frames of the block are handed on (a stray partial frame at
    // its end is dropped).
    queued_.erase(queued_.begin());
    headOffset_ = 0;
    head->flags.fetch_and(~WaveHeader::kInQueue);
    head->flags.fetch_or(WaveHeader::kDone);
    notices_->Post({WaveNotice::Done, head});
  }
}

void AlsaWaveOut::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (notices_ && Feed()) {
      wake_.wait_for(lock, pcm_->TimeToRoom());
    } else {
      wake_.wait(lock);
    }
  }
}

// ---- simple sound player ----

namespace {
constexpr unsigned kSimpleLatencyUs = 100000;
}

AlsaSimpleSound::AlsaSimpleSound(std::string pcmName)
    : pcmName_(std::move(pcmName)), pcm_(std::make_unique<alsa::Pcm>()) {}

AlsaSimpleSound::~AlsaSimpleSound() { Purge(); }

bool AlsaSimpleSound::PlayImage(const std::uint8_t* image, std::size_t size) {
  Purge();
  const sound::WaveScan scan = sound::ScanWave(image, size);
  if (scan.result != sound::WaveParse::Ok || !scan.hasData || scan.dataPresent == 0) return false;
  if (!pcm_->Open(pcmName_, scan.format, kSimpleLatencyUs)) return false;
  samples_.assign(image + scan.dataOffset, image + scan.dataOffset + scan.dataPresent);
  quit_ = false;
  playing_.store(true);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void AlsaSimpleSound::Purge() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
  pcm_->Close();
}

void AlsaSimpleSound::Run() {
  const std::size_t frameBytes = pcm_->FrameBytes();
  const std::size_t total = samples_.size() / frameBytes;
  std::size_t done = 0;
  std::unique_lock lock(mutex_);
  while (!quit_ && done < total) {
    const long n = pcm_->Write(samples_.data() + done * frameBytes, total - done);
    if (n < 0) break;
    if (n == 0) {
      wake_.wait_for(lock, pcm_->TimeToRoom());
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
  // Let it play out; a purge cuts it off.
  if (!quit_) pcm_->StartIfHolding();
  while (!quit_) {
    const long delay = pcm_->Delay();
    if (delay <= 0) break;
    const long long us = delay * 1000000LL / std::max(1u, pcm_->Rate());
    wake_.wait_for(lock, std::chrono::microseconds(std::clamp<long long>(us, 1000, 20000)));
  }
  pcm_->Close();
  playing_.store(false);
}

}  // namespace vistello::sound
