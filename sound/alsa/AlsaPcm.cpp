/*
 * Wraps one non-blocking ALSA playback stream over the table from Alsa(). Open checks the wave
 * format, opens and configures the stream, and caches the buffer, period, frame size and rate that
 * Write, StartIfHolding and TimeToRoom rely on. All other calls assume the stream is open, since
 * they call through api_, which is set only while pcm_ is. A process-wide atomic counts streams
 * from a successful pcm_open to Close, and SilenceErrors installs a do-nothing error handler once.
 */
#include "sound/alsa/AlsaPcm.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

#include "sound/alsa/AlsaApi.h"

namespace vistello::sound::alsa {
namespace {

// Raised after each successful pcm_open and lowered only when Close finds an open stream, so an
// Open that fails and closes itself leaves it unchanged.
std::atomic<int> g_openStreams{0};

// Has the variadic signature of ALSA's error handler and drops every message.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceErrors() {
  static std::once_flag once;
  // call_once sets the handler at most once however many threads open streams; without libasound
  // nothing is done.
  std::call_once(once, [] {
    if (const AlsaApi* api = Alsa()) api->lib_error_set_handler(&Quiet);
  });
}

int OpenStreams() { return g_openStreams.load(); }

bool SampleFormatFor(const sound::WaveFormat& f, snd_pcm_format_t& out) {
  // Example: 2 channels of 16 bits at 44100 pass only with blockAlign 4 and avgBytesPerSec 176400.
  if (f.channels == 0 || f.channels > 32 || f.samplesPerSec == 0 || f.samplesPerSec > 768000) return false;
  if (f.bitsPerSample % 8 != 0) return false;
  if (f.blockAlign != f.channels * (f.bitsPerSample / 8)) return false;
  // The rate is widened to 64 bits before multiplying, so the product cannot wrap before the
  // comparison.
  if (f.avgBytesPerSec != static_cast<std::uint64_t>(f.samplesPerSec) * f.blockAlign) return false;
  if (f.formatTag == sound::kFormatPcm) {
    switch (f.bitsPerSample) {
      case 8: out = SND_PCM_FORMAT_U8; return true;
      case 16: out = SND_PCM_FORMAT_S16_LE; return true;
      // Packed three-byte samples, matching a blockAlign of 3 per channel.
      case 24: out = SND_PCM_FORMAT_S24_3LE; return true;
      case 32: out = SND_PCM_FORMAT_S32_LE; return true;
      default: return false;
    }
  }
  if (f.formatTag == sound::kFormatFloat) {
    switch (f.bitsPerSample) {
      case 32: out = SND_PCM_FORMAT_FLOAT_LE; return true;
      case 64: out = SND_PCM_FORMAT_FLOAT64_LE; return true;
      default: return false;
    }
  }
  return false;
}

bool Pcm::Open(const std::string& name, const sound::WaveFormat& format, unsigned latencyUs) {
  // Closing first means a failed Open always leaves the object closed.
  Close();
  snd_pcm_format_t sampleFormat;
  if (!SampleFormatFor(format, sampleFormat)) return false;
  const AlsaApi* api = Alsa();
  if (!api) return false;
  SilenceErrors();
  // In non-blocking mode a full buffer makes pcm_writei return -EAGAIN instead of waiting; on
  // failure pcm_ is reset so IsOpen stays false.
  if (api->pcm_open(&pcm_, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    pcm_ = nullptr;
    return false;
  }
  api_ = api;
  g_openStreams.fetch_add(1);
  snd_pcm_uframes_t period = 0;
  // The 1 lets ALSA resample; latencyUs asks for the whole buffer's length, and the buffer and
  // period sizes ALSA settled on are read back.
  bool ok = api->pcm_set_params(pcm_, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                                format.samplesPerSec, 1, latencyUs) == 0 &&
            api->pcm_get_params(pcm_, &bufferFrames_, &period) == 0;
  periodFrames_ = period;
  if (ok) {
    // Start as soon as one period is in, not when the whole buffer is.
    std::vector<unsigned char> bytes(api->pcm_sw_params_sizeof());
    auto* sw = reinterpret_cast<snd_pcm_sw_params_t*>(bytes.data());
    // Start threshold and avail_min of one period: playback starts once a period is queued, and
    // the stream counts as writable when a period of room is free.
    ok = api->pcm_sw_params_current(pcm_, sw) == 0 && api->pcm_sw_params_set_start_threshold(pcm_, sw, period) == 0 &&
         api->pcm_sw_params_set_avail_min(pcm_, sw, period) == 0 && api->pcm_sw_params(pcm_, sw) == 0;
  }
  if (ok) {
    std::vector<unsigned char> bytes(api->pcm_hw_params_sizeof());
    auto* hw = reinterpret_cast<snd_pcm_hw_params_t*>(bytes.data());
    // Set only when the hardware parameters can be read and report pause support.
    canPause_ = api->pcm_hw_params_current(pcm_, hw) == 0 && api->pcm_hw_params_can_pause(hw);
  }
  if (!ok) {
    // Close also lowers the open-stream count raised above.
    Close();
    return false;
  }
  frameBytes_ = format.blockAlign;
  rate_ = format.samplesPerSec;
  return true;
}

void Pcm::Close() {
  if (pcm_) {
    api_->pcm_drop(pcm_);
    api_->pcm_close(pcm_);
    pcm_ = nullptr;
    api_ = nullptr;
    g_openStreams.fetch_sub(1);
  }
}

long Pcm::Write(const std::uint8_t* data, std::size_t frames) {
  // Each negative result other than -EAGAIN that pcm_recover repairs (underrun, suspend) is
  // retried, up to four writes in all; -EAGAIN means a full buffer and is reported as 0 frames
  // taken.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const snd_pcm_sframes_t n = api_->pcm_writei(pcm_, data, frames);
    if (n >= 0) return static_cast<long>(n);
    if (n == -EAGAIN) return 0;
    // An underrun (the GUI thread was late with a refill) or a suspend: go on.
    if (api_->pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return static_cast<long>(n);
  }
  // Four recovered failures in a row give up with -EIO.
  return -EIO;
}

void Pcm::SetPaused(bool paused) {
  const snd_pcm_state_t state = api_->pcm_state(pcm_);
  // Each branch checks the state first, so pausing an already paused stream or resuming a running
  // one does nothing.
  if (paused && state == SND_PCM_STATE_RUNNING && canPause_) api_->pcm_pause(pcm_, 1);
  if (!paused && state == SND_PCM_STATE_PAUSED) api_->pcm_pause(pcm_, 0);
}

void Pcm::DropAndPrepare() {
  api_->pcm_drop(pcm_);
  // Drop discards the queued frames; prepare puts the stream back in the prepared state so the
  // next write can start it again.
  api_->pcm_prepare(pcm_);
}

void Pcm::StartIfHolding() {
  if (api_->pcm_state(pcm_) != SND_PCM_STATE_PREPARED) return;
  const snd_pcm_sframes_t avail = api_->pcm_avail(pcm_);
  // Room below the whole buffer means frames are queued: e.g. buffer 4800, avail 4000 leaves 800
  // frames under the start threshold, so the stream is started by hand; an empty buffer is left
  // alone.
  if (avail >= 0 && static_cast<snd_pcm_uframes_t>(avail) < bufferFrames_) api_->pcm_start(pcm_);
}

long Pcm::Delay() {
  const snd_pcm_state_t state = api_->pcm_state(pcm_);
  // In any other state pcm_delay is not asked and 0 is reported.
  if (state != SND_PCM_STATE_RUNNING && state != SND_PCM_STATE_PREPARED && state != SND_PCM_STATE_PAUSED &&
      state != SND_PCM_STATE_DRAINING)
    return 0;
  snd_pcm_sframes_t delay = 0;
  if (api_->pcm_delay(pcm_, &delay) < 0 || delay < 0) return 0;
  return static_cast<long>(delay);
}

std::chrono::microseconds Pcm::TimeToRoom() {
  const snd_pcm_sframes_t avail = api_->pcm_avail_update(pcm_);
  // Frames still to be freed before a whole period fits; a failed avail_update counts as no room
  // at all.
  const snd_pcm_sframes_t missing =
      static_cast<snd_pcm_sframes_t>(periodFrames_) - (avail < 0 ? 0 : avail);
  // Example: period 1024, avail 224, rate 48000 gives 800 missing frames, 16666 µs; the result is
  // then held between 1 and 50 ms.
  const long long us = missing > 0 && rate_ > 0 ? missing * 1000000LL / rate_ : 0;
  // Never spin, never oversleep a period.
  return std::chrono::microseconds(std::clamp<long long>(us, 1000, 50000));
}

}  // namespace vistello::sound::alsa
