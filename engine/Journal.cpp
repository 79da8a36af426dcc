/*
 * Appends or clears the tape's lines, then calls the matching listener callback when one is set.
 */
#include "engine/Journal.h"

namespace vistello {

void Journal::JournalAdd(std::string line) {
  lines_.push_back(std::move(line));
  if (listener_.added) listener_.added(lines_.back());
}

void Journal::JournalClear() {
  lines_.clear();
  if (listener_.cleared) listener_.cleared();
}

}  // namespace vistello
