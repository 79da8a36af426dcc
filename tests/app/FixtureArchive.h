// Fixture archives for the shell's tests: a catalogue of two small skins whose
// every picture is a known pattern, so tests can check the window's pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ButtonCodes.h"

namespace vistello::test {

struct Bgra {
  std::uint8_t b = 0, g = 0, r = 0, a = 0;
  friend constexpr bool operator==(const Bgra&, const Bgra&) = default;
};

struct FixtureSkin {
  const char* name;
  int width;
  int height;
  Bgra face;
  bool overlay;  // a display overlay whose top two rows are white
};

inline constexpr std::array<FixtureSkin, 2> kFixtureSkins{{
    {"Alpha", 200, 120, {32, 96, 192, 255}, false},
    {"Beta", 260, 180, {80, 160, 40, 255}, true},
}};

// Shared by both skins.
inline constexpr int kCorner = 8;                        // fully transparent squares in the four corners
inline constexpr Bgra kTransparent{0, 0, 0, 0};
inline constexpr Bgra kHalfBlue{128, 0, 0, 128};         // premultiplied: half-covering blue
inline constexpr Bgra kShapeEdge{10, 20, 30, 239};       // one row below the top corners' band: cut away
inline constexpr Bgra kDisplayBack{16, 64, 16, 255};
inline constexpr Bgra kOverlayLine{255, 255, 255, 255};
inline constexpr int kDisplayX = 10, kDisplayY = 10, kDisplayHeight = 30;
inline constexpr int kGlyphWidth = 10, kGlyphHeight = 20, kGlyphCount = 32;
inline constexpr int kDigits = 8;
inline constexpr int kPointShift = 3;
inline constexpr int kAreaLeft = 10, kAreaTop = 50;
inline constexpr int kButtonWidth = 30, kButtonHeight = 20;
// The about layout: client size, the name label's bounds and text, the picture's place.
inline constexpr int kAboutWidth = 300, kAboutHeight = 150;
inline constexpr int kAboutNameLeft = 40, kAboutNameTop = 20, kAboutNameWidth = 200, kAboutNameHeight = 18;
inline constexpr const char* kAboutName = "FixtureCalc";
inline constexpr const char* kAboutVersion = "版 1.2";  // UTF-8; Shift-JIS in the archive
inline constexpr int kAboutPictureLeft = 8, kAboutPictureTop = 9;

// The half-blue band: rows and columns from the bottom-right corner.
struct Band {
  int left, top, right, bottom;
};
constexpr Band HalfBlueBand(const FixtureSkin& s) { return {s.width - 50, s.height - 20, s.width - 10, s.height - 10}; }

// A glyph's ink: (2, 3) to (8, 17) of its cell, the rest transparent.
inline constexpr int kInkLeft = 2, kInkTop = 3, kInkRight = 8, kInkBottom = 17;
constexpr Bgra GlyphInk(int glyph) { return {0, static_cast<std::uint8_t>(glyph * 7), 255, 255}; }

// Cell positions relative to the display: indicators 0-6 at (2 + 9k, 5), digit i at (70 + 13i, 5).
constexpr int CellX(int cell) { return cell < 12 ? 2 + 9 * cell : 70 + 13 * (cell - 12); }
inline constexpr int kCellY = 5;

// The buttons, in code order: code, key characters, x relative to the button area.
// The first one is also pressed by the left arrow key (0x1D).
struct FixtureButton {
  int code;
  std::uint8_t key1, key2;
  int x;
};
inline constexpr std::array<FixtureButton, 4> kFixtureButtons{{
    {kCodeDigit1, '1', kKeyLeft, 0},
    {kCodeAdd, '+', 0, 40},
    {kCodeEquals, '=', kKeyEnter, 80},
    {kCodeAllClear, 'A', kKeyEscape, 120}}};
// Button j's picture in state s (0 normal, 1 hover, 2 pressed).
constexpr Bgra ButtonColour(int j, int state) {
  return {static_cast<std::uint8_t>(200 - 60 * state), static_cast<std::uint8_t>(50 * j),
          static_cast<std::uint8_t>(100 + 50 * state), 255};
}

// The base picture's pixel at (x, y) of skin `s`.
Bgra BasePixel(const FixtureSkin& s, int x, int y);

struct FixtureOptions {
  bool singleInstance = false;
  bool journal = true;
  std::uint32_t keySeed = 4321;  // 0: nothing enciphered
  bool hover = false;            // both skins highlight the button under the pointer
  int damagedSlot = -1;          // this skin's base picture is missing: its load fails with (Err:-3)
  bool damageAll = false;        // every skin's base picture is missing
  bool aboutPicture = true;      // a 16 x 16 about picture
  const char* englishName = nullptr;  // the first skin's English name; none when null
};

std::vector<std::uint8_t> BuildFixtureArchive(const FixtureOptions& options = {});

}  // namespace vistello::test
