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
// plan order. A picture beyond what the program loads is refused from its
// header, before it is decoded. On false `error` names the file and the problem.
bool PackSkinArchive(const std::vector<PackEntry>& plan, std::vector<std::uint8_t>& archive, std::string& error);

// Loads every skin of the archive packed from `plan` (at `archivePath`) as the
// program would and audits it (CheckArchive); each failure becomes a line
// "FILE: what is wrong" naming the source file it comes from. Empty when the
// archive is fit to ship.
std::vector<std::string> CheckPackedSkins(const std::string& archivePath, const std::vector<PackEntry>& plan);

// PlanSkinArchive(`skinsDir`) and PackSkinArchive in one (without CheckPackedSkins).
bool PackSkinsFolder(const std::string& skinsDir, std::vector<std::uint8_t>& archive, std::string& error);

}  // namespace vistello::skin
