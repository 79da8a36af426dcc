// Initialization data and skins read through the real archive reader from
// archives the writer builds, enciphered and in every entry mode, and wired
// as the program wires them (SkinSession).
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

#include "Fixtures.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicWriter.h"
#include "skin/SkinSession.h"

namespace vistello::skin::test {
namespace {

namespace fs = std::filesystem;

// A picture of this size, all transparent.
Bytes Picture(int width, int height) {
  // Stored with GraphicStorage::Plain in every case, so across the parameter cases only the
  // archive's entry mode and enciphering vary.
  return BuildGraphicEntry(MakeGraphicPicture(width, height, 32), GraphicStorage::Plain);
}

// Deterministic bytes, so content read back can be compared with what was written. Pattern(13, 5)
// starts 155, 162, 169 (0*7 + 5*31, then +7 each step). The i >> 8 term adds one more every 256
// bytes, so the 3000-byte sound does not repeat with a period of 256.
Bytes Pattern(std::size_t n, int seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed) * 31 + (i >> 8));
  return b;
}

// One archive configuration. keySeed and layout go to the ArchiveWriter options, and mode is
// narrowed to a byte and used for every entry. name labels the case in output and in test names.
struct ModeCase {
  const char* name;
  std::uint32_t keySeed;
  std::uint8_t layout;
  int mode;
};

// gtest uses this to print a case by its name alone in failure messages.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ArchiveSkins : public ::testing::TestWithParam<ModeCase> {
 protected:
  // Removes the whole folder holding the archive, not only the file. It does nothing when no test
  // wrote an archive.
  void TearDown() override {
    if (!path.empty()) fs::remove_all(fs::path(path).parent_path());
  }

  // Skin 1 named, skin 2 without a NAME sub-chunk; both share pictures 11-14;
  // skin 1's buttons play sounds 5 (13 bytes), 6 (empty) and 9 (3000 bytes).
  void Write(const Bytes& init, const Bytes& record2 = RecordBuilder().Build()) {
    // Builds the archive for the current parameter: every entry of every type gets the same mode,
    // and the key seed and layout apply to the whole archive. Skin 2's record comes from the
    // caller, so the refusal table can vary only that skin.
    const ModeCase& c = GetParam();
    ArchiveWriter w({.keySeed = c.keySeed, .layout = c.layout});
    const auto mode = static_cast<std::uint8_t>(c.mode);
    const int initType = w.AddType(kTypeInit);
    w.AddEntry(initType, {.id = kInitDataId, .mode = mode, .content = init});
    const int skins = w.AddType(kTypeSkin);
    ArchiveEntry one{.id = 1, .mode = mode};
    one.subChunks.push_back({kTagName, NameChunk("\x83\x4B\x83\x89\x83\x58")});  // ガラス
    // Button 1 covers (0,0) 30x20, plays sounds 5, 6 and 9, and answers key '1'. Button 2 sits
    // beside it at x 30, plays only sound 9 and answers key '2'.
    one.content = RecordBuilder().Digits(16).Button(1, 0, 0, 30, 20, {5, 6, 9}, '1').Button(2, 30, 0, 30, 20, {9}, '2').Build();
    w.AddEntry(skins, std::move(one));
    w.AddEntry(skins, {.id = 2, .mode = mode, .content = record2});
    const int pictures = w.AddType(kTypeGraphic);
    // Sizes for pictures 11 to 14 in order. The first test expects a base width of 300 and a cell
    // width of 16 from these.
    const int sizes[][2] = {{300, 400}, {120, 180}, {32 * 16, 28}, {260, 60}};
    for (std::uint32_t i = 0; i < 4; ++i) {
      w.AddEntry(pictures, {.id = 11 + i, .mode = mode, .content = Picture(sizes[i][0], sizes[i][1])});
    }
    const int sounds = w.AddType(kTypeSound);
    w.AddEntry(sounds, {.id = 5, .mode = mode, .content = Pattern(13, 5)});
    // Sound 6 has no content. The loader reports it with size 0 and a null data pointer.
    w.AddEntry(sounds, {.id = 6, .mode = mode});
    w.AddEntry(sounds, {.id = 9, .mode = mode, .content = Pattern(3000, 9)});
    // The path is chosen only once per test, so the refusal table's repeated calls overwrite the
    // same file.
    if (path.empty()) path = (TestFolder() / "skins.brsc").string();
    // A fatal assertion here returns only from Write. The calling test still goes on.
    ASSERT_TRUE(WriteArchiveFile(path, w.Build()));
  }

  std::string path;
  RecordingMessages messages;
  EventLog log;
  RecordingHooks hooks{&log};
};

TEST_P(ArchiveSkins, StartUpAndLoadThroughTheReader) {
  Write(InitBuilder(2).Build());
  SkinSession skins(messages, hooks);
  const StartUp start = skins.StartFromFile(path);
  EXPECT_EQ(start.archive, kStatusOk);
  ASSERT_EQ(start.check, InitCheck::Ok);
  const std::vector<CatalogueItem>& catalogue = skins.Catalogue();
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_EQ(catalogue[0].caption, "ガラス(&0)");
  EXPECT_EQ(catalogue[1].caption, "(&1)");  // no NAME sub-chunk: an empty name
  // Start-up leaves the archive closed once the catalogue is built.
  EXPECT_FALSE(skins.Archive().open);

  ASSERT_TRUE(skins.LoadSkin(0));
  EXPECT_FALSE(skins.Archive().open);  // each load is a pass of its own
  EXPECT_TRUE(messages.shown.empty());
  const SkinLoader& loader = skins.Loader();
  EXPECT_EQ(skins.Pictures().Get(SkinPicture::Base).Width(), 300);
  EXPECT_EQ(loader.Geometry().cellWidth, 16);
  EXPECT_EQ(loader.Geometry().digitCount, 16);
  const ButtonEntry& b1 = loader.Buttons()[1];
  const ButtonEntry& b2 = loader.Buttons()[2];
  EXPECT_EQ(b1.soundCount, 3);
  // The 13-byte sound 5 takes 16 bytes, and its padding is zero (checked below). The empty sound 6
  // takes 0, and the 3000-byte sound 9 keeps its size.
  EXPECT_EQ(b1.soundSize, (std::array<std::uint32_t, 5>{16, 0, 3000, 0, 0}));
  // Sound 9 is copied once for each button that plays it: 16 + 3000 for button 1, then another
  // 3000 for button 2.
  EXPECT_EQ(loader.SoundBlockSize(), 16u + 3000u + 3000u);
  const std::uint8_t* block = loader.SoundBlock();
  EXPECT_EQ(Bytes(b1.soundData[0], b1.soundData[0] + 13), Pattern(13, 5));
  EXPECT_EQ(Bytes(b1.soundData[0] + 13, b1.soundData[0] + 16), Bytes(3, 0));
  EXPECT_EQ(b1.soundData[1], nullptr);
  EXPECT_EQ(b1.soundData[2], block + 16);
  EXPECT_EQ(Bytes(b1.soundData[2], b1.soundData[2] + 3000), Pattern(3000, 9));
  // Button 2's copy of sound 9 follows button 1's two sounds, at 16 + 3000 = 3016.
  EXPECT_EQ(b2.soundData[0], block + 3016);
  EXPECT_EQ(Bytes(b2.soundData[0], b2.soundData[0] + 3000), Pattern(3000, 9));
  EXPECT_EQ(loader.ButtonForKey('2'), 2);
}

TEST_P(ArchiveSkins, RefusalsThroughTheReader) {
  struct Row {
    const char* name;
    Bytes init;
    Bytes record2;
    InitCheck initCheck;
    SkinError skin2;
  };
  // Only 11 to 14 are written, so picture 15 and sound 7 are missing. Three slots point past the
  // two skins written. short_record holds 4000 bytes, less than a full record.
  const Row rows[] = {
      {"ok", InitBuilder(2).Build(), RecordBuilder().Build(), InitCheck::Ok, SkinError::None},
      {"slots_49", InitBuilder(2).Build(), RecordBuilder().Slots(49).Build(), InitCheck::Ok, SkinError::Format},
      {"short_record", InitBuilder(2).Build(), RecordBuilder().Size(4000).Build(), InitCheck::Ok, SkinError::Format},
      {"overlay_missing", InitBuilder(2).Build(), RecordBuilder().Pictures(11, 12, 13, 14, 15).Build(), InitCheck::Ok,
       SkinError::Overlay},
      {"sound_missing", InitBuilder(2).Build(), RecordBuilder().Button(3, 0, 0, 9, 9, {7}).Build(), InitCheck::Ok,
       SkinError::SoundLookup},
      {"seventeen", InitBuilder(17).Build(), {}, InitCheck::TooManySkins, SkinError::None},
      {"skin_missing", InitBuilder(3).Build(), {}, InitCheck::BadSkinData, SkinError::None},
      {"version", InitBuilder(2).Version(1, 1, 0, 0).Build(), {}, InitCheck::UnsupportedVersion, SkinError::None},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Rows that fail at start-up never load a skin, so their record2 is left empty and the default
    // record is written.
    Write(r.init, r.record2.empty() ? RecordBuilder().Build() : r.record2);
    SkinSession skins(messages, hooks);
    ASSERT_EQ(skins.StartFromFile(path).check, r.initCheck);
    EXPECT_FALSE(skins.Archive().open);
    // Skin loading is tried only after start-up passes. LoadSkin(1) is skin 2, the only record
    // that varies.
    if (r.initCheck != InitCheck::Ok) continue;
    EXPECT_EQ(skins.LoadSkin(1), r.skin2 == SkinError::None);
    EXPECT_EQ(skins.Loader().LastError(), r.skin2);
    EXPECT_FALSE(skins.Archive().open);
  }
}

// Each case writes the same archive with its own key seed, layout and entry mode. The name lambda
// gives test names such as Modes/ArchiveSkins.StartUpAndLoadThroughTheReader/mode1.
INSTANTIATE_TEST_SUITE_P(Modes, ArchiveSkins,
                         ::testing::Values(ModeCase{"plain", 0, 3 << 2, 3}, ModeCase{"mode0", 0x5EED1234, 3 << 2, 0},
                                           ModeCase{"mode1", 0x5EED1234, 3 << 2, 1},
                                           ModeCase{"mode2_chunks256_period3", 0x0BADF00D, (0 << 2) | 1, 2},
                                           ModeCase{"mode3", 0x5EED1234, 3 << 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistello::skin::test
