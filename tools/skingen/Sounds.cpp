/*
 * Synthesize builds one key click as 16-bit samples: a tone whose pitch can fall and which carries
 * a second partial, mixed with low-passed noise, each with its own exponential decay. It then
 * ramps the edges and scales the loudest sample to the click's gain. WriteWave puts such samples
 * behind a 44-byte mono PCM WAVE header at kSampleRate. The same seed always gives the same noise
 * and so the same file.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace skingen {

std::vector<std::int16_t> Synthesize(const Click& c) {
  // A 60 ms click gives 60 * 44100 / 1000 = 2646 samples.
  const int n = static_cast<int>(c.lengthMs * kSampleRate / 1000);
  std::vector<double> s(static_cast<std::size_t>(n));
  std::uint32_t state = c.seed * 2654435761u + 12345u;
  double low = 0;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double progress = static_cast<double>(i) / n;
    // xorshift noise, coloured by a one-pole low-pass
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const double white = static_cast<double>(state) / 4294967295.0 * 2 - 1;
    // The smoothing step runs from 0.05 at brightness 0 to 0.95 at brightness 1, so brighter noise
    // keeps more high frequencies.
    low += (white - low) * (0.05 + 0.9 * c.brightness);
    // The pitch falls linearly, e.g. 2000 Hz with drop 0.2 ends near 1600 Hz.
    const double f = c.freq * (1 - c.drop * progress);
    // The phase is summed step by step rather than taken from f * t, so the falling pitch does not
    // make the wave jump.
    phase += 2 * M_PI * f / kSampleRate;
    const double tone = std::sin(phase) + c.harmonic * std::sin(2 * phase + 0.7);
    // After decayMs the envelope is down to about 0.37 (1/e).
    const double env = std::exp(-t * 1000 / c.decayMs);
    const double nenv = std::exp(-t * 1000 / c.noiseDecayMs);
    s[static_cast<std::size_t>(i)] = tone * env + c.noise * low * nenv;
  }
  // Soft attack and a fade at the end so the click starts and stops without a pop.
  const int attack = kSampleRate / 2000;
  // At 44100 Hz the attack is 22 samples (0.5 ms) and the fade 176 samples (4 ms).
  const int fade = kSampleRate / 250;
  for (int i = 0; i < n; ++i) {
    double g = 1;
    if (i < attack) g *= static_cast<double>(i) / attack;
    if (i > n - fade) g *= static_cast<double>(n - i) / fade;
    s[static_cast<std::size_t>(i)] *= g;
  }
  // Starting above zero avoids dividing by zero when every sample is silent.
  double peak = 1e-9;
  for (double v : s) peak = std::max(peak, std::abs(v));
  std::vector<std::int16_t> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The loudest sample lands at gain * 32767, e.g. gain 0.5 gives 16384, and the clamp keeps a
    // gain above 1 inside the 16-bit range.
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(s[i] / peak * c.gain, -1.0, 1.0) * 32767));
  }
  return out;
}

bool WriteWave(const std::string& path, const std::vector<std::int16_t>& samples) {
  const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<unsigned char> b;
  b.reserve(44 + dataSize);
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  };
  tag("RIFF");
  // The RIFF size counts everything after these first 8 bytes: 36 header bytes plus the data.
  u32(36 + dataSize);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kSampleRate);
  // The byte rate and block align follow from one channel of 2-byte samples: 88200 bytes per
  // second and 2 bytes per frame.
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataSize);
  for (std::int16_t v : samples) u16(static_cast<std::uint16_t>(v));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  // The stream state is false if the file could not be opened or written.
  return static_cast<bool>(out);
}

}  // namespace skingen
