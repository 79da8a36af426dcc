// A user's own skin archive, read before the program's: the file named with
// --skins, else DOVEDORA.brsc in the user's data folder. One that does not
// open or fails the start-up checks is reported, and the program's own
// archive is used instead.
#pragma once

#include <functional>
#include <string_view>

#include <string>

#include "app/core/CommandLine.h"
#include "skin/Messages.h"
#include "skin/SkinSession.h"

namespace vistello::app {

struct UserArchive {
  std::string path;  // empty: none
};

// `userDataFolder`/DOVEDORA.brsc; empty without a folder.
std::string DefaultUserArchive(const std::string& userDataFolder);

// The command line's archive, else `userDataFolder`/DOVEDORA.brsc when that
// file exists.
UserArchive UserArchiveFor(const CommandLine& line, const std::string& userDataFolder);

// The warning shown when the user's archive cannot be used, in the catalogue
// (TextId::UserSkinsUnusable); `path` and the reason follow it on lines of their own.

// Start-up over `user` when it is usable, else over the program's own file and
// the archive beside it. A user archive that fails is reported on stderr
// ("vistello: skins FILE: reason; ...") and through `warn` as a warning.
skin::StartUp StartSkins(skin::SkinSession& skins, const UserArchive& user, const std::string& programFile,
                         const std::string& archiveName, const std::function<void(std::string_view)>& warn);

}  // namespace vistello::app
