// The silent wave compiled into the program: half a second of near silence
// (PCM, one channel, 44,100 samples per second, 16 bits, every sample between
// -161 and -77) that wakes the sound output before the first button sound.
// Its bytes are generated at build time by silentwave/make_silent_wave.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vistello::sound {

inline constexpr std::string_view kSilentWaveName = "DUMMYSILENT";
inline constexpr std::string_view kSilentWaveType = "WAVE";
inline constexpr std::size_t kSilentWaveSize = 44264;

std::span<const std::uint8_t> SilentWaveImage();

}  // namespace vistello::sound
