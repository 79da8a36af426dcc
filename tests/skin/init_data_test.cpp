/*
 * Tests the initialization record. CheckInitData must report the first failing check on
 * builder-made bytes, and each failure must map to a message id and kind. DecodeInitData must read
 * each field from its layout offset, and MenuCaption must add the slot's access key. LoadInitData
 * is run against a FakeArchive holding the record plus named skins, and must stop at the first
 * failure while building the catalogue. Table cases build or arrange their data inside lambdas, so
 * each run starts from fresh bytes.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "Fixtures.h"
#include "skin/InitData.h"

namespace vistello::skin::test {
namespace {

namespace L = init_layout;

// build is a function, so the bytes are made only when the case runs.
struct CheckCase {
  const char* name;
  std::function<Bytes()> build;
  InitCheck expected;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class InitCheckTable : public ::testing::TestWithParam<CheckCase> {};

// Only the first failing check is returned, even when several would fail.
TEST_P(InitCheckTable, GivesTheFirstFailingCheck) {
  InitData d;
  EXPECT_EQ(CheckInitData(GetParam().build(), d), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitCheckTable,
    ::testing::Values(
        CheckCase{"three_slots", [] { return InitBuilder(3).Build(); }, InitCheck::Ok},
        CheckCase{"sixteen_slots", [] { return InitBuilder(16).Build(); }, InitCheck::Ok},
        CheckCase{"seventeen_slots", [] { return InitBuilder(17).Build(); }, InitCheck::TooManySkins},
        CheckCase{"no_slots", [] { return InitBuilder(0).Build(); }, InitCheck::Ok},
        CheckCase{"negative_slots", [] { return InitBuilder(0).Byte(0, 0xFF).Byte(1, 0xFF).Byte(2, 0xFF).Byte(3, 0xFF).Build(); },
                  InitCheck::BadInitData},
        CheckCase{"most_negative_slots", [] { return InitBuilder(0).Byte(3, 0x80).Build(); }, InitCheck::BadInitData},
        CheckCase{"version_0000", [] { return InitBuilder().Version(0, 0, 0, 0).Build(); }, InitCheck::Ok},
        CheckCase{"version_1100", [] { return InitBuilder().Version(1, 1, 0, 0).Build(); }, InitCheck::UnsupportedVersion},
        CheckCase{"version_2000", [] { return InitBuilder().Version(2, 0, 0, 0).Build(); }, InitCheck::UnsupportedVersion},
        CheckCase{"version_1001", [] { return InitBuilder().Version(1, 0, 0, 1).Build(); }, InitCheck::UnsupportedVersion},
        CheckCase{"version_signed_bytes", [] { return InitBuilder().Version(0x80, 0xFF, 0x80, 0xFF).Build(); }, InitCheck::Ok},
        CheckCase{"fixed_part_short", [] { return InitBuilder(0).Size(511).Build(); }, InitCheck::BadInitData},
        CheckCase{"empty", [] { return Bytes{}; }, InitCheck::BadInitData},
        CheckCase{"slot_table_short", [] { return InitBuilder(3).Size(512 + 11).Build(); }, InitCheck::BadInitData},
        CheckCase{"sixteen_slots_575", [] { return InitBuilder(16).Size(575).Build(); }, InitCheck::BadInitData},
        CheckCase{"longer_than_needed", [] { return InitBuilder(2).Size(4096).Build(); }, InitCheck::Ok},
        // The order: the slot count's warning before the version, the version before the table's length.
        CheckCase{"too_many_and_bad_version", [] { return InitBuilder(17).Version(2, 0, 0, 0).Build(); }, InitCheck::TooManySkins},
        CheckCase{"bad_version_and_short_table", [] { return InitBuilder(5).Version(2, 0, 0, 0).Size(512).Build(); },
                  InitCheck::UnsupportedVersion},
        CheckCase{"bad_version_and_negative", [] { return InitBuilder(0).Byte(3, 0x80).Version(1, 1, 0, 0).Build(); },
                  InitCheck::UnsupportedVersion}),
    [](const auto& info) { return std::string(info.param.name); });

// Only TooManySkins is a warning, and a missing record is reported as InitFailed.
TEST(InitCheckMessages, NameEachFailedCheck) {
  struct Row {
    InitCheck check;
    MessageId message;
    MessageKind kind;
  };
  const Row rows[] = {
      {InitCheck::NoRecord, MessageId::InitFailed, MessageKind::Error},
      {InitCheck::TooManySkins, MessageId::TooManySkins, MessageKind::Warning},
      {InitCheck::UnsupportedVersion, MessageId::UnsupportedVersion, MessageKind::Error},
      {InitCheck::BadInitData, MessageId::BadInitData, MessageKind::Error},
      {InitCheck::BadSkinData, MessageId::BadSkinData, MessageKind::Error},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(InitCheckMessage(r.check), r.message);
    EXPECT_EQ(InitCheckKind(r.check), r.kind);
  }
}

// Multi-byte fields are little-endian. 0x2C, 0x01 gives 300, and 0xFF, 0xFF gives -1, so the
// client height is signed 16-bit. Bytes 0 and 3 of the image id give 0x12000078. Bounds are four
// 16-bit values, so offset +6 sets the fourth and +2 the second.
TEST(DecodeInitData, ReadsEveryFieldAtItsOffset) {
  InitBuilder b(2);
  // Any non-zero flag byte counts as true, so 2 sets clearOnRun. With 0xFE, bit 0 is clear and bit
  // 1 set: no single instance, but a per-executable lock.
  b.Byte(L::kJournal, 1).Byte(L::kClearOnRun, 2).Byte(L::kAutoClear, 0).Byte(L::kInitFlags, 0xFE);
  b.Byte(L::kClientWidth, 0x2C).Byte(L::kClientWidth + 1, 0x01);    // 300
  b.Byte(L::kClientHeight, 0xFF).Byte(L::kClientHeight + 1, 0xFF);  // -1
  b.Byte(L::kOkBounds + 6, 25).Byte(L::kAboutImageId, 0x78).Byte(L::kAboutImageId + 3, 0x12);
  b.Byte(L::kImageTop, 7).Byte(L::kNotice2Bounds + 2, 9);
  // The clock name's raw CP932 bytes are kept undecoded, and the 75-byte second notice survives
  // whole.
  b.Text(L::kClockName, "\x93\x64\x91\xEC").Text(L::kNotice2, std::string(75, 'n'));
  // A version text that fills its field with no zero ends at the field.
  b.Text(L::kVersionText, std::string(32, 'v')).Text(L::kNotice1, "n1");
  const InitData d = DecodeInitData(b.Build());
  EXPECT_EQ(d.skinCount, 2);
  EXPECT_TRUE(d.journalEnabled);
  EXPECT_TRUE(d.clearOnRunDefault);
  EXPECT_FALSE(d.autoClear);
  EXPECT_FALSE(d.SingleInstance());
  EXPECT_TRUE(d.PerExeMutex());
  EXPECT_EQ(d.about.clientWidth, 300);
  EXPECT_EQ(d.about.clientHeight, -1);
  EXPECT_EQ(d.about.okBounds, (Bounds{0, 0, 0, 25}));
  EXPECT_EQ(d.about.aboutImageId, 0x12000078u);
  EXPECT_EQ(d.about.imageTop, 7);
  EXPECT_EQ(d.about.notice2Bounds, (Bounds{0, 9, 0, 0}));
  EXPECT_EQ(d.about.clockName, "\x93\x64\x91\xEC");
  EXPECT_EQ(d.about.versionText, std::string(32, 'v'));
  EXPECT_EQ(d.about.notice1, "n1");
  EXPECT_EQ(d.about.notice2, std::string(75, 'n'));
  EXPECT_EQ(d.skinIds[0], 1u);
  EXPECT_EQ(d.skinIds[1], 2u);
  // Slots past the count read as 0.
  EXPECT_EQ(d.skinIds[2], 0u);
}

// The slot number becomes one upper-case base-36 digit: 10 is A, 15 is F, 35 is Z. An empty name
// leaves only the key.
TEST(MenuCaption, TakesTheSlotsAccessKey) {
  EXPECT_EQ(MenuCaption("Glass", 0), "Glass(&0)");
  EXPECT_EQ(MenuCaption("Glass", 9), "Glass(&9)");
  EXPECT_EQ(MenuCaption("Glass", 10), "Glass(&A)");
  EXPECT_EQ(MenuCaption("", 15), "(&F)");
  EXPECT_EQ(MenuCaption("電卓", 35), "電卓(&Z)");
}

// An archive with an initialization record and named skins.
struct InitArchive {
  // Skins get ids 1 upward, zero-filled full-size records and NAME sub-chunks "skin0", "skin1" and
  // so on.
  explicit InitArchive(const Bytes& init, int skins = 3) {
    archive.Add(kTypeInit, kInitDataId, init);
    for (int i = 0; i < skins; ++i) {
      archive.Add(kTypeSkin, static_cast<std::uint32_t>(i + 1), Bytes(kSkinRecordSize))
          .subChunks[kTagName] = NameChunk("skin" + std::to_string(i));
    }
  }
  InitCheck Load() { return LoadInitData(archive, data, catalogue); }

  FakeArchive archive;
  InitData data;
  std::vector<CatalogueItem> catalogue;
};

struct LoadCase {
  const char* name;
  std::function<void(InitArchive&)> arrange;
  InitCheck expected;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class InitLoadTable : public ::testing::TestWithParam<LoadCase> {};

// Every case starts from a 3-slot record and three named skins, then arranges one change.
TEST_P(InitLoadTable, StopsAtTheFirstFailure) {
  InitArchive a(InitBuilder(3).Build());
  GetParam().arrange(a);
  EXPECT_EQ(a.Load(), GetParam().expected);
}

// A failed read counts as no record, as does a record under another id. A zero skin id is bad
// initialization data. A missing skin, a missing skin type or an unreadable name sub-chunk is bad
// skin data, but a missing name is fine. A 520-byte record with three slots falls short of 524,
// while a 100000-byte record passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitLoadTable,
    ::testing::Values(
        LoadCase{"valid", [](InitArchive&) {}, InitCheck::Ok},
        LoadCase{"no_record", [](InitArchive& a) { a.archive.Remove(kTypeInit, kInitDataId); }, InitCheck::NoRecord},
        LoadCase{"record_of_other_id",
                 [](InitArchive& a) {
                   a.archive.Remove(kTypeInit, kInitDataId);
                   // A record under any id other than kInitDataId is not found.
                   a.archive.Add(kTypeInit, 1001, InitBuilder(3).Build());
                 },
                 InitCheck::NoRecord},
        LoadCase{"read_fails", [](InitArchive& a) { a.archive.Get(kTypeInit, kInitDataId)->failReadsAfter = 0; }, InitCheck::NoRecord},
        LoadCase{"skin_id_zero", [](InitArchive& a) { a.archive.Get(kTypeInit, kInitDataId)->content = InitBuilder(3).Id(1, 0).Build(); },
                 InitCheck::BadInitData},
        LoadCase{"skin_missing", [](InitArchive& a) { a.archive.Remove(kTypeSkin, 2); }, InitCheck::BadSkinData},
        LoadCase{"no_skin_type",
                 [](InitArchive& a) {
                   for (std::uint32_t id = 1; id <= 3; ++id) a.archive.Remove(kTypeSkin, id);
                 },
                 InitCheck::BadSkinData},
        LoadCase{"name_unreadable", [](InitArchive& a) { a.archive.Get(kTypeSkin, 3)->subChunkStatus = kStatusShortRead; }, InitCheck::BadSkinData},
        LoadCase{"name_missing", [](InitArchive& a) { a.archive.Get(kTypeSkin, 1)->subChunks.clear(); }, InitCheck::Ok},
        // Slot by slot: slot 0's unreadable name is found before slot 1's zero id.
        LoadCase{"order_per_slot",
                 [](InitArchive& a) {
                   a.archive.Get(kTypeInit, kInitDataId)->content = InitBuilder(3).Id(1, 0).Build();
                   // Slot 0 fails first, so its name error wins over slot 1's zero id.
                   a.archive.Get(kTypeSkin, 1)->subChunkStatus = kStatusFileError;
                 },
                 InitCheck::BadSkinData},
        LoadCase{"short_record_with_slots",
                 [](InitArchive& a) { a.archive.Get(kTypeInit, kInitDataId)->content = InitBuilder(3).Size(520).Build(); },
                 InitCheck::BadInitData},
        LoadCase{"record_beyond_what_is_read",
                 [](InitArchive& a) { a.archive.Get(kTypeInit, kInitDataId)->content = InitBuilder(3).Size(100000).Build(); },
                 InitCheck::Ok}),
    [](const auto& info) { return std::string(info.param.name); });

// Catalogue entry i is skin id i + 1. It keeps the raw CP932 name, its UTF-8 form and the caption.
// Skin 3 has no sub-chunks, so its caption at index 2 is only "(&2)".
TEST(LoadInitData, BuildsTheCatalogueWithCaptions) {
  InitArchive a(InitBuilder(16).Build(), 16);
  a.archive.Get(kTypeSkin, 1)->subChunks[kTagName] = NameChunk("\x93\x64\x91\xEC");  // 電卓
  a.archive.Get(kTypeSkin, 3)->subChunks.clear();
  ASSERT_EQ(a.Load(), InitCheck::Ok);
  ASSERT_EQ(a.catalogue.size(), 16u);
  EXPECT_EQ(a.catalogue[0].nameCp932, "\x93\x64\x91\xEC");
  EXPECT_EQ(a.catalogue[0].name, "電卓");
  EXPECT_EQ(a.catalogue[0].caption, "電卓(&0)");
  EXPECT_EQ(a.catalogue[2].caption, "(&2)");
  EXPECT_EQ(a.catalogue[10].caption, "skin10(&A)");
  EXPECT_EQ(a.catalogue[15].caption, "skin15(&F)");
  EXPECT_EQ(a.data.skinCount, 16);
}

TEST(LoadInitData, NoSlotsGiveAnEmptyCatalogue) {
  InitArchive a(InitBuilder(0).Build());
  ASSERT_EQ(a.Load(), InitCheck::Ok);
  EXPECT_TRUE(a.catalogue.empty());
  // With no slots, the skin type is never even looked up.
  EXPECT_TRUE(a.archive.LookedUp(kTypeSkin).empty());
}

TEST(LoadInitData, ANameWithoutItsZeroEndsInsideTheBuffer) {
  InitArchive a(InitBuilder(1).Build(), 1);
  a.archive.Get(kTypeSkin, 1)->subChunks[kTagName] = Bytes(255, 'x');
  ASSERT_EQ(a.Load(), InitCheck::Ok);
  // All 255 bytes of a name with no terminating zero survive.
  EXPECT_EQ(a.catalogue[0].nameCp932, std::string(255, 'x'));
}

}  // namespace
}  // namespace vistello::skin::test
