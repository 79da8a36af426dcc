/*
 * Checks where the program finds its own file and the user's folders: the executable path, the
 * documents folder from the XDG user-dirs file with its fallbacks, the XDG base folders, and
 * recursive folder creation. The pure helpers take home and config paths as arguments, so most
 * cases need no environment. The tests that go through HOME and the XDG variables set them just
 * before the call and put them back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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
  // The expected test binary name is fixed here, so renaming the test target breaks this check.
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

// Only a double-quoted value that starts with "$HOME/" or "/" is accepted. Backslash escapes are
// undone, a trailing slash is dropped, the last assignment wins, and whitespace around the name
// and '=' is allowed. Commented, relative, unquoted, unterminated or misnamed entries all give an
// empty string.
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
  // Each test gets a fresh temporary folder that stands as the home folder.
  TempDir home_;
};

TEST_F(DocumentsFolderTest, ConfiguredFolderWhenItExists) {
  MakeDir(home_ / ".config");
  MakeDir(home_ / "Docs");
  MakeDir(home_ / "Documents");
  WriteFile(home_ / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), ""), home_ / "Docs");
  // A trailing slash on home gives the same result, so the joined path must not double the slash.
  EXPECT_EQ(DocumentsFolderFor(home_.Path() + "/", ""), home_ / "Docs");
}

TEST_F(DocumentsFolderTest, ConfigHomeIsHonoured) {
  MakeDir(home_ / "cfg");
  MakeDir(home_ / "Papers");
  WriteFile(home_ / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), home_ / "cfg"), home_ / "Papers");
  // With no config home given, the lookup uses home/.config, finds no file there and no Documents
  // folder, and falls back to home itself.
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), ""), home_.Path()) << "~/.config holds no file";
}

TEST_F(DocumentsFolderTest, ConfiguredButMissingFallsBackToDocuments) {
  MakeDir(home_ / ".config");
  MakeDir(home_ / "Documents");
  WriteFile(home_ / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n");
  // A configured folder that does not exist is passed over in favour of home/Documents.
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), ""), home_ / "Documents");
}

TEST_F(DocumentsFolderTest, HomeWhenNothingElse) {
  EXPECT_EQ(DocumentsFolderFor(home_.Path(), ""), home_.Path());
  // An empty home yields an empty result.
  EXPECT_EQ(DocumentsFolderFor("", ""), "");
}

TEST_F(DocumentsFolderTest, EnvironmentDecides) {
  MakeDir(home_ / "Documents");
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home_.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home_ / "nothing").c_str(), 1);
  // XDG_CONFIG_HOME points at a missing folder, so no user-dirs file is found and Documents under
  // the fake home wins.
  const std::string found = DocumentsFolder();
  ::unsetenv("XDG_CONFIG_HOME");
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(found, home_ / "Documents");
}

TEST(PathsTest, XdgBaseFolders) {
  struct Case {
    const char* value;
    const char* home;
    const char* expected;
  };
  // An empty value falls back to home plus the given suffix, and trailing slashes are trimmed.
  // Without a home, only an absolute value gives a result.
  const Case cases[] = {
      {"", "/home/u", "/home/u/.config"},
      {"/xdg/config", "/home/u", "/xdg/config"},
      {"/xdg/config/", "/home/u", "/xdg/config"},
      {"relative/config", "/home/u", "/home/u/.config"},  // relative values are ignored
      {"", "/home/u/", "/home/u/.config"},
      {"", "/", "/.config"},
      {"", "", ""},
      {"/xdg/config", "", "/xdg/config"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XdgBaseFolder(c.value, c.home, ".config"), c.expected) << c.value << " | " << c.home;
  }
}

// The per-user folders follow the environment at the time they are asked for.
TEST(PathsTest, UserFoldersFollowTheXdgVariables) {
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  // Each variable's value and whether it was set are saved, so variables that were unset are unset
  // again rather than set to empty.
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? v : "", v != nullptr});
  }
  ::setenv("HOME", "/home/u", 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_STATE_HOME");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(UserSettingsFolder(), "/home/u/.config/vistello");
  EXPECT_EQ(UserStateFolder(), "/home/u/.local/state/vistello");
  EXPECT_EQ(UserDataFolder(), "/home/u/.local/share/vistello");
  ::setenv("XDG_CONFIG_HOME", "/c", 1);
  ::setenv("XDG_STATE_HOME", "/s", 1);
  ::setenv("XDG_DATA_HOME", "/d", 1);
  EXPECT_EQ(UserSettingsFolder(), "/c/vistello");
  EXPECT_EQ(UserStateFolder(), "/s/vistello");
  EXPECT_EQ(UserDataFolder(), "/d/vistello");
  // The older settings folder is simply the documents folder.
  EXPECT_EQ(OldUserSettingsFolder(), DocumentsFolder());
  for (const Saved& s : saved) {
    if (s.set) {
      ::setenv(s.name, s.value.c_str(), 1);
    } else {
      ::unsetenv(s.name);
    }
  }
}

TEST(PathsTest, MakeFoldersMakesEveryMissingLevel) {
  TempDir dir;
  EXPECT_TRUE(MakeFolders(dir / "a/b/c"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "a/b/c").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // A second call on a folder that already exists still succeeds.
  EXPECT_TRUE(MakeFolders(dir / "a/b/c")) << "an existing folder is fine";
  WriteFile(dir / "file", "x");
  // A path that is a file, or lies below one, fails, as does an empty path.
  EXPECT_FALSE(MakeFolders(dir / "file"));
  EXPECT_FALSE(MakeFolders(dir / "file/below"));
  EXPECT_FALSE(MakeFolders(""));
}

}  // namespace
}  // namespace vistello::platform
