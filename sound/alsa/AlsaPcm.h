// One ALSA playback stream in non-blocking mode. Threads feeding it never
// poll its descriptors: they sleep on their own condition variable for as
// long as the stream needs to make room, so that the stream can be closed
// under them without any hand-shake. Used by the ALSA wave-out device and
// the simple sound player; not a public header.
#pragma once

#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>
#include <chrono>
#include <string>

#include "sound/WaveDevice.h"

namespace vistello::sound::alsa {

struct AlsaApi;

// The ALSA sample format for a wave format, or false when the wave format is
// not one a wave mapper would accept: PCM of 8, 16, 24 or 32 bits or float
// of 32 or 64 bits, with block alignment and bytes per second that agree
// with channels, bits and rate.
bool SampleFormatFor(const sound::WaveFormat& format, snd_pcm_format_t& out);

// Keeps ALSA's own messages (a missing card, an unknown PCM) off stderr.
// The library's functions are loaded at the first use (Alsa()).
void SilenceErrors();

// Streams open now, in the whole process.
int OpenStreams();

class Pcm {
 public:
  Pcm() = default;
  ~Pcm() { Close(); }
  Pcm(const Pcm&) = delete;
  Pcm& operator=(const Pcm&) = delete;

  // Opens `name` for `format` with about `latencyUs` of buffer.
  bool Open(const std::string& name, const sound::WaveFormat& format, unsigned latencyUs);
  bool IsOpen() const { return pcm_ != nullptr; }
  void Close();

  std::size_t FrameBytes() const { return frameBytes_; }
  unsigned Rate() const { return rate_; }
  bool CanPause() const { return canPause_; }

  // Hands on up to `frames` frames: the count taken (0 when the stream has
  // no room now), or a negative error after an underrun could not be
  // recovered from.
  long Write(const std::uint8_t* data, std::size_t frames);
  // Pauses a running stream (when the device can) or resumes a paused one.
  void SetPaused(bool paused);
  // Drops what the stream holds and makes it ready for new frames.
  void DropAndPrepare();
  // Starts a prepared stream that holds frames but has not reached its start
  // threshold.
  void StartIfHolding();
  // Frames handed on but not yet played.
  long Delay();

  // How long to sleep before the stream has room for a period again.
  std::chrono::microseconds TimeToRoom();

 private:
  snd_pcm_t* pcm_ = nullptr;
  const AlsaApi* api_ = nullptr;  // while open
  std::size_t frameBytes_ = 0;
  bool canPause_ = false;
  snd_pcm_uframes_t bufferFrames_ = 0;
  snd_pcm_uframes_t periodFrames_ = 0;
  unsigned rate_ = 0;
};

}  // namespace vistello::sound::alsa
