// Reading a RIFF/WAVE image held in memory.
//
// Contract: never reads outside [image, image + size); every size in the image
// is an unsigned 32-bit number that may exceed what is present, and the walk
// stops at the image's end instead of trusting it. Chunks are not padded to
// even sizes: the next chunk starts right after the stated body.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/WaveDevice.h"

namespace vistello::sound {

// ParseWave's results.
enum class WaveParse : int {
  Ok = 0,
  Failed = -1,     // anything else (no image at all)
  NotRiff = -3,    // fewer than 8 bytes, or no "RIFF"
  NotWave = -4,    // no "WAVE" after the RIFF header
  NoMemory = -100,  // the sample copy could not be had
};

struct WaveScan {
  WaveParse result = WaveParse::Failed;
  // Zero when the image has no "fmt " chunk; the first 18 bytes of a longer
  // one; extraSize always 0.
  WaveFormat format;
  bool hasData = false;
  // The "data" chunk: its stated size, where its body starts and how many of
  // its bytes the image really holds (at most the stated size).
  std::uint32_t dataSize = 0;
  std::size_t dataOffset = 0;
  std::size_t dataPresent = 0;
};

// Walks the chunks up to and including the first "data" chunk. Result Ok,
// NotRiff, NotWave or, for a null image of non-zero size, Failed.
WaveScan ScanWave(const std::uint8_t* image, std::size_t size);

}  // namespace vistello::sound
