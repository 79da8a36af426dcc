// The default skins: their designs, and the writing of each skin's pictures,
// sounds and description file.
#pragma once

#include <string>

namespace skingen {

// Writes init.ini, about.png and one folder per skin under `outDir`.
bool GenerateAll(const std::string& outDir, std::string& error);

}  // namespace skingen
