/*
 * Builds, in memory, an archive of both fixture skins plus an init record, painting every picture
 * from the patterns in the header so that tests can predict each pixel. For each skin slot it adds
 * the base, button sheet, digit strip and display background graphics, plus an overlay when the
 * skin has one. It then adds a skin record that points at those entry ids and carries name
 * sub-chunks; the init record lists the skin ids in slot order. Options choose the enciphering
 * seed, hover, missing base pictures, the about picture and an English name.
 */
#include "FixtureArchive.h"

#include "platform/ShiftJis.h"

#include <functional>

#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicWriter.h"
#include "skin/ResourceTypes.h"
#include "skin/authoring/SkinSource.h"

namespace vistello::test {
namespace {

using skin::SkinPicture;

// Set writes one pixel in B, G, R, A byte order, at row y times stride plus four bytes per column;
// callers keep x and y inside the picture.
struct Picture {
  GraphicPicture pic;
  explicit Picture(int w, int h) : pic(MakeGraphicPicture(w, h, 32)) {}
  void Set(int x, int y, Bgra c) {
    std::uint8_t* p = pic.rows.data() + static_cast<std::size_t>(y) * pic.stride + 4 * static_cast<std::size_t>(x);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = c.a;
  }
  // Fills the half-open rectangle from (left, top) up to but not including (right, bottom).
  void Fill(int left, int top, int right, int bottom, Bgra c) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) Set(x, y, c);
    }
  }
};

std::vector<std::uint8_t> Entry(const Picture& p) { return BuildGraphicEntry(p.pic, GraphicStorage::Plain); }

// A 10-pixel margin on each side: 180 wide for Alpha's 200, 240 for Beta's 260.
int DisplayWidth(const FixtureSkin& s) { return s.width - 2 * kDisplayX; }

}  // namespace

// Tested in order. For Alpha (200 × 120), (3, 3) is a transparent corner, (3, 8) is the shape-edge
// row, (160, 105) falls in the band [150, 190) × [100, 110) and is half blue, and (100, 50) is the
// face colour.
Bgra BasePixel(const FixtureSkin& s, int x, int y) {
  const bool left = x < kCorner, right = x >= s.width - kCorner;
  const bool top = y < kCorner, bottom = y >= s.height - kCorner;
  if ((left || right) && (top || bottom)) return kTransparent;
  if (y == kCorner && (left || right)) return kShapeEdge;
  const Band band = HalfBlueBand(s);
  if (x >= band.left && x < band.right && y >= band.top && y < band.bottom) return kHalfBlue;
  return s.face;
}

std::vector<std::uint8_t> BuildFixtureArchive(const FixtureOptions& options) {
  ArchiveWriter writer({.keySeed = options.keySeed});
  const int initType = writer.AddType(skin::kTypeInit);
  const int skinType = writer.AddType(skin::kTypeSkin);
  const int graphicType = writer.AddType(skin::kTypeGraphic);

  std::vector<std::uint32_t> skinIds;
  for (int slot = 0; slot < static_cast<int>(kFixtureSkins.size()); ++slot) {
    const FixtureSkin& look = kFixtureSkins[static_cast<std::size_t>(slot)];
    std::array<std::uint32_t, skin::kPictureCount> ids{};
    // Records each picture's entry id in the skin's id table, then adds its graphic under that id.
    auto add = [&](SkinPicture which, const Picture& p) {
      const std::uint32_t id = skin::PictureEntryId(slot, which);
      ids[static_cast<std::size_t>(which)] = id;
      writer.AddEntry(graphicType, {.id = id, .mode = 2, .content = Entry(p)});
    };

    Picture base(look.width, look.height);
    for (int y = 0; y < look.height; ++y) {
      for (int x = 0; x < look.width; ++x) base.Set(x, y, BasePixel(look, x, y));
    }
    // A damaged skin still lists its base id but gets no graphic for it, so its record refers to a
    // missing picture.
    if (slot == options.damagedSlot || options.damageAll) {
      ids[static_cast<std::size_t>(SkinPicture::Base)] = skin::PictureEntryId(slot, SkinPicture::Base);
    } else {
      add(SkinPicture::Base, base);
    }

    // One 30-pixel column per button and one 20-pixel row per state (normal, hover, pressed): with
    // 4 buttons, a 120 × 60 sheet.
    Picture sheet(kButtonWidth * static_cast<int>(kFixtureButtons.size()), 3 * kButtonHeight);
    for (int j = 0; j < static_cast<int>(kFixtureButtons.size()); ++j) {
      for (int state = 0; state < 3; ++state) {
        sheet.Fill(j * kButtonWidth, state * kButtonHeight, (j + 1) * kButtonWidth, (state + 1) * kButtonHeight,
                   ButtonColour(j, state));
      }
    }
    add(SkinPicture::ButtonSheet, sheet);

    // 32 cells of 10 × 20 in a 320-pixel row; only each cell's ink rectangle is painted.
    Picture strip(kGlyphWidth * kGlyphCount, kGlyphHeight);
    for (int g = 0; g < kGlyphCount; ++g) {
      strip.Fill(g * kGlyphWidth + kInkLeft, kInkTop, g * kGlyphWidth + kInkRight, kInkBottom, GlyphInk(g));
    }
    add(SkinPicture::DigitStrip, strip);

    Picture display(DisplayWidth(look), kDisplayHeight);
    display.Fill(0, 0, DisplayWidth(look), kDisplayHeight, kDisplayBack);
    add(SkinPicture::DisplayBackground, display);

    // Only Beta has an overlay; Alpha's id table keeps that entry at zero.
    if (look.overlay) {
      Picture overlay(DisplayWidth(look), kDisplayHeight);
      overlay.Fill(0, 0, DisplayWidth(look), 2, kOverlayLine);
      add(SkinPicture::DisplayOverlay, overlay);
    }

    skin::SkinSource source;
    source.name = look.name;
    source.slotCount = 23;
    source.glyphCount = kGlyphCount;
    source.digitCount = kDigits;
    source.pointShift = kPointShift;
    source.zeroKeyCount = 2;
    source.options[2] = options.hover ? 1 : 0;
    source.displayX = kDisplayX;
    source.displayY = kDisplayY;
    source.areaLeft = kAreaLeft;
    source.areaTop = kAreaTop;
    source.areaRight = look.width - 10;
    source.areaBottom = look.height - 10;
    for (int c = 0; c < kDigits + skin::kIndicatorCells; ++c) {
      source.cells[static_cast<std::size_t>(c)] = {static_cast<std::int16_t>(CellX(c)), static_cast<std::int16_t>(kCellY)};
    }
    source.memoryCell = slot == 0;  // the second skin is one from before the memory indicator
    for (int j = 0; j < static_cast<int>(kFixtureButtons.size()); ++j) {
      const FixtureButton& b = kFixtureButtons[static_cast<std::size_t>(j)];
      skin::ButtonSource button;
      button.code = b.code;
      button.key1 = b.key1;
      button.key2 = b.key2;
      button.x = b.x;
      button.y = 0;
      button.width = kButtonWidth;
      button.height = kButtonHeight;
      button.sheetX = j * kButtonWidth;
      button.sheetY = 0;
      source.buttons.push_back(button);
    }
    const std::uint32_t skinId = skin::SkinEntryId(slot);
    ArchiveEntry record{.id = skinId, .mode = 3};
    // The lambda answers 0 for any name it is asked to resolve.
    record.content = skin::BuildSkinRecord(source, ids, [](const std::string&) { return 0u; });
    // The name sub-chunk keeps the terminating zero byte, as the English name below does.
    std::vector<std::uint8_t> name(look.name, look.name + std::char_traits<char>::length(look.name) + 1);
    record.subChunks.push_back({skin::kTagName, name});
    if (slot == 0 && options.englishName) {
      const std::string_view en(options.englishName);
      std::vector<std::uint8_t> bytes(en.begin(), en.end());
      bytes.push_back(0);
      record.subChunks.push_back({skin::kTagNameEn, bytes});
    }
    writer.AddEntry(skinType, std::move(record));
    skinIds.push_back(skinId);
  }

  // The about picture: a small opaque square.
  if (options.aboutPicture) {
    Picture about(16, 16);
    about.Fill(0, 0, 16, 16, {1, 2, 3, 255});
    writer.AddEntry(graphicType, {.id = skin::kAboutPictureId, .mode = 3, .content = Entry(about)});
  }

  skin::InitSource init;
  init.journal = options.journal;
  init.singleInstance = options.singleInstance;
  init.about.clockName = kAboutName;
  // The version text is stored after conversion from UTF-8 to code page 932.
  init.about.versionText = platform::Utf8ToCp932(kAboutVersion);
  init.about.clientWidth = kAboutWidth;
  init.about.clientHeight = kAboutHeight;
  init.about.nameBounds = {kAboutNameLeft, kAboutNameTop, kAboutNameWidth, kAboutNameHeight};
  init.about.okBounds = {200, 110, 75, 25};
  init.about.imageLeft = kAboutPictureLeft;
  init.about.imageTop = kAboutPictureTop;
  writer.AddEntry(initType, {.id = skin::kInitDataId, .mode = 3,
                             .content = skin::BuildInitRecord(init, skinIds, skin::kAboutPictureId)});
  return writer.Build();
}

}  // namespace vistello::test
