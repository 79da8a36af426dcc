// Where the program lives and where the user keeps documents.
#pragma once

#include <string>
#include <string_view>

namespace vistello::platform {

// The running program's file, absolute and with links resolved; empty when
// the system cannot tell.
std::string ProgramFile();
// The folder holding it; empty when the program file is unknown.
std::string ProgramDirectory();

// The user's documents folder: XDG_DOCUMENTS_DIR of the XDG user-dirs
// configuration when that folder exists, else ~/Documents when it exists,
// else the home folder itself; empty without a home folder.
std::string DocumentsFolder();

// The same rule with the home and configuration folders given; an empty
// `configHome` means ~/.config.
std::string DocumentsFolderFor(std::string_view home, std::string_view configHome);

// XDG_DOCUMENTS_DIR from the text of a user-dirs.dirs file: "$HOME/..." made
// absolute with `home`, an absolute path as it stands. Empty when absent or
// in any other form.
std::string DocumentsDirFromUserDirs(std::string_view fileText, std::string_view home);

}  // namespace vistello::platform
