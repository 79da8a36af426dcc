/*
 * Exercises the platform file helpers against a real scratch folder: path splitting, bounded
 * whole-file reads and their status codes, the replace check, and atomic replacement. The
 * replacement tests cover modes, links, failed writes and leftover temporaries. Each test makes
 * its own TempDir, so files never leak between tests. POSIX calls set up the fifos, links, modes
 * and size limits the helpers must cope with. The last test loads, edits and saves a settings file
 * through IniFile, tying the reader and the atomic writer together.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "tests/platform/TempDir.h"

namespace vistello::platform {
namespace {

using vistello::testing::CountEntries;
using vistello::testing::ReadFile;
using vistello::testing::TempDir;
using vistello::testing::WriteFile;

// DirectoryOf never returns an empty string: a bare name maps to "." and a file at the root maps
// to "/". A trailing slash yields an empty file name.
TEST(FileIoTest, PathParts) {
  EXPECT_EQ(DirectoryOf("/usr/bin/Vistello"), "/usr/bin");
  EXPECT_EQ(DirectoryOf("/Vistello"), "/");
  EXPECT_EQ(DirectoryOf("Vistello"), ".");
  EXPECT_EQ(FileNameOf("/usr/bin/Vistello"), "Vistello");
  EXPECT_EQ(FileNameOf("Vistello"), "Vistello");
  EXPECT_EQ(FileNameOf("/usr/bin/"), "");
}

TEST(FileIoTest, ReadWholeFileStatuses) {
  TempDir dir;
  std::string out;
  // A path below a missing folder also reports Missing rather than Unreadable.
  EXPECT_EQ(ReadWholeFile(dir / "none", 100, out), ReadStatus::Missing);
  EXPECT_EQ(ReadWholeFile(dir / "none/deeper", 100, out), ReadStatus::Missing);
  // A folder exists but cannot be read as a file, so it is Unreadable rather than Missing.
  EXPECT_EQ(ReadWholeFile(dir.Path(), 100, out), ReadStatus::Unreadable);
  WriteFile(dir / "f", "hello");
  ASSERT_EQ(ReadWholeFile(dir / "f", 100, out), ReadStatus::Ok);
  EXPECT_EQ(out, "hello");
  // The limit is inclusive: five bytes against a limit of 4 gives TooLarge and clears out, while a
  // limit of 5 reads them.
  EXPECT_EQ(ReadWholeFile(dir / "f", 4, out), ReadStatus::TooLarge);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(ReadWholeFile(dir / "f", 5, out), ReadStatus::Ok);
  EXPECT_EQ(out, "hello");
  EXPECT_TRUE(FileExists(dir / "f"));
  // FileExists is true for folders too, but false for a link whose target is absent, so it follows
  // links.
  EXPECT_TRUE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir / "none"));
  ASSERT_EQ(::symlink("none", (dir / "dangling").c_str()), 0);
  EXPECT_FALSE(FileExists(dir / "dangling"));
}

// Opening a fifo for reading would block until a writer appears, so this test only finishes if
// every helper refuses the fifo first.
TEST(FileIoTest, FifoInPlaceOfTheFileIsRefusedWithoutBlocking) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string out;
  EXPECT_EQ(ReadWholeFile(dir / "fifo", 100, out), ReadStatus::Unreadable);
  EXPECT_FALSE(CanReplaceFile(dir / "fifo"));
  EXPECT_FALSE(WriteFileAtomically(dir / "fifo", "x"));
}

TEST(FileIoTest, HugeSparseFileIsRefusedByTheStore) {
  TempDir dir;
  const std::string path = dir / "big.ini";
  WriteFile(path, "[S]\nk=1\n");
  // truncate grows the file to one byte past IniFile::kMaxFileSize without writing data, so the
  // size check must reject it before any content is parsed.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(IniFile::kMaxFileSize) + 1), 0);
  IniFile ini;
  EXPECT_EQ(ini.Load(path), ReadStatus::TooLarge);
  // A refused load keeps no entries, not even the ones in the file's first bytes.
  EXPECT_FALSE(ini.Find("S", "k"));
}

TEST(FileIoTest, CreatesAndReplaces) {
  TempDir dir;
  const std::string path = dir / "a.ini";
  EXPECT_TRUE(CanReplaceFile(path));
  ASSERT_TRUE(WriteFileAtomically(path, "first"));
  EXPECT_EQ(ReadFile(path), "first");
  ASSERT_TRUE(WriteFileAtomically(path, "second, longer"));
  EXPECT_EQ(ReadFile(path), "second, longer");
  // Empty content also succeeds and leaves an empty file.
  ASSERT_TRUE(WriteFileAtomically(path, ""));
  EXPECT_EQ(ReadFile(path), "");
  // Only a.ini may remain, so each replacement must rename or remove its temporary file.
  EXPECT_EQ(CountEntries(dir.Path()), 1);  // no temporary file left behind
}

TEST(FileIoTest, KeepsPermissionBits) {
  TempDir dir;
  const std::string path = dir / "a.ini";
  WriteFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Without an explicit mode, the replacement takes over the old file's permission bits instead of
  // a fresh default.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileIoTest, GivenPermissionsWinOverTheOldFileAndTheUmask) {
  TempDir dir;
  struct Case {
    const char* name;
    bool existing;
    std::uint32_t mode;
  };
  // One case creates a new file; the other replaces a file set to 0600. In both, the passed mode
  // must come out exactly.
  for (const Case& c : {Case{"new.bin", false, 0750}, Case{"old.bin", true, 0704}}) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    if (c.existing) {
      WriteFile(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    }
    // A umask of 077 would strip the group and other bits from a plain create, so getting 0750 or
    // 0704 exactly shows the mode is applied explicitly. The old mask is restored before any
    // assertion can return early.
    const mode_t mask = ::umask(077);
    const bool ok = WriteFileAtomically(path, "new", c.mode);
    ::umask(mask);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadFile(path), "new");
  }
}

TEST(FileIoTest, ReadsBytesAsItReadsText) {
  TempDir dir;
  const std::string bytes("\0\x01\xFFz", 4);
  WriteFile(dir / "b", bytes);
  // out starts non-empty, which shows the byte overload replaces its contents rather than
  // appending.
  std::vector<std::uint8_t> out{9};
  ASSERT_EQ(ReadWholeFile(dir / "b", 4, out), ReadStatus::Ok);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 1, 0xFF, 'z'}));
  EXPECT_EQ(ReadWholeFile(dir / "b", 3, out), ReadStatus::TooLarge);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ReadWholeFile(dir / "none", 3, out), ReadStatus::Missing);
}

TEST(FileIoTest, ReplacesTheTargetOfALink) {
  TempDir dir;
  WriteFile(dir / "real.ini", "old");
  ASSERT_EQ(::symlink("real.ini", (dir / "link.ini").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomically(dir / "link.ini", "new"));
  struct stat st {};
  // lstat checks that the link itself survives as a link, while the new content lands in its
  // target.
  ASSERT_EQ(::lstat((dir / "link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir / "real.ini"), "new");
}

TEST(FileIoTest, MissingFolderFails) {
  TempDir dir;
  EXPECT_FALSE(CanReplaceFile(dir / "no/such.ini"));
  EXPECT_FALSE(WriteFileAtomically(dir / "no/such.ini", "x"));
}

TEST(FileIoTest, FolderInPlaceOfTheFileFails) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "a.ini").c_str(), 0700), 0);
  EXPECT_FALSE(CanReplaceFile(dir / "a.ini"));
  EXPECT_FALSE(WriteFileAtomically(dir / "a.ini", "x"));
}

// A write that fails part-way (the file size limit stands in for a full
// disk) leaves the old file whole and no temporary file behind. The limit
// only works in a child process of its own.
TEST(FileIoTest, FailedWriteLeavesOldFileIntact) {
  TempDir dir;
  const std::string path = dir / "a.ini";
  const std::string old = "[General]\nskin=3\n";
  WriteFile(path, old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of killing the child.
  // The 4096-byte limit is far below the one-megabyte content.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool ok = WriteFileAtomically(path, std::string(1 << 20, 'x'));
    ::_exit(ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have been reported as failed";
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(CountEntries(dir.Path()), 1);
}

TEST(FileIoTest, ReadOnlyFolderRefusesAndKeepsOldFile) {
  // The superuser bypasses mode bits, so the expected refusals would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir dir;
  const std::string path = dir / "a.ini";
  WriteFile(path, "old");
  // 0500 removes write permission from the folder, so nothing new can be created beside the file.
  // 0700 is restored afterwards so TempDir can clean up.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
  EXPECT_FALSE(CanReplaceFile(path));
  EXPECT_FALSE(WriteFileAtomically(path, "new"));
  ::chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(ReadFile(path), "old");
}

TEST(FileIoTest, ReadOnlyFileCannotBeReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir dir;
  const std::string path = dir / "a.ini";
  WriteFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // A file without write permission counts as not replaceable, even though its folder is writable.
  EXPECT_FALSE(CanReplaceFile(path));
}

TEST(FileIoTest, IniSaveRoundTrip) {
  TempDir dir;
  const std::string path = dir / "s.ini";
  WriteFile(path, "; kept\r\n[General]\r\nskin=1\r\n");
  IniFile ini;
  ASSERT_EQ(ini.Load(path), ReadStatus::Ok);
  ini.WriteInt("general", "Skin", 2);
  ini.WriteString("Status", "FormLeft", "10");
  ASSERT_TRUE(ini.Save(path));
  // The section matches case-insensitively and the key keeps its stored spelling "skin". The new
  // section is appended after a blank line, and every line keeps the file's CRLF breaks.
  EXPECT_EQ(ReadFile(path), "; kept\r\n[General]\r\nskin=2\r\n\r\n[Status]\r\nFormLeft=10\r\n");
}

}  // namespace
}  // namespace vistello::platform
