/*
 * Plays queued wave blocks on an ALSA PCM stream from a feeder thread, and plays one whole image
 * through a second, simpler player. The caller opens the device, prepares blocks and writes them;
 * Write appends to queued_ under mutex_ and wakes the feeder, whose Run loop calls Feed to push
 * whole frames to the PCM and posts a Done notice as each block finishes. Members that touch
 * queued_, the notice queue or the stream state hold mutex_, and the feeder hands its lock to
 * pcm_->Wait while it sleeps. Close stops the thread before returning leftover blocks and posting
 * Closed. AlsaSimpleSound copies the samples and plays them on its own thread until they run out
 * or Purge cuts them off.
 */
#include "platform/AlsaWaveOut.h"

#include <algorithm>
#include <cstring>

#include "platform/AlsaPcm.h"
#include "sound/WaveImage.h"

namespace vistello::platform {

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

AlsaWaveOut::~AlsaWaveOut() { Close(); }

int AlsaWaveOut::DeviceCount() {
  // A negative count means not yet probed; the first probe's answer is kept for the object's life.
  if (deviceCount_ < 0) {
    alsa::SilenceErrors();
    snd_pcm_t* probe = nullptr;
    // Opened non-blocking, so a device held elsewhere gives 0 at once instead of stalling the
    // call.
    deviceCount_ = snd_pcm_open(&probe, pcmName_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0 ? 1 : 0;
    if (probe) snd_pcm_close(probe);
  }
  return deviceCount_;
}

bool AlsaWaveOut::Open(const sound::WaveFormat& format, sound::NoticeQueue& notices) {
  if (IsOpen()) return false;
  // The stream is opened before the lock is taken; on failure no state changes and IsOpen stays
  // false.
  if (!pcm_->Open(pcmName_, format, kDeviceLatencyUs)) return false;
  {
    std::lock_guard lock(mutex_);
    // A non-null notices_ is what marks the device open for every other member.
    notices_ = &notices;
    queued_.clear();
    headOffset_ = 0;
    framesWritten_ = 0;
    paused_ = false;
    quit_ = false;
    // Reset to its maximum on each open; in this file volume_ is only stored and reported, never
    // applied to samples.
    volume_ = 0xFFFFFFFFu;
    framesHanded_.store(0);
    // Posted under the lock and before the feeder exists, so Opened always precedes any Done.
    notices.Post({WaveNotice::Opened, nullptr});
  }
  thread_ = std::thread([this] { Run(); });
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
  // Preparing only sets a flag; a null buffer is accepted only with zero length.
  if (!block.data && block.bufferLength > 0) return false;
  block.flags.fetch_or(WaveHeader::kPrepared);
  return true;
}

bool AlsaWaveOut::Unprepare(WaveHeader& block) {
  // A block still in the queue cannot be unprepared, since the feeder may yet read it.
  if (block.flags.load() & WaveHeader::kInQueue) return false;
  block.flags.fetch_and(~WaveHeader::kPrepared);
  return true;
}

bool AlsaWaveOut::Write(WaveHeader& block) {
  std::lock_guard lock(mutex_);
  const std::uint32_t flags = block.flags.load();
  // Refused when closed, unprepared or already queued, so one block is never in queued_ twice.
  if (!notices_ || !(flags & WaveHeader::kPrepared) || (flags & WaveHeader::kInQueue)) return false;
  // Done is cleared so the caller can wait on this block again.
  block.flags.fetch_and(~WaveHeader::kDone);
  block.flags.fetch_or(WaveHeader::kInQueue);
  queued_.push_back(&block);
  pcm_->Wake();
  return true;
}

void AlsaWaveOut::Pause() {
  std::lock_guard lock(mutex_);
  if (!notices_) return;
  paused_ = true;
  // The hardware is paused only when running and able to; otherwise paused_ alone stops Feed, and
  // what the device already holds plays out.
  if (snd_pcm_state(pcm_->Get()) == SND_PCM_STATE_RUNNING && pcm_->CanPause()) snd_pcm_pause(pcm_->Get(), 1);
}

void AlsaWaveOut::Restart() {
  std::lock_guard lock(mutex_);
  if (!notices_) return;
  paused_ = false;
  if (snd_pcm_state(pcm_->Get()) == SND_PCM_STATE_PAUSED) snd_pcm_pause(pcm_->Get(), 0);
  // Woken so Feed notices paused_ is false and resumes writing.
  pcm_->Wake();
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
  // Drop discards what the device holds; prepare makes the stream accept writes again.
  snd_pcm_drop(pcm_->Get());
  snd_pcm_prepare(pcm_->Get());
  ReturnQueued();
  // Zeroed so PositionBytes counts from the reset.
  framesWritten_ = 0;
  paused_ = false;
  pcm_->Wake();
}

std::uint64_t AlsaWaveOut::PositionBytes() {
  std::lock_guard lock(mutex_);
  if (!notices_) return 0;
  const auto delay = static_cast<std::uint64_t>(pcm_->Delay());
  // Frames handed over minus frames still waiting in the device, clamped at 0: 48000 written with
  // a delay of 4800 at 4 bytes a frame gives 172800.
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
  {
    std::lock_guard lock(mutex_);
    if (!notices_) return;
    // The lock is released before the join because the feeder needs it to see quit_.
    quit_ = true;
    pcm_->Wake();
  }
  thread_.join();
  std::lock_guard lock(mutex_);
  // Only after the join, so no Done from Feed can race the blocks returned here; notices_ is
  // cleared last, after Closed.
  ReturnQueued();
  pcm_->Close();
  notices_->Post({WaveNotice::Closed, nullptr});
  notices_ = nullptr;
}

// Runs under the lock; true means the PCM had no room and the caller should wait for it, false
// means nothing is left to write.
bool AlsaWaveOut::Feed() {
  for (;;) {
    if (paused_ || queued_.empty()) {
      if (!paused_) pcm_->StartIfHolding();  // a sound shorter than the start threshold
      return false;
    }
    WaveHeader* head = queued_.front();
    const std::size_t frameBytes = pcm_->FrameBytes();
    // Only whole frames go out: 10 bytes left with 4-byte frames gives 2 frames, and the last 2
    // bytes are dropped.
    const std::size_t frames = (head->bufferLength - headOffset_) / frameBytes;
    if (frames > 0) {
      const long n = pcm_->Write(head->data + headOffset_, frames);
      // No room now; Run waits for the device before trying again.
      if (n == 0) return true;
      if (n < 0) {
        // The stream is gone: give the blocks back so the player moves on.
        ReturnQueued();
        return false;
      }
      headOffset_ += static_cast<std::size_t>(n) * frameBytes;
      framesWritten_ += static_cast<std::uint64_t>(n);
      framesHanded_.fetch_add(static_cast<std::uint64_t>(n));
      // A short write leaves the block at the head with headOffset_ advanced, and the loop retries
      // the rest.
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
    // forRoom tells Wait whether to watch for room in the device or only for a Wake; -1 waits
    // without a timeout.
    const bool forRoom = Feed();
    pcm_->Wait(forRoom, -1, &lock);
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
  // Any previous sound is stopped and its thread joined before samples_ and thread_ are reused.
  Purge();
  const sound::WaveScan scan = sound::ScanWave(image, size);
  // Refuses an image that fails to parse, has no data chunk, or has no sample bytes present.
  if (scan.result != sound::WaveParse::Ok || !scan.hasData || scan.dataPresent == 0) return false;
  if (!pcm_->Open(pcmName_, scan.format, kSimpleLatencyUs)) return false;
  // The samples are copied, so the caller's image need not outlive the playback.
  samples_.assign(image + scan.dataOffset, image + scan.dataOffset + scan.dataPresent);
  quit_.store(false);
  playing_.store(true);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void AlsaSimpleSound::Purge() {
  // Nothing to do when no thread was started or it was already joined.
  if (!thread_.joinable()) return;
  quit_.store(true);
  pcm_->Wake();
  thread_.join();
  pcm_->Close();
}

void AlsaSimpleSound::Run() {
  const std::size_t frameBytes = pcm_->FrameBytes();
  // A trailing partial frame in the data is never written.
  const std::size_t total = samples_.size() / frameBytes;
  std::size_t done = 0;
  while (!quit_.load() && done < total) {
    const long n = pcm_->Write(samples_.data() + done * frameBytes, total - done);
    if (n < 0) break;
    if (n == 0) {
      // No room: wait for it; Purge's Wake ends the wait so quit_ is seen.
      pcm_->Wait(true, -1);
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
  // Let it play out; a purge cuts it off.
  if (!quit_.load()) pcm_->StartIfHolding();
  while (!quit_.load()) {
    const long delay = pcm_->Delay();
    if (delay <= 0) break;
    // Remaining delay in milliseconds, polled at most every 20 ms: 4410 frames at 44100 Hz is 100
    // ms, waited in 20 ms steps.
    const long ms = delay * 1000L / static_cast<long>(std::max(1u, pcm_->Rate()));
    pcm_->Wait(false, static_cast<int>(std::clamp(ms, 1L, 20L)));
  }
  pcm_->Close();
  // Cleared only after the stream is closed.
  playing_.store(false);
}

}  // namespace vistello::platform
