// Wave images for the sound tests, built chunk by chunk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/WaveDevice.h"

namespace vistello::sound::testing {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct Chunk {
  Chunk(std::string i, Bytes b, std::optional<std::uint32_t> stated = std::nullopt)
      : id(std::move(i)), body(std::move(b)), statedSize(stated) {}
  std::string id;
  Bytes body;
  std::optional<std::uint32_t> statedSize;  // the body's length when unset
};

inline Bytes MakeImage(const std::vector<Chunk>& chunks, const std::string& riff = "RIFF",
                       const std::string& wave = "WAVE") {
  Bytes b(riff.begin(), riff.end());
  std::size_t total = 4;
  for (const Chunk& c : chunks) total += 8 + c.body.size();
  Put32(b, static_cast<std::uint32_t>(total));
  b.insert(b.end(), wave.begin(), wave.end());
  for (const Chunk& c : chunks) {
    b.insert(b.end(), c.id.begin(), c.id.end());
    Put32(b, c.statedSize.value_or(static_cast<std::uint32_t>(c.body.size())));
    b.insert(b.end(), c.body.begin(), c.body.end());
  }
  return b;
}

inline WaveFormat Pcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
  WaveFormat f;
  f.formatTag = kFormatPcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  f.bitsPerSample = bits;
  return f;
}

// The format record as a chunk body of `size` bytes (16, 18, 40 ...): the
// fields, then an extra-size word of `extra`, then filler.
inline Bytes FmtBody(const WaveFormat& f, std::size_t size = 16, std::uint16_t extra = 0x7777) {
  Bytes b;
  Put16(b, f.formatTag);
  Put16(b, f.channels);
  Put32(b, f.samplesPerSec);
  Put32(b, f.avgBytesPerSec);
  Put16(b, f.blockAlign);
  Put16(b, f.bitsPerSample);
  Put16(b, extra);
  while (b.size() < size) b.push_back(0xEE);
  b.resize(size);
  return b;
}

// Sample bytes that tell their own offset apart (no zero byte, so silence
// shows).
inline Bytes Pattern(std::size_t n, std::uint8_t salt = 0) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(1 + (i * 7 + i / 251 + salt) % 255);
  return b;
}

inline Bytes SimpleWave(const WaveFormat& f, std::size_t dataBytes, std::uint8_t salt = 0) {
  return MakeImage({{"fmt ", FmtBody(f)}, {"data", Pattern(dataBytes, salt)}});
}

}  // namespace vistello::sound::testing
