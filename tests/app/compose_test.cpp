// The window face composed from a fixture archive through the real reader,
// graphic decoder and skin loader, read back from the composition surface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "FixtureArchive.h"
#include "app/core/Compose.h"
#include "app/core/CalcForm.h"
#include "render/ShapeRegion.h"
#include "skin/ArchiveSource.h"
#include "skin/InitData.h"
#include "skin/SkinLoader.h"
#include "skin/SkinPictureSet.h"

namespace vistello::test {

// Lets gtest print a Bgra in failure messages, in the component order b, g, r, a; int{} makes each
// byte print as a number rather than as a character.
void PrintTo(const Bgra& c, std::ostream* os) {
  *os << "bgra(" << int{c.b} << ", " << int{c.g} << ", " << int{c.r} << ", " << int{c.a} << ")";
}

namespace {

using app::ComposeRect;
using app::SurfaceBuffer;
using app::Scene;
using skin::SkinPictureSet;

class NoMessages : public skin::MessageSink {
 public:
  // Any message from the loader fails the test, so every load below must succeed silently.
  void ShowMessage(skin::MessageKind, skin::MessageId message) override {
    ADD_FAILURE() << "message " << static_cast<int>(message);
  }
};

class CountingHooks : public skin::SkinHooks {
 public:
  // Counts layout applications; Face expects exactly one per skin load.
  void ApplySkinLayout() override { ++layouts; }
  int layouts = 0;
};

// Writes the archive into a per-process directory and returns its path; Face keeps the path in a
// function-local static, so the file is written once per process.
std::string WriteFixture() {
  const std::filesystem::path dir = std::filesystem::path(VISTELLO_TEST_TMP) / ("compose-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "fixture.brsc";
  const std::vector<std::uint8_t> bytes = BuildFixtureArchive();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// One loaded fixture skin with its surface at the skin's size.
class Face {
 public:
  // Opens the archive, reads its init data, hands that to the loader, loads the slot and sizes the
  // surface to the skin, then sets the display to a lone right-aligned "0".
  explicit Face(int slot) : look(kFixtureSkins[static_cast<std::size_t>(slot)]) {
    static const std::string path = WriteFixture();
    EXPECT_EQ(source_.Open(path), 0);
    std::vector<skin::CatalogueItem> catalogue;
    EXPECT_EQ(skin::LoadInitData(source_, init_, catalogue), skin::InitCheck::Ok);
    source_.Release();
    loader_.SetInitData(&init_);
    EXPECT_TRUE(loader_.LoadSkin(slot));
    EXPECT_EQ(hooks_.layouts, 1);
    EXPECT_TRUE(surface_.Resize(look.width, look.height));
    state.cells.fill(kBlankCell);
    state.cells[kDigits - 1] = 0;  // "0", right-aligned
    state.fpClmn = -1;
  }

  // The scene is built from the loader's current geometry and buttons, the pictures and state, so
  // changes made to state or button states since construction show up in the next compose.
  void Compose(const Rect& r) {
    const Scene scene{loader_.Geometry(), loader_.Buttons(), pictures_, state, kDigits};
    ComposeRect(scene, surface_.View(), r);
  }
  void ComposeAll() { Compose({0, 0, look.width, look.height}); }
  // Pre-fills the view so that pixels a repaint leaves alone are recognisable.
  void FillView(Bgra c) {
    for (int y = 0; y < look.height; ++y) {
      for (int x = 0; x < look.width; ++x) Put(x, y, c);
    }
  }

  // Pixels are 4 bytes in b, g, r, a order, and rows lie Stride() bytes apart.
  Bgra At(int x, int y) const {
    const std::uint8_t* p = surface_.Pixels() + y * surface_.Stride() + 4 * x;
    return {p[0], p[1], p[2], p[3]};
  }
  skin::ButtonEntry& Button(int code) { return loader_.Button(code); }
  skin::SkinLoader& Loader() { return loader_; }
  const SurfaceBuffer& Surface() const { return surface_; }

  // Refers into the static kFixtureSkins table, so the reference stays valid for the whole life of
  // the Face.
  const FixtureSkin& look;
  CalculatorState state;

 private:
  void Put(int x, int y, Bgra c) {
    std::uint8_t* p = surface_.View().Row(y) + 4 * x;
    p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
  }

  // Members are initialised in declaration order: the archive comes before the source and pictures
  // that take it by reference, and the loader comes after everything it is built from.
  ResArchive archive_;
  skin::ArchiveSource source_{archive_};
  SkinPictureSet pictures_{archive_};
  NoMessages messages_;
  CountingHooks hooks_;
  skin::SkinLoader loader_{source_, pictures_, messages_, hooks_};
  skin::InitData init_;
  SurfaceBuffer surface_;
};

// Window coordinates of the ink of glyph cell `cell`, `dx` pixels into the ink.
int InkX(int cell, int dx = 0) { return kDisplayX + CellX(cell) + kInkLeft + dx; }
int InkY() { return kDisplayY + kCellY + kInkTop; }
// One pixel inside the left edge of button j, and one pixel below the top of the button area.
int ButtonX(int j) { return kAreaLeft + kFixtureButtons[static_cast<std::size_t>(j)].x + 1; }
int ButtonY() { return kAreaTop + 1; }

struct PixelCase {
  const char* what;
  int x, y;                      // negative: from the right or bottom edge
  // A function of the skin, so one case serves both slots.
  Bgra (*expected)(const FixtureSkin&);
};

class ComposePixels : public ::testing::TestWithParam<std::tuple<int, PixelCase>> {};

TEST_P(ComposePixels, WholeWindow) {
  const auto& [slot, c] = GetParam();
  Face face(slot);
  face.ComposeAll();
  // A negative coordinate counts back from the far edge: x = -12 on a face w wide gives w - 12.
  const int x = c.x < 0 ? face.look.width + c.x : c.x;
  const int y = c.y < 0 ? face.look.height + c.y : c.y;
  EXPECT_EQ(face.At(x, y), c.expected(face.look)) << c.what << " at (" << x << ", " << y << ")";
}

// Cells from 12 on hold the digits, with earlier cells for the indicators; the display's top row
// shows the overlay line only where the skin has one.
const PixelCase kPixelCases[] = {
    {"face", 5, 45, [](const FixtureSkin& s) { return s.face; }},
    {"top-left corner", 0, 0, [](const FixtureSkin&) { return kTransparent; }},
    {"bottom-right corner", -1, -1, [](const FixtureSkin&) { return kTransparent; }},
    {"edge of alpha 239", 3, kCorner, [](const FixtureSkin&) { return kShapeEdge; }},
    {"half-transparent band", -12, -12, [](const FixtureSkin&) { return kHalfBlue; }},
    {"display background", kDisplayX + 1, kDisplayY + 25, [](const FixtureSkin&) { return kDisplayBack; }},
    {"display top row", kDisplayX + 1, kDisplayY,
     [](const FixtureSkin& s) { return s.overlay ? kOverlayLine : kDisplayBack; }},
    {"digit 0 in the last cell", InkX(12 + kDigits - 1), InkY(), [](const FixtureSkin&) { return GlyphInk(0); }},
    {"blank first cell", InkX(12), InkY(), [](const FixtureSkin&) { return kDisplayBack; }},
    {"no minus sign", InkX(4), InkY(), [](const FixtureSkin&) { return kDisplayBack; }},
    {"button 1", ButtonX(0), ButtonY(), [](const FixtureSkin&) { return ButtonColour(0, 0); }},
    {"button =", ButtonX(2), ButtonY() + kButtonHeight - 2, [](const FixtureSkin&) { return ButtonColour(2, 0); }},
    {"between buttons", ButtonX(0) + kButtonWidth + 2, ButtonY(), [](const FixtureSkin& s) { return s.face; }},
};

// Each case runs against both fixture slots: 13 cases times 2 slots gives 26 tests.
INSTANTIATE_TEST_SUITE_P(Fixture, ComposePixels,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::ValuesIn(kPixelCases)));

TEST(Compose, DrawsIndicatorsAndShiftedPoint) {
  Face face(0);
  face.state.minus = true;
  face.state.inputSymbol = kSymMultiply;
  face.state.errorFlag = true;
  face.state.overflowRoundFlag = true;
  face.state.fpFlag = true;
  face.state.fpClmn = 6;  // after digit cell 6
  face.ComposeAll();
  EXPECT_EQ(face.At(InkX(2), InkY()), GlyphInk(kSymMultiply));
  // Cell 0 stays blank here.
  EXPECT_EQ(face.At(InkX(0), InkY()), kDisplayBack);
  EXPECT_EQ(face.At(InkX(4), InkY()), GlyphInk(kGlyphMinus));
  EXPECT_EQ(face.At(InkX(5), InkY()), GlyphInk(kGlyphError));
  EXPECT_EQ(face.At(InkX(6), InkY()), GlyphInk(kGlyphOverflow));
  // The point's ink starts kPointShift pixels further right than a glyph's.
  EXPECT_EQ(face.At(InkX(12 + 6, kPointShift), InkY()), GlyphInk(kGlyphPoint));
  EXPECT_EQ(face.At(InkX(12 + 6, kPointShift - 1), InkY()), kDisplayBack);
}

// The memory indicator is lit while register 0 is not zero, where the skin places it.
TEST(Compose, MemoryIndicator) {
  struct Case {
    int slot;
    Extended memory;
    bool lit;
  };
  // Any non-zero memory, negative included, lights the indicator in slot 0, and 5 does not light
  // it in slot 1.
  for (const Case c : {Case{0, 0, false}, Case{0, 5, true}, Case{0, -0.5L, true}, Case{1, 5, false}}) {
    Face face(c.slot);
    face.state.memVal[0] = c.memory;
    face.state.memVal[1] = 7;  // the other registers have no indicator
    face.ComposeAll();
    EXPECT_EQ(face.At(InkX(skin::kCellMemory), InkY()), c.lit ? GlyphInk(kGlyphMemory) : kDisplayBack)
        << c.slot << " " << static_cast<double>(c.memory);
  }
}

// Glyph codes past the strip, a symbol of 99 and a point column past the cells draw nothing; the
// rest of the display still composes.
TEST(Compose, IgnoresGlyphCodesOutsideTheStrip) {
  Face face(0);
  face.state.cells[0] = 200;  // not a glyph of any strip
  face.state.inputSymbol = 99;
  face.state.fpFlag = true;
  face.state.fpClmn = 40;
  face.ComposeAll();
  EXPECT_EQ(face.At(InkX(12), InkY()), kDisplayBack);
  EXPECT_EQ(face.At(InkX(12 + kDigits - 1), InkY()), GlyphInk(0));
}

// The second argument of ButtonColour follows the button state: 0 for normal, 1 for hover, 2 for
// pressed.
TEST(Compose, ButtonStatePicksItsPicture) {
  Face face(1);
  face.Button(kFixtureButtons[1].code).state = skin::ButtonState::Hover;
  face.Button(kFixtureButtons[3].code).state = skin::ButtonState::Pressed;
  face.ComposeAll();
  EXPECT_EQ(face.At(ButtonX(0), ButtonY()), ButtonColour(0, 0));
  EXPECT_EQ(face.At(ButtonX(1), ButtonY()), ButtonColour(1, 1));
  EXPECT_EQ(face.At(ButtonX(3), ButtonY()), ButtonColour(3, 2));
}

TEST(Compose, OnlyTheGivenRectangleReachesTheSurface) {
  Face face(0);
  face.ComposeAll();
  constexpr Bgra kMarker{1, 2, 3, 4};
  face.FillView(kMarker);
  // A change to a button and one to the display; only the button is repainted.
  face.Button(kFixtureButtons[0].code).state = skin::ButtonState::Pressed;
  face.state.minus = true;
  const skin::SkinRect r = face.Button(kFixtureButtons[0].code).rect;
  face.Compose(app::ToRect(r));
  EXPECT_EQ(face.At(r.left, r.top), ButtonColour(0, 2));
  EXPECT_EQ(face.At(r.right - 1, r.bottom - 1), ButtonColour(0, 2));
  // A rectangle's right and top-minus-one pixels lie outside it, so both keep the marker.
  EXPECT_EQ(face.At(r.right, r.top), kMarker);
  EXPECT_EQ(face.At(r.left, r.top - 1), kMarker);
  // The minus sign in the display is not drawn, since the display lies outside the button's
  // rectangle.
  EXPECT_EQ(face.At(InkX(4), InkY()), kMarker);
  // The display rectangle brings the minus sign, and nothing of the buttons.
  face.Compose(app::ToRect(face.Loader().Geometry().display));
  EXPECT_EQ(face.At(InkX(4), InkY()), GlyphInk(kGlyphMinus));
  // The row just below the display keeps the marker, so the display's bottom edge is exclusive
  // too.
  EXPECT_EQ(face.At(kDisplayX, kDisplayY + kDisplayHeight), kMarker);
}

// Straight into the surface, cut to the rectangle: inside it every pixel is what
// composing the whole face gives, outside it nothing changes, whatever part of
// the display, the glyphs and the buttons the rectangle takes.
TEST(Compose, ARectangleComposesExactlyItsPartOfTheWholeFace) {
  Face face(0);
  face.Button(kFixtureButtons[0].code).state = skin::ButtonState::Hover;
  face.state.minus = true;
  face.state.cells[kDigits - 2] = 7;
  face.ComposeAll();
  std::vector<Bgra> whole;
  for (int y = 0; y < face.look.height; ++y)
    for (int x = 0; x < face.look.width; ++x) whole.push_back(face.At(x, y));
  const skin::SkinRect b = face.Button(kFixtureButtons[0].code).rect;
  // The last two rectangles run past the surface's edges, and only their parts on the surface must
  // change.
  const Rect rects[] = {
      {kDisplayX + 3, kDisplayY + 2, InkX(4, 2), InkY() + 3},                         // half a glyph
      {InkX(12 + kDigits - 2, 1), 0, face.look.width, kDisplayY + kDisplayHeight / 2},  // a digit's right part
      {b.left + 2, b.top + 3, b.right - 1, b.bottom + 4},                                // most of a button
      {-5, -5, 7, 9},                                                                    // over the corner
      {face.look.width - 4, face.look.height - 4, face.look.width + 9, face.look.height + 9},
  };
  constexpr Bgra kMarker{9, 8, 7, 6};
  for (const Rect& r : rects) {
    face.FillView(kMarker);
    face.Compose(r);
    for (int y = 0; y < face.look.height; ++y) {
      for (int x = 0; x < face.look.width; ++x) {
        // Right and bottom edges are exclusive, matching how Compose cuts the rectangle.
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        ASSERT_EQ(face.At(x, y), inside ? whole[static_cast<std::size_t>(y * face.look.width + x)] : kMarker)
            << "(" << x << ", " << y << ") for " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
      }
    }
  }
}

// With default geometry and empty buttons, composing writes nothing at all, so the 0x5A fill
// survives everywhere.
TEST(Compose, WithoutASkinLeavesTheSurfaceAlone) {
  // The start-up composes the display before any skin is loaded.
  const skin::SkinGeometry geometry;
  const std::array<skin::ButtonEntry, skin::kMaxSlots> buttons{};
  ResArchive archive;
  SkinPictureSet pictures(archive);
  CalculatorState state;
  state.cells.fill(0);
  state.minus = true;
  SurfaceBuffer surface;
  ASSERT_TRUE(surface.Resize(480, 320));
  for (int y = 0; y < 320; ++y) std::fill_n(surface.View().Row(y), 4 * 480, std::uint8_t{0x5A});
  const Scene scene{geometry, buttons, pictures, state, kDigits};
  ComposeRect(scene, surface.View(), {0, 0, 480, 320});
  for (int y = 0; y < 320; ++y) {
    const std::uint8_t* row = surface.Pixels() + y * surface.Stride();
    ASSERT_TRUE(std::all_of(row, row + 4 * 480, [](std::uint8_t b) { return b == 0x5A; })) << "row " << y;
  }
}

struct ShapeCase {
  const char* what;
  int x, y;
  bool kept;
};

class WindowShapeTest : public ::testing::TestWithParam<std::tuple<int, ShapeCase>> {};

// The shape rectangles must cover exactly the points marked kept, and together they must span the
// full face.
TEST_P(WindowShapeTest, KeepsOpaquePixelsOnly) {
  const auto& [slot, c] = GetParam();
  Face face(slot);
  face.ComposeAll();
  const auto shape = BuildShapeRects(face.Surface().View());
  ASSERT_TRUE(shape.has_value());
  const int x = c.x < 0 ? face.look.width + c.x : c.x;
  const int y = c.y < 0 ? face.look.height + c.y : c.y;
  const bool inShape = std::any_of(shape->begin(), shape->end(), [&](const Rect& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  });
  EXPECT_EQ(inShape, c.kept) << c.what << " at (" << x << ", " << y << ")";
  // Bounds start inverted, so the first rectangle sets every side.
  Rect bounds{face.look.width, face.look.height, 0, 0};
  for (const Rect& r : *shape) {
    bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
              std::max(bounds.bottom, r.bottom)};
  }
  EXPECT_EQ(bounds, (Rect{0, 0, face.look.width, face.look.height}));
}

// The corner squares, the alpha 239 row and the half-transparent band are all left out of the
// shape, while the display, the face and the columns beside the corners stay in.
const ShapeCase kShapeCases[] = {
    {"face", 5, 45, true},
    {"top-left corner", 0, 0, false},
    {"inside the top-left corner square", kCorner - 1, kCorner - 1, false},
    {"beside the corner square", kCorner, 0, true},
    {"alpha 239", 3, kCorner, false},
    {"below the alpha 239 row", 3, kCorner + 1, true},
    {"half-transparent band", -12, -12, false},
    {"display", kDisplayX + 1, kDisplayY + 1, true},
    {"bottom-right corner", -1, -1, false},
    {"last column above the corner", -1, -kCorner - 1, true},
};

INSTANTIATE_TEST_SUITE_P(Fixture, WindowShapeTest,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::ValuesIn(kShapeCases)));

}  // namespace
}  // namespace vistello::test
