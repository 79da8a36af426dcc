// The initialization data (entry ClcI 1000): catalogue slots, format version,
// feature switches, the about dialog's layout and texts, and the skin
// catalogue built from it at start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "skin/Messages.h"
#include "skin/SkinArchive.h"

namespace vistello::skin {

inline constexpr std::uint32_t kInitDataId = 1000;
inline constexpr int kMaxSkins = 16;
inline constexpr std::size_t kInitFixedSize = 512;
// Everything the program reads of the record when every slot is used.
inline constexpr std::size_t kInitMaxReadSize = kInitFixedSize + 4 * kMaxSkins;

// Left, top, width, height.
struct Bounds {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct AboutLayout {
  std::int16_t clientWidth = 0;
  std::int16_t clientHeight = 0;
  Bounds okBounds;
  std::uint32_t aboutImageId = 0;
  std::int16_t imageLeft = 0;
  std::int16_t imageTop = 0;
  Bounds nameBounds;
  Bounds versionBounds;
  Bounds notice1Bounds;
  Bounds notice2Bounds;
  // Shift-JIS bytes up to the field's first zero (the whole field when it has none).
  std::string clockName;
  std::string versionText;
  std::string notice1;
  std::string notice2;
};

struct InitData {
  std::int32_t skinCount = 0;
  std::array<std::int8_t, 4> version{};
  bool journalEnabled = false;
  bool clearOnRunDefault = false;
  bool autoClear = false;
  std::uint8_t initFlags = 0;
  AboutLayout about;
  std::array<std::uint32_t, kMaxSkins> skinIds{};  // the first skinCount are used

  bool SingleInstance() const { return (initFlags & 1) != 0; }
  bool PerExeMutex() const { return (initFlags & 2) != 0; }
};

// Field offsets of the record, also used by the tools that write it.
namespace init_layout {
inline constexpr std::size_t kSkinCount = 0;
inline constexpr std::size_t kVersion = 4;
inline constexpr std::size_t kJournal = 8;
inline constexpr std::size_t kClearOnRun = 9;
inline constexpr std::size_t kAutoClear = 10;
inline constexpr std::size_t kInitFlags = 11;
inline constexpr std::size_t kAbout = 256;
inline constexpr std::size_t kClientWidth = kAbout + 0;
inline constexpr std::size_t kClientHeight = kAbout + 2;
inline constexpr std::size_t kOkBounds = kAbout + 4;
inline constexpr std::size_t kAboutImageId = kAbout + 12;
inline constexpr std::size_t kImageLeft = kAbout + 16;
inline constexpr std::size_t kImageTop = kAbout + 18;
inline constexpr std::size_t kNameBounds = kAbout + 20;
inline constexpr std::size_t kVersionBounds = kAbout + 28;
inline constexpr std::size_t kNotice1Bounds = kAbout + 36;
inline constexpr std::size_t kNotice2Bounds = kAbout + 44;
inline constexpr std::size_t kClockName = kAbout + 52;
inline constexpr std::size_t kClockNameSize = 48;
inline constexpr std::size_t kVersionText = kAbout + 100;
inline constexpr std::size_t kVersionTextSize = 32;
inline constexpr std::size_t kNotice1 = kAbout + 132;
inline constexpr std::size_t kNotice1Size = 48;
inline constexpr std::size_t kNotice2 = kAbout + 180;
inline constexpr std::size_t kNotice2Size = 76;
inline constexpr std::size_t kSkinIds = 512;
}  // namespace init_layout

// Outcome of the start-up checks, in the order they are made.
enum class InitCheck {
  Ok,
  NoRecord,            // "(3)"
  TooManySkins,        // warning
  UnsupportedVersion,
  BadInitData,
  BadSkinData,
};

// The message of a failed check (not meaningful for Ok).
MessageId InitCheckMessage(InitCheck check);
MessageKind InitCheckKind(InitCheck check);

// True for the versions the program reads: [0] <= 1, [1..3] <= 0, as signed bytes.
bool VersionSupported(const std::array<std::int8_t, 4>& version);

// Decodes the fields of a record; fields beyond the content read as 0. Does not check.
InitData DecodeInitData(std::span<const std::uint8_t> content);

// The checks that need only the record's content, in order: the fixed part's
// length, the slot count, the version, then the length the slot table needs.
// Slot ids are checked slot by slot with the names (LoadInitData). On Ok `out`
// holds the record.
InitCheck CheckInitData(std::span<const std::uint8_t> content, InitData& out);

struct CatalogueItem {
  std::string nameCp932;  // as stored, without its terminating zero
  std::string name;       // for display (UTF-8)
  std::string caption;    // the menu caption with its access key
  std::string nameEn;     // the English name (UTF-8); empty when the skin has none
};

// The menu caption of slot `slot` (0-35): "%s(&%.1s)" over the access keys 0-9, A-Z.
std::string MenuCaption(std::string_view name, int slot);

// The start-up pass over an open archive: loads entry ClcI 1000, checks it, and
// reads every slot's skin name into `catalogue` (one item per slot). Stops at
// the first failing check; the caller shows its message.
InitCheck LoadInitData(SkinArchive& archive, InitData& out, std::vector<CatalogueItem>& catalogue);

}  // namespace vistello::skin
