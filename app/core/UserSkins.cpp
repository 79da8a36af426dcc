#include "app/core/UserSkins.h"

#include <cstdio>

#include "platform/FileIo.h"

namespace vistello::app {
namespace {

// Why the archive could not be used: in English for the standard error
// line, in Japanese for the dialog.
struct Reason {
  std::string english;
  std::string japanese;
};

Reason WhyUnusable(const skin::StartUp& up, const ResArchive& archive) {
  if (up.archive != kStatusOk) {
    const char* japanese = up.archive == kStatusNoFile      ? "ファイルがありません。"
                           : up.archive == kStatusBadArchive ? "スキンファイルの形式ではありません。"
                                                            : "ファイルを開けません。";
    return {StatusText(up.archive), japanese};
  }
  const std::string check(skin::InitCheckMessage(up.check));
  return {check + " (" + StatusText(static_cast<ResStatus>(archive.lastError)) + ")", check};
}

}  // namespace

UserArchive UserArchiveFor(const CommandLine& line, const std::string& userDataFolder) {
  // A file named by the user is tried even when missing, so that a typo is reported.
  if (!line.skinsFile.empty()) return {line.skinsFile};
  if (userDataFolder.empty()) return {};
  std::string path = userDataFolder;
  if (path.back() != '/' && path.back() != '\\') path += '/';
  path += skin::kArchiveFileName;
  if (!platform::FileExists(path)) return {};
  return {path};
}

skin::StartUp StartSkins(skin::SkinSession& skins, const UserArchive& user, const std::string& programFile,
                         const std::string& archiveName, skin::MessageSink& messages) {
  if (!user.path.empty()) {
    const skin::StartUp up = skins.StartFromFile(user.path);
    if (up.Ok()) return up;
    const Reason why = WhyUnusable(up, skins.Archive());
    std::fprintf(stderr, "vistello: skins %s: %s; using the program's own skins\n", user.path.c_str(),
                 why.english.c_str());
    std::fflush(stderr);
    messages.ShowMessage(skin::MessageKind::Warning,
                         std::string(kUserSkinsUnusable) + "\n" + user.path + "\n" + why.japanese);
  }
  return skins.StartFromProgram(programFile, archiveName);
}

}  // namespace vistello::app
