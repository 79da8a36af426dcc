/*
 * Tests the lock name built from the clock name, the per-executable flag and the program path. It
 * also tests RunInstanceGuard, using a ScriptedLock that records each name asked for and returns a
 * fixed result. The guard's return value, created flag and messages are then checked for each lock
 * outcome.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "Fixtures.h"
#include "skin/InstanceGuard.h"

namespace vistello::skin::test {
namespace {

struct NameCase {
  const char* clockName;
  bool perExe;
  std::string exe;
  std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.clockName << " " << c.exe; }

class LockNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(LockNameTable, FollowsTheNameRules) {
  const NameCase& c = GetParam();
  EXPECT_EQ(InstanceLockName(c.clockName, c.perExe, c.exe), c.expected);
}

// An empty clock name becomes "Vistello.exe". The per-executable form appends "_" and only the
// last component of the path, after either / or \.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockNameTable,
    ::testing::Values(NameCase{"", true, "calc.exe", "Vistello.exe_calc.exe"},
                      NameCase{"", false, "calc.exe", "Vistello.exe"},
                      NameCase{"Vistello", false, "calc.exe", "Vistello"},
                      NameCase{"Vistello", true, "/opt/bin/Vistello", "Vistello_Vistello"},
                      NameCase{"\x93\x64\x91\xEC", true, "C:\\Tools\\calc.exe", "\x93\x64\x91\xEC_calc.exe"},
                      // The whole name stays within 95 bytes: 47 + "_" + 47 of the file name.
                      NameCase{"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu", true, std::string(200, 'f'),
                               "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu_" + std::string(47, 'f')}));

// Records every name requested and always returns the result given at construction.
class ScriptedLock : public NamedLock {
 public:
  explicit ScriptedLock(Result r) : result(r) {}
  Result Acquire(const std::string& name) override {
    names.push_back(name);
    return result;
  }
  Result result;
  std::vector<std::string> names;
};

// Flags 2 run the guard without taking a lock, while flags 3 take a per-executable lock.
InitData Guarded(std::string clockName, std::uint8_t flags) {
  InitData d;
  d.initFlags = flags;
  d.about.clockName = std::move(clockName);
  return d;
}

// created is reset to false even though it started true, and the guard proceeds silently.
TEST(RunInstanceGuard, WithoutSingleInstanceTakesNoLock) {
  ScriptedLock lock(NamedLock::Result::HeldElsewhere);
  RecordingMessages messages;
  bool created = true;
  EXPECT_TRUE(RunInstanceGuard(Guarded("x", 2), "calc", lock, messages, created));
  EXPECT_FALSE(created);
  EXPECT_TRUE(lock.names.empty());
  EXPECT_TRUE(messages.shown.empty());
}

// Acquired proceeds with created set. HeldElsewhere refuses with one error. Unavailable proceeds
// without created and without a message.
TEST(RunInstanceGuard, OutcomesOfTheLock) {
  struct Row {
    NamedLock::Result lock;
    const char* clockName;
    bool proceeds;
    bool created;
    bool message;
  };
  const Row rows[] = {
      {NamedLock::Result::Acquired, "Vistello", true, true, false},
      {NamedLock::Result::HeldElsewhere, "Vistello", false, false, true},
      {NamedLock::Result::HeldElsewhere, "", false, false, true},
      {NamedLock::Result::Unavailable, "Vistello", true, false, false},
  };
  for (const Row& r : rows) {
    ScriptedLock lock(r.lock);
    RecordingMessages messages;
    bool created = false;
    EXPECT_EQ(RunInstanceGuard(Guarded(r.clockName, 3), "/usr/bin/calc.exe", lock, messages, created), r.proceeds);
    EXPECT_EQ(created, r.created);
    ASSERT_EQ(lock.names.size(), 1u);
    // Only "calc.exe" is taken from the path, and the empty clock name falls back to
    // "Vistello.exe".
    EXPECT_EQ(lock.names[0], std::string(*r.clockName ? r.clockName : "Vistello.exe") + "_calc.exe");
    ASSERT_EQ(messages.shown.size(), r.message ? 1u : 0u);
    if (r.message) {
      EXPECT_EQ(messages.shown[0].first, MessageKind::Error);
      // The subject is the calculator's, with or without a name.
      EXPECT_EQ(messages.shown[0].second, MessageId::AlreadyRunning);
    }
  }
}

}  // namespace
}  // namespace vistello::skin::test
