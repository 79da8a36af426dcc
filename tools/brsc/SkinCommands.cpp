/*
 * Implements the skin-author commands. pack-skins plans a skin folder, packs it into archive bytes
 * and writes them to a trial file. It checks that file with CheckPackedSkins and removes it, and
 * only then writes OUT. check runs the archive's start-up and per-skin checks and prints
 * tab-separated results in the user's language.
 */
#include "tools/brsc/SkinCommands.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/core/Texts.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "resutil/writer/ArchiveWriter.h"
#include "skin/InitData.h"
#include "skin/authoring/SkinAudit.h"
#include "skin/authoring/SkinPack.h"

namespace vistello::brsc {

int PackSkinsCommand(const std::vector<std::string>& args) {
  std::string appendTo;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // --append-to must have a following value; as the last argument it falls to the next branch
    // and is reported as a bad option.
    if (args[i] == "--append-to" && i + 1 < args.size()) {
      appendTo = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      std::fprintf(stderr, "brsc: bad option or value: %s\n", args[i].c_str());
      // Exit status 2 marks a usage error; 1 marks a failed pack or check.
      return 2;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) {
    std::fputs("usage: brsc pack-skins SKINS_DIR OUT [--append-to FILE]\n", stderr);
    return 2;
  }
  const std::string& out = positional[1];

  std::vector<skin::PackEntry> plan;
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!skin::PlanSkinArchive(positional[0], plan, error) || !skin::PackSkinArchive(plan, bytes, error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }
  // The archive is loaded as the program would before it replaces OUT.
  const std::string trial = out + ".checking";
  // The trial is written without append-to, and an existing OUT stays untouched until the check
  // passes.
  if (!WriteArchiveFile(trial, bytes, {}, &error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }
  const std::vector<std::string> failures = skin::CheckPackedSkins(trial, plan);
  std::error_code ignored;
  // The trial file is removed whether or not the check passed; a failed removal is ignored.
  std::filesystem::remove(trial, ignored);
  if (!failures.empty()) {
    for (const std::string& f : failures) std::fprintf(stderr, "brsc: %s\n", f.c_str());
    return 1;
  }
  if (!WriteArchiveFile(out, bytes, appendTo, &error)) {
    std::fprintf(stderr, "brsc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int CheckCommand(const std::string& archivePath) {
  // The messages read as the program would show them to this user.
  const app::Language language = app::ChooseLanguage(app::LanguageChoice::Auto, platform::ReadLocaleEnvironment());
  const std::string archiveName(platform::FileNameOf(archivePath));
  const skin::ArchiveCheck check = skin::CheckArchive(archivePath);
  // A non-Ok archive status is reported on stderr, but the start-up check alone decides whether
  // the command stops here.
  if (check.start.archive != kStatusOk) {
    std::fprintf(stderr, "brsc: %s: %s (status %d)\n", archivePath.c_str(), StatusText(check.start.archive),
                 check.start.archive);
  }
  if (!check.start.Ok()) {
    // A start-up failure prints one line tagged init and returns 1 before any skin is looked at.
    std::printf("init\t%s\n", app::MessageFor(language, skin::InitCheckMessage(check.start.check), archiveName).c_str());
    std::fflush(stdout);
    return 1;
  }
  for (const skin::SkinCheck& c : check.skins) {
    const std::string& name = app::SkinName(language, c.item);
    // An unloaded skin prints its reason and then any problems; a loaded skin prints ok only when
    // it has no problems.
    if (!c.loaded) {
      // A load that fails without a message could not reopen the archive.
      const std::string why =
          c.loadMessage ? app::MessageFor(language, *c.loadMessage, archiveName) : "the archive does not open again";
      std::printf("%d\t%s\t%s\n", c.slot, name.c_str(), why.c_str());
    } else if (c.problems.empty()) {
      std::printf("%d\t%s\tok\n", c.slot, name.c_str());
    }
    for (const skin::SkinProblem& p : c.problems) std::printf("%d\t%s\t%s\n", c.slot, name.c_str(), p.text.c_str());
  }
  // Returns 1 if stdout cannot be flushed or the overall check is not Ok.
  return std::fflush(stdout) == 0 && check.Ok() ? 0 : 1;
}

}  // namespace vistello::brsc
