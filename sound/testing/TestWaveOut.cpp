/*
 * Implements a scripted wave-out device: each override records a Call under one mutex and then
 * acts as Config says. Written blocks wait in queued_ until the test calls CompleteNext, which
 * stands in for the device finishing the oldest block. Most calls fail until Open has set
 * notices_, and the Opened, Done and Closed notices are posted under the lock, in the order the
 * calls take it. Queries return copies or counts under the same lock, so one thread can inspect
 * while another drives the device.
 */
#include "sound/testing/TestWaveOut.h"

namespace vistello::sound::testing {

void TestWaveOut::Record(Call call) {
  // With record off, calls_ never grows, so Calls, CountOf and WrittenLengths report nothing.
  if (config_.record) calls_.push_back(std::move(call));
}

void TestWaveOut::OnWrite(std::function<void(const WaveHeader&)> observer) {
  std::lock_guard lock(mutex_);
  // Write copies the observer and calls it outside the lock, so it may call back into the device
  // without deadlocking.
  onWrite_ = std::move(observer);
}

bool TestWaveOut::CompleteNext() {
  // Notices go out under the lock, so none can follow Close.
  std::lock_guard lock(mutex_);
  if (queued_.empty() || !notices_) return false;
  WaveHeader* block = queued_.front();
  queued_.erase(queued_.begin());
  // Position grows by whole blocks as they complete: two completed 4096-byte blocks give
  // PositionBytes 8192.
  position_ += block->bufferLength;
  block->flags.fetch_and(~WaveHeader::kInQueue);
  block->flags.fetch_or(WaveHeader::kDone);
  notices_->Post({WaveNotice::Done, block});
  return true;
}

int TestWaveOut::Queued() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(queued_.size());
}

std::vector<TestWaveOut::Call> TestWaveOut::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int TestWaveOut::CountOf(Op op) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  // The bool adds as 0 or 1.
  for (const Call& c : calls_) n += c.op == op;
  return n;
}

std::vector<std::uint32_t> TestWaveOut::WrittenLengths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint32_t> lengths;
  for (const Call& c : calls_)
    if (c.op == Op::Write) lengths.push_back(c.length);
  return lengths;
}

void TestWaveOut::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

int TestWaveOut::Opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

std::uint32_t TestWaveOut::Volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

bool TestWaveOut::Open(const WaveFormat& format, NoticeQueue& notices) {
  std::lock_guard lock(mutex_);
  // Recorded before the checks, so failed opens appear in the list too.
  Record(Call(Op::Open, nullptr, 0, 0, format));
  // A second Open while one is open fails and leaves the state as it was.
  if (config_.failOpen || notices_) return false;
  notices_ = &notices;
  queued_.clear();
  queued_.reserve(8);
  position_ = 0;
  // Restarted per opening, so failPrepareAt counts from the first Prepare after this Open.
  prepares_ = 0;
  // Each opening starts from the configured volume, not from the last one set.
  volume_ = config_.volume;
  ++opens_;
  notices.Post({WaveNotice::Opened, nullptr});
  return true;
}

bool TestWaveOut::IsOpen() const {
  std::lock_guard lock(mutex_);
  return notices_ != nullptr;
}

bool TestWaveOut::GetCaps(WaveCaps& caps) {
  std::lock_guard lock(mutex_);
  Record(Call(Op::Caps));
  if (!notices_ || config_.failCaps) return false;
  caps = config_.caps;
  return true;
}

bool TestWaveOut::Prepare(WaveHeader& block) {
  std::lock_guard lock(mutex_);
  Record(Call(Op::Prepare, &block));
  // The counter advances only on Prepare calls while open; with failPrepareAt 2 the third fails
  // and later ones succeed, and -1 never matches.
  if (!notices_ || prepares_++ == config_.failPrepareAt) return false;
  block.flags.fetch_or(WaveHeader::kPrepared);
  return true;
}

bool TestWaveOut::Unprepare(WaveHeader& block) {
  std::lock_guard lock(mutex_);
  Record(Call(Op::Unprepare, &block));
  // A queued block cannot be unprepared; this check does not need the device to be open.
  if (block.flags.load() & WaveHeader::kInQueue) return false;
  block.flags.fetch_and(~WaveHeader::kPrepared);
  return true;
}

bool TestWaveOut::Write(WaveHeader& block) {
  std::function<void(const WaveHeader&)> observer;
  {
    std::lock_guard lock(mutex_);
    Call call(Op::Write, &block, block.bufferLength);
    // The bytes are copied before the checks below, so rejected writes keep their bytes as well.
    if (config_.keepBytes) call.bytes.assign(block.data, block.data + block.bufferLength);
    Record(std::move(call));
    const std::uint32_t flags = block.flags.load();
    // Rejected when closed, when unprepared or when the block is already queued.
    if (!notices_ || !(flags & WaveHeader::kPrepared) || (flags & WaveHeader::kInQueue)) return false;
    block.flags.fetch_or(WaveHeader::kInQueue);
    queued_.push_back(&block);
    observer = onWrite_;
  }
  if (observer) observer(block);
  return true;
}

void TestWaveOut::Pause() {
  std::lock_guard lock(mutex_);
  // Pause and Restart only record; CompleteNext still completes blocks in between.
  Record(Call(Op::Pause));
}

void TestWaveOut::Restart() {
  std::lock_guard lock(mutex_);
  Record(Call(Op::Restart));
}

void TestWaveOut::Reset() {
  std::lock_guard lock(mutex_);
  Record(Call(Op::Reset));
  // Every queued block goes back as done, oldest first; on a closed device no notice is posted.
  for (WaveHeader* b : queued_) {
    b->flags.fetch_and(~WaveHeader::kInQueue);
    b->flags.fetch_or(WaveHeader::kDone);
    if (notices_) notices_->Post({WaveNotice::Done, b});
  }
  queued_.clear();
  position_ = 0;
}

std::uint64_t TestWaveOut::PositionBytes() {
  std::lock_guard lock(mutex_);
  Record(Call(Op::Position));
  return position_;
}

bool TestWaveOut::GetVolume(std::uint32_t& volume) {
  std::lock_guard lock(mutex_);
  Record(Call(Op::GetVolume));
  if (!notices_) return false;
  volume = volume_;
  return true;
}

bool TestWaveOut::SetVolume(std::uint32_t volume) {
  std::lock_guard lock(mutex_);
  Record(Call(Op::SetVolume, nullptr, 0, volume));
  if (!notices_) return false;
  volume_ = volume;
  return true;
}

void TestWaveOut::Close() {
  std::lock_guard lock(mutex_);
  Record(Call(Op::Close));
  // Blocks still queued are dropped from the queue without a Done notice.
  if (notices_) notices_->Post({WaveNotice::Closed, nullptr});
  notices_ = nullptr;
  queued_.clear();
}

}  // namespace vistello::sound::testing
