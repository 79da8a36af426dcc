// The debug log: failures the user need not see, kept as a list of lines for
// the whole run and copied whole to "DebugMes.Err" beside the program at each
// message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vistello::sound {

inline constexpr std::string_view kDebugLogFileName = "DebugMes.Err";

// Replaces the log file with `bytes` so that a crash leaves the old file or
// the new one, never part of one. False when it could not.
class LogFileWriter {
 public:
  virtual ~LogFileWriter() = default;
  virtual bool Replace(std::string_view bytes) = 0;
};

// What the sound code tells the user; the shell's text catalogue holds the words.
enum class SoundMessage {
  PrimingMissing,     // start-up message (1)
  PrimingUnloadable,  // start-up message (2)
};

// The beeps and the message dialog of the sound code (the shell's).
class SoundUi {
 public:
  virtual ~SoundUi() = default;
  // The error beep that precedes an error dialog.
  virtual void ErrorBeep() = 0;
  // The plain beep of a message that is only logged.
  virtual void StandardBeep() = 0;
  // A modal error dialog with one "OK" button.
  virtual void ShowError(SoundMessage message) = 0;
};

class DebugLog {
 public:
  DebugLog(LogFileWriter& file, SoundUi& ui) : file_(file), ui_(ui) {}

  // Beeps unless `quiet`, appends `text` and rewrites the file with every
  // line so far, each ended by CR LF. Failures are ignored.
  void Add(std::string_view text, bool quiet) noexcept;

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  LogFileWriter& file_;
  SoundUi& ui_;
  std::vector<std::string> lines_;
};

}  // namespace vistello::sound
