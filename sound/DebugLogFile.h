// The debug log's file: "DebugMes.Err" in the program's folder, replaced
// whole and atomically at each message, like the settings file.
#pragma once

#include <string>
#include <string_view>

#include "sound/DebugLog.h"

namespace vistello::sound {

class DebugLogFile final : public sound::LogFileWriter {
 public:
  // Beside the program file; writes fail when that is unknown.
  DebugLogFile();
  explicit DebugLogFile(std::string path) : path_(std::move(path)) {}

  bool Replace(std::string_view bytes) override;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vistello::sound
