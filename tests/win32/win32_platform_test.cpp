// The Win32 platform files: paths with either slash, atomic saves, the named
// lock and the program's own places.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/ProcessLock.h"

namespace vistello::platform {
namespace {

namespace fs = std::filesystem;

// A path and the directory and file name it must split into.
struct PathCase {
  const char* path;
  const char* dir;
  const char* name;
};

class Win32PathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(Win32PathTest, SplitsAtEitherSlash) {
  EXPECT_EQ(DirectoryOf(GetParam().path), GetParam().dir);
  EXPECT_EQ(FileNameOf(GetParam().path), GetParam().name);
}

// A root keeps its slash ("C:\\", "\\"), a drive-relative path keeps just "C:", a bare name lies
// in ".", and mixed paths split at the last slash of either kind.
INSTANTIATE_TEST_SUITE_P(Table, Win32PathTest,
                         ::testing::Values(PathCase{"C:\\Program\\Vistello.exe", "C:\\Program", "Vistello.exe"},
                                           PathCase{"C:\\Vistello.exe", "C:\\", "Vistello.exe"},
                                           PathCase{"C:/a/b.ini", "C:/a", "b.ini"},
                                           PathCase{"C:a.ini", "C:", "a.ini"},
                                           PathCase{"\\a.ini", "\\", "a.ini"},
                                           PathCase{"a.ini", ".", "a.ini"},
                                           PathCase{"d\\e/f.ini", "d\\e", "f.ini"}));

class Win32FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test, named after the test and emptied first, so no state is left over from
    // an earlier run.
    dir_ = fs::path(VISTELLO_TEST_TMP) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(Win32FileTest, SaveCreatesThenReplaces) {
  const std::string file = Path("Vistello.ini");
  EXPECT_TRUE(CanReplaceFile(file));
  ASSERT_TRUE(WriteFileAtomically(file, "first"));
  std::string text;
  ASSERT_EQ(ReadWholeFile(file, 1024, text), ReadStatus::Ok);
  EXPECT_EQ(text, "first");
  // The second save replaces the file with larger content. The read limit of 1 << 20 is well above
  // its 5000 bytes.
  ASSERT_TRUE(WriteFileAtomically(file, std::string(5000, 'x')));
  ASSERT_EQ(ReadWholeFile(file, 1 << 20, text), ReadStatus::Ok);
  EXPECT_EQ(text, std::string(5000, 'x'));
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(Win32FileTest, ReadsAreRefusedClearly) {
  std::string text = "old";
  // A missing file empties the output string, so no text from an earlier read stays behind.
  EXPECT_EQ(ReadWholeFile(Path("none.ini"), 1024, text), ReadStatus::Missing);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(ReadWholeFile(Path("no\\such\\folder.ini"), 1024, text), ReadStatus::Missing);
  // A folder exists but cannot be read as a file. 100 bytes against a limit of 99 is one byte too
  // many.
  EXPECT_EQ(ReadWholeFile(dir_.string(), 1024, text), ReadStatus::Unreadable);
  ASSERT_TRUE(WriteFileAtomically(Path("big.ini"), std::string(100, 'b')));
  EXPECT_EQ(ReadWholeFile(Path("big.ini"), 99, text), ReadStatus::TooLarge);
}

// Paths are UTF-8, whatever the system's code page: a folder with a Japanese
// name is found, written and read.
TEST_F(Win32FileTest, PathsOutsideTheCodePage) {
  // The folder name is written as UTF-8 bytes. fs::u8path below makes the standard library read it
  // as UTF-8 too.
  const std::string folder = dir_.string() + "\\\xe9\x9b\xbb\xe5\x8d\x93";
  const std::string file = folder + "\\Vistello.ini";
  EXPECT_FALSE(FileExists(folder));
  fs::create_directories(fs::u8path(folder));
  EXPECT_TRUE(FileExists(folder));
  EXPECT_FALSE(FileExists(file));
  ASSERT_TRUE(WriteFileAtomically(file, "x"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(fs::exists(fs::u8path(file)));
  std::string text;
  EXPECT_EQ(ReadWholeFile(file, 10, text), ReadStatus::Ok);
  EXPECT_EQ(text, "x");
}

TEST_F(Win32FileTest, FolderIsNoSaveTarget) {
  fs::create_directories(dir_ / "sub");
  // A folder, or a file in a folder that does not exist, can neither be replaced nor saved.
  EXPECT_FALSE(CanReplaceFile(Path("sub")));
  EXPECT_FALSE(WriteFileAtomically(Path("sub"), "x"));
  EXPECT_FALSE(CanReplaceFile(Path("missing\\a.ini")));
  EXPECT_FALSE(WriteFileAtomically(Path("missing\\a.ini"), "x"));
}

TEST(Win32LockTest, OneHolderPerName) {
  ProcessLock first;
  ProcessLock second;
  // The two names differ only in the slash, so they must name different locks.
  ASSERT_EQ(first.Acquire("vistello test \\ lock"), ProcessLock::Result::Acquired);
  EXPECT_EQ(second.Acquire("vistello test \\ lock"), ProcessLock::Result::HeldElsewhere);
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.Acquire("vistello test / lock"), ProcessLock::Result::Acquired) << "distinct names";
  first.Release();
  // After Release the name is free again. Moving the lock carries the hold along, so the name
  // stays taken.
  EXPECT_EQ(second.Acquire("vistello test \\ lock"), ProcessLock::Result::Acquired);
  ProcessLock moved(std::move(second));
  EXPECT_TRUE(moved.Held());
  EXPECT_EQ(first.Acquire("vistello test \\ lock"), ProcessLock::Result::HeldElsewhere);
}

TEST(Win32LockTest, LongNamesStayDistinct) {
  // Two 400-character names that differ only in the last character. Both must map to different
  // lock files of at most 200 characters.
  const std::string a(400, 'a');
  const std::string b = a + "b";
  EXPECT_NE(ProcessLock::LockFilePath(a), ProcessLock::LockFilePath(b));
  EXPECT_LE(ProcessLock::LockFilePath(b).size(), 200u);
  ProcessLock la;
  ProcessLock lb;
  EXPECT_EQ(la.Acquire(a), ProcessLock::Result::Acquired);
  EXPECT_EQ(lb.Acquire(b), ProcessLock::Result::Acquired);
}

TEST(Win32PlacesTest, ProgramAndDocuments) {
  // The program file must exist and lie in ProgramDirectory; the documents folder must exist.
  const std::string program = ProgramFile();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(fs::is_regular_file(fs::u8path(program))) << program;
  EXPECT_EQ(ProgramDirectory(), DirectoryOf(program));
  const std::string documents = DocumentsFolder();
  ASSERT_FALSE(documents.empty());
  EXPECT_TRUE(fs::is_directory(fs::u8path(documents))) << documents;
}

}  // namespace
}  // namespace vistello::platform
