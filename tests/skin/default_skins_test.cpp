// The committed default skins, packed as the archive tool will pack them and
// loaded as the program loads them (pictures measured from their PNGs).
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "Fixtures.h"
#include "engine/ButtonCodes.h"
#include "skin/authoring/SkinSource.h"

namespace vistello::skin::test {
namespace {

// Decoded RGBA pixels, four bytes each, row after row with no padding. At returns the pixel's red
// byte, so index 3 is its alpha. It does no bounds check.
struct Png {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Uses libpng's simplified API. The format is set to RGBA after the header is read, so any PNG is
// converted to 8-bit RGBA. It returns false when the file cannot be opened or decoding fails, and
// out may then be partly filled.
bool ReadPng(const std::string& path, Png& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use the packed width * 4 layout that At assumes.
  return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// Returns the whole file. A file that cannot be opened gives an empty vector.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The planned archive in memory; pictures carry their PNG's size.
class DefaultArchive : public ::testing::Test {
 protected:
  // Plans the archive from the skins folder and mirrors each planned entry into the FakeArchive. A
  // picture enters the archive only as PictureBytes of its PNG's size. Its decoded pixels stay in
  // pngs and its storage in storage for later checks. A fatal assertion here skips the test body.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(PlanSkinArchive(VISTELLO_SKINS_DIR, plan, error)) << error;
    for (const PackEntry& e : plan) {
      switch (e.kind) {
        case PackEntry::Kind::Bytes: {
          FakeEntry& f = archive.Add(e.type, e.id, e.bytes);
          // Name sub-chunks are added only when non-empty, so a nameless skin carries no NAME
          // sub-chunk.
          if (!e.name.empty()) f.subChunks[kTagName] = e.name;
          if (!e.nameEn.empty()) f.subChunks[kTagNameEn] = e.nameEn;
          break;
        }
        case PackEntry::Kind::Picture: {
          Png png;
          ASSERT_TRUE(ReadPng(e.path, png)) << e.path;
          archive.Add(e.type, e.id, PictureBytes(png.width, png.height));
          pngs[{e.type, e.id}] = std::move(png);
          storage[e.id] = e.storage;
          break;
        }
        // Sounds go in as the raw file bytes.
        case PackEntry::Kind::Sound: archive.Add(e.type, e.id, ReadFile(e.path)); break;
      }
    }
  }

  // map::operator[] inserts an empty Png for an unknown id. A missing picture therefore shows up
  // as width 0 instead of failing here, which is why the about picture's width is checked.
  const Png& Picture(std::uint32_t id) { return pngs[{kTypeGraphic, id}]; }

  std::vector<PackEntry> plan;
  EventLog log;
  FakeArchive archive{&log};
  std::map<std::pair<std::uint32_t, std::uint32_t>, Png> pngs;
  // Keyed by id alone, without the type.
  std::map<std::uint32_t, Storage> storage;
};

TEST_F(DefaultArchive, InitializationDataPassesTheStartUpChecks) {
  InitData init;
  std::vector<CatalogueItem> catalogue;
  ASSERT_EQ(LoadInitData(archive, init, catalogue), InitCheck::Ok);
  ASSERT_GE(catalogue.size(), 3u);
  EXPECT_EQ(catalogue[0].caption, "グラス(&0)");
  EXPECT_EQ(catalogue[1].caption, "ミッドナイト(&1)");
  EXPECT_EQ(catalogue[2].caption, "サクラ(&2)");
  EXPECT_EQ(catalogue[0].nameEn, "Glass");
  EXPECT_EQ(catalogue[1].nameEn, "Midnight");
  EXPECT_EQ(catalogue[2].nameEn, "Sakura");
  EXPECT_TRUE(init.journalEnabled);
  EXPECT_TRUE(init.autoClear);  // a number typed after "=" starts a new calculation
  EXPECT_EQ(init.about.clockName, "Vistello");
  EXPECT_FALSE(init.about.versionText.empty());
  EXPECT_FALSE(init.about.notice1.empty());
  EXPECT_FALSE(init.about.notice2.empty());
  const Png& about = Picture(init.about.aboutImageId);
  EXPECT_GT(about.width, 0);
  // The dialog holds the picture and the OK button.
  const AboutLayout& a = init.about;
  // The picture must also end left of the name's box.
  EXPECT_LE(a.imageLeft + about.width, a.nameBounds.left);
  EXPECT_LE(a.okBounds.left + a.okBounds.width, a.clientWidth);
  EXPECT_LE(a.okBounds.top + a.okBounds.height, a.clientHeight);
  EXPECT_LE(a.imageTop + about.height, a.clientHeight);
}

// Keys a desk calculator user expects, and the button each must press.
const std::pair<std::uint8_t, int> kExpectedKeys[] = {
    {'0', kCodeDigit0},          {'1', kCodeDigit1},          {'2', kCodeDigit2},          {'3', kCodeDigit3},
    {'4', kCodeDigit4},          {'5', kCodeDigit5},          {'6', kCodeDigit6},          {'7', kCodeDigit7},
    {'8', kCodeDigit8},          {'9', kCodeDigit9},          {'.', kCodePoint},           {',', kCodePoint},
    {'+', kCodeAdd},             {'-', kCodeSubtract},        {'*', kCodeMultiply},        {'/', kCodeDivide},
    {'=', kCodeEquals},          {kKeyEnter, kCodeEquals},    {kKeyEscape, kCodeAllClear}, {kKeyBackspace, kCodeBackspace},
    {kKeyDelete, kCodeClear},    {'r', kCodeSquareRoot},      {'n', kCodeSignChange},      {'%', kCodePercent},
    {'z', kCodeZeros},           {'L', kCodeMemoryClear},     {'R', kCodeMemoryRecall},    {'P', kCodeMemoryAdd},
    {'Q', kCodeMemorySubtract},
};

// Accepts only a canonical 44-byte-header WAV: RIFF/WAVE, "fmt " at 12, "data" at 36, format 1,
// one channel, 16 bits. The data must last between 0.02 and 0.15 seconds (bytes / 2 / sample
// rate). Its loudest sample must exceed 8000 in magnitude. For example, 4410 data bytes at 44100
// Hz last 4410 / 2 / 44100 = 0.05 s.
bool IsPcmClick(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> w(data, size);
  // The size check runs first, so the header comparisons never read past the buffer.
  if (size < 44 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  if (std::memcmp(data + 12, "fmt ", 4) != 0 || std::memcmp(data + 36, "data", 4) != 0) return false;
  const bool pcm16mono = LoadU16(w, 20) == 1 && LoadU16(w, 22) == 1 && LoadU16(w, 34) == 16;
  const std::uint32_t bytes = LoadU32(w, 40);
  // A sample rate of 0 gives infinity or NaN, and both fail the duration range.
  const double seconds = bytes / 2.0 / LoadU32(w, 24);
  int peak = 0;
  // The scan stops at the declared data end or the buffer end, whichever comes first. The final
  // check separately requires the declared data to fit.
  for (std::size_t i = 44; i + 1 < 44 + bytes && i + 1 < size; i += 2) peak = std::max(peak, std::abs(LoadS16(w, i)));
  return pcm16mono && bytes + 44 <= size && seconds > 0.02 && seconds < 0.15 && peak > 8000;
}

// Edges count as inside, so a rectangle equal to outer passes.
bool Inside(const SkinRect& inner, const SkinRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

TEST_F(DefaultArchive, EverySkinLoadsAndIsComplete) {
  InitData init;
  std::vector<CatalogueItem> catalogue;
  ASSERT_EQ(LoadInitData(archive, init, catalogue), InitCheck::Ok);
  FakePictures pictures(archive);
  RecordingMessages messages;
  RecordingHooks hooks(&log);
  SkinLoader loader(archive, pictures, messages, hooks);
  loader.SetInitData(&init);

  // Per-skin values are gathered so the end of the test can require the default skins to differ
  // from one another.
  std::set<int> digitCounts, zeroKeys, hover, doubleClear, widths;
  bool overlay = false;
  for (int n = 0; n < init.skinCount; ++n) {
    SCOPED_TRACE(catalogue[static_cast<std::size_t>(n)].name);
    ASSERT_TRUE(loader.LoadSkin(n));
    EXPECT_TRUE(messages.shown.empty());
    const SkinGeometry& g = loader.Geometry();
    SkinRecord record;
    std::array<std::uint8_t, kSkinRecordSize> raw{};
    // Reads skin n's full record again and parses it, to get the picture ids used for the PNG
    // checks below.
    ASSERT_EQ(archive.ReadEntryContent(archive.FindType(kTypeSkin), n, 0, raw.data(), raw.size()), 4096);
    ASSERT_EQ(ParseSkinRecord(raw, record), SkinError::None);
    digitCounts.insert(g.digitCount);
    zeroKeys.insert(g.zeroKeyCount);
    hover.insert(g.Hover());
    doubleClear.insert(g.DoubleClearAllClear());
    widths.insert(g.base.Width());
    overlay = overlay || g.hasOverlay;

    // Every default skin must map each key in kExpectedKeys to its button code.
    for (const auto& [key, code] : kExpectedKeys) EXPECT_EQ(loader.ButtonForKey(key), code) << "key " << int(key);

    // Every glyph the display can show is in the strip.
    EXPECT_GE(g.glyphCount, 32);
    EXPECT_TRUE(Inside(g.display, g.base));
    EXPECT_TRUE(Inside(g.buttonArea, g.base));
    EXPECT_TRUE(g.memoryCell);
    // For cells 0 to 6 and the memory cell, only an 8-pixel-high strip from each top must fit in
    // the display. The digit cells, from index 12 on, must fit whole.
    for (int c : {0, 1, 2, 3, 4, 5, 6, int{kCellMemory}}) EXPECT_TRUE(Inside(SkinRect{g.cells[c].left, g.cells[c].top, g.cells[c].right, g.cells[c].top + 8}, g.display)) << c;
    for (int d = 0; d < g.digitCount; ++d) EXPECT_TRUE(Inside(g.cells[12 + d], g.display)) << d;

    const Png& base = Picture(record.pictureIds[0]);
    const Png& sheet = Picture(record.pictureIds[1]);
    EXPECT_EQ(base.At(0, 0)[3], 0) << "a rounded, shadowed outline leaves the corner clear";
    int translucent = 0;
    // Counts rows in the middle column whose alpha lies strictly between 60 and 230.
    for (int y = 0; y < base.height; ++y) translucent += base.At(base.width / 2, y)[3] > 60 && base.At(base.width / 2, y)[3] < 230;
    EXPECT_GT(translucent, 3) << "a translucent rim";
    for (int code = 0; code < g.slotCount; ++code) {
      const ButtonEntry& b = loader.Buttons()[static_cast<std::size_t>(code)];
      if (!b.present) continue;
      SCOPED_TRACE(code);
      EXPECT_TRUE(Inside(b.rect, g.buttonArea));
      // The face under every button survives the cut of a window without compositing.
      for (int y = b.rect.top; y < b.rect.bottom; y += 3) {
        // Samples every third pixel. ASSERT stops the test at the first weak pixel instead of
        // reporting thousands.
        for (int x = b.rect.left; x < b.rect.right; x += 3) ASSERT_GE(base.At(x, y)[3], 240) << x << "," << y;
      }
      const int w = b.rect.Width(), h = b.rect.Height();
      EXPECT_LE(b.slot.SheetX() + w, sheet.width);
      // The sheet must have room below the slot's position for three button-sized images stacked
      // downward.
      EXPECT_LE(b.slot.SheetY() + 3 * h, sheet.height);
      EXPECT_GE(b.soundCount, 1);
      EXPECT_LE(b.soundCount, 5);
      for (int j = 0; j < b.soundCount; ++j) EXPECT_TRUE(IsPcmClick(b.soundData[j], b.soundSize[j])) << j;
    }
  }
  // The defaults must spread over at least three digit counts and widths and two zero-key counts.
  // Hover and double-clear must each take exactly two distinct values, and at least one skin must
  // have an overlay.
  EXPECT_GE(digitCounts.size(), 3u);
  EXPECT_GE(widths.size(), 3u);
  EXPECT_GE(zeroKeys.size(), 2u);
  EXPECT_EQ(hover.size(), 2u);
  EXPECT_EQ(doubleClear.size(), 2u);
  EXPECT_TRUE(overlay);
}

TEST_F(DefaultArchive, PicturesHoldPremultipliedColour) {
  for (const auto& [ref, png] : pngs) {
    SCOPED_TRACE(ref.second);
    // ref.second is the picture id, and storage is looked up by that id alone.
    const bool jpeg = storage[ref.second] == Storage::Jpeg;
    long partial = 0;
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        const std::uint8_t* p = png.At(x, y);
        if (jpeg) {
          ASSERT_EQ(p[3], 255) << "a JPEG picture is opaque at " << x << "," << y;
        }
        // Premultiplied colour means no channel exceeds the pixel's alpha.
        ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]) << x << "," << y;
        partial += p[3] > 0 && p[3] < 255;
      }
    }
    // Every picture except the about picture stored other than as JPEG must have at least one
    // pixel with alpha strictly between 0 and 255.
    if (!jpeg && ref.second != kAboutPictureId) {
      EXPECT_GT(partial, 0) << "soft edges";
    }
  }
}

}  // namespace
}  // namespace vistello::skin::test
