/*
 * Loads one skin: the fixed skin record, its pictures, the geometry derived from their sizes, and
 * every button's sounds packed into one block. LoadSkin reopens the archive and runs Load. On
 * success it releases the archive, plays the silent wave and records the slot; on any failure
 * after the record is read, Fail shows the message, clears the skin and releases. Load clears the
 * previous skin only once the record has been read. Sound sizing stores per-sound sizes that the
 * reading pass then relies on.
 */
#include "skin/SkinLoader.h"

#include <algorithm>
#include <limits>
#include <new>

#include "skin/ResourceTypes.h"

namespace vistello::skin {

SkinLoader::SkinLoader(SkinArchive& archive, PictureLoader& pictures, MessageSink& messages, SkinHooks& hooks)
    : archive_(archive), pictures_(pictures), messages_(messages), hooks_(hooks) {}

// currentSlot_ -1 marks that no skin is selected; the sound block and the button entries are reset
// together.
void SkinLoader::ClearSkin() {
  soundBlock_.reset();
  soundBlockSize_ = 0;
  buttons_.fill(ButtonEntry{});
  geometry_.cells.fill(SkinRect{});
  geometry_.glyphs.fill(SkinRect{});
  geometry_.memoryCell = false;
  currentSlot_ = -1;
}

// Key 0 never matches; slots are searched in order up to the smaller of slotCount and kMaxSlots,
// and the first present button with either key wins.
int SkinLoader::ButtonForKey(std::uint8_t ch) const {
  if (ch == 0) return -1;
  for (int code = 0; code < geometry_.slotCount && code < kMaxSlots; ++code) {
    const ButtonEntry& b = buttons_[static_cast<std::size_t>(code)];
    if (b.present && (b.slot.Key1() == ch || b.slot.Key2() == ch)) return code;
  }
  return -1;
}

bool SkinLoader::LoadSkin(int n) {
  lastError_ = SkinError::None;
  // These refusals show no message and leave lastError_ None and the current skin as it is.
  if (init_ == nullptr || n < 0 || n >= init_->skinCount || n >= kMaxSkins) return false;
  const std::uint32_t id = init_->skinIds[static_cast<std::size_t>(n)];
  if (id == 0) return false;
  if (archive_.Reopen() != kStatusOk) return false;

  const SkinError error = Load(n, id);
  // A Load error means the record could not be read, so ClearSkin has not run yet and currentSlot_
  // is kept.
  if (error == SkinError::Load) {
    // The record was never read: the current skin stays as it is.
    archive_.Release();
    lastError_ = error;
    messages_.ShowMessage(MessageKind::Error, SkinErrorMessage(error));
    return false;
  }
  // Any other error comes after ClearSkin, so Fail shows the message and empties the skin.
  if (error != SkinError::None) {
    Fail(error);
    return false;
  }
  archive_.Release();
  hooks_.PlaySilentWave();
  // currentSlot_ is set before the hook is told.
  currentSlot_ = n;
  hooks_.SkinSelected(n);
  return true;
}

void SkinLoader::Fail(SkinError error) {
  lastError_ = error;
  messages_.ShowMessage(MessageKind::Error, SkinErrorMessage(error));
  ClearSkin();
  archive_.Release();
}

SkinError SkinLoader::Load(int /*n*/, std::uint32_t id) {
  // Only the fixed record is read, whatever length the entry claims.
  std::array<std::uint8_t, kSkinRecordSize> bytes{};
  const int type = archive_.FindType(kTypeSkin);
  const int entry = type < 0 ? -1 : archive_.FindEntry(type, id);
  if (entry < 0) return SkinError::Load;
  const std::int64_t size = archive_.EntryContentSize(type, entry);
  if (size < 0) return SkinError::Load;
  // Content shorter than the record is passed on as it is; ParseSkinRecord decides whether it is
  // enough.
  const std::int64_t want = std::min<std::int64_t>(size, static_cast<std::int64_t>(bytes.size()));
  const std::int64_t got = want == 0 ? 0 : archive_.ReadEntryContent(type, entry, 0, bytes.data(), want);
  if (got != want) return SkinError::Load;

  // From here the old skin is gone, so every later error leaves a cleared skin.
  ClearSkin();

  SkinRecord record;
  if (const SkinError e = ParseSkinRecord(std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(got)), record);
      e != SkinError::None) {
    return e;
  }
  for (int i = 0; i < kOptionCount; ++i) geometry_.options[i] = record.options[i] != 0;
  geometry_.digitCount = record.digitCount;
  geometry_.pointShift = record.pointShift;
  geometry_.zeroKeyCount = record.zeroKeyCount;

  // Pictures must come first: BuildGeometry sets geometry_.slotCount, which ReadSounds walks.
  if (const SkinError e = LoadPictures(record); e != SkinError::None) return e;

  std::size_t total = 0;
  if (const SkinError e = SizeSounds(record, total); e != SkinError::None) return e;
  if (const SkinError e = ReadSounds(total); e != SkinError::None) return e;

  hooks_.ApplySkinLayout();
  return SkinError::None;
}

// The first four pictures are required and fail as Picture errors; LoadPicture fills each size
// used for the geometry.
SkinError SkinLoader::LoadPictures(const SkinRecord& record) {
  std::array<PictureSize, kPictureCount> sizes{};
  auto load = [&](SkinPicture which) {
    const auto i = static_cast<std::size_t>(which);
    const int type = archive_.FindType(kTypeGraphic);
    const int entry = type < 0 ? -1 : archive_.FindEntry(type, record.pictureIds[i]);
    return entry >= 0 && pictures_.LoadPicture(which, type, entry, which == SkinPicture::Base, sizes[i]);
  };
  for (SkinPicture which : {SkinPicture::Base, SkinPicture::ButtonSheet, SkinPicture::DigitStrip,
                            SkinPicture::DisplayBackground}) {
    if (!load(which)) return SkinError::Picture;
  }
  geometry_.hasOverlay = false;
  // The overlay is optional: id 0 drops any overlay left from the previous skin, while a non-zero
  // id that fails to load is an Overlay error.
  if (record.pictureIds[static_cast<std::size_t>(SkinPicture::DisplayOverlay)] != 0) {
    if (!load(SkinPicture::DisplayOverlay)) return SkinError::Overlay;
    geometry_.hasOverlay = true;
  } else {
    pictures_.DropPicture(SkinPicture::DisplayOverlay);
  }
  BuildGeometry(record, sizes[static_cast<std::size_t>(SkinPicture::Base)],
                sizes[static_cast<std::size_t>(SkinPicture::DigitStrip)],
                sizes[static_cast<std::size_t>(SkinPicture::DisplayBackground)]);
  return SkinError::None;
}

void SkinLoader::BuildGeometry(const SkinRecord& r, const PictureSize& base, const PictureSize& strip,
                               const PictureSize& display) {
  SkinGeometry& g = geometry_;
  g.slotCount = r.slotCount;
  g.glyphCount = r.glyphCount;
  g.base = SkinRect{0, 0, base.width, base.height};
  g.buttonArea = SkinRect{r.areaLeft, r.areaTop, r.areaRight, r.areaBottom};
  g.display = SkinRect{r.displayX, r.displayY, r.displayX + display.width, r.displayY + display.height};
  // For example, a 220-pixel strip with 11 glyphs gives 20-pixel cells.
  g.cellWidth = strip.width / r.glyphCount;  // the glyph count is never 0 here
  g.cellHeight = strip.height;
  g.memoryCell = r.memoryCell;
  // Cells are placed from the display's top-left corner: a display at (10,20), a cell offset (5,3)
  // and 20x30 cells give {15,23,35,53}.
  for (int i = 0; i < r.digitCount + kIndicatorCells; ++i) {
    const int left = g.display.left + r.cells[i].x;
    const int top = g.display.top + r.cells[i].y;
    g.cells[i] = SkinRect{left, top, left + g.cellWidth, top + g.cellHeight};
  }
  // Glyph rectangles tile the strip from left to right, glyph i starting at x = cellWidth * i.
  for (int i = 0; i < kGlyphRects; ++i) g.glyphs[i] = SkinRect{g.cellWidth * i, 0, g.cellWidth * (i + 1), g.cellHeight};
}

SkinError SkinLoader::SizeSounds(const SkinRecord& r, std::size_t& total) {
  std::uint64_t sum = 0;
  // Sounds of a button are taken up to its first zero id; each size is rounded up to a multiple of
  // 8, so 1001 becomes 1008.
  for (int i = 0; i < r.slotCount; ++i) {
    ButtonEntry& b = buttons_[static_cast<std::size_t>(i)];
    const ButtonSlot& slot = r.slots[static_cast<std::size_t>(i)];
    b.present = slot.Present();
    b.state = ButtonState::Normal;
    b.soundCount = 0;
    if (b.present) {
      for (int j = 0; j < kSoundsPerButton; ++j) {
        const std::uint32_t id = slot.SoundId(j);
        if (id == 0) break;
        ++b.soundCount;
        const int type = archive_.FindType(kTypeSound);
        const int entry = type < 0 ? -1 : archive_.FindEntry(type, id);
        const std::int64_t size = entry < 0 ? -1 : archive_.EntryContentSize(type, entry);
        if (size < 0) return SkinError::SoundLookup;
        // Saturating: a size this large is refused when the block is allocated.
        const std::uint64_t padded = (static_cast<std::uint64_t>(size) + 7) & ~std::uint64_t{7};
        b.soundSize[j] = static_cast<std::uint32_t>(std::min<std::uint64_t>(padded, std::numeric_limits<std::uint32_t>::max()));
        // The cap of 2^63-1 plus any padded size, which is at most 2^63, stays within 64 bits, so
        // the sum cannot wrap.
        sum = std::min<std::uint64_t>(sum + padded, std::numeric_limits<std::uint64_t>::max() / 2);
      }
      b.rect = SkinRect{r.areaLeft + slot.X(), r.areaTop + slot.Y(), r.areaLeft + slot.X() + slot.Width(),
                        r.areaTop + slot.Y() + slot.Height()};
    }
    b.slot = slot;
  }
  // Any sum over the limit becomes kMaxSoundBlock + 1, which ReadSounds refuses.
  total = sum > kMaxSoundBlock ? kMaxSoundBlock + 1 : static_cast<std::size_t>(sum);
  return SkinError::None;
}

SkinError SkinLoader::ReadSounds(std::size_t total) {
  // A skin without sounds allocates no block and is not an error.
  if (total == 0) return SkinError::None;
  if (total > kMaxSoundBlock) return SkinError::SoundMemory;
  // Zeroed, so the padding behind each sound is defined.
  soundBlock_.reset(new (std::nothrow) std::uint8_t[total]());
  if (!soundBlock_) return SkinError::SoundMemory;
  soundBlockSize_ = total;
  std::size_t offset = 0;
  // The walk takes the same order as sizing, so each sound lands at the offset its padded size
  // reserved.
  for (int i = 0; i < geometry_.slotCount; ++i) {
    ButtonEntry& b = buttons_[static_cast<std::size_t>(i)];
    if (!b.present) continue;
    for (int j = 0; j < b.soundCount; ++j) {
      const std::uint32_t id = b.slot.SoundId(j);
      if (id == 0) break;
      const std::uint32_t size = b.soundSize[j];
      // An empty sound takes no room and keeps no data pointer.
      if (size == 0) continue;
      if (size > total - offset) return SkinError::SoundRead;
      const int type = archive_.FindType(kTypeSound);
      const int entry = type < 0 ? -1 : archive_.FindEntry(type, id);
      if (entry < 0) return SkinError::SoundRead;
      // The read is bounded by the room taken at sizing; a sound grown since then is refused.
      const std::int64_t got = archive_.ReadEntryContent(type, entry, 0, soundBlock_.get() + offset, size);
      // A 1001-byte sound fills 1001 of its 1008 bytes; the rest stays zero.
      if (got <= 0 || got > size || archive_.EntryContentSize(type, entry) > size) return SkinError::SoundRead;
      b.soundData[j] = soundBlock_.get() + offset;
      // Advancing by padded sizes keeps every sound at a multiple of 8 within the block.
      offset += size;
    }
  }
  return SkinError::None;
}

// All kMaxSlots entries are copied; slots past the skin's slotCount hold the reset entries
// ClearSkin left.
void FillSkinParams(const SkinLoader& skin, SkinParams& params) {
  const SkinGeometry& g = skin.Geometry();
  params.digitCount = g.digitCount;
  params.zeroKeyCount = g.zeroKeyCount;
  params.doubleClearAllClear = g.DoubleClearAllClear();
  for (int i = 0; i < kMaxSlots; ++i) {
    const ButtonEntry& b = skin.Buttons()[static_cast<std::size_t>(i)];
    params.present[static_cast<std::size_t>(i)] = b.present;
    params.soundCount[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(b.soundCount);
  }
}

}  // namespace vistello::skin
