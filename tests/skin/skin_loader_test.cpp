/*
 * Tests SkinLoader against in-memory fakes. SkinFixture builds an archive holding five pictures
 * and one skin record, points the loader at a two-entry catalogue, and loads slot 1. The tests
 * then read back the loader's error, current slot, geometry, button table and sound block, along
 * with what the fakes recorded: archive reopens and releases, pictures loaded or dropped, messages
 * shown and hook events. The parameterised table changes one thing per case and checks the failure
 * reported. It also checks that every failure leaves the same cleared state and releases the
 * archive exactly once.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "Fixtures.h"
#include "skin/SkinLoader.h"

namespace vistello::skin::test {
namespace {

// The catalogue below lists this id second, so loading slot 1 reaches this record and slot 0 does
// not.
constexpr std::uint32_t kSkinId = 7;

// One catalogue slot (slot 1, id 7) whose skin is built from a record, with
// pictures 11-15 and sounds by id.
class SkinFixture {
 public:
  // Members are built in declaration order, not in the order of this list, so the log, archive,
  // pictures, messages and hooks all exist before the loader takes references to them; moving the
  // loader field above them would hand it unbuilt objects.
  SkinFixture() : archive(&log), pictures(archive), hooks(&log), loader(archive, pictures, messages, hooks) {
    // Two catalogue entries: slot 0 maps to id 3, which has no record, and slot 1 maps to kSkinId.
    init.skinCount = 2;
    init.skinIds = {3, kSkinId};
    // The loader needs init data before any load; WithoutInitDataNothingLoads shows that a null
    // pointer stops the load before the archive is reopened.
    loader.SetInitData(&init);
    archive.Add(kTypeGraphic, 11, PictureBytes(300, 400));
    archive.Add(kTypeGraphic, 12, PictureBytes(200, 600));
    // Width 581 across 32 glyphs gives 18-pixel cells; integer division drops the 5 spare pixels,
    // as BuildsTheGeometry checks.
    archive.Add(kTypeGraphic, 13, PictureBytes(32 * 18 + 5, 30));
    // Picture 14 is 260 by 60, which sets the display rectangle's size: placed at (20, 30) it
    // becomes {20, 30, 280, 90}.
    archive.Add(kTypeGraphic, 14, PictureBytes(260, 60));
    archive.Add(kTypeGraphic, 15, PictureBytes(260, 60));
    // The default record has one button, in slot 0, at (5, 6) inside the button area, 40 by 30,
    // with no sounds and key '0'.
    Record(RecordBuilder().Display(20, 30).Area(10, 100, 290, 390).Button(0, 5, 6, 40, 30, {}, '0'));
  }

  // The old record is removed first so the archive holds a single record under kSkinId; cases call
  // this to replace the default record.
  void Record(const RecordBuilder& b) {
    archive.Remove(kTypeSkin, kSkinId);
    archive.Add(kTypeSkin, kSkinId, b.Build());
  }
  // Sound entries are raw bytes of one fill value, so the padding test can tell each sound apart
  // inside the shared block.
  void Sound(std::uint32_t id, std::size_t size, std::uint8_t fill = 0xAB) { archive.Add(kTypeSound, id, Bytes(size, fill)); }
  bool Load() { return loader.LoadSkin(1); }

  EventLog log;
  FakeArchive archive;
  FakePictures pictures;
  RecordingMessages messages;
  RecordingHooks hooks;
  InitData init;
  SkinLoader loader;
};

// One row of the failure table: the name labels the generated test, the arrange step edits the
// fixture before the load, and expected is the error the loader must report.
struct ErrorCase {
  const char* name;
  std::function<void(SkinFixture&)> arrange;
  SkinError expected;
};

// Makes gtest print a failing row by its name alone instead of dumping the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SkinLoadTable : public ::testing::TestWithParam<ErrorCase> {};

// Both success and failure must release the archive exactly once; failures must also show one
// error message matching the error and leave no current skin, no sound block, no present button
// and no layout event.
TEST_P(SkinLoadTable, ReportsTheRightFailure) {
  SkinFixture f;
  GetParam().arrange(f);
  const bool ok = f.Load();
  const SkinError expected = GetParam().expected;
  EXPECT_EQ(f.loader.LastError(), expected);
  EXPECT_EQ(ok, expected == SkinError::None);
  EXPECT_EQ(f.archive.releases, 1);
  if (expected == SkinError::None) {
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.loader.CurrentSlot(), 1);
    return;
  }
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].first, MessageKind::Error);
  EXPECT_EQ(f.messages.shown[0].second, SkinErrorMessage(expected));
  EXPECT_EQ(f.loader.CurrentSlot(), -1);
  EXPECT_EQ(f.loader.SoundBlock(), nullptr);
  for (const ButtonEntry& b : f.loader.Buttons()) EXPECT_FALSE(b.present);
  // With no "layout" event, a failed load never told the hooks about a new layout.
  for (const std::string& e : f.log.events) EXPECT_NE(e, "layout");
}

// The rows probe both sides of each limit: 48 slots pass and 49 fail, glyph counts 1 to 36 and
// digit counts 1 to 24 pass, the base picture must sit at (0, 0), a 4095-byte or empty record
// fails, and a 9000-byte record passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinLoadTable,
    ::testing::Values(
        ErrorCase{"valid", [](SkinFixture&) {}, SkinError::None},
        ErrorCase{"slots_48", [](SkinFixture& f) { f.Record(RecordBuilder().Slots(48).Button(47, 0, 0, 10, 10)); }, SkinError::None},
        ErrorCase{"slots_49", [](SkinFixture& f) { f.Record(RecordBuilder().Slots(49)); }, SkinError::Format},
        ErrorCase{"glyphs_36", [](SkinFixture& f) { f.Record(RecordBuilder().Glyphs(36)); }, SkinError::None},
        ErrorCase{"glyphs_37", [](SkinFixture& f) { f.Record(RecordBuilder().Glyphs(37)); }, SkinError::Format},
        ErrorCase{"glyphs_0", [](SkinFixture& f) { f.Record(RecordBuilder().Glyphs(0)); }, SkinError::Format},
        ErrorCase{"base_at_1_0", [](SkinFixture& f) { f.Record(RecordBuilder().Base(1, 0)); }, SkinError::Format},
        ErrorCase{"base_at_0_minus1", [](SkinFixture& f) { f.Record(RecordBuilder().Base(0, -1)); }, SkinError::Format},
        ErrorCase{"digits_24", [](SkinFixture& f) { f.Record(RecordBuilder().Digits(24)); }, SkinError::None},
        ErrorCase{"digits_25", [](SkinFixture& f) { f.Record(RecordBuilder().Digits(25)); }, SkinError::Format},
        ErrorCase{"digits_0", [](SkinFixture& f) { f.Record(RecordBuilder().Digits(0)); }, SkinError::Format},
        ErrorCase{"record_4095", [](SkinFixture& f) { f.Record(RecordBuilder().Size(4095)); }, SkinError::Format},
        ErrorCase{"record_empty", [](SkinFixture& f) { f.Record(RecordBuilder().Size(0)); }, SkinError::Format},
        ErrorCase{"record_longer", [](SkinFixture& f) { f.Record(RecordBuilder().Size(9000)); }, SkinError::None},
        ErrorCase{"base_missing", [](SkinFixture& f) { f.archive.Remove(kTypeGraphic, 11); }, SkinError::Picture},
        ErrorCase{"sheet_missing", [](SkinFixture& f) { f.archive.Remove(kTypeGraphic, 12); }, SkinError::Picture},
        ErrorCase{"strip_unreadable", [](SkinFixture& f) { f.pictures.failing = SkinPicture::DigitStrip; }, SkinError::Picture},
        ErrorCase{"display_unreadable", [](SkinFixture& f) { f.pictures.failing = SkinPicture::DisplayBackground; },
                  SkinError::Picture},
        ErrorCase{"overlay_missing", [](SkinFixture& f) { f.Record(RecordBuilder().Pictures(11, 12, 13, 14, 99)); },
                  SkinError::Overlay},
        ErrorCase{"overlay_unreadable",
                  [](SkinFixture& f) {
                    // Overlay id 15 exists in the archive, so only the decode failure set on the
                    // next line can fail this case.
                    f.Record(RecordBuilder().Pictures(11, 12, 13, 14, 15));
                    f.pictures.failing = SkinPicture::DisplayOverlay;
                  },
                  SkinError::Overlay},
        ErrorCase{"overlay_id_0", [](SkinFixture& f) { f.pictures.failing = SkinPicture::DisplayOverlay; }, SkinError::None},
        ErrorCase{"sound_missing",
                  [](SkinFixture& f) {
                    // Only sound 5 is stored, so the lookup of id 6, the second sound of button 3,
                    // fails.
                    f.Sound(5, 100);
                    f.Record(RecordBuilder().Button(3, 0, 0, 9, 9, {5, 6}));
                  },
                  SkinError::SoundLookup},
        ErrorCase{"sound_size_negative",
                  [](SkinFixture& f) {
                    f.Sound(5, 100);
                    // A negative size is reported as a lookup failure, not a read failure.
                    f.archive.Get(kTypeSound, 5)->claimedSize = -7;
                    f.Record(RecordBuilder().Button(3, 0, 0, 9, 9, {5}));
                  },
                  SkinError::SoundLookup},
        ErrorCase{"sound_unreadable",
                  [](SkinFixture& f) {
                    f.Sound(5, 100);
                    // The first read of sound 5 fails although its lookup and size succeeded,
                    // which gives SoundRead.
                    f.archive.Get(kTypeSound, 5)->failReadsAfter = 0;
                    f.Record(RecordBuilder().Button(3, 0, 0, 9, 9, {5}));
                  },
                  SkinError::SoundRead},
        ErrorCase{"sound_gone_before_read",
                  [](SkinFixture& f) {
                    // The sound is stored empty, so the read finds fewer bytes than the claimed
                    // size promised.
                    f.Sound(5, 0);
                    f.archive.Get(kTypeSound, 5)->claimedSize = 10;  // sized as 16, then reads nothing
                    f.Record(RecordBuilder().Button(3, 0, 0, 9, 9, {5}));
                  },
                  SkinError::SoundRead},
        ErrorCase{"sound_grown_before_read",
                  [](SkinFixture& f) {
                    f.Sound(5, 40);
                    f.archive.Get(kTypeSound, 5)->claimedSize = 8;  // sized as 8, holds 40 when read
                    // The false size of 8 holds for one size query only, so the read then finds 40
                    // bytes and the mismatch counts as a read failure.
                    f.archive.Get(kTypeSound, 5)->claimedSizeQueries = 1;
                    f.Record(RecordBuilder().Button(3, 0, 0, 9, 9, {5}));
                  },
                  SkinError::SoundRead},
        ErrorCase{"sound_block_too_large",
                  [](SkinFixture& f) {
                    f.Sound(5, 8);
                    // A claimed size of 2^40 bytes, about a terabyte, makes the block allocation
                    // fail, which gives SoundMemory.
                    f.archive.Get(kTypeSound, 5)->claimedSize = std::int64_t{1} << 40;
                    f.Record(RecordBuilder().Button(3, 0, 0, 9, 9, {5}));
                  },
                  SkinError::SoundMemory},
        // Checks run in order: the lookup failure of a later button wins over the size of an earlier one.
        ErrorCase{"lookup_before_allocation",
                  [](SkinFixture& f) {
                    f.Sound(5, 8);
                    f.archive.Get(kTypeSound, 5)->claimedSize = std::int64_t{1} << 40;
                    // Id 77 is never stored, so button 4's lookup fails even though button 3's
                    // huge size would have failed the allocation.
                    f.Record(RecordBuilder().Button(3, 0, 0, 9, 9, {5}).Button(4, 0, 0, 9, 9, {77}));
                  },
                  SkinError::SoundLookup}),
    [](const auto& info) { return std::string(info.param.name); });

// If the record itself cannot be read, LastError is Load and one message is shown, but slot 1 and
// its buttons stay loaded; releases counts one per load, so 2 after two loads.
TEST(SkinLoader, RecordThatCannotBeReadKeepsTheCurrentSkin) {
  SkinFixture f;
  ASSERT_TRUE(f.Load());
  f.archive.Remove(kTypeSkin, kSkinId);
  EXPECT_FALSE(f.Load());
  EXPECT_EQ(f.loader.LastError(), SkinError::Load);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0].second, MessageId::SkinLoad);
  EXPECT_EQ(f.loader.CurrentSlot(), 1);
  EXPECT_TRUE(f.loader.Buttons()[0].present);
  EXPECT_EQ(f.archive.releases, 2);
}

// Every row is refused with no message and no error set. Slot -1, slot 2 and slot 16 are out of
// range, and id 0 is refused; these rows never reopen the archive. The two reopen failures try to
// reopen once and then stop.
TEST(SkinLoader, SlotsOutsideTheCatalogueAndClosedArchivesFailSilently) {
  struct Row {
    int slot;
    std::uint32_t id;
    ResStatus reopenStatus;
    int reopens;
  };
  const Row rows[] = {{-1, kSkinId, kStatusOk, 0},    {2, kSkinId, kStatusOk, 0},
                      {16, kSkinId, kStatusOk, 0},    {1, 0, kStatusOk, 0},
                      {1, kSkinId, kStatusNoFile, 1}, {1, kSkinId, kStatusBadArchive, 1}};
  for (const Row& r : rows) {
    SkinFixture f;
    f.init.skinCount = 17;  // the menu's sixteen items bound the slot as well
    f.init.skinIds[1] = r.id;
    f.archive.reopenStatus = r.reopenStatus;
    EXPECT_FALSE(f.loader.LoadSkin(r.slot));
    EXPECT_EQ(f.archive.reopens, r.reopens);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.loader.LastError(), SkinError::None);
  }
}

// A null init pointer stops the load before the archive is reopened.
TEST(SkinLoader, WithoutInitDataNothingLoads) {
  SkinFixture f;
  f.loader.SetInitData(nullptr);
  EXPECT_FALSE(f.Load());
  EXPECT_EQ(f.archive.reopens, 0);
}

// The archive is released after the layout is handed on and before the hooks hear "silent" and the
// selection; pictures load base first and display background last, and the base is forced to 32
// bits.
TEST(SkinLoader, SuccessHandsOnInOrder) {
  SkinFixture f;
  ASSERT_TRUE(f.Load());
  const std::vector<std::string> expected = {"reopen", "layout", "release", "silent", "selected 1"};
  EXPECT_EQ(f.log.events, expected);
  const std::vector<SkinPicture> order = {SkinPicture::Base, SkinPicture::ButtonSheet, SkinPicture::DigitStrip,
                                          SkinPicture::DisplayBackground};
  EXPECT_EQ(f.pictures.loaded, order);
  EXPECT_TRUE(f.pictures.baseForced32);
}

// A record with overlay id 15 sets hasOverlay; reloading with the default record clears it and
// drops the old overlay picture, and no message is shown.
TEST(SkinLoader, OverlayIdZeroDropsTheOldOverlay) {
  SkinFixture f;
  f.Record(RecordBuilder().Pictures(11, 12, 13, 14, 15));
  ASSERT_TRUE(f.Load());
  EXPECT_TRUE(f.loader.Geometry().hasOverlay);
  EXPECT_TRUE(f.pictures.dropped.empty());
  f.Record(RecordBuilder());
  ASSERT_TRUE(f.Load());
  EXPECT_FALSE(f.loader.Geometry().hasOverlay);
  EXPECT_EQ(f.pictures.dropped, std::vector<SkinPicture>{SkinPicture::DisplayOverlay});
  EXPECT_TRUE(f.messages.shown.empty());
}

// The base rectangle comes from picture 11 (300 by 400) and the display rectangle from the display
// origin plus picture 14's size. Each cell is its stored offset plus the display origin, 18 by 30:
// cell 3 at offset (6, -3) becomes {26, 27, 44, 57}.
TEST(SkinLoader, BuildsTheGeometry) {
  SkinFixture f;
  RecordBuilder b;
  b.Digits(24).Glyphs(32).Display(20, 30).Area(10, 100, 290, 390).PointShift(3).ZeroKeys(3);
  for (int i = 0; i < 36; ++i) b.Cell(i, 2 * i, -i);
  b.Option(0, 9).Option(1, 0).Option(2, 200).Option(5, 1);
  f.Record(b);
  ASSERT_TRUE(f.Load());
  const SkinGeometry& g = f.loader.Geometry();
  EXPECT_EQ(g.base, (SkinRect{0, 0, 300, 400}));
  EXPECT_EQ(g.buttonArea, (SkinRect{10, 100, 290, 390}));
  EXPECT_EQ(g.display, (SkinRect{20, 30, 280, 90}));
  EXPECT_EQ(g.cellWidth, 18);  // (32 × 18 + 5) ÷ 32
  EXPECT_EQ(g.cellHeight, 30);
  // Digit count 24: all 36 cells.
  for (int i = 0; i < 36; ++i) EXPECT_EQ(g.cells[i], (SkinRect{20 + 2 * i, 30 - i, 38 + 2 * i, 60 - i})) << i;
  // Glyph rectangles are consecutive 18-pixel columns of the strip, so glyph 2 is {36, 0, 54, 30}.
  for (int i = 0; i < 36; ++i) EXPECT_EQ(g.glyphs[i], (SkinRect{18 * i, 0, 18 * i + 18, 30})) << i;
  // Each option byte becomes a flag: 9, 200 and 1 give true, and 0 or an unset byte gives false.
  EXPECT_EQ(g.options, (std::array<bool, 6>{true, false, true, false, false, true}));
  EXPECT_EQ(g.digitCount, 24);
  EXPECT_EQ(g.pointShift, 3);
  EXPECT_EQ(g.zeroKeyCount, 3);
  EXPECT_EQ(g.glyphCount, 32);
}

// Records from before the memory indicator may hold anything in cell 7 and in
// the bytes after the zero-key count: only the tag there makes it a place.
TEST(SkinLoader, MemoryCellOnlyWithItsTag) {
  struct Case {
    std::uint32_t bytes;
    bool memoryCell;
  };
  // Only the exact tag turns cell 7 into the memory cell; zero, the tag plus one, a repeated byte
  // pattern and other text all leave it off.
  for (const Case c : {Case{0, false}, Case{kMemoryCellTag, true}, Case{FourCC("MIne"), false},
                       Case{0x01010101, false}, Case{kMemoryCellTag + 1, false}}) {
    SkinFixture f;
    RecordBuilder b;
    b.Cell(kCellMemory, 40, 3).U32(skin_layout::kMemoryCell, c.bytes);
    f.Record(b);
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(f.loader.Geometry().memoryCell, c.memoryCell) << c.bytes;
    // ClearSkin also resets the memory-cell flag, so a later skin without the tag cannot inherit
    // it.
    f.loader.ClearSkin();
    EXPECT_FALSE(f.loader.Geometry().memoryCell);
  }
}

// Twelve fixed cells come before the digits, so a digit count of 10 fills cells 0 to 21 and leaves
// 22 to 35 with zero width.
TEST(SkinLoader, CellsBeyondTheDigitsStayEmpty) {
  SkinFixture f;
  RecordBuilder b;
  b.Digits(10);
  for (int i = 0; i < 36; ++i) b.Cell(i, 1, 1);
  f.Record(b);
  ASSERT_TRUE(f.Load());
  for (int i = 0; i < 36; ++i) EXPECT_EQ(f.loader.Geometry().cells[i].Width() != 0, i < 22) << i;
}

// The list {5, 9, 0, 7} stops at the zero: two sounds are counted, id 7 is never looked up, and
// the block holds 8 + 8 = 16 bytes.
TEST(SkinLoader, SoundListEndsAtTheFirstZero) {
  SkinFixture f;
  f.Sound(5, 8);
  f.Sound(9, 8);
  f.Sound(7, 8);
  f.Record(RecordBuilder().Button(2, 0, 0, 9, 9, {5, 9, 0, 7}));
  ASSERT_TRUE(f.Load());
  EXPECT_EQ(f.loader.Buttons()[2].soundCount, 2);
  for (std::uint32_t id : f.archive.LookedUp(kTypeSound)) EXPECT_NE(id, 7u);
  EXPECT_EQ(f.loader.SoundBlockSize(), 16u);
}

// Each sound is padded up to a multiple of eight bytes: 13 becomes 16, 3 becomes 8 and 16 stays
// 16, so the offsets are 0, 16 and 24 and the block is 40 bytes long.
TEST(SkinLoader, SoundsArePaddedToEightBytes) {
  SkinFixture f;
  f.Sound(5, 13, 0x11);
  f.Sound(6, 3, 0x22);
  f.Sound(8, 0);
  f.Sound(9, 16, 0x33);
  // Button 2: 13 bytes, an empty sound, 3 bytes; button 4: 16 bytes.
  f.Record(RecordBuilder().Button(2, 0, 0, 9, 9, {5, 8, 6}).Button(4, 0, 0, 9, 9, {9}));
  ASSERT_TRUE(f.Load());
  const ButtonEntry& b2 = f.loader.Buttons()[2];
  const ButtonEntry& b4 = f.loader.Buttons()[4];
  const std::uint8_t* block = f.loader.SoundBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(f.loader.SoundBlockSize(), 16u + 8u + 16u);
  EXPECT_EQ(b2.soundCount, 3);
  EXPECT_EQ(b2.soundSize, (std::array<std::uint32_t, 5>{16, 0, 8, 0, 0}));
  EXPECT_EQ(b2.soundData[0], block);
  EXPECT_EQ(b2.soundData[1], nullptr);  // the empty sound counts but takes no room
  EXPECT_EQ(b2.soundData[2], block + 16);
  EXPECT_EQ(b4.soundData[0], block + 24);
  const Bytes expected = [] {
    Bytes e(13, 0x11);
    e.resize(16, 0);
    e.insert(e.end(), 3, 0x22);
    e.resize(24, 0);
    e.insert(e.end(), 16, 0x33);
    return e;
  }();
  EXPECT_EQ(Bytes(block, block + 40), expected);
}

// With no sound in any button, the loader keeps no block at all, not an empty one.
TEST(SkinLoader, ASkinWithoutSoundsHasNoBlock) {
  SkinFixture f;
  f.Record(RecordBuilder().Button(0, 0, 0, 9, 9).Button(1, 0, 0, 9, 9));
  ASSERT_TRUE(f.Load());
  EXPECT_EQ(f.loader.SoundBlock(), nullptr);
  EXPECT_EQ(f.loader.SoundBlockSize(), 0u);
}

// A button's rectangle is the area origin (10, 100) plus its offset: (5, 6) at 40 by 30 gives {15,
// 106, 55, 136} and (-3, 2) at 10 by 20 gives {7, 102, 17, 122}. With Slots(5), button 5 is
// outside the table, so its bytes are not read.
TEST(SkinLoader, ButtonTable) {
  SkinFixture f;
  f.Sound(5, 8);
  RecordBuilder b;
  b.Slots(5).Area(10, 100, 290, 390);
  b.Button(1, 5, 6, 40, 30, {5}, '1', 0x0D);
  b.SlotByte(2, 4, 77);                     // absent: its bytes are kept but give no rectangle
  b.Button(4, -3, 2, 10, 20, {}, '1');      // shares a key with button 1
  b.Button(5, 0, 0, 10, 10, {5}, 'x');      // beyond the slot count
  f.Record(b);
  ASSERT_TRUE(f.Load());
  const auto& buttons = f.loader.Buttons();
  EXPECT_TRUE(buttons[1].present);
  EXPECT_EQ(buttons[1].rect, (SkinRect{15, 106, 55, 136}));
  EXPECT_EQ(buttons[1].slot.Key2(), 0x0D);
  EXPECT_FALSE(buttons[2].present);
  EXPECT_EQ(buttons[2].rect, SkinRect{});
  EXPECT_EQ(buttons[2].slot.X(), 77);
  EXPECT_EQ(buttons[4].rect, (SkinRect{7, 102, 17, 122}));
  EXPECT_FALSE(buttons[5].present);
  EXPECT_EQ(buttons[5].slot.Present(), false);
  EXPECT_EQ(buttons[5].soundCount, 0);
  EXPECT_EQ(f.loader.ButtonForKey('1'), 1);  // the lowest code wins
  EXPECT_EQ(f.loader.ButtonForKey(0x0D), 1);
  EXPECT_EQ(f.loader.ButtonForKey('x'), -1);
  // Key 0 matches no button, although absent buttons hold a zero key.
  EXPECT_EQ(f.loader.ButtonForKey(0), -1);

  SkinParams params;
  params.present.fill(true);
  // FillSkinParams overwrites every present flag: the table was filled with true beforehand, and
  // only buttons 1 and 4 stay set.
  FillSkinParams(f.loader, params);
  EXPECT_EQ(params.digitCount, 12);
  EXPECT_EQ(params.zeroKeyCount, 0);
  EXPECT_FALSE(params.doubleClearAllClear);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(params.present[i], i == 1 || i == 4) << i;
  EXPECT_EQ(params.soundCount[1], 1);
  EXPECT_EQ(params.soundCount[4], 0);
}

// After ClearSkin, the cleared tables report doubleClearAllClear as true and button 3 as absent,
// although the loaded record had set option 1.
TEST(SkinLoader, ClearSkinEmptiesTheTables) {
  SkinFixture f;
  f.Sound(5, 8);
  f.Record(RecordBuilder().Button(3, 0, 0, 9, 9, {5}).Option(1, 1));
  ASSERT_TRUE(f.Load());
  f.loader.ClearSkin();
  EXPECT_EQ(f.loader.CurrentSlot(), -1);
  EXPECT_EQ(f.loader.SoundBlock(), nullptr);
  for (const ButtonEntry& b : f.loader.Buttons()) {
    EXPECT_FALSE(b.present);
    EXPECT_EQ(b.soundCount, 0);
  }
  for (const SkinRect& r : f.loader.Geometry().cells) EXPECT_EQ(r, SkinRect{});
  for (const SkinRect& r : f.loader.Geometry().glyphs) EXPECT_EQ(r, SkinRect{});
  SkinParams params;
  FillSkinParams(f.loader, params);
  EXPECT_TRUE(params.doubleClearAllClear);
  EXPECT_FALSE(params.present[3]);
}

// A rejected digit count of 25 leaves the earlier 20 in place, so digitCount never points past the
// cells that are filled.
TEST(SkinLoader, AFailedLoadKeepsNoDigitCountBeyondTheCells) {
  SkinFixture f;
  f.Record(RecordBuilder().Digits(20));
  ASSERT_TRUE(f.Load());
  f.Record(RecordBuilder().Digits(25));
  EXPECT_FALSE(f.Load());
  EXPECT_EQ(f.loader.Geometry().digitCount, 20);
}

}  // namespace
}  // namespace vistello::skin::test
