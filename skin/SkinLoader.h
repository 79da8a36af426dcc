// Loading a catalogue skin: the record, its pictures, the button table, the
// display cell and glyph rectangles and the sound block. The window owns one
// SkinLoader; pictures are decoded by the window's PictureLoader, messages go
// to its MessageSink, and the window lays itself out through SkinHooks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Calculator.h"
#include "skin/InitData.h"
#include "skin/Messages.h"
#include "skin/SkinArchive.h"
#include "skin/SkinRecord.h"

namespace vistello::skin {

// Left and top inside, right and bottom outside.
struct SkinRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The seam where graphic entries become the window's bitmaps. An implementation
// decodes CCGf entry (typeIndex, entryIndex) of the open archive into its
// bitmap for `which` (32-bit when `force32`), reports the picture's size, and
// returns false when the entry cannot be read. Bitmaps it filled earlier in a
// failed load may stay as they are.
class PictureLoader {
 public:
  virtual ~PictureLoader() = default;
  virtual bool LoadPicture(SkinPicture which, int typeIndex, int entryIndex, bool force32, PictureSize& size) = 0;
  // The skin has no picture for `which` (an overlay id of 0): forget the old one
  // so that it is not drawn over the new skin.
  virtual void DropPicture(SkinPicture which) = 0;
};

// The window's side of a load. Defaults do nothing.
class SkinHooks {
 public:
  virtual ~SkinHooks() = default;
  // The window sizes itself and its surfaces from the new skin (ApplySkinLayout).
  virtual void ApplySkinLayout() {}
  // Sound priming after a successful load; its result is not used.
  virtual void PlaySilentWave() {}
  // The skin menu marks slot `slot` as current.
  virtual void SkinSelected(int /*slot*/) {}
};

// What a button shows; the value is the row of its picture in the button sheet.
enum class ButtonState { Normal = 0, Hover = 1, Pressed = 2 };

struct ButtonEntry {
  bool present = false;
  ButtonState state = ButtonState::Normal;
  int soundCount = 0;
  SkinRect rect;  // window coordinates
  std::array<std::uint32_t, kSoundsPerButton> soundSize{};           // padded to a multiple of 8
  std::array<const std::uint8_t*, kSoundsPerButton> soundData{};     // into the sound block, or null
  ButtonSlot slot;
};

struct SkinGeometry {
  SkinRect base;
  SkinRect buttonArea;
  SkinRect display;
  int cellWidth = 0;
  int cellHeight = 0;
  std::array<SkinRect, kCellRects> cells{};
  std::array<SkinRect, kGlyphRects> glyphs{};
  std::array<bool, kOptionCount> options{};
  int slotCount = 0;
  int glyphCount = 0;
  int digitCount = 12;
  int pointShift = 0;
  int zeroKeyCount = 2;
  bool hasOverlay = false;
  bool memoryCell = false;  // cell 7 places the memory indicator

  bool DoubleClearAllClear() const { return options[1]; }
  bool Hover() const { return options[2]; }
};

class SkinLoader {
 public:
  // Sound blocks beyond this are refused as an allocation failure: no skin
  // comes near it, and a corrupt size must not take the machine's memory.
  static constexpr std::size_t kMaxSoundBlock = std::size_t{256} << 20;

  SkinLoader(SkinArchive& archive, PictureLoader& pictures, MessageSink& messages, SkinHooks& hooks);
  SkinLoader(const SkinLoader&) = delete;
  SkinLoader& operator=(const SkinLoader&) = delete;

  // The catalogue the loader takes slot ids from; null until start-up loaded it.
  void SetInitData(const InitData* init) { init_ = init; }

  // Makes catalogue slot n current. False without a message for a slot outside
  // the catalogue or an archive that does not open; false after showing the
  // message for every other failure.
  bool LoadSkin(int n);
  // Frees the sound block, empties the button table and the cell and glyph
  // rectangles, and leaves no current skin.
  void ClearSkin();

  int CurrentSlot() const { return currentSlot_; }
  SkinError LastError() const { return lastError_; }
  const SkinGeometry& Geometry() const { return geometry_; }
  const std::array<ButtonEntry, kMaxSlots>& Buttons() const { return buttons_; }
  // Hover and press states are the pointer code's to change.
  ButtonEntry& Button(int code) { return buttons_[static_cast<std::size_t>(code)]; }
  std::size_t SoundBlockSize() const { return soundBlockSize_; }
  const std::uint8_t* SoundBlock() const { return soundBlock_.get(); }

  // The lowest present button that key character `ch` presses, or -1.
  int ButtonForKey(std::uint8_t ch) const;

 private:
  SkinError Load(int n, std::uint32_t id);
  SkinError LoadPictures(const SkinRecord& record);
  void BuildGeometry(const SkinRecord& record, const PictureSize& base, const PictureSize& strip,
                     const PictureSize& display);
  SkinError SizeSounds(const SkinRecord& record, std::size_t& total);
  SkinError ReadSounds(std::size_t total);
  void Fail(SkinError error);

  SkinArchive& archive_;
  PictureLoader& pictures_;
  MessageSink& messages_;
  SkinHooks& hooks_;
  const InitData* init_ = nullptr;

  int currentSlot_ = -1;
  SkinError lastError_ = SkinError::None;
  SkinGeometry geometry_;
  std::array<ButtonEntry, kMaxSlots> buttons_{};
  std::unique_ptr<std::uint8_t[]> soundBlock_;
  std::size_t soundBlockSize_ = 0;
};

// What the engine needs of the current skin.
void FillSkinParams(const SkinLoader& skin, SkinParams& params);

}  // namespace vistello::skin
