/*
 * Tests the authoring path from a folder of text and files to archive bytes. ReadSkinSource parses
 * a skin folder's skin.ini into a SkinSource, and BuildSkinRecord packs that into record bytes,
 * using a callback to turn sound paths into ids. ParseSkinRecord reads the bytes back so each
 * field can be compared. The error table edits one piece of a valid description per case and
 * expects a message that names the problem and skin.ini. PlanSkinArchive reads init.ini at the
 * root plus every skin it lists into an ordered list of PackEntry, whose init bytes CheckInitData
 * parses back.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <string>

#include "Fixtures.h"
#include "engine/ButtonCodes.h"
#include "platform/ShiftJis.h"
#include "skin/authoring/SkinSource.h"

namespace vistello::skin::test {
namespace {

namespace fs = std::filesystem;

// A scratch folder with a skin's files, removed afterwards.
class ScratchSkin {
 public:
  // Every file the description names exists and holds one byte of text, so only a renamed path can
  // give the "no file" error.
  ScratchSkin() {
    root_ = TestFolder();
    fs::create_directories(root_ / "one" / "sounds");
    for (const char* f : {"one/base.png", "one/sheet.png", "one/strip.png", "one/display.png", "one/sounds/a.wav",
                          "one/sounds/b.wav", "about.png"}) {
      Write(f, "x");
    }
  }
  // Removes the whole folder tree, including any skin.ini or init.ini the test wrote.
  ~ScratchSkin() { fs::remove_all(root_); }

  void Write(const std::string& file, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line reads it.
    std::ofstream(root_ / file, std::ios::binary) << text;
  }
  // The skin folder, where skin.ini and its pictures live; Root is its parent, where init.ini and
  // about.png live.
  std::string Dir() const { return (root_ / "one").string(); }
  std::string Root() const { return root_.string(); }

 private:
  fs::path root_;
};

// A valid description that every error case edits in one place; its sections cover naming,
// pictures with optional storage words, layout, cells, pack modes and four button sections.
const char* const kSkinIni = R"(; a test skin
[skin]
name = ガラス
glyphs = 32
digits = 10
point_shift = 3
zero_keys = 3
hover = 1
double_clear = 1
option5 = 7

[pictures]
base = base.png
buttons = sheet.png plain
digits = strip.png
display = display.png jpeg

[layout]
display = 20, 30
button_area = 10 100 290 390

[cells]
add = 1, 2
subtract = 3, 4
multiply = 5, 6
divide = 7, 8
minus = 9, 10
error = 11, 12
overflow = 13, 14
digits = 30, 16, 20
digit9 = 250, 17

[pack]
record = 0
pictures = 1
sounds = 2

[button 7]
keys = 7
rect = 0, 0, 40, 30
sheet = 0, 0
sounds = sounds/a.wav sounds/b.wav

[button equals]
keys = = Enter
rect = 50, 0, 40, 30
sheet = 40, 0
sounds = sounds/b.wav

[button clear]
keys = Backspace 0x7f
rect = 100, 0, 40, 30
sheet = 80, 0

[button point]
keys = . ,
rect = 150, 0, 40, 30
sheet = 120, 0
)";

TEST(SkinSource, ReadsADescriptionIntoARecord) {
  ScratchSkin s;
  s.Write("one/skin.ini", kSkinIni);
  SkinSource src;
  std::string error;
  ASSERT_TRUE(ReadSkinSource(s.Dir(), src, error)) << error;
  EXPECT_EQ(src.name, "ガラス");
  EXPECT_EQ(src.slotCount, 24);  // the highest code, Clear (23), plus one
  EXPECT_EQ(src.pictures[1]->storage, Storage::Plain);
  EXPECT_EQ(src.pictures[3]->storage, Storage::Jpeg);
  EXPECT_FALSE(src.pictures[4].has_value());
  EXPECT_EQ(src.recordMode, 0);
  EXPECT_EQ(src.soundMode, 2);

  // The picture ids leave 0 for the overlay, which the description does not give, and the callback
  // maps a.wav to 5 and every other path to 6.
  const Bytes record = BuildSkinRecord(src, {11, 12, 13, 14, 0}, [&](const std::string& path) -> std::uint32_t {
    return path.ends_with("a.wav") ? 5 : 6;
  });
  SkinRecord r;
  ASSERT_EQ(ParseSkinRecord(record, r), SkinError::None);
  EXPECT_EQ(r.slotCount, 24);
  EXPECT_EQ(r.glyphCount, 32);
  EXPECT_EQ(r.digitCount, 10);
  EXPECT_EQ(r.pointShift, 3);
  EXPECT_EQ(r.zeroKeyCount, 3);
  // hover and double_clear give the two 1s at indexes 1 and 2, and option5 stores its 7 at index
  // 5.
  EXPECT_EQ(r.options, (std::array<std::uint8_t, 6>{0, 1, 1, 0, 0, 7}));
  EXPECT_EQ(r.displayX, 20);
  EXPECT_EQ(r.areaBottom, 390);
  EXPECT_EQ(r.pictureIds, (std::array<std::uint32_t, 5>{11, 12, 13, 14, 0}));
  // Cells 0 to 6 follow the order add to overflow, so overflow (13, 14) lands in cell 6.
  EXPECT_EQ(r.cells[6].x, 13);
  EXPECT_EQ(r.cells[7].x, 0);  // cells 7-11 are not drawn
  EXPECT_FALSE(r.memoryCell);
  // "digits = 30, 16, 20" places digit 0 in cell 12 at x 30 and steps 20 per digit, so cell 13 is
  // at 50; digit9 overrides the computed 210 with 250 and its own y of 17.
  EXPECT_EQ(r.cells[12].x, 30);
  EXPECT_EQ(r.cells[13].x, 50);
  EXPECT_EQ(r.cells[21].x, 250);
  EXPECT_EQ(r.cells[21].y, 17);
  EXPECT_TRUE(r.slots[kCodeDigit7].Present());
  EXPECT_EQ(r.slots[kCodeDigit7].Key1(), '7');
  EXPECT_EQ(r.slots[kCodeDigit7].SoundId(0), 5u);
  EXPECT_EQ(r.slots[kCodeDigit7].SoundId(1), 6u);
  // Two sounds are listed, so the third id is 0, which ends the list when loaded.
  EXPECT_EQ(r.slots[kCodeDigit7].SoundId(2), 0u);
  EXPECT_EQ(r.slots[kCodeEquals].Key1(), '=');
  EXPECT_EQ(r.slots[kCodeEquals].Key2(), kKeyEnter);
  EXPECT_EQ(r.slots[kCodeEquals].X(), 50);
  EXPECT_EQ(r.slots[kCodeEquals].SheetX(), 40);
  EXPECT_EQ(r.slots[kCodeClear].Key1(), kKeyBackspace);
  EXPECT_EQ(r.slots[kCodeClear].Key2(), kKeyDelete);
  // AllClear has no section, so its slot is absent although it lies below the slot count.
  EXPECT_FALSE(r.slots[kCodeAllClear].Present());
  EXPECT_EQ(r.slots[kCodePoint].Key1(), '.');
  EXPECT_EQ(r.slots[kCodePoint].Key2(), ',');
}

TEST(SkinSource, MemoryCellIsOptional) {
  ScratchSkin s;
  std::string ini = kSkinIni;
  // 17 is the length of "overflow = 13, 14", so that line is replaced by itself with the memory
  // line after it.
  ini.replace(ini.find("overflow = 13, 14"), 17, "overflow = 13, 14\nmemory = 15, -2");
  s.Write("one/skin.ini", ini);
  SkinSource src;
  std::string error;
  ASSERT_TRUE(ReadSkinSource(s.Dir(), src, error)) << error;
  EXPECT_TRUE(src.memoryCell);
  const Bytes record = BuildSkinRecord(src, {11, 12, 13, 14, 0}, [](const std::string&) { return 5u; });
  // The tag is written at the memory-cell offset only when the description gives a memory cell.
  EXPECT_EQ(LoadU32(record.data() + skin_layout::kMemoryCell), kMemoryCellTag);
  SkinRecord r;
  ASSERT_EQ(ParseSkinRecord(record, r), SkinError::None);
  EXPECT_TRUE(r.memoryCell);
  EXPECT_EQ(r.cells[kCellMemory].x, 15);
  EXPECT_EQ(r.cells[kCellMemory].y, -2);
}

struct BadCase {
  const char* name;
  const char* from;  // text replaced in the valid description
  const char* to;
  const char* error;  // part of the message
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SkinSourceErrors : public ::testing::TestWithParam<BadCase> {};

// Only the first occurrence of "from" is replaced: for "plain" that is the buttons picture's
// storage word, and for "keys = 7" it is button 7's keys.
TEST_P(SkinSourceErrors, NameTheProblemAndItsLine) {
  ScratchSkin s;
  std::string ini = kSkinIni;
  const auto at = ini.find(GetParam().from);
  ASSERT_NE(at, std::string::npos);
  ini.replace(at, std::string(GetParam().from).size(), GetParam().to);
  s.Write("one/skin.ini", ini);
  SkinSource src;
  std::string error;
  EXPECT_FALSE(ReadSkinSource(s.Dir(), src, error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  // Every message must also name the file, so a user can find the line.
  EXPECT_NE(error.find("skin.ini"), std::string::npos) << error;
}

// The coordinate_range case shows that a number out of range is reported as a wrong count of
// numbers. duplicate_code adds a section for code 21, which "equals" also names. slots_too_few
// sets 23, which equals Clear's code instead of exceeding it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinSourceErrors,
    ::testing::Values(BadCase{"glyphs_37", "glyphs = 32", "glyphs = 37", "'glyphs' must be a number from 1 to 36"},
                      BadCase{"digits_0", "digits = 10", "digits = 0", "'digits' must be a number from 1 to 24"},
                      BadCase{"unknown_key", "hover = 1", "hovr = 1", "unknown key 'hovr'"},
                      BadCase{"unknown_section", "[pack]", "[packing]", "unknown section [packing]"},
                      BadCase{"missing_picture", "base = base.png", "base = none.png", "no file"},
                      BadCase{"bad_storage", "plain", "zip", "optionally plain, lzss or jpeg"},
                      BadCase{"missing_sound", "sounds/b.wav\n", "sounds/c.wav\n", "no file"},
                      BadCase{"no_digit_cells", "digits = 30, 16, 20\n", "", "needs 'digits'"},
                      BadCase{"digit_beyond_count", "digit9", "digit10", "beyond the digit count"},
                      BadCase{"bad_code", "[button 7]", "[button 48]", "not a button code"},
                      BadCase{"duplicate_code", "[button equals]", "[button 21]\nrect = 0, 0, 9, 9\nsheet = 0, 0\n\n[button equals]", "appears twice"},
                      BadCase{"three_keys", "keys = 7", "keys = 7 8 9", "at most two keys"},
                      BadCase{"bad_key", "keys = 7", "keys = Return", "'Return' is not a key"},
                      BadCase{"six_sounds", "sounds/a.wav sounds/b.wav",
                              "sounds/a.wav sounds/b.wav sounds/a.wav sounds/b.wav sounds/a.wav sounds/b.wav", "at most five"},
                      BadCase{"slots_too_few", "option5 = 7", "slots = 23", "must exceed the highest button code"},
                      BadCase{"rect_numbers", "rect = 0, 0, 40, 30", "rect = 0, 0, 40", "takes 4 numbers"},
                      BadCase{"rect_empty", "rect = 0, 0, 40, 30", "rect = 0, 0, 0, 30", "needs a width and a height"},
                      BadCase{"coordinate_range", "display = 20, 30", "display = 40000, 30", "takes 2 numbers"},
                      BadCase{"name_not_sjis", "name = ガラス", "name = glass\xF0\x9F\x98\x80", "without a Shift-JIS form"},
                      BadCase{"mode_4", "record = 0", "record = 4", "'record' must be a number from 0 to 3"},
                      BadCase{"no_equals", "hover = 1", "hover 1", "expected key = value"},
                      BadCase{"memory_numbers", "overflow = 13, 14", "overflow = 13, 14\nmemory = 15", "'memory' takes 2 numbers"}),
    [](const auto& info) { return std::string(info.param.name); });

// "skins = one one" lists the same folder twice, which gives two skins, ids 1 and 2, built from
// the same files.
const char* const kInitIni = R"([init]
version = 1, 0, 0, 0
skins = one one
journal = 1
auto_clear = 0
mode = 2

[about]
client = 360, 210
ok = 270, 170, 75, 25
picture = about.png jpeg
picture_at = 16, 16
name = Vistello
name_at = 120, 20, 220, 20
version = バージョン 0.1.0
version_at = 120, 46, 220, 16
notice1 = 著作権表示
notice1_at = 120, 80, 230, 16
notice2 = 二行目
notice2_at = 120, 100, 230, 16
)";

// Per skin, n numbers the record, its pictures 100n + 1 to 100n + 4 and its sounds 1000n + 1
// onward. Each distinct sound file is packed once: equals reuses b.wav, so skin 2 has 2001 and
// 2002 and equals refers to 2002. Modes come from [pack] for the skins and from init.ini's mode
// for the init entry.
TEST(SkinSource, PlansTheArchive) {
  ScratchSkin s;
  s.Write("one/skin.ini", kSkinIni);
  s.Write("init.ini", kInitIni);
  std::vector<PackEntry> plan;
  std::string error;
  ASSERT_TRUE(PlanSkinArchive(s.Root(), plan, error)) << error;

  // The initialization record and the about picture, then per skin its record,
  // four pictures and two distinct sounds.
  ASSERT_EQ(plan.size(), 2u + 2u * 7u);
  EXPECT_EQ(plan[0].type, kTypeInit);
  EXPECT_EQ(plan[0].id, kInitDataId);
  EXPECT_EQ(plan[0].mode, 2);
  EXPECT_EQ(plan[1].kind, PackEntry::Kind::Picture);
  EXPECT_EQ(plan[1].id, kAboutPictureId);
  EXPECT_EQ(plan[1].storage, Storage::Jpeg);
  EXPECT_EQ(plan[2].type, kTypeSkin);
  EXPECT_EQ(plan[2].id, 1u);
  EXPECT_EQ(plan[2].name, NameChunk(platform::Utf8ToCp932("ガラス")));
  EXPECT_EQ(plan[2].mode, 0);
  EXPECT_EQ(plan[3].id, 101u);
  EXPECT_EQ(plan[6].id, 104u);
  EXPECT_EQ(plan[6].mode, 1);
  EXPECT_EQ(plan[7].kind, PackEntry::Kind::Sound);
  EXPECT_EQ(plan[7].id, 1001u);
  EXPECT_TRUE(plan[7].path.ends_with("a.wav"));
  EXPECT_EQ(plan[8].id, 1002u);
  EXPECT_EQ(plan[8].mode, 2);
  EXPECT_EQ(plan[9].id, 2u);
  EXPECT_EQ(plan[10].id, 201u);
  EXPECT_EQ(plan[14].id, 2001u);

  InitData d;
  ASSERT_EQ(CheckInitData(plan[0].bytes, d), InitCheck::Ok);
  EXPECT_EQ(d.skinCount, 2);
  EXPECT_EQ(d.skinIds[1], 2u);
  EXPECT_TRUE(d.journalEnabled);
  EXPECT_FALSE(d.autoClear);
  EXPECT_EQ(d.initFlags, 0);
  EXPECT_EQ(d.about.aboutImageId, kAboutPictureId);
  EXPECT_EQ(d.about.okBounds, (Bounds{270, 170, 75, 25}));
  EXPECT_EQ(platform::Cp932ToUtf8(d.about.versionText), "バージョン 0.1.0");
  EXPECT_EQ(platform::Cp932ToUtf8(d.about.notice2), "二行目");
  SkinRecord r;
  ASSERT_EQ(ParseSkinRecord(plan[9].bytes, r), SkinError::None);
  EXPECT_EQ(r.pictureIds[0], 201u);
  EXPECT_EQ(r.slots[kCodeDigit7].SoundId(1), 2002u);
  EXPECT_EQ(r.slots[kCodeEquals].SoundId(0), 2002u);
}

// About keys left out of init.ini are stored as zero, and the about name is read back as
// clockName.
TEST(SkinSource, AbsentAboutKeysStayZero) {
  ScratchSkin s;
  s.Write("one/skin.ini", kSkinIni);
  s.Write("init.ini", "[init]\nversion = 1, 0, 0, 0\nskins = one\n[about]\nname = V\n");
  std::vector<PackEntry> plan;
  std::string error;
  ASSERT_TRUE(PlanSkinArchive(s.Root(), plan, error)) << error;
  InitData d;
  ASSERT_EQ(CheckInitData(plan[0].bytes, d), InitCheck::Ok);
  EXPECT_EQ(d.about.clientWidth, 0);
  EXPECT_EQ(d.about.imageLeft, 0);
  EXPECT_EQ(d.about.okBounds, Bounds{});
  EXPECT_EQ(d.about.aboutImageId, 0u);
  EXPECT_EQ(d.about.clockName, "V");
}

// Doubling the version text makes it longer than its fixed field, so planning fails with a message
// giving the limit.
TEST(SkinSource, RefusesTextsThatDoNotFitTheirFields) {
  ScratchSkin s;
  s.Write("one/skin.ini", kSkinIni);
  std::string init = kInitIni;
  init.replace(init.find("バージョン 0.1.0"), std::string("バージョン 0.1.0").size(), "バージョン 0.1.0 バージョン 0.1.0");
  s.Write("init.ini", init);
  std::vector<PackEntry> plan;
  std::string error;
  EXPECT_FALSE(PlanSkinArchive(s.Root(), plan, error));
  EXPECT_NE(error.find("at most 31 fit"), std::string::npos) << error;
}

}  // namespace
}  // namespace vistello::skin::test
