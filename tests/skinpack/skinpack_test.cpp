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
#include "tests/sound/WaveFixture.h"

namespace vistello {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Outcome of one brsc run. exitCode stays -1 when the pipe cannot be opened or the process does
// not exit normally, for example when a signal kills it.
struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Wraps `s` in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s' and no argument is split or expanded.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// brsc in the locale `lang` (Japanese unless told).
RunResult Brsc(const std::vector<std::string>& args, const char* lang = "ja_JP.UTF-8") {
  // Removing LC_ALL and LC_MESSAGES leaves LANG alone to choose the locale; an inherited LC_ALL
  // would otherwise override it and every locale case would see the same language.
  std::string command = "env -u LC_ALL -u LC_MESSAGES LANG=" + Quote(lang) + " " + Quote(VISTELLO_BRSC);
  for (const std::string& a : args) command += " " + Quote(a);
  // stderr is merged into the pipe, so output holds both streams in the order they were written.
  command += " 2>&1";
  RunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  // When popen fails, the result has exitCode -1 and empty output, so callers' checks fail instead
  // of crashing.
  if (pipe == nullptr) return r;
  std::array<char, 4096> buffer;
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  // A process that did not exit normally reports -1, which matches none of the expected codes 0, 1
  // or 2.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Splits on '\n'. A trailing newline adds no empty last line, and empty text gives no lines at
// all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits on tabs. "a\t\tb" gives three fields with an empty middle one, but a trailing tab adds no
// empty last field.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  return fields;
}

// A file that cannot be opened reads as an empty vector, because both iterators are at end of
// stream at once.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// trunc replaces any earlier content, so a shorter write leaves no tail of an older file.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One folder per process: ctest runs the tests of this file in parallel.
fs::path TempDir() {
  // The static local is computed once per process, on the first call. A folder left under the same
  // pid by an earlier run is wiped before it is reused.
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
  // Runs after every test of the process. The error_code overload keeps a failed removal from
  // throwing during teardown.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(fs::path(VISTELLO_TEST_TMP) / std::to_string(getpid()), ignored);
  }
};
// Registered during static initialisation, before main runs the tests; gtest takes ownership of
// the environment object.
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
    // Mode 0750; the appended test expects pack-skins to give its output these same bits.
    fs::permissions(prefix_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    packed_ = Brsc({"pack-skins", VISTELLO_SKINS_DIR, archive_.string()});
    packedAppended_ = Brsc({"pack-skins", VISTELLO_SKINS_DIR, appended_.string(), "--append-to", prefix_.string()});
  }

  // Static inline members, shared by every test of the suite and set only in SetUpTestSuite.
  static inline fs::path archive_, prefix_, appended_;
  static inline RunResult packed_, packedAppended_;
};

TEST_F(DefaultSkins, PackSucceedsSilently) {
  EXPECT_EQ(packed_.exitCode, 0) << packed_.output;
  // A successful pack prints nothing at all.
  EXPECT_EQ(packed_.output, "");
  EXPECT_EQ(packedAppended_.exitCode, 0) << packedAppended_.output;
}

// Field 1 of each check line is the skin's display name. The C locale is expected to give the same
// Japanese names as ja_JP, while en_US gives the English ones.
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
    // at() throws when a line has fewer than two fields, so a malformed line fails the test
    // instead of reading past the vector.
    for (const std::string& line : Lines(r.output)) names.push_back(Fields(line).at(1));
    EXPECT_EQ(names, row.names) << row.lang;
  }
}

TEST_F(DefaultSkins, CheckLoadsEverySkinStandaloneAndAppended) {
  // The archive must load the same way whether it stands alone or follows the program bytes.
  for (const fs::path& path : {archive_, appended_}) {
    SCOPED_TRACE(path.string());
    const RunResult r = Brsc({"check", path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> lines = Lines(r.output);
    // The default set has at least three skins. ASSERT stops this path, so the loop below never
    // runs on truncated output.
    ASSERT_GE(lines.size(), 3u) << r.output;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::vector<std::string> f = Fields(lines[n]);
      ASSERT_EQ(f.size(), 3u) << lines[n];
      // Column 0 is the skin's index, counting from 0 in archive order; column 2 is the result.
      EXPECT_EQ(f[0], std::to_string(n));
      EXPECT_FALSE(f[1].empty()) << "every default skin has a name";
      EXPECT_EQ(f[2], "ok");
    }
  }
}

// list prints five tab-separated fields per entry: field 0 is the type tag and field 3 the
// encryption mode. Together the default skins must use all four modes, 0 to 3.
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

// Opens the packed file with the resource library directly, not through brsc, and requires a
// nonzero key seed.
TEST_F(DefaultSkins, ArchiveIsKeyedAndHoldsPlainLzssAndJpegPictures) {
  ResArchive archive;
  ASSERT_EQ(OpenArchive(archive, archive_.string(), kArchiveOwnerTag, kArchiveMagic), kStatusOk);
  EXPECT_NE(archive.keySeed, 0u);
  const int t = FindType(archive, skin::kTypeGraphic);
  ASSERT_GE(t, 0);
  std::set<int> kinds;
  // Reads the first 32 bytes of every graphic entry. Byte 12 holds the storage kind and byte 0 the
  // depth: kind 3 records depth 24, every other kind records 32.
  for (std::uint32_t e = 0; e < archive.types[static_cast<std::size_t>(t)].entryCount; ++e) {
    std::array<std::uint8_t, 32> header{};
    // ReadEntryContent returns the number of bytes it read, so anything short of 32 fails here.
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
  // The appended file must be exactly the program's bytes followed by the standalone archive's
  // bytes. This means the archive does not change with its position.
  ASSERT_EQ(appended.size(), program.size() + standalone.size());
  EXPECT_TRUE(std::equal(program.begin(), program.end(), appended.begin()));
  EXPECT_TRUE(std::equal(standalone.begin(), standalone.end(), appended.begin() + static_cast<std::ptrdiff_t>(program.size())));
  // The permissions are copied from the program (0750 here), so the combined file stays runnable.
  EXPECT_EQ(fs::status(appended_).permissions(), fs::status(prefix_).permissions());
}

// Packing the same sources again must give byte-identical output.
TEST_F(DefaultSkins, PackingAgainGivesTheSameBytes) {
  const fs::path again = TempDir() / "again.brsc";
  ASSERT_EQ(Brsc({"pack-skins", VISTELLO_SKINS_DIR, again.string()}).exitCode, 0);
  EXPECT_TRUE(ReadFile(again) == ReadFile(archive_));
}

// Bad sources exit with 1 and usage errors with 2 (no OUT, or --key without a value). Every case
// must print something and leave neither OUT nor its .brsc-tmp file behind.
TEST(PackSkins, RefusesBadSourcesAndArguments) {
  const fs::path out = TempDir() / "never.brsc";
  // Removed first, so that the existence checks below reflect this run only.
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
// Sources the program would refuse or show wrongly: pack-skins names the file
// and leaves OUT alone.

std::uint32_t Crc32(const Bytes& bytes, std::size_t from) {
  // Reflected CRC-32 with polynomial 0xEDB88320, as PNG uses, over bytes[from..end). 0u - (crc &
  // 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is applied
  // without a branch.
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Appends one PNG chunk: a big-endian length, the 4-byte type, the body, then a CRC. `start` marks
// the type's first byte, so the CRC covers exactly the type and the body, as PNG requires.
void PutChunk(Bytes& png, const char* type, const Bytes& body) {
  auto be32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  be32(static_cast<std::uint32_t>(body.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), body.begin(), body.end());
  be32(Crc32(png, start));
}

// A PNG whose header states `width` x `height` and whose pixels are a few
// bytes of nothing: only a tool that decodes before checking the size would
// spend memory and time on it.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  // The fixed eight-byte PNG signature.
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> shift));
  // Bit depth 8 and colour type 6, then compression, filter and interlace method 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  PutChunk(png, "IHDR", ihdr);
  // Four bytes, far fewer than the stated size's pixels would need.
  PutChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00});
  PutChunk(png, "IEND", {});
  return png;
}

// A PNG of straight-alpha pixels: colour 200 under alpha 100.
void WriteUnpremultipliedPng(const fs::path& path, int width, int height) {
  // Every pixel gets 200 in B, G and R and 100 in alpha, so every pixel has colour above alpha. At
  // 20x10 that makes the 200 pixels, first at 0,0, that the source case expects.
  Bytes bgra(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < bgra.size(); i += 4) bgra[i] = bgra[i + 1] = bgra[i + 2] = 200, bgra[i + 3] = 100;
  std::string error;
  // ASSERT in a void helper returns only from the helper, but it still marks the test as failed.
  ASSERT_TRUE(WritePngBgra(path.string(), width, height, bgra.data(), width * 4, error)) << error;
}

void WriteWhitePng(const fs::path& path, int width, int height) {
  // All four bytes 255: opaque white, which passes any premultiplication check.
  const Bytes bgra(static_cast<std::size_t>(width) * height * 4, 255);
  std::string error;
  ASSERT_TRUE(WritePngBgra(path.string(), width, height, bgra.data(), width * 4, error)) << error;
}

// The default skins' first skin alone, in a folder of its own.
fs::path OneSkinCopy(const std::string& name) {
  // The folder is wiped on every call, so each case starts from intact sources and never inherits
  // the previous case's damage.
  const fs::path dir = TempDir() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(VISTELLO_SKINS_DIR) / "glass", dir / "glass", fs::copy_options::recursive);
  fs::copy(fs::path(VISTELLO_SKINS_DIR) / "about.png", dir / "about.png");
  std::ifstream in(fs::path(VISTELLO_SKINS_DIR) / "init.ini");
  std::ofstream out(dir / "init.ini");
  // Copies init.ini line by line but replaces the line starting with "skins =" (rfind at 0 is a
  // prefix test) so only glass is packed.
  for (std::string line; std::getline(in, line);) out << (line.rfind("skins =", 0) == 0 ? "skins = glass" : line) << "\n";
  return dir;
}

// Each case breaks one source file in a fresh copy. The intact case must pack; every other case
// must exit 1, print the expected line fragment and leave no OUT.
TEST(PackSkins, RefusesWhatTheProgramWouldRefuseOrShowWrongly) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> breakIt;
    std::string expected;  // a line of the output
  };
  const Case cases[] = {
      {"intact", [](const fs::path&) {}, ""},
      {"base picture of 20000x20000",
       [](const fs::path& d) { WriteFile(d / "glass/base.png", PngHeaderOnly(20000, 20000)); },
       "/glass/base.png: too large for the calculator (20000x20000 pixels"},
      {"base picture wider than 65535",
       [](const fs::path& d) { WriteFile(d / "glass/base.png", PngHeaderOnly(70000, 1)); },
       "base.png: too large for the calculator (70000x1 pixels"},
      {"button sheet of 10x10", [](const fs::path& d) { WriteWhitePng(d / "glass/buttons.png", 10, 10); },
       "buttons.png: the button sheet (10x10) does not hold button "},
      {"glyph strip of 10x33", [](const fs::path& d) { WriteWhitePng(d / "glass/digits.png", 10, 33); },
       "digits.png: the glyph strip (10x33, 32 cells) has no cell for glyph 31"},
      {"display not premultiplied", [](const fs::path& d) { WriteUnpremultipliedPng(d / "glass/display.png", 20, 10); },
       "display.png: the display picture is not premultiplied: 200 pixels have colour above their alpha, the first at 0,0"},
      {"a sound of random bytes",
       [](const fs::path& d) {
         Bytes noise(3000);
         // Pseudo-random bytes (i*131+17, wrapping mod 256) with no RIFF header.
         for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 131 + 17);
         WriteFile(d / "glass/sounds/clear-1.wav", noise);
       },
       "clear-1.wav: sound "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = OneSkinCopy("sources");
    c.breakIt(dir);
    const fs::path out = TempDir() / "one.brsc";
    fs::remove(out);
    const RunResult r = Brsc({"pack-skins", dir.string(), out.string()});
    // The intermediate .checking file must be gone whether the pack succeeded or failed.
    EXPECT_FALSE(fs::exists(out.string() + ".checking"));
    if (c.expected.empty()) {
      EXPECT_EQ(r.exitCode, 0) << r.output;
      EXPECT_TRUE(fs::exists(out));
      continue;
    }
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
  }
}

// ---------------------------------------------------------------------------
// Broken archives: brsc check reports what the program would show.

constexpr std::uint32_t kSkinId = 7;
// The slot's sound id and the sound entry's id. Dropping the entry while the record still names
// 4001 gives SkinSoundLookup.
constexpr std::uint32_t kSoundId = 4001;

// The raw parts of a one-skin archive, which breakIt mutates before BuildFixture turns them into
// bytes. pictureIds and pictures must keep the same length, because BuildFixture indexes both with
// one counter.
struct Fixture {
  Bytes init;
  Bytes record;
  // GoodFixture copies these ids into the record. Later changes here alter only the archive
  // entries, not the record, which is how the missing-display case gets a record naming 14 with no
  // entry 14.
  std::vector<std::uint32_t> pictureIds{11, 12, 13, 14};  // base, sheet, strip, display
  std::vector<GraphicPicture> pictures;                   // one per id
  bool withSound = true;
  Bytes sound;
  bool withInit = true;
};

// Opaque white: premultiplied whatever the alpha rule.
GraphicPicture WhitePicture(int width, int height) {
  // Every byte is 255, alpha included.
  GraphicPicture picture = MakeGraphicPicture(width, height, 32);
  std::fill(picture.rows.begin(), picture.rows.end(), std::uint8_t{255});
  return picture;
}

// One skin (id 7) with one button '0' of 10x10 at sheet position 0,0, playing sound 4001. The
// record has 32 glyphs, 12 digits and a 40x40 area, and every check passes on it.
Fixture GoodFixture() {
  using namespace skin;
  Fixture f;
  // The fixed part plus 4 bytes holds exactly one skin id for the count of 1, which is why cutting
  // it to +3 breaks the slot table.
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
  // The 10x10 button's three pictures fill the sheet's first 30 rows; the
  // strip's 32 cells are 2 pixels wide.
  for (std::size_t i = 0; i < f.pictureIds.size(); ++i) f.pictures.push_back(WhitePicture(64, 30));
  using namespace sound::testing;
  // A minimal valid sound: 8000 Hz mono 8-bit PCM with 5 sample bytes.
  f.sound = MakeImage({{"fmt ", FmtBody(Pcm(8000, 1, 8))}, {"data", Pattern(5)}});
  return f;
}

Bytes BuildFixture(const Fixture& f) {
  // A fixed key seed keeps every build of one fixture byte-identical.
  ArchiveWriter writer({.keySeed = 99});
  if (f.withInit) {
    const int t = writer.AddType(skin::kTypeInit);
    writer.AddEntry(t, ArchiveEntry{.id = skin::kInitDataId, .mode = 3, .content = f.init});
  }
  const int skins = writer.AddType(skin::kTypeSkin);
  ArchiveEntry skinEntry{.id = kSkinId, .mode = 1, .content = f.record};
  // The NUL-terminated name "Fix" is the second field of the check output.
  skinEntry.subChunks.push_back({skin::kTagName, {'F', 'i', 'x', 0}});
  writer.AddEntry(skins, std::move(skinEntry));
  const int pictures = writer.AddType(skin::kTypeGraphic);
  for (std::size_t i = 0; i < f.pictureIds.size(); ++i) {
    // Each picture entry is stored with LZSS.
    writer.AddEntry(pictures, ArchiveEntry{.id = f.pictureIds[i], .mode = 2,
                                           .content = BuildGraphicEntry(f.pictures[i], GraphicStorage::Lzss)});
  }
  if (f.withSound) {
    const int sounds = writer.AddType(skin::kTypeSound);
    writer.AddEntry(sounds, ArchiveEntry{.id = kSoundId, .mode = 0, .content = f.sound});
  }
  return writer.Build();
}

// The expected line is `prefix` followed by the localised message, or "ok" when there is no
// message. Skin lines start with "0\tFix\t"; startup failures start with "init\t".
struct BrokenCase {
  const char* what;
  std::function<void(Fixture&)> breakIt;
  int exitCode;
  const char* prefix;                        // the line up to the result
  std::optional<skin::MessageId> message;    // the result; none: ok
};

// A case whose whole expected output line is given literally.
struct AuditCase {
  const char* what;
  std::function<void(Fixture&)> breakIt;
  int exitCode;
  std::string line;
};

// What loads but would show wrongly: the tools' own English, in every locale.
TEST(Check, ReportsWhatWouldShowWrongly) {
  using namespace skin;
  // Each case is checked in en_US and must print exactly one line, which is its line followed by a
  // newline.
  const AuditCase cases[] = {
      // What loads but would show wrongly.
      {"button sheet too short for the pressed picture", [](Fixture& f) { f.pictures[1] = WhitePicture(64, 29); }, 1,
       "0\tFix\tthe button sheet (64x29) does not hold button 0 (10x10 at 0,0, three pictures stacked)"},
      {"button beyond the sheet's right edge",
       [](Fixture& f) { StoreU16(f.record, skin_layout::kSlots + skin_layout::kSheetX, 55); }, 1,
       "0\tFix\tthe button sheet (64x30) does not hold button 0 (10x10 at 55,0, three pictures stacked)"},
      {"glyph strip of one cell", [](Fixture& f) { StoreU8(f.record, skin_layout::kGlyphCount, 1); }, 1,
       "0\tFix\tthe glyph strip (64x30, 1 cells) has no cell for glyph 31; the display needs 32 cells at least one "
       "pixel wide"},
      {"glyph strip narrower than its cells", [](Fixture& f) { f.pictures[2] = WhitePicture(31, 30); }, 1,
       "0\tFix\tthe glyph strip (31x30, 32 cells) has no cell for glyph 31; the display needs 32 cells at least one "
       "pixel wide"},
      {"display colour above alpha",
       [](Fixture& f) {
         // Pixels are BGRA, so byte 4*5+3 is the alpha of pixel (5,0); it drops to 100 under
         // colour 255.
         f.pictures[3].rows[4 * 5 + 3] = 100;                    // pixel (5, 0): alpha 100, colour 255
         // stride+3 is the alpha of pixel (0,1), set to 254 under colour 255. That gives two bad
         // pixels, and the first in scan order is 5,0.
         f.pictures[3].rows[f.pictures[3].stride + 3] = 254;     // pixel (0, 1): alpha 254
       },
       1, "0\tFix\tthe display picture is not premultiplied: 2 pixels have colour above their alpha, the first at 5,0"},
      {"partial alpha, premultiplied",
       [](Fixture& f) { std::fill(f.pictures[3].rows.begin(), f.pictures[3].rows.end(), std::uint8_t{100}); }, 0,
       "0\tFix\tok"},
      {"sound of random bytes", [](Fixture& f) { f.sound = Bytes{0x13, 0x80, 0x7F, 0x22, 0x01, 0x99, 0x42, 0x55, 0x10}; },
       1, "0\tFix\tsound 4001 of button 0 is not a RIFF file"},
      {"sound without samples",
       [](Fixture& f) { f.sound = sound::testing::MakeImage({{"fmt ", sound::testing::FmtBody(sound::testing::Pcm(8000, 1, 8))}}); },
       1, "0\tFix\tsound 4001 of button 0 has no samples (data chunk)"},
      {"sound without format", [](Fixture& f) { f.sound = sound::testing::MakeImage({{"data", sound::testing::Pattern(5)}}); },
       1, "0\tFix\tsound 4001 of button 0 has no usable format (fmt ) chunk"},
  };
  // One path reused by every case; WriteFile truncates it each time.
  const fs::path path = TempDir() / "fixture.brsc";
  for (const AuditCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f = GoodFixture();
    c.breakIt(f);
    WriteFile(path, BuildFixture(f));
    const RunResult r = Brsc({"check", path.string()}, "en_US.UTF-8");
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.output, c.line + "\n");
  }
}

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
      {"missing display background", [](Fixture& f) { f.pictureIds.pop_back(), f.pictures.pop_back(); }, 1, "0\tFix\t",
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
  // Every case runs in Japanese and English. The expected text comes from app::MessageFor with the
  // bare file name, not the full path.
  for (const Locale locale : {Locale{"ja_JP.UTF-8", app::Language::Japanese}, Locale{"en_US.UTF-8", app::Language::English}}) {
    for (const BrokenCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + locale.lang);
      Fixture f = GoodFixture();
      c.breakIt(f);
      WriteFile(path, BuildFixture(f));
      const RunResult r = Brsc({"check", path.string()}, locale.lang);
      EXPECT_EQ(r.exitCode, c.exitCode);
      // nullopt means the line must end in "ok".
      const std::string result = c.message ? app::MessageFor(locale.language, *c.message, "fixture.brsc") : "ok";
      EXPECT_EQ(r.output, c.prefix + result + "\n");
    }
  }
}

TEST(Check, NotAnArchiveFailsStartUp) {
  const fs::path path = TempDir() / "not-an-archive";
  // 5000 bytes of 'A' are not an archive. Brsc's default locale is Japanese, and output is
  // searched for the init line rather than compared exactly.
  WriteFile(path, Bytes(5000, 0x41));
  const RunResult r = Brsc({"check", path.string()});
  EXPECT_EQ(r.exitCode, 1);
  const std::string line =
      "init\t" + app::MessageFor(app::Language::Japanese, skin::MessageId::InitFailed, "not-an-archive") + "\n";
  EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
}

}  // namespace
}  // namespace vistello
