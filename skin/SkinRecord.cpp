/*
 * Decodes the 4096-byte skin record into checked fields and maps load failures to their messages.
 * ParseSkinRecord checks the counts and the base position before anything else, then fills a local
 * SkinRecord and assigns it to `out` only at the end, so a refused record leaves `out` as it was.
 * The ButtonSlot accessors read a stored 64-byte slot at the skin_layout offsets.
 */
#include "skin/SkinRecord.h"

#include <algorithm>

#include "skin/Messages.h"
#include "skin/ResourceTypes.h"

namespace vistello::skin {

namespace L = skin_layout;

// None and Load, and any value outside the enum, fall through to the generic load message.
MessageId SkinErrorMessage(SkinError error) {
  switch (error) {
    case SkinError::None:
    case SkinError::Load: break;
    case SkinError::Format: return MessageId::SkinFormat;
    case SkinError::Picture: return MessageId::SkinPicture;
    case SkinError::Overlay: return MessageId::SkinOverlay;
    case SkinError::SoundRead: return MessageId::SkinSoundRead;
    case SkinError::SoundLookup: return MessageId::SkinSoundLookup;
    case SkinError::SoundMemory: return MessageId::SkinSoundMemory;
  }
  return MessageId::SkinLoad;
}

bool ButtonSlot::Present() const { return bytes[L::kPresent] != 0; }
std::uint8_t ButtonSlot::Key1() const { return bytes[L::kKey1]; }
std::uint8_t ButtonSlot::Key2() const { return bytes[L::kKey2]; }
std::int16_t ButtonSlot::X() const { return LoadS16(bytes, L::kX); }
std::int16_t ButtonSlot::Y() const { return LoadS16(bytes, L::kY); }
std::int16_t ButtonSlot::Width() const { return LoadS16(bytes, L::kWidth); }
std::int16_t ButtonSlot::Height() const { return LoadS16(bytes, L::kHeight); }
std::int16_t ButtonSlot::SheetX() const { return LoadS16(bytes, L::kSheetX); }
std::int16_t ButtonSlot::SheetY() const { return LoadS16(bytes, L::kSheetY); }
std::uint32_t ButtonSlot::SoundId(int j) const {
  // An index outside 0 to 4 reads as id 0 instead of past the slot; id j sits at byte 32 + 4j, so
  // id 4 ends at byte 52.
  return j >= 0 && j < kSoundsPerButton ? LoadU32(bytes, L::kSoundIds + 4 * static_cast<std::size_t>(j)) : 0;
}

SkinError ParseSkinRecord(std::span<const std::uint8_t> r, SkinRecord& out) {
  // The size is checked first so every fixed offset below is inside the span; the last slot ends
  // at 1024 + 48 * 64 = 4096.
  if (r.size() < kSkinRecordSize) return SkinError::Format;
  const int slotCount = LoadU8(r, L::kSlotCount);
  const int glyphCount = LoadU8(r, L::kGlyphCount);
  // A slot count of zero is accepted; only its upper bound is checked.
  if (slotCount > kMaxSlots) return SkinError::Format;
  if (glyphCount == 0 || glyphCount > kMaxGlyphs) return SkinError::Format;
  if (LoadS16(r, L::kBaseX) != 0 || LoadS16(r, L::kBaseY) != 0) return SkinError::Format;
  // Checked before anything is kept: a digit count past 24 would index past the cell table.
  const int digitCount = LoadU8(r, L::kDigitCount);
  if (digitCount == 0 || digitCount > kMaxDigits) return SkinError::Format;

  SkinRecord s;
  s.slotCount = slotCount;
  s.glyphCount = glyphCount;
  for (int i = 0; i < kOptionCount; ++i) s.options[i] = LoadU8(r, L::kOptions + i);
  s.digitCount = digitCount;
  s.pointShift = LoadU8(r, L::kPointShift);
  s.zeroKeyCount = LoadU8(r, L::kZeroKeyCount);
  s.memoryCell = LoadU32(r, L::kMemoryCell) == kMemoryCellTag;
  s.displayX = LoadS16(r, L::kDisplayX);
  s.displayY = LoadS16(r, L::kDisplayY);
  s.areaLeft = LoadS16(r, L::kAreaLeft);
  s.areaTop = LoadS16(r, L::kAreaTop);
  s.areaRight = LoadS16(r, L::kAreaRight);
  s.areaBottom = LoadS16(r, L::kAreaBottom);
  for (int i = 0; i < kPictureCount; ++i) s.pictureIds[i] = LoadU32(r, L::kPictureIds + 4 * static_cast<std::size_t>(i));
  // Reads the 12 indicator cells plus one per digit, at most 12 + 24 = 36, the size of the cells
  // array; with 12 digits it reads 24 positions from bytes 212 to 307.
  for (int i = 0; i < digitCount + kIndicatorCells; ++i) {
    const std::size_t at = L::kCells + 4 * static_cast<std::size_t>(i);
    s.cells[i] = CellPosition{LoadS16(r, at), LoadS16(r, at + 2)};
  }
  // Every slot is copied whatever slotCount says, so slots past the count keep their stored bytes.
  for (int i = 0; i < kMaxSlots; ++i) {
    const auto slot = r.subspan(L::kSlots + kSlotSize * static_cast<std::size_t>(i), kSlotSize);
    std::copy(slot.begin(), slot.end(), s.slots[i].bytes.begin());
  }
  out = s;
  return SkinError::None;
}

}  // namespace vistello::skin
