// When the settings are written while the program runs: a short time after
// the last change, yet never later than a bound after the first unsaved one
// (typing without a pause still gets saved) and never more often than a
// minimum gap. Times are milliseconds of any steady clock; the caller runs a
// timer for the delays this object names.
#pragma once

#include <cstdint>

namespace vistello::app {

struct AutosaveTiming {
  int quietMs = 2000;     // after the last change
  int maxDelayMs = 5000;  // after the first change not yet saved
  int minGapMs = 1000;    // between two saves
};

class AutosavePolicy {
 public:
  explicit AutosavePolicy(AutosaveTiming timing = {}) : timing_(timing) {}

  // Something may have changed at `now`; returns the delay after which the
  // save is due (the timer is started, or restarted, with it).
  int Changed(std::int64_t now);
  // The timer fired at `now`: true when the save is due. Otherwise `nextIn`
  // is the delay to wait still, or 0 when nothing is pending.
  bool Due(std::int64_t now, int& nextIn) const;
  // A save ran at `now` (written, or found nothing to write).
  void Saved(std::int64_t now);
  bool Pending() const { return pending_; }

  // The longest a change can stay unsaved while the program runs.
  int WorstCaseMs() const;

 private:
  std::int64_t DueAt() const;

  AutosaveTiming timing_;
  bool pending_ = false;
  std::int64_t firstChange_ = 0;
  std::int64_t lastChange_ = 0;
  bool everSaved_ = false;
  std::int64_t lastSave_ = 0;
};

}  // namespace vistello::app
