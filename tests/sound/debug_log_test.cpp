/*
 * Tests DebugLog. It keeps every added line in memory and, after each Add, rewrites the whole list
 * through LogFileWriter::Replace with CRLF after each line. A line added with quiet false also
 * gives a standard beep through SoundUi. Recorder plays both roles, keeping every file it is
 * handed and counting each kind of UI call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/DebugLog.h"

namespace vistello::sound {
namespace {

class Recorder final : public LogFileWriter, public SoundUi {
 public:
  bool Replace(std::string_view bytes) override {
    files.emplace_back(bytes);
    return ok;
  }
  void ErrorBeep() override { ++errorBeeps; }
  void StandardBeep() override { ++beeps; }
  void ShowError(SoundMessage) override { ++messages; }
  std::vector<std::string> files;
  bool ok = true;
  int beeps = 0;
  int errorBeeps = 0;
  int messages = 0;
};

TEST(DebugLog, EachMessageRewritesTheWholeListWithCrLf) {
  Recorder r;
  DebugLog log(r, r);
  struct Step {
    const char* text;
    bool quiet;
    const char* file;
    int beeps;
  };
  // Each step adds a line and checks the whole file and the beep count. The empty third line still
  // adds a CRLF, and only the non-quiet step beeps.
  const std::vector<Step> steps = {
      {"一行目", true, "一行目\r\n", 0},
      {"second", false, "一行目\r\nsecond\r\n", 1},
      {"", true, "一行目\r\nsecond\r\n\r\n", 1},
  };
  for (const Step& s : steps) {
    log.Add(s.text, s.quiet);
    ASSERT_FALSE(r.files.empty());
    EXPECT_EQ(r.files.back(), s.file);
    EXPECT_EQ(r.beeps, s.beeps);
  }
  EXPECT_EQ(r.files.size(), steps.size());
  EXPECT_EQ(log.Lines().size(), steps.size());
  // Adding lines never gives an error beep or shows a message.
  EXPECT_EQ(r.errorBeeps + r.messages, 0);
}

TEST(DebugLog, AFailedWriteKeepsTheLineForTheNextOne) {
  Recorder r;
  // A refused write keeps the line, so the next successful write carries both "a" and "b".
  r.ok = false;
  DebugLog log(r, r);
  log.Add("a", true);
  r.ok = true;
  log.Add("b", true);
  EXPECT_EQ(r.files.back(), "a\r\nb\r\n");
}

}  // namespace
}  // namespace vistello::sound
