// The program's own WAVE resources (the silent wave), looked up in the
// program file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sound/ButtonSounds.h"

namespace vistello::sound {

class ModuleWaveResources final : public WaveResources {
 public:
  ResourceStatus FindWave(std::string_view name, std::span<const std::uint8_t>& image) override;
};

}  // namespace vistello::sound
