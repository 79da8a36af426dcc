// Packing a folder of skin sources into an archive, as `brsc pack-skins` and
// the build do: the plan of PlanSkinArchive, with pictures encoded from their
// PNGs and sounds copied as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "skin/authoring/SkinSource.h"

namespace vistello::skin {

// The key seed of archives packed from skin sources: fixed, so that the same
// sources always give the same bytes.
inline constexpr std::uint32_t kSkinPackKeySeed = 0x56A7E110;

// The archive's bytes for `plan`: types in order of first use, entries in
// plan order. On false `error` names the file or the problem.
bool PackSkinArchive(const std::vector<PackEntry>& plan, std::vector<std::uint8_t>& archive, std::string& error);

// PlanSkinArchive(`skinsDir`) and PackSkinArchive in one.
bool PackSkinsFolder(const std::string& skinsDir, std::vector<std::uint8_t>& archive, std::string& error);

}  // namespace vistello::skin
