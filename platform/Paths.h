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

// The program's folder in the user's per-user places. Linux: the XDG base
// folders ($XDG_CONFIG_HOME, $XDG_STATE_HOME, $XDG_DATA_HOME when absolute,
// else ~/.config, ~/.local/state, ~/.local/share) with "vistello" under them.
// Windows: settings in the documents folder (CSIDL_PERSONAL), data in
// %APPDATA%\Vistello, no state folder. Empty when there is no such place.
std::string UserSettingsFolder();
// Where an earlier version kept its settings when this one keeps them
// elsewhere (Linux: the documents folder); empty when it is the same place.
std::string OldUserSettingsFolder();
std::string UserStateFolder();
std::string UserDataFolder();

// An XDG base folder: `value` (the variable's text) when it is an absolute
// path, else `home` + "/" + `fallback`; empty without either.
std::string XdgBaseFolder(std::string_view value, std::string_view home, std::string_view fallback);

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
