// The debug log's file: "DebugMes.Err" in the program's folder, replaced
// whole and atomically at each message, like the settings file. Where that
// folder cannot be written, the file goes to a fallback folder instead (the
// user's state folder, made when needed) rather than being lost.
#pragma once

#include <string>
#include <string_view>

#include "sound/DebugLog.h"

namespace vistello::sound {

class DebugLogFile final : public sound::LogFileWriter {
 public:
  // Beside the program file, else in UserStateFolder().
  DebugLogFile();
  // At `path`, else at `fallback` (its folder made when missing); an empty
  // string is no place.
  explicit DebugLogFile(std::string path, std::string fallback = {})
      : path_(std::move(path)), fallback_(std::move(fallback)) {}

  // Once the fallback has taken a message, the following ones go there too.
  bool Replace(std::string_view bytes) override;
  // Where the last message went, or the first place before any.
  const std::string& Path() const { return path_; }

 private:
  bool Write(const std::string& path, std::string_view bytes) const;

  std::string path_;
  std::string fallback_;
};

}  // namespace vistello::sound
