// What the command line asks for, and the texts that answer it.
#include <gtest/gtest.h>

#include "app/core/CommandLine.h"

namespace vistello::test {
namespace {

using app::StartAction;

TEST(CommandLine, ArgumentsDecideWhatTheProgramDoes) {
  struct Row {
    std::vector<std::string> args;
    StartAction action;
    std::string offending;
  };
  const Row rows[] = {
      {{}, StartAction::Run, ""},
      {{"--help"}, StartAction::Help, ""},
      {{"-h"}, StartAction::Help, ""},
      {{"--version"}, StartAction::Version, ""},
      {{"--version", "--help"}, StartAction::Help, ""},
      {{"--help", "--version"}, StartAction::Help, ""},
      {{"--verbose"}, StartAction::Misuse, "--verbose"},
      {{"-v"}, StartAction::Misuse, "-v"},
      {{"file.txt"}, StartAction::Misuse, "file.txt"},
      {{"--help", "--bogus"}, StartAction::Misuse, "--bogus"},
      {{""}, StartAction::Misuse, ""},
      {{"--help=1"}, StartAction::Misuse, "--help=1"},
  };
  for (const Row& r : rows) {
    const app::CommandLine line = app::ParseCommandLine(r.args);
    EXPECT_EQ(line.action, r.action) << ::testing::PrintToString(r.args);
    EXPECT_EQ(line.offending, r.offending) << ::testing::PrintToString(r.args);
  }
}

TEST(CommandLine, TheUsageNamesTheOptionsAndTheFiles) {
  app::UsageFacts facts{"vistello", "vistello.ini", "DOVEDORA.brsc", "/home/u/Documents"};
  const std::string usage = app::UsageText(facts);
  EXPECT_EQ(usage.rfind("Usage: vistello ", 0), 0u) << usage;
  for (const char* part : {"--help", "--version", "vistello.ini", "DOVEDORA.brsc", "/home/u/Documents", "DebugMes.Err",
                           "DISPLAY", "VISTELLO_TRACE"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part << " missing in\n" << usage;
  }
  facts.x11 = false;
  EXPECT_EQ(app::UsageText(facts).find("DISPLAY"), std::string::npos);
  EXPECT_EQ(app::VersionText(), "Vistello " VISTELLO_TEST_VERSION "\n");
  EXPECT_EQ(app::MisuseText({StartAction::Misuse, "--x"}), "vistello: unknown argument '--x'\n");
}

}  // namespace
}  // namespace vistello::test
