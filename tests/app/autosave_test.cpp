// When the running program writes its settings: a table of change times and
// the moments the timer fires.
#include <gtest/gtest.h>

#include <vector>

#include "app/core/Autosave.h"

namespace vistello::test {
namespace {

using app::AutosavePolicy;

struct Case {
  const char* what;
  std::vector<std::int64_t> changes;  // times of the changes, in order
  std::int64_t savedBefore;           // a save at this time before the changes; -1: none
  std::int64_t due;                   // when the save falls due
};

TEST(AutosavePolicy, SavesAfterAQuietSpellWithinBounds) {
  const Case cases[] = {
      {"one change: 2 s later", {1000}, -1, 3000},
      {"a pause of 1.5 s moves it on", {1000, 2500}, -1, 4500},
      {"typing without a pause: at most 5 s after the first", {0, 1500, 3000, 4500}, -1, 5000},
      {"right after a save: not within a second of it", {10}, 0, 2010},
      {"a save 1 s before a burst: the quiet spell decides", {1000}, 0, 3000},
      {"a save just before a long burst: the bound still holds", {100, 1600, 3100, 4600}, 90, 5100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutosavePolicy policy;
    if (c.savedBefore >= 0) policy.Saved(c.savedBefore);
    int delay = 0;
    for (const std::int64_t t : c.changes) delay = policy.Changed(t);
    EXPECT_EQ(c.changes.back() + delay, c.due);
    int next = -1;
    EXPECT_FALSE(policy.Due(c.due - 1, next));
    EXPECT_EQ(next, 1);
    EXPECT_TRUE(policy.Due(c.due, next));
    EXPECT_TRUE(policy.Pending());
    policy.Saved(c.due);
    EXPECT_FALSE(policy.Pending());
    EXPECT_FALSE(policy.Due(c.due + 100000, next)) << "nothing pending, nothing due";
    EXPECT_EQ(next, 0);
    EXPECT_LE(c.due - c.changes.front(), policy.WorstCaseMs()) << "no change waits longer than the bound";
  }
}

TEST(AutosavePolicy, NeverMoreOftenThanTheGap) {
  AutosavePolicy policy;
  std::int64_t lastSave = -1;
  // A change every 100 ms for a minute, the timer firing when asked.
  std::int64_t dueAt = 0;
  for (std::int64_t t = 0; t < 60000; t += 100) {
    int next = 0;
    if (policy.Pending() && t >= dueAt && policy.Due(t, next)) {
      if (lastSave >= 0) {
        EXPECT_GE(t - lastSave, 1000);
      }
      lastSave = t;
      policy.Saved(t);
    }
    dueAt = t + policy.Changed(t);
  }
  EXPECT_GE(lastSave, 55000) << "saves kept coming while the changes went on";
}

}  // namespace
}  // namespace vistello::test
