// The default skins: their designs, and the writing of each skin's pictures,
// sounds and description file.
#pragma once

#include <string>

namespace skingen {

// Writes init.ini, about.png and one folder per skin under `outDir`.
bool GenerateAll(const std::string& outDir, std::string& error);

// The program's icon: the first skin's face, scaled to fit each size, written
// as `outDir`/NxN.png.
inline constexpr int kIconSizes[] = {48, 128, 256};
bool GenerateIcons(const std::string& outDir, std::string& error);

}  // namespace skingen
