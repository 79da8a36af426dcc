// brsc's skin-author commands: packing a folder of skin sources into an
// archive, and checking an archive as the program's start-up and skin loads
// would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vistello::brsc {

// brsc pack-skins SKINS_DIR OUT [--append-to FILE]; `args` without the command.
int PackSkinsCommand(const std::vector<std::string>& args);
// brsc check ARCHIVE: one line per catalogue slot; 1 when any check fails.
int CheckCommand(const std::string& archivePath);

}  // namespace vistello::brsc
