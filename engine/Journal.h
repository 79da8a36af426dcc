// The paper tape: lines in the order the operations wrote them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vistello {

class Journal {
 public:
  // A window showing the tape follows it through these; either may be empty.
  struct Listener {
    std::function<void(const std::string& line)> added;
    std::function<void()> cleared;
  };

  void JournalAdd(std::string line);
  void JournalClear();

  const std::vector<std::string>& Lines() const { return lines_; }
  // Replaces the lines without notifying, for restoring saved state.
  void Restore(std::vector<std::string> lines) { lines_ = std::move(lines); }
  void SetListener(Listener listener) { listener_ = std::move(listener); }

 private:
  std::vector<std::string> lines_;
  Listener listener_;
};

}  // namespace vistello
