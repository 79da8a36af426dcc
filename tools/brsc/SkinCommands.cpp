#include "tools/brsc/SkinCommands.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "app/core/Texts.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "resutil/writer/ArchiveWriter.h"
#include "skin/InitData.h"
#include "skin/Messages.h"
#include "skin/SkinSession.h"
#include "skin/authoring/SkinPack.h"

namespace vistello::brsc {
namespace {

class CapturedMessages final : public skin::MessageSink {
 public:
  void ShowMessage(skin::MessageKind, skin::MessageId message) override { last = message; }
  std::optional<skin::MessageId> last;
};

}  // namespace

int PackSkinsCommand(const std::vector<std::string>& args) {
  std::string appendTo;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--append-to" && i + 1 < args.size()) {
      appendTo = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      std::fprintf(stderr, "brsc: bad option or value: %s\n", args[i].c_str());
      return 2;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) {
    std::fputs("usage: brsc pack-skins SKINS_DIR OUT [--append-to FILE]\n", stderr);
    return 2;
  }

  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!skin::PackSkinsFolder(positional[0], bytes, error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }
  if (!WriteArchiveFile(positional[1], bytes, appendTo, &error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int CheckCommand(const std::string& archivePath) {
  // The messages read as the program would show them to this user.
  const app::Language language = app::ChooseLanguage(app::LanguageChoice::Auto, platform::ReadLocaleEnvironment());
  const std::string archiveName(platform::FileNameOf(archivePath));
  CapturedMessages messages;
  skin::SkinHooks hooks;
  skin::SkinSession skins(messages, hooks);
  const skin::StartUp start = skins.StartFromFile(archivePath);
  if (start.archive != kStatusOk) {
    std::fprintf(stderr, "brsc: %s: %d %s\n", archivePath.c_str(), start.archive, StatusText(start.archive));
  }
  if (!start.Ok()) {
    std::printf("init\t%s\n", app::MessageFor(language, skin::InitCheckMessage(start.check), archiveName).c_str());
    std::fflush(stdout);
    return 1;
  }

  bool allOk = true;
  for (int n = 0; n < skins.Init().skinCount; ++n) {
    messages.last.reset();
    const bool ok = skins.LoadSkin(n);
    // A load that fails without a message could not reopen the archive.
    const std::string result = ok              ? "ok"
                               : messages.last ? app::MessageFor(language, *messages.last, archiveName)
                                               : "the archive does not open again";
    const std::string& name = app::SkinName(language, skins.Catalogue()[static_cast<std::size_t>(n)]);
    std::printf("%d\t%s\t%s\n", n, name.c_str(), result.c_str());
    allOk = allOk && ok;
  }
  return std::fflush(stdout) == 0 && allOk ? 0 : 1;
}

}  // namespace vistello::brsc
