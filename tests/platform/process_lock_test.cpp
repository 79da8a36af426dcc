/*
 * Checks ProcessLock, a named lock between processes backed by a file in the runtime folder.
 * Acquire reports Acquired, HeldElsewhere or Unavailable. Release, destruction and the death of
 * the holding process each free the lock, while a move keeps it. The fixture points
 * XDG_RUNTIME_DIR at a private temporary folder and restores the previous value afterwards.
 * LockFilePath shows how names become file names there.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/ProcessLock.h"
#include "tests/platform/TempDir.h"

namespace vistello::platform {
namespace {

using Result = ProcessLock::Result;

// Each test gets a runtime folder of its own, so parallel runs never meet.
class ProcessLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) saved_ = old;
    hadRuntime_ = old != nullptr;
    ::chmod(dir_.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (hadRuntime_) ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }
  vistello::testing::TempDir dir_;
  std::string saved_;
  bool hadRuntime_ = false;
};

TEST_F(ProcessLockTest, SecondHolderIsRefusedUntilRelease) {
  ProcessLock a;
  ProcessLock b;
  EXPECT_EQ(a.Acquire("電卓"), Result::Acquired);
  EXPECT_TRUE(a.Held());
  // A second object is refused even in the same process, while a different name locks
  // independently.
  EXPECT_EQ(b.Acquire("電卓"), Result::HeldElsewhere);
  EXPECT_FALSE(b.Held());
  EXPECT_EQ(b.Acquire("other name"), Result::Acquired);
  a.Release();
  ProcessLock c;
  EXPECT_EQ(c.Acquire("電卓"), Result::Acquired);
}

TEST_F(ProcessLockTest, TheHolderNamesItsProcess) {
  // HolderProcess returns 0 when nobody holds the name, and the holder's pid otherwise.
  EXPECT_EQ(ProcessLock::HolderProcess("nobody holds this"), 0);
  ProcessLock a;
  ASSERT_EQ(a.Acquire("電卓"), Result::Acquired);
  EXPECT_EQ(ProcessLock::HolderProcess("電卓"), ::getpid());
}

TEST_F(ProcessLockTest, DestructionReleases) {
  {
    ProcessLock a;
    ASSERT_EQ(a.Acquire("x"), Result::Acquired);
  }
  ProcessLock b;
  EXPECT_EQ(b.Acquire("x"), Result::Acquired);
}

TEST_F(ProcessLockTest, MoveKeepsTheLock) {
  ProcessLock a;
  ASSERT_EQ(a.Acquire("x"), Result::Acquired);
  ProcessLock moved(std::move(a));
  EXPECT_TRUE(moved.Held());
  ProcessLock other;
  // The lock stays held across the move, so a third object is refused.
  EXPECT_EQ(other.Acquire("x"), Result::HeldElsewhere);
}

TEST_F(ProcessLockTest, LockOfAnotherProcessHoldsUntilItDies) {
  // The child answers through ready. Nothing is ever written to done, so the child blocks on its
  // read until it is killed.
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    ProcessLock lock;
    const char answer = lock.Acquire("Vistello.exe_calc.exe") == Result::Acquired ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    char c;
    (void)!::read(done[0], &c, 1);  // held until killed
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');

  ProcessLock mine;
  EXPECT_EQ(mine.Acquire("Vistello.exe_calc.exe"), Result::HeldElsewhere);
  // Names that differ only in case map to different locks.
  EXPECT_EQ(mine.Acquire("vistello.exe_calc.exe"), Result::Acquired) << "names are case-sensitive";
  mine.Release();

  // No clean-up runs in the killed process: the system itself gives the lock up.
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(done[1]);
  // Once the child is killed and reaped, the lock is free again.
  EXPECT_EQ(mine.Acquire("Vistello.exe_calc.exe"), Result::Acquired);
}

TEST_F(ProcessLockTest, NamesMapToDistinctFilesInTheRuntimeFolder) {
  // Both names are 95 non-ASCII bytes that differ only in the last byte, so the mapping must
  // shorten them yet keep them apart.
  const std::string longName(95, '\xFF');
  const std::string longOther = std::string(94, '\xFF') + "\xFE";
  const char* names[] = {"a/b", "a%2Fb", "a_b", "..", "", "電卓", "Vistello.exe", "vistello.exe"};
  std::set<std::string> paths;
  for (const char* n : names) paths.insert(ProcessLock::LockFilePath(n));
  paths.insert(ProcessLock::LockFilePath(longName));
  paths.insert(ProcessLock::LockFilePath(longOther));
  // All ten names give distinct paths. Each lies directly in the runtime folder, and its part
  // after the folder stays under 255 bytes.
  EXPECT_EQ(paths.size(), std::size(names) + 2);
  for (const std::string& p : paths) {
    EXPECT_EQ(p.rfind(dir_.Path() + "/", 0), 0u) << p;
    EXPECT_EQ(p.find('/', dir_.Path().size() + 1), std::string::npos) << p;
    EXPECT_LT(p.size() - dir_.Path().size(), 255u) << p;
  }
  // Long names still lock.
  ProcessLock a, b, c;
  EXPECT_EQ(a.Acquire(longName), Result::Acquired);
  EXPECT_EQ(b.Acquire(longOther), Result::Acquired);
  EXPECT_EQ(c.Acquire(longName), Result::HeldElsewhere);
}

TEST_F(ProcessLockTest, FallsBackToTmpWithoutAUsableRuntimeFolder) {
  ::setenv("XDG_RUNTIME_DIR", "relative/path", 1);
  const std::string p = ProcessLock::LockFilePath("x");
  // A relative or missing runtime folder falls back to a file under /tmp whose name carries the
  // effective uid and the lock name.
  EXPECT_EQ(p, "/tmp/vistello-" + std::to_string(::geteuid()) + "-x.lock");
  ::setenv("XDG_RUNTIME_DIR", (dir_ / "missing").c_str(), 1);
  EXPECT_EQ(ProcessLock::LockFilePath("x"), p);
}

TEST_F(ProcessLockTest, FolderInPlaceOfTheLockFileIsUnavailable) {
  // A folder made at the exact lock path makes the lock Unavailable rather than HeldElsewhere.
  ASSERT_EQ(::mkdir(ProcessLock::LockFilePath("blocked").c_str(), 0700), 0);
  ProcessLock a;
  EXPECT_EQ(a.Acquire("blocked"), Result::Unavailable);
  EXPECT_FALSE(a.Held());
}

TEST_F(ProcessLockTest, LinkInPlaceOfTheLockFileIsNotFollowed) {
  const std::string target = dir_ / "target";
  ASSERT_EQ(::symlink(target.c_str(), ProcessLock::LockFilePath("linked").c_str()), 0);
  ProcessLock a;
  EXPECT_EQ(a.Acquire("linked"), Result::Unavailable);
  // The link target must still not exist afterwards, so Acquire neither followed the link nor
  // created a file through it.
  EXPECT_NE(::access(target.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace vistello::platform
