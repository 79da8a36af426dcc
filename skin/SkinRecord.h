// The skin record (a Skin entry of 4096 bytes): button slots, glyph strip,
// display cells, options and the ids of the pictures and sounds it uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/ButtonCodes.h"
#include "resutil/Bytes.h"
#include "skin/Messages.h"

namespace vistello::skin {

inline constexpr std::size_t kSkinRecordSize = 4096;
inline constexpr int kMaxSlots = kButtonCount;  // a slot per button code
inline constexpr int kMaxGlyphs = 36;
inline constexpr int kMaxDigits = 24;
inline constexpr int kCellRects = 36;
inline constexpr int kGlyphRects = 36;
inline constexpr int kIndicatorCells = 12;  // cells 0-11 precede the digit cells
inline constexpr int kOptionCount = 6;
inline constexpr int kSoundsPerButton = 5;
inline constexpr std::size_t kSlotSize = 64;

// Cell indices of the indicators. The memory cell is drawn only when the
// record carries kMemoryCellTag: older records may hold anything there.
enum IndicatorCell : int { kCellAdd = 0, kCellSubtract = 1, kCellMultiply = 2, kCellDivide = 3,
                           kCellMinus = 4, kCellError = 5, kCellOverflow = 6, kCellMemory = 7,
                           kCellFirstDigit = 12 };

namespace skin_layout {
inline constexpr std::size_t kSlotCount = 0;
inline constexpr std::size_t kGlyphCount = 1;
inline constexpr std::size_t kOptions = 128;
inline constexpr std::size_t kDigitCount = 134;
inline constexpr std::size_t kPointShift = 135;
inline constexpr std::size_t kBaseX = 136;
inline constexpr std::size_t kBaseY = 138;
inline constexpr std::size_t kDisplayX = 140;
inline constexpr std::size_t kDisplayY = 142;
inline constexpr std::size_t kAreaLeft = 144;
inline constexpr std::size_t kAreaTop = 146;
inline constexpr std::size_t kAreaRight = 148;
inline constexpr std::size_t kAreaBottom = 150;
inline constexpr std::size_t kZeroKeyCount = 155;
// Four bytes that readers before the memory indicator skip: kMemoryCellTag
// when cell 7 places the memory indicator.
inline constexpr std::size_t kMemoryCell = 156;
inline constexpr std::size_t kPictureIds = 192;  // base, sheet, strip, display, overlay
inline constexpr std::size_t kCells = 212;
inline constexpr std::size_t kSlots = 1024;
// Within a slot.
inline constexpr std::size_t kPresent = 0;
inline constexpr std::size_t kKey1 = 2;
inline constexpr std::size_t kKey2 = 3;
inline constexpr std::size_t kX = 4;
inline constexpr std::size_t kY = 6;
inline constexpr std::size_t kWidth = 8;
inline constexpr std::size_t kHeight = 10;
inline constexpr std::size_t kSheetX = 12;
inline constexpr std::size_t kSheetY = 14;
inline constexpr std::size_t kSoundIds = 32;
}  // namespace skin_layout

inline constexpr std::uint32_t kMemoryCellTag = FourCC("MInd");

enum class SkinPicture : int { Base = 0, ButtonSheet = 1, DigitStrip = 2, DisplayBackground = 3, DisplayOverlay = 4 };
inline constexpr int kPictureCount = 5;

// The failures of a skin load; the values are the numbers in the messages.
enum class SkinError : int {
  None = 0,
  Load = -1,         // the record could not be read
  Format = -2,       // the record is outside what the loader accepts
  Picture = -3,      // a required picture
  Overlay = -4,
  SoundRead = -5,
  SoundLookup = -6,
  SoundMemory = -7,
};

// The message of a failed load (not meaningful for None).
MessageId SkinErrorMessage(SkinError error);

// One 64-byte button slot, kept as stored; the accessors decode it.
struct ButtonSlot {
  std::array<std::uint8_t, kSlotSize> bytes{};

  bool Present() const;
  std::uint8_t Key1() const;
  std::uint8_t Key2() const;
  std::int16_t X() const;
  std::int16_t Y() const;
  std::int16_t Width() const;
  std::int16_t Height() const;
  std::int16_t SheetX() const;
  std::int16_t SheetY() const;
  std::uint32_t SoundId(int j) const;
};

struct CellPosition {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

// The checked fields of a record.
struct SkinRecord {
  int slotCount = 0;
  int glyphCount = 0;
  std::array<std::uint8_t, kOptionCount> options{};
  int digitCount = 0;
  int pointShift = 0;
  int zeroKeyCount = 0;
  int displayX = 0;
  int displayY = 0;
  int areaLeft = 0;
  int areaTop = 0;
  int areaRight = 0;
  int areaBottom = 0;
  std::array<std::uint32_t, kPictureCount> pictureIds{};
  std::array<CellPosition, kCellRects> cells{};  // the first digitCount + 12 are stored
  bool memoryCell = false;                       // cell 7 places the memory indicator
  std::array<ButtonSlot, kMaxSlots> slots{};     // as stored, all 48
};

// Checks and decodes a record. Refused (Format): shorter than 4096 bytes, more
// than 48 slots, no glyph cells or more than 36, a base picture not at (0, 0),
// no digits or more than 24.
SkinError ParseSkinRecord(std::span<const std::uint8_t> record, SkinRecord& out);

}  // namespace vistello::skin
