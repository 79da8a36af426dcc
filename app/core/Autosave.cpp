/*
 * Tracks one pending window of unsaved change. Changed opens it and returns a timer delay, Due
 * checks a timer firing against the same deadline, and Saved closes it and starts the minimum gap.
 */
#include "app/core/Autosave.h"

#include <algorithm>

namespace vistello::app {

int AutosavePolicy::Changed(std::int64_t now) {
  if (!pending_) {
    pending_ = true;
    firstChange_ = now;
  }
  lastChange_ = now;
  const std::int64_t wait = DueAt() - now;
  return static_cast<int>(std::clamp<std::int64_t>(wait, 1, timing_.maxDelayMs + timing_.minGapMs));
}

std::int64_t AutosavePolicy::DueAt() const {
  // With the defaults, a first change at 0 and the last at 4000 give min(6000, 5000) = 5000.
  std::int64_t at = std::min(lastChange_ + timing_.quietMs, firstChange_ + timing_.maxDelayMs);
  if (everSaved_) at = std::max(at, lastSave_ + timing_.minGapMs);
  return at;
}

bool AutosavePolicy::Due(std::int64_t now, int& nextIn) const {
  nextIn = 0;
  if (!pending_) return false;
  const std::int64_t wait = DueAt() - now;
  if (wait <= 0) return true;
  nextIn = static_cast<int>(std::min<std::int64_t>(wait, timing_.maxDelayMs + timing_.minGapMs));
  return false;
}

void AutosavePolicy::Saved(std::int64_t now) {
  pending_ = false;
  everSaved_ = true;
  lastSave_ = now;
}

int AutosavePolicy::WorstCaseMs() const { return std::max(timing_.maxDelayMs, timing_.minGapMs); }

}  // namespace vistello::app
