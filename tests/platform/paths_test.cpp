#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "tests/platform/TempDir.h"

namespace vistello::platform {
namespace {

using vistello::testing::TempDir;
using vistello::testing::WriteFile;

TEST(PathsTest, ProgramFileIsThisTestProgram) {
  const std::string file = ProgramFile();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.front(), '/');
  EXPECT_EQ(FileNameOf(file), "platform_tests");
  EXPECT_EQ(ProgramDirectory(), DirectoryOf(file));
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
}

struct UserDirsCase {
  const char* name;
  const char* text;
  const char* expected;  // with home /home/u
};

class UserDirsTest : public ::testing::TestWithParam<UserDirsCase> {};

TEST_P(UserDirsTest, Reads) {
  EXPECT_EQ(DocumentsDirFromUserDirs(GetParam().text, "/home/u"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, UserDirsTest,
    ::testing::Values(
        UserDirsCase{"HomeRelative", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/u/Dokumente"},
        UserDirsCase{"Absolute", "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/data/docs"},
        UserDirsCase{"HomeItself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/u"},
        UserDirsCase{"Japanese", "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n", "/home/u/ドキュメント"},
        UserDirsCase{"Escapes", "XDG_DOCUMENTS_DIR=\"$HOME/a \\\"b\\\" \\$c\"\n", "/home/u/a \"b\" $c"},
        UserDirsCase{"AmongOthers",
                     "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR = \"$HOME/D\"\n"
                     "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
                     "/home/u/D"},
        UserDirsCase{"LastWins", "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "/home/u/b"},
        UserDirsCase{"Commented", "#XDG_DOCUMENTS_DIR=\"$HOME/a\"\n", ""},
        UserDirsCase{"Relative", "XDG_DOCUMENTS_DIR=\"docs\"\n", ""},
        UserDirsCase{"Unquoted", "XDG_DOCUMENTS_DIR=$HOME/docs\n", ""},
        UserDirsCase{"Unterminated", "XDG_DOCUMENTS_DIR=\"$HOME/docs\n", ""},
        UserDirsCase{"OtherVariable", "XDG_DOCUMENTS_DIRX=\"$HOME/docs\"\n", ""},
        UserDirsCase{"HomePrefixOnly", "XDG_DOCUMENTS_DIR=\"$HOMEdocs\"\n", ""},
        UserDirsCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class DocumentsFolderTest : public ::testing::Test {
 protected:
  void MakeDir(const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0) << p; }
  TempDir home_;
};

TEST_F(DocumentsFolderTest, ConfiguredFolderWhenItExists) {
  MakeDir(home_ / ".config");
  MakeDir(home_ / "Docs");
  MakeDir(home_ / "Documents");
  WriteFile(home_ / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), ""), home_ / "Docs");
  EXPECT_EQ(DocumentsFolderFor(home_.Path() + "/", ""), home_ / "Docs");
}

TEST_F(DocumentsFolderTest, ConfigHomeIsHonoured) {
  MakeDir(home_ / "cfg");
  MakeDir(home_ / "Papers");
  WriteFile(home_ / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), home_ / "cfg"), home_ / "Papers");
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), ""), home_.Path()) << "~/.config holds no file";
}

TEST_F(DocumentsFolderTest, ConfiguredButMissingFallsBackToDocuments) {
  MakeDir(home_ / ".config");
  MakeDir(home_ / "Documents");
  WriteFile(home_ / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n");
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), ""), home_ / "Documents");
}

TEST_F(DocumentsFolderTest, HomeWhenNothingElse) {
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), ""), home_.Path());
  EXPECT_EQ(DocumentsFolderFor("", ""), "");
}

TEST_F(DocumentsFolderTest, EnvironmentDecides) {
  MakeDir(home_ / "Documents");
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home_.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home_ / "nothing").c_str(), 1);
  const std::string found = DocumentsFolder();
  ::unsetenv("XDG_CONFIG_HOME");
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(found, home_ / "Documents");
}

}  // namespace
}  // namespace vistello::platform
