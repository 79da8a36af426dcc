/*
 * Drives a winmm wave-out device, and plays in-memory sounds through PlaySound, binding every
 * winmm entry point on first use. WinWaveOut keeps four slots, each pairing a caller's WaveHeader
 * with a system WAVEHDR. Prepare only claims a slot; Write prepares the system header with the
 * device, and prepares it again whenever the block's buffer changes. The system callback and Reset
 * or Close can each turn a queued block into a done one under the mutex, and whichever does so
 * first posts its Done notice, so each write yields one. Open must succeed before Write does
 * anything.
 */
#include "sound/win32/WaveOutDevice.h"

#include <utility>

#include "platform/SharedLibrary.h"

namespace vistello::sound {

using sound::WaveHeader;
using sound::WaveMessage;
using sound::WaveNotice;

namespace {

// winmm is loaded when sound is first wanted, not with the program: the
// first frame needs none of it. Without the library (or one of its calls)
// there is no device and PlaySound plays nothing.
struct WinmmApi {
  decltype(&::waveOutGetNumDevs) waveOutGetNumDevs = nullptr;
  decltype(&::waveOutOpen) waveOutOpen = nullptr;
  decltype(&::waveOutGetDevCapsW) waveOutGetDevCapsW = nullptr;
  decltype(&::waveOutUnprepareHeader) waveOutUnprepareHeader = nullptr;
  decltype(&::waveOutPrepareHeader) waveOutPrepareHeader = nullptr;
  decltype(&::waveOutWrite) waveOutWrite = nullptr;
  decltype(&::waveOutPause) waveOutPause = nullptr;
  decltype(&::waveOutRestart) waveOutRestart = nullptr;
  decltype(&::waveOutReset) waveOutReset = nullptr;
  decltype(&::waveOutGetPosition) waveOutGetPosition = nullptr;
  decltype(&::waveOutGetVolume) waveOutGetVolume = nullptr;
  decltype(&::waveOutSetVolume) waveOutSetVolume = nullptr;
  decltype(&::waveOutClose) waveOutClose = nullptr;
  decltype(&::PlaySoundW) PlaySoundW = nullptr;
  bool complete = false;
};

// The lambda runs once, on the first call from any function here, and the bound table is kept for
// the program's life; complete takes BindSymbols's single result for the library and all fourteen
// names together.
const WinmmApi& Winmm() {
  static const WinmmApi api = [] {
    WinmmApi a;
    a.complete = platform::BindSymbols(
        platform::LoadSharedLibrary("winmm.dll"), std::pair{&a.waveOutGetNumDevs, "waveOutGetNumDevs"},
        std::pair{&a.waveOutOpen, "waveOutOpen"}, std::pair{&a.waveOutGetDevCapsW, "waveOutGetDevCapsW"},
        std::pair{&a.waveOutUnprepareHeader, "waveOutUnprepareHeader"},
        std::pair{&a.waveOutPrepareHeader, "waveOutPrepareHeader"}, std::pair{&a.waveOutWrite, "waveOutWrite"},
        std::pair{&a.waveOutPause, "waveOutPause"}, std::pair{&a.waveOutRestart, "waveOutRestart"},
        std::pair{&a.waveOutReset, "waveOutReset"}, std::pair{&a.waveOutGetPosition, "waveOutGetPosition"},
        std::pair{&a.waveOutGetVolume, "waveOutGetVolume"}, std::pair{&a.waveOutSetVolume, "waveOutSetVolume"},
        std::pair{&a.waveOutClose, "waveOutClose"}, std::pair{&a.PlaySoundW, "PlaySoundW"});
    return a;
  }();
  return api;
}

}  // namespace

// Incomplete binding reports zero devices, so this path never calls through an unbound pointer.
int WinWaveOut::DeviceCount() { return Winmm().complete ? static_cast<int>(Winmm().waveOutGetNumDevs()) : 0; }

bool WinWaveOut::Open(const sound::WaveFormat& format, sound::NoticeQueue& notices) {
  // A second Open fails rather than replacing the device and queue of the first.
  if (IsOpen()) return false;
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = format.formatTag;
  wfx.nChannels = format.channels;
  wfx.nSamplesPerSec = format.samplesPerSec;
  wfx.nAvgBytesPerSec = format.avgBytesPerSec;
  wfx.nBlockAlign = format.blockAlign;
  wfx.wBitsPerSample = format.bitsPerSample;
  wfx.cbSize = 0;  // the extra bytes are not kept; plain PCM and float need none
  {
    // The callback may run before waveOutOpen returns; it finds no queue yet.
    std::lock_guard lock(mutex_);
    notices_ = nullptr;
  }
  HWAVEOUT device = nullptr;
  // WAVE_MAPPER lets the system choose a device for the format; this object's address rides along
  // as the callback instance and is cast back in Callback.
  if (Winmm().waveOutOpen(&device, WAVE_MAPPER, &wfx, reinterpret_cast<DWORD_PTR>(&Callback),
                  reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
    return false;
  // Device and queue are published together under the lock, so from here on OnDone can post into
  // the queue.
  std::lock_guard lock(mutex_);
  device_ = device;
  notices_ = &notices;
  notices.Post({WaveNotice::Opened, nullptr});
  return true;
}

bool WinWaveOut::IsOpen() const {
  std::lock_guard lock(mutex_);
  // Openness is judged by the notice queue, because Close clears it before closing the device.
  return notices_ != nullptr;
}

bool WinWaveOut::GetCaps(sound::WaveCaps& caps) {
  if (!IsOpen()) return false;
  WAVEOUTCAPSW info{};
  if (Winmm().waveOutGetDevCapsW(reinterpret_cast<UINT_PTR>(device_), &info, sizeof info) != MMSYSERR_NOERROR) {
    return false;
  }
  caps.support = info.dwSupport;
  return true;
}

// Linear search of the four slots by block address; each caller here holds the mutex around it.
WinWaveOut::Slot* WinWaveOut::SlotOf(const WaveHeader& block) {
  for (Slot& s : slots_)
    if (s.block == &block) return &s;
  return nullptr;
}

bool WinWaveOut::Prepare(WaveHeader& block) {
  // A block with no data is accepted only when its length is zero.
  if (!block.data && block.bufferLength > 0) return false;
  std::lock_guard lock(mutex_);
  Slot* slot = SlotOf(block);
  // The block keeps the slot it already has; otherwise the first free slot is taken. With four
  // other blocks holding slots, a fifth is refused.
  for (Slot& s : slots_)
    if (!slot && !s.block) slot = &s;
  if (!slot) return false;
  slot->block = &block;
  slot->header = WAVEHDR{};
  slot->systemPrepared = false;
  block.flags.fetch_or(WaveHeader::kPrepared);
  return true;
}

bool WinWaveOut::Unprepare(WaveHeader& block) {
  // A block still queued at the device can't be released; Reset or Close returns it first.
  if (block.flags.load() & WaveHeader::kInQueue) return false;
  Slot* slot = nullptr;
  {
    std::lock_guard lock(mutex_);
    slot = SlotOf(block);
  }
  if (slot) {
    if (slot->systemPrepared && device_) {
      Winmm().waveOutUnprepareHeader(device_, &slot->header, sizeof slot->header);
    }
    std::lock_guard lock(mutex_);
    slot->block = nullptr;
    slot->systemPrepared = false;
  }
  // A block that never had a slot is still marked unprepared, and the call succeeds.
  block.flags.fetch_and(~WaveHeader::kPrepared);
  return true;
}

bool WinWaveOut::Write(WaveHeader& block) {
  Slot* slot = nullptr;
  {
    std::lock_guard lock(mutex_);
    const std::uint32_t flags = block.flags.load();
    // Refused when closed, unprepared or already queued, so one block is never in the device's
    // queue twice.
    if (!notices_ || !(flags & WaveHeader::kPrepared) || (flags & WaveHeader::kInQueue)) return false;
    slot = SlotOf(block);
    if (!slot) return false;
  }
  WAVEHDR& h = slot->header;
  // The system header is kept between writes and redone only when the block's buffer moved or
  // resized; for example, a block whose bufferLength went from 4096 to 2048 has its old header
  // unprepared and a new one prepared.
  if (!slot->systemPrepared || h.lpData != reinterpret_cast<LPSTR>(block.data) || h.dwBufferLength != block.bufferLength) {
    if (slot->systemPrepared) Winmm().waveOutUnprepareHeader(device_, &h, sizeof h);
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(block.data);
    h.dwBufferLength = block.bufferLength;
    h.dwUser = reinterpret_cast<DWORD_PTR>(&block);
    slot->systemPrepared = Winmm().waveOutPrepareHeader(device_, &h, sizeof h) == MMSYSERR_NOERROR;
    if (!slot->systemPrepared) return false;
  }
  // Flags change before waveOutWrite because the completion callback may run on another thread
  // before the write returns, and it acts only on blocks marked kInQueue.
  block.flags.fetch_and(~WaveHeader::kDone);
  block.flags.fetch_or(WaveHeader::kInQueue);
  if (Winmm().waveOutWrite(device_, &h, sizeof h) != MMSYSERR_NOERROR) {
    // A failed write takes the block back out of the queue, so it can be written again.
    block.flags.fetch_and(~WaveHeader::kInQueue);
    return false;
  }
  return true;
}

void WinWaveOut::Pause() {
  if (IsOpen()) Winmm().waveOutPause(device_);
}

void WinWaveOut::Restart() {
  if (IsOpen()) Winmm().waveOutRestart(device_);
}

// Marks each still-queued block done and posts Done for it, so blocks the device dropped on reset
// are still handed back; a later WOM_DONE for them finds kInQueue clear and is ignored.
void WinWaveOut::ReturnQueued() {
  for (Slot& s : slots_) {
    WaveHeader* b = s.block;
    if (!b || !(b->flags.load() & WaveHeader::kInQueue)) continue;
    b->flags.fetch_and(~WaveHeader::kInQueue);
    b->flags.fetch_or(WaveHeader::kDone);
    if (notices_) notices_->Post({WaveNotice::Done, b});
  }
}

void WinWaveOut::Reset() {
  if (!IsOpen()) return;
  // The device is reset outside the lock; the queued blocks are returned under it afterwards.
  Winmm().waveOutReset(device_);
  std::lock_guard lock(mutex_);
  ReturnQueued();
}

// Returns 0 when closed, on error, or when the device answers in a unit other than bytes; the byte
// count is a 32-bit value widened.
std::uint64_t WinWaveOut::PositionBytes() {
  if (!IsOpen()) return 0;
  MMTIME time{};
  time.wType = TIME_BYTES;
  if (Winmm().waveOutGetPosition(device_, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_BYTES) {
    return 0;
  }
  return time.u.cb;
}

bool WinWaveOut::GetVolume(std::uint32_t& volume) {
  if (!IsOpen()) return false;
  DWORD v = 0;
  if (Winmm().waveOutGetVolume(device_, &v) != MMSYSERR_NOERROR) return false;
  volume = v;
  return true;
}

bool WinWaveOut::SetVolume(std::uint32_t volume) {
  return IsOpen() && Winmm().waveOutSetVolume(device_, volume) == MMSYSERR_NOERROR;
}

// Slots keep their block, and blocks keep their kPrepared flag, so after a reopen Write prepares
// fresh system headers for them.
void WinWaveOut::ReleaseSystemHeaders() {
  for (Slot& s : slots_) {
    if (s.systemPrepared) Winmm().waveOutUnprepareHeader(device_, &s.header, sizeof s.header);
    s.systemPrepared = false;
  }
}

void WinWaveOut::Close() {
  if (!IsOpen()) return;
  Winmm().waveOutReset(device_);
  {
    std::lock_guard lock(mutex_);
    ReturnQueued();
    // Closed is posted before the queue is dropped, so it is the last notice this queue gets from
    // this open.
    notices_->Post({WaveNotice::Closed, nullptr});
    notices_ = nullptr;
  }
  // Headers are released only after the reset, once nothing is left queued at the device.
  ReleaseSystemHeaders();
  Winmm().waveOutClose(device_);
  device_ = nullptr;
}

// Runs on the system's callback thread. The finished WAVEHDR is matched to its slot by address; a
// header of a free slot, or of a block already returned, posts nothing.
void WinWaveOut::OnDone(WAVEHDR* header) {
  std::lock_guard lock(mutex_);
  if (!notices_) return;
  for (Slot& s : slots_) {
    if (&s.header != header || !s.block) continue;
    WaveHeader* b = s.block;
    // Already returned by Reset or Close.
    if (!(b->flags.load() & WaveHeader::kInQueue)) return;
    b->flags.fetch_and(~WaveHeader::kInQueue);
    b->flags.fetch_or(WaveHeader::kDone);
    notices_->Post({WaveNotice::Done, b});
    return;
  }
}

void CALLBACK WinWaveOut::Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  // Only posting is allowed here: no waveOut call from inside the callback.
  if (message == WOM_DONE) reinterpret_cast<WinWaveOut*>(instance)->OnDone(reinterpret_cast<WAVEHDR*>(param1));
}

// ---- simple sound player ----

bool WinSimpleSound::PlayImage(const std::uint8_t* image, std::size_t size) {
  // Nothing to play, or winmm incompletely bound: false, without calling PlaySound.
  if (!image || size == 0 || !Winmm().complete) return false;
  // SND_SYNC makes the call wait until the sound ends; SND_NODEFAULT keeps a bad image from
  // playing the system's default sound instead.
  return Winmm().PlaySoundW(reinterpret_cast<LPCWSTR>(image), nullptr, SND_MEMORY | SND_SYNC | SND_NODEFAULT) != FALSE;
}

void WinSimpleSound::Purge() {
  // Passing no sound stops whatever PlaySound is playing.
  if (Winmm().complete) Winmm().PlaySoundW(nullptr, nullptr, 0);
}

}  // namespace vistello::sound
