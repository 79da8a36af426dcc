// Synthesised key clicks, written as 16-bit mono PCM WAVE files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skingen {

inline constexpr int kSampleRate = 44100;

struct Click {
  double freq = 2000;        // body tone in Hz
  double drop = 0.2;         // fraction the tone's pitch falls over the click
  double harmonic = 0.3;     // level of the tone's second partial
  double decayMs = 8;        // tone decay time constant
  double noise = 0.5;        // level of the noise burst
  double noiseDecayMs = 3;   // its decay time constant
  double brightness = 0.5;   // 0 dull to 1 bright noise
  double lengthMs = 60;
  double gain = 0.5;         // peak level, 0 to 1
  std::uint32_t seed = 1;
};

std::vector<std::int16_t> Synthesize(const Click& click);
bool WriteWave(const std::string& path, const std::vector<std::int16_t>& samples);

}  // namespace skingen
