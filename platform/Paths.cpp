/*
 * Finds where the program and the user's folders are on Linux, using /proc/self/exe, the
 * environment, the password database and the XDG user-dirs file. Each answer is a path string,
 * empty when none can be found. DocumentsFolder and the XDG folder functions read the environment
 * and pass its text to DocumentsFolderFor and XdgBaseFolder, which take everything as arguments;
 * nothing is cached between calls.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/FileIo.h"

namespace vistello::platform {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  // A non-empty HOME always wins; otherwise the effective user's password entry is used, and a
  // failed lookup, a too-small buffer included, gives an empty string.
  if (!home.empty()) return home;
  std::vector<char> buf(16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string ProgramFile() {
  std::string path(256, '\0');
  for (;;) {
    // readlink adds no terminator and silently truncates, so a result that fills the whole buffer
    // may be cut: the buffer doubles, 256, 512 and so on, and gives up empty at 1 MiB.
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      break;
    }
    if (path.size() >= (std::size_t{1} << 20)) return {};
    path.resize(path.size() * 2);
  }
  // A program replaced on disk while running reads "<path> (deleted)".
  constexpr std::string_view kDeleted = " (deleted)";
  struct stat st {};
  // The suffix is dropped only when no file by the full name exists, so a program really named "x
  // (deleted)" keeps it.
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0 &&
      ::stat(path.c_str(), &st) != 0)
    path.resize(path.size() - kDeleted.size());
  return path;
}

std::string ProgramDirectory() {
  const std::string file = ProgramFile();
  return file.empty() ? std::string() : DirectoryOf(file);
}

std::string DocumentsDirFromUserDirs(std::string_view text, std::string_view home) {
  std::string result;
  std::size_t pos = 0;
  // Blanks are allowed around the key, the = and before the opening quote, but anything else
  // before the key, such as a # comment, skips the line; each valid line replaces the previous
  // result, so the last one wins.
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() != '=') continue;
    line.remove_prefix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() != '"') continue;
    line.remove_prefix(1);
    // The value is a shell double-quoted string.
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // A backslash takes the next byte literally; one at the very end of the line is kept as
      // itself.
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    constexpr std::string_view kHome = "$HOME";
    // $HOME matches only as a whole word: "$HOME/Docs" with home "/home/a" gives "/home/a/Docs",
    // while "$HOMEDIR/x" is neither form and is skipped.
    if (value.compare(0, kHome.size(), kHome) == 0 && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      if (home.empty()) continue;
      result = std::string(home) + value.substr(kHome.size());
    } else if (!value.empty() && value.front() == '/') {
      result = value;
    } else {
      continue;
    }
    // Later lines override earlier ones, as when the shell sources the file.
  }
  return result.empty() ? result : StripTrailingSlashes(result);
}

std::string DocumentsFolderFor(std::string_view homeView, std::string_view configHome) {
  const std::string home = StripTrailingSlashes(std::string(homeView));
  if (home.empty()) return {};
  std::string config(configHome);
  // An empty or relative configHome means ~/.config, as in XdgBaseFolder.
  if (config.empty() || config.front() != '/') config = home + "/.config";
  std::string text;
  if (ReadWholeFile(config + "/user-dirs.dirs", 1 << 20, text) == ReadStatus::Ok) {
    const std::string dir = DocumentsDirFromUserDirs(text, home);
    // The user-dirs answer is used only if that folder exists; an empty answer fails IsDirectory
    // and falls through.
    if (IsDirectory(dir)) return dir;
  }
  const std::string documents = home + "/Documents";
  if (IsDirectory(documents)) return documents;
  return home;
}

std::string DocumentsFolder() { return DocumentsFolderFor(HomeFolder(), Env("XDG_CONFIG_HOME")); }

std::string XdgBaseFolder(std::string_view value, std::string_view home, std::string_view fallback) {
  // Relative paths in these variables are to be ignored, as the XDG base directories say.
  if (!value.empty() && value.front() == '/') return StripTrailingSlashes(std::string(value));
  const std::string h = StripTrailingSlashes(std::string(home));
  if (h.empty()) return {};
  // A home of "/" would otherwise give "//.config"; here it gives "/.config".
  return (h == "/" ? std::string() : h) + "/" + std::string(fallback);
}

namespace {

constexpr const char* kFolderName = "/vistello";

std::string XdgProgramFolder(const char* variable, std::string_view fallback) {
  const std::string base = XdgBaseFolder(Env(variable), HomeFolder(), fallback);
  return base.empty() ? base : base + kFolderName;
}

}  // namespace

std::string UserSettingsFolder() { return XdgProgramFolder("XDG_CONFIG_HOME", ".config"); }
std::string OldUserSettingsFolder() { return DocumentsFolder(); }
std::string UserStateFolder() { return XdgProgramFolder("XDG_STATE_HOME", ".local/state"); }
std::string UserDataFolder() { return XdgProgramFolder("XDG_DATA_HOME", ".local/share"); }

}  // namespace vistello::platform
