/*
 * Chooses the skin archive the program starts from: a user archive, from the command line or the
 * user's data folder, is tried first, and when it fails the program's own archive is started
 * instead. A failure is told on standard error in English and through the caller's `warn` in the
 * current language.
 */
#include "app/core/UserSkins.h"

#include <cstdio>

#include "app/core/Texts.h"
#include "platform/FileIo.h"

namespace vistello::app {
namespace {

// Why the archive could not be used: in English for the standard error
// line, in Japanese for the dialog.
struct Reason {
  std::string english;
  std::string japanese;
};

// Two cases: the file never opened as an archive, so only its status is known; or it opened but
// failed the start-up check, which becomes a skin message, the English text adding the archive's
// last error.
Reason WhyUnusable(const skin::StartUp& up, const ResArchive& archive) {
  if (up.archive != kStatusOk) {
    // Missing file and wrong format get their own words; any other open failure reads as "cannot
    // be opened".
    const char* japanese = up.archive == kStatusNoFile      ? "ファイルがありません。"
                           : up.archive == kStatusBadArchive ? "スキンファイルの形式ではありません。"
                                                            : "ファイルを開けません。";
    return {StatusText(up.archive), japanese};
  }
  const skin::MessageId check = skin::InitCheckMessage(up.check);
  return {MessageFor(Language::English, check, skin::kArchiveFileName) + " (" +
              StatusText(static_cast<ResStatus>(archive.lastError)) + ")",
          MessageFor(Language::Japanese, check, skin::kArchiveFileName)};
}

}  // namespace

std::string DefaultUserArchive(const std::string& userDataFolder) {
  if (userDataFolder.empty()) return {};
  std::string path = userDataFolder;
  // An existing trailing '/' or '\' is kept, so "/data/" and "/data" both give "/data/" followed
  // by the archive name.
  if (path.back() != '/' && path.back() != '\\') path += '/';
  return path + skin::kArchiveFileName;
}

UserArchive UserArchiveFor(const CommandLine& line, const std::string& userDataFolder) {
  // A file named by the user is tried even when missing, so that a typo is reported.
  if (!line.skinsFile.empty()) return {line.skinsFile};
  std::string path = DefaultUserArchive(userDataFolder);
  // Without a folder or without the file there is no user archive, and start-up goes straight to
  // the program's own.
  if (path.empty() || !platform::FileExists(path)) return {};
  return {path};
}

skin::StartUp StartSkins(skin::SkinSession& skins, const UserArchive& user, const std::string& programFile,
                         const std::string& archiveName, const std::function<void(std::string_view)>& warn) {
  if (!user.path.empty()) {
    const skin::StartUp up = skins.StartFromFile(user.path);
    if (up.Ok()) return up;
    const Reason why = WhyUnusable(up, skins.Archive());
    // Always English, whatever the interface language; flushed so the line is out before `warn` is
    // called.
    std::fprintf(stderr, "vistello: skins %s: %s; using the program's own skins\n", user.path.c_str(),
                 why.english.c_str());
    std::fflush(stderr);
    const bool english = CurrentLanguage() == Language::English;
    warn(std::string(Tr(TextId::UserSkinsUnusable)) + "\n" + user.path + "\n" + (english ? why.english : why.japanese));
  }
  return skins.StartFromProgram(programFile, archiveName);
}

}  // namespace vistello::app
