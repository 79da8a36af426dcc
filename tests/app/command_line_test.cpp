// What the command line asks for, and the texts that answer it.
#include <gtest/gtest.h>

#include "app/core/CommandLine.h"

namespace vistello::test {
namespace {

using app::MisuseReason;
using app::StartAction;

// The rows show that --help wins over --version in either order, the last --skins wins, and the
// skins file is kept even when the action ends up as Version or Misuse.
TEST(CommandLine, ArgumentsDecideWhatTheProgramDoes) {
  struct Row {
    std::vector<std::string> args;
    StartAction action;
    std::string skins;
    MisuseReason misuse;
    std::string offending;
  };
  // An unknown argument wins over --help and becomes the offending text, and so does an empty
  // argument or a bare file name; only --skins takes an "=" value, and an empty value counts as a
  // missing one.
  const Row rows[] = {
      {{}, StartAction::Run, "", MisuseReason::None, ""},
      {{"--help"}, StartAction::Help, "", MisuseReason::None, ""},
      {{"-h"}, StartAction::Help, "", MisuseReason::None, ""},
      {{"--version"}, StartAction::Version, "", MisuseReason::None, ""},
      {{"--version", "--help"}, StartAction::Help, "", MisuseReason::None, ""},
      {{"--help", "--version"}, StartAction::Help, "", MisuseReason::None, ""},
      {{"--skins", "a.brsc"}, StartAction::Run, "a.brsc", MisuseReason::None, ""},
      {{"--skins=/x/a.brsc"}, StartAction::Run, "/x/a.brsc", MisuseReason::None, ""},
      {{"--skins", "a", "--skins", "b"}, StartAction::Run, "b", MisuseReason::None, ""},
      {{"--skins", "a", "--version"}, StartAction::Version, "a", MisuseReason::None, ""},
      {{"--skins"}, StartAction::Misuse, "", MisuseReason::SkinsWithoutFile, "--skins"},
      {{"--skins", ""}, StartAction::Misuse, "", MisuseReason::SkinsWithoutFile, "--skins"},
      {{"--skins="}, StartAction::Misuse, "", MisuseReason::SkinsWithoutFile, "--skins="},
      {{"--verbose"}, StartAction::Misuse, "", MisuseReason::UnknownArgument, "--verbose"},
      {{"-v"}, StartAction::Misuse, "", MisuseReason::UnknownArgument, "-v"},
      {{"file.brsc"}, StartAction::Misuse, "", MisuseReason::UnknownArgument, "file.brsc"},
      {{"--help", "--bogus"}, StartAction::Misuse, "", MisuseReason::UnknownArgument, "--bogus"},
      {{"--skins", "a", "-x"}, StartAction::Misuse, "a", MisuseReason::UnknownArgument, "-x"},
      {{""}, StartAction::Misuse, "", MisuseReason::UnknownArgument, ""},
      {{"--help=1"}, StartAction::Misuse, "", MisuseReason::UnknownArgument, "--help=1"},
  };
  // Every field is checked for every row, and each failure names the row's arguments.
  for (const Row& r : rows) {
    const app::CommandLine line = app::ParseCommandLine(r.args);
    EXPECT_EQ(line.action, r.action) << ::testing::PrintToString(r.args);
    EXPECT_EQ(line.skinsFile, r.skins) << ::testing::PrintToString(r.args);
    EXPECT_EQ(line.misuse, r.misuse) << ::testing::PrintToString(r.args);
    EXPECT_EQ(line.offending, r.offending) << ::testing::PrintToString(r.args);
  }
}

// In both languages the usage names every option, file, directory and environment variable; a '%'
// left in the text would be a placeholder that went unfilled.
TEST(CommandLine, TheUsageNamesTheOptionsAndTheFilesInEitherLanguage) {
  app::UsageFacts facts{"vistello",     "/home/u/.local/share/vistello/DOVEDORA.brsc",
                        "DOVEDORA.brsc", "vistello.ini",
                        "/home/u/.config/vistello", "/home/u/.local/state/vistello"};
  for (const app::Language language : {app::Language::English, app::Language::Japanese}) {
    const std::string usage = app::UsageText(language, facts);
    EXPECT_NE(usage.find(" vistello [--skins "), std::string::npos) << usage;
    for (const char* part : {"--help", "--version", "--skins", "vistello.ini", "DOVEDORA.brsc",
                             "/home/u/.local/share/vistello/DOVEDORA.brsc", "/home/u/.config/vistello",
                             "/home/u/.local/state/vistello", "DebugMes.Err", "DISPLAY", "VISTELLO_TRACE", "LANG"}) {
      EXPECT_NE(usage.find(part), std::string::npos) << part << " missing in\n" << usage;
    }
    EXPECT_EQ(usage.find('%'), std::string::npos) << "every place filled:\n" << usage;
  }
  // rfind from position 0 tests only that the English usage begins with "Usage: vistello ".
  EXPECT_EQ(app::UsageText(app::Language::English, facts).rfind("Usage: vistello ", 0), 0u);
  facts.x11 = false;
  // With x11 false, the DISPLAY variable is not mentioned.
  EXPECT_EQ(app::UsageText(app::Language::English, facts).find("DISPLAY"), std::string::npos);
  // The version line is the program name, the build's version and a newline.
  EXPECT_EQ(app::VersionText(), "Vistello " VISTELLO_TEST_VERSION "\n");
  // Misuse texts start with the program name and name the offending argument or the missing file.
  EXPECT_EQ(app::MisuseText(app::Language::English, app::ParseCommandLine(std::vector<std::string>{"--x"})),
            "vistello: unknown argument: --x\n");
  EXPECT_EQ(app::MisuseText(app::Language::English, app::ParseCommandLine(std::vector<std::string>{"--skins"})),
            "vistello: --skins needs the skin archive file after it\n");
}

}  // namespace
}  // namespace vistello::test
