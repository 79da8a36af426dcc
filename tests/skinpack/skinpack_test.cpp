// brsc pack-skins and brsc check, run as processes the way the build and skin
// authors run them.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/Texts.h"
#include "resutil/ResArchive.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicWriter.h"
#include "skin/InitData.h"
#include "skin/Messages.h"
#include "skin/ResourceTypes.h"
#include "skin/SkinRecord.h"

namespace vistello {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// brsc in the locale `lang` (Japanese unless told).
RunResult Brsc(const std::vector<std::string>& args, const char* lang = "ja_JP.UTF-8") {
  std::string command = "env -u LC_ALL -u LC_MESSAGES LANG=" + Quote(lang) + " " + Quote(VISTELLO_BRSC);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " 2>&1";
  RunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buffer;
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  return fields;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One folder per process: ctest runs the tests of this file in parallel.
fs::path TempDir() {
  static const fs::path dir = [] {
    const fs::path d = fs::path(VISTELLO_TEST_TMP) / std::to_string(getpid());
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

class RemoveTempDir : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(fs::path(VISTELLO_TEST_TMP) / std::to_string(getpid()), ignored);
  }
};
[[maybe_unused]] ::testing::Environment* const removeTempDir = ::testing::AddGlobalTestEnvironment(new RemoveTempDir);

// ---------------------------------------------------------------------------
// The default skins.

class DefaultSkins : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    archive_ = TempDir() / "DOVEDORA.brsc";
    prefix_ = TempDir() / "program";
    appended_ = TempDir() / "program-with-skins";
    Bytes program(1000);
    for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<std::uint8_t>(i * 7 + 1);
    WriteFile(prefix_, program);
    fs::permissions(prefix_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    packed_ = Brsc({"pack-skins", VISTELLO_SKINS_DIR, archive_.string()});
    packedAppended_ = Brsc({"pack-skins", VISTELLO_SKINS_DIR, appended_.string(), "--append-to", prefix_.string()});
  }

  static inline fs::path archive_, prefix_, appended_;
  static inline RunResult packed_, packedAppended_;
};

TEST_F(DefaultSkins, PackSucceedsSilently) {
  EXPECT_EQ(packed_.exitCode, 0) << packed_.output;
  EXPECT_EQ(packed_.output, "");
  EXPECT_EQ(packedAppended_.exitCode, 0) << packedAppended_.output;
}

TEST_F(DefaultSkins, CheckNamesTheSkinsInTheUsersLanguage) {
  struct Row {
    const char* lang;
    std::vector<std::string> names;
  };
  const Row rows[] = {
      {"ja_JP.UTF-8", {"グラス", "ミッドナイト", "サクラ"}},
      {"C", {"グラス", "ミッドナイト", "サクラ"}},
      {"en_US.UTF-8", {"Glass", "Midnight", "Sakura"}},
  };
  for (const Row& row : rows) {
    const RunResult r = Brsc({"check", archive_.string()}, row.lang);
    std::vector<std::string> names;
    for (const std::string& line : Lines(r.output)) names.push_back(Fields(line).at(1));
    EXPECT_EQ(names, row.names) << row.lang;
  }
}

TEST_F(DefaultSkins, CheckLoadsEverySkinStandaloneAndAppended) {
  for (const fs::path& path : {archive_, appended_}) {
    SCOPED_TRACE(path.string());
    const RunResult r = Brsc({"check", path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> lines = Lines(r.output);
    ASSERT_GE(lines.size(), 3u) << r.output;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::vector<std::string> f = Fields(lines[n]);
      ASSERT_EQ(f.size(), 3u) << lines[n];
      EXPECT_EQ(f[0], std::to_string(n));
      EXPECT_FALSE(f[1].empty()) << "every default skin has a name";
      EXPECT_EQ(f[2], "ok");
    }
  }
}

TEST_F(DefaultSkins, ListShowsEveryEncryptionMode) {
  const RunResult r = Brsc({"list", archive_.string()});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::set<std::string> modes, types;
  for (const std::string& line : Lines(r.output)) {
    const std::vector<std::string> f = Fields(line);
    ASSERT_EQ(f.size(), 5u) << line;
    types.insert(f[0]);
    modes.insert(f[3]);
  }
  EXPECT_EQ(modes, (std::set<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(types, (std::set<std::string>{"ClcI", "Skin", "CCGf", "CCSw"}));
}

TEST_F(DefaultSkins, ArchiveIsKeyedAndHoldsPlainLzssAndJpegPictures) {
  ResArchive archive;
  ASSERT_EQ(OpenArchive(archive, archive_.string(), kArchiveOwnerTag, kArchiveMagic), kStatusOk);
  EXPECT_NE(archive.keySeed, 0u);
  const int t = FindType(archive, skin::kTypeGraphic);
  ASSERT_GE(t, 0);
  std::set<int> kinds;
  for (std::uint32_t e = 0; e < archive.types[static_cast<std::size_t>(t)].entryCount; ++e) {
    std::array<std::uint8_t, 32> header{};
    ASSERT_EQ(ReadEntryContent(archive, t, static_cast<int>(e), 0, header.data(), 32), 32);
    kinds.insert(header[12]);
    if (header[12] == 3) {
      EXPECT_EQ(header[0], 24) << "a JPEG picture records depth 24";
    } else {
      EXPECT_EQ(header[0], 32);
    }
  }
  ReleaseArchive(archive);
  EXPECT_EQ(kinds, (std::set<int>{0, 1, 3}));
}

TEST_F(DefaultSkins, AppendedArchiveFollowsTheProgramAndKeepsItRunnable) {
  const Bytes program = ReadFile(prefix_);
  const Bytes standalone = ReadFile(archive_);
  const Bytes appended = ReadFile(appended_);
  ASSERT_EQ(appended.size(), program.size() + standalone.size());
  EXPECT_TRUE(std::equal(program.begin(), program.end(), appended.begin()));
  EXPECT_TRUE(std::equal(standalone.begin(), standalone.end(), appended.begin() + static_cast<std::ptrdiff_t>(program.size())));
  EXPECT_EQ(fs::status(appended_).permissions(), fs::status(prefix_).permissions());
}

TEST_F(DefaultSkins, PackingAgainGivesTheSameBytes) {
  const fs::path again = TempDir() / "again.brsc";
  ASSERT_EQ(Brsc({"pack-skins", VISTELLO_SKINS_DIR, again.string()}).exitCode, 0);
  EXPECT_TRUE(ReadFile(again) == ReadFile(archive_));
}

TEST(PackSkins, RefusesBadSourcesAndArguments) {
  const fs::path out = TempDir() / "never.brsc";
  fs::remove(out);
  const fs::path emptyDir = TempDir() / "no-skins";
  fs::create_directories(emptyDir);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"pack-skins", emptyDir.string(), out.string()}, 1},                       // no init.ini
      {{"pack-skins", VISTELLO_SKINS_DIR, out.string(), "--append-to", (emptyDir / "none").string()}, 1},
      {{"pack-skins", VISTELLO_SKINS_DIR}, 2},
      {{"pack-skins", VISTELLO_SKINS_DIR, out.string(), "--key"}, 2},
  };
  for (const Case& c : cases) {
    const RunResult r = Brsc(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output, "");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".brsc-tmp"));
  }
}

// ---------------------------------------------------------------------------
// Broken archives: brsc check reports what the program would show.

constexpr std::uint32_t kSkinId = 7;
constexpr std::uint32_t kSoundId = 4001;

struct Fixture {
  Bytes init;
  Bytes record;
  std::vector<std::uint32_t> pictureIds{11, 12, 13, 14};  // base, sheet, strip, display
  bool withSound = true;
  bool withInit = true;
};

Fixture GoodFixture() {
  using namespace skin;
  Fixture f;
  f.init.assign(kInitFixedSize + 4, 0);
  StoreU32(f.init, init_layout::kSkinCount, 1);
  StoreU8(f.init, init_layout::kVersion, 1);
  StoreU32(f.init, init_layout::kSkinIds, kSkinId);

  f.record.assign(kSkinRecordSize, 0);
  StoreU8(f.record, skin_layout::kSlotCount, 1);
  StoreU8(f.record, skin_layout::kGlyphCount, 32);
  StoreU8(f.record, skin_layout::kDigitCount, 12);
  StoreU16(f.record, skin_layout::kAreaRight, 40);
  StoreU16(f.record, skin_layout::kAreaBottom, 40);
  for (int i = 0; i < 4; ++i) StoreU32(f.record, skin_layout::kPictureIds + 4 * i, f.pictureIds[static_cast<std::size_t>(i)]);
  const std::size_t slot = skin_layout::kSlots;
  StoreU8(f.record, slot + skin_layout::kPresent, 1);
  StoreU8(f.record, slot + skin_layout::kKey1, '0');
  StoreU16(f.record, slot + skin_layout::kWidth, 10);
  StoreU16(f.record, slot + skin_layout::kHeight, 10);
  StoreU32(f.record, slot + skin_layout::kSoundIds, kSoundId);
  return f;
}

Bytes BuildFixture(const Fixture& f) {
  ArchiveWriter writer({.keySeed = 99});
  if (f.withInit) {
    const int t = writer.AddType(skin::kTypeInit);
    writer.AddEntry(t, ArchiveEntry{.id = skin::kInitDataId, .mode = 3, .content = f.init});
  }
  const int skins = writer.AddType(skin::kTypeSkin);
  ArchiveEntry skinEntry{.id = kSkinId, .mode = 1, .content = f.record};
  skinEntry.subChunks.push_back({skin::kTagName, {'F', 'i', 'x', 0}});
  writer.AddEntry(skins, std::move(skinEntry));
  const int pictures = writer.AddType(skin::kTypeGraphic);
  GraphicPicture picture = MakeGraphicPicture(64, 16, 32);
  std::fill(picture.rows.begin(), picture.rows.end(), std::uint8_t{255});
  for (std::uint32_t id : f.pictureIds) {
    writer.AddEntry(pictures, ArchiveEntry{.id = id, .mode = 2, .content = BuildGraphicEntry(picture, GraphicStorage::Lzss)});
  }
  if (f.withSound) {
    const int sounds = writer.AddType(skin::kTypeSound);
    writer.AddEntry(sounds, ArchiveEntry{.id = kSoundId, .mode = 0, .content = Bytes(13, 0x80)});
  }
  return writer.Build();
}

struct BrokenCase {
  const char* what;
  std::function<void(Fixture&)> breakIt;
  int exitCode;
  const char* prefix;                        // the line up to the result
  std::optional<skin::MessageId> message;    // the result; none: ok
};

// The program's messages, in the language of the user who runs the check.
TEST(Check, ReportsTheProgramsMessage) {
  using namespace skin;
  const BrokenCase cases[] = {
      {"intact", [](Fixture&) {}, 0, "0\tFix\t", std::nullopt},
      {"digit count 25", [](Fixture& f) { StoreU8(f.record, skin_layout::kDigitCount, 25); }, 1, "0\tFix\t",
       MessageId::SkinFormat},
      {"glyph count 37", [](Fixture& f) { StoreU8(f.record, skin_layout::kGlyphCount, 37); }, 1, "0\tFix\t",
       MessageId::SkinFormat},
      {"short record", [](Fixture& f) { f.record.resize(4095); }, 1, "0\tFix\t", MessageId::SkinFormat},
      {"missing display background", [](Fixture& f) { f.pictureIds.pop_back(); }, 1, "0\tFix\t",
       MessageId::SkinPicture},
      {"missing overlay", [](Fixture& f) { StoreU32(f.record, skin_layout::kPictureIds + 16, 15); }, 1, "0\tFix\t",
       MessageId::SkinOverlay},
      {"missing sound", [](Fixture& f) { f.withSound = false; }, 1, "0\tFix\t", MessageId::SkinSoundLookup},
      {"seventeen skins", [](Fixture& f) { StoreU32(f.init, init_layout::kSkinCount, 17); }, 1, "init\t",
       MessageId::TooManySkins},
      {"version 2", [](Fixture& f) { StoreU8(f.init, init_layout::kVersion, 2); }, 1, "init\t",
       MessageId::UnsupportedVersion},
      {"slot table cut short", [](Fixture& f) { f.init.resize(kInitFixedSize + 3); }, 1, "init\t",
       MessageId::BadInitData},
      {"slot id 0", [](Fixture& f) { StoreU32(f.init, init_layout::kSkinIds, 0); }, 1, "init\t", MessageId::BadInitData},
      {"no skin entry for the slot", [](Fixture& f) { StoreU32(f.init, init_layout::kSkinIds, 8); }, 1, "init\t",
       MessageId::BadSkinData},
      {"no initialization data", [](Fixture& f) { f.withInit = false; }, 1, "init\t", MessageId::InitFailed},
  };
  struct Locale {
    const char* lang;
    app::Language language;
  };
  const fs::path path = TempDir() / "fixture.brsc";
  for (const Locale locale : {Locale{"ja_JP.UTF-8", app::Language::Japanese}, Locale{"en_US.UTF-8", app::Language::English}}) {
    for (const BrokenCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + locale.lang);
      Fixture f = GoodFixture();
      c.breakIt(f);
      WriteFile(path, BuildFixture(f));
      const RunResult r = Brsc({"check", path.string()}, locale.lang);
      EXPECT_EQ(r.exitCode, c.exitCode);
      const std::string result = c.message ? app::MessageFor(locale.language, *c.message, "fixture.brsc") : "ok";
      EXPECT_EQ(r.output, c.prefix + result + "\n");
    }
  }
}

TEST(Check, NotAnArchiveFailsStartUp) {
  const fs::path path = TempDir() / "not-an-archive";
  WriteFile(path, Bytes(5000, 0x41));
  const RunResult r = Brsc({"check", path.string()});
  EXPECT_EQ(r.exitCode, 1);
  const std::string line =
      "init\t" + app::MessageFor(app::Language::Japanese, skin::MessageId::InitFailed, "not-an-archive") + "\n";
  EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
}

}  // namespace
}  // namespace vistello
