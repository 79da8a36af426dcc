// Composition of the largest default skin: the whole window (after a skin
// load), the display (after every key) and one button (a press), against a
// plain copy of the whole window as the reference in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/Compose.h"
#include "app/core/CalcForm.h"
#include "render/ShapeRegion.h"
#include "skin/ArchiveSource.h"
#include "skin/InitData.h"
#include "skin/SkinLoader.h"
#include "skin/SkinPictureSet.h"

namespace vistello::bench {
namespace {

// Serves as both the message sink and the hook set for the loader; each message is printed to
// stderr by its number, and the hooks keep SkinHooks' own behaviour.
class Quiet : public skin::MessageSink, public skin::SkinHooks {
 public:
  void ShowMessage(skin::MessageKind, skin::MessageId id) override {
    std::fprintf(stderr, "skin message %d\n", static_cast<int>(id));
  }
};

// Members are declared in dependency order: source and pictures refer to archive, and loader
// refers to both of them and to quiet, so each is constructed after what it references.
struct Window {
  ResArchive archive;
  skin::ArchiveSource source{archive};
  skin::SkinPictureSet pictures{archive};
  Quiet quiet;
  skin::SkinLoader loader{source, pictures, quiet, quiet};
  skin::InitData init;
  app::SurfaceBuffer surface;
  DirectBmp back;
  CalculatorState state;
  Rect whole;
  std::string label;

  // Rebuilt on each call from the loader's current geometry and buttons, the pictures and the
  // calculator state, so it always follows the skin that is loaded now.
  app::Scene Scene() const { return {loader.Geometry(), loader.Buttons(), pictures, state, loader.Geometry().digitCount}; }
};

// The largest skin of the default archive, loaded once.
Window* Largest() {
  // A static local, built on the first call and shared by every benchmark after it; any failure
  // ends the process with status 1 instead of leaving a half-loaded window.
  static std::unique_ptr<Window> window = [] {
    auto w = std::make_unique<Window>();
    // The archive the build packs from skins/.
    if (w->source.Open(VISTELLO_DEFAULT_ARCHIVE) != 0) {
      std::fprintf(stderr, "cannot open %s\n", VISTELLO_DEFAULT_ARCHIVE);
      std::exit(1);
    }
    std::vector<skin::CatalogueItem> catalogue;
    if (skin::LoadInitData(w->source, w->init, catalogue) != skin::InitCheck::Ok) std::exit(1);
    w->source.Release();
    w->loader.SetInitData(&w->init);
    int best = -1;
    long bestArea = -1;
    // Loads each slot in turn and compares base areas; slots that fail to load are skipped, and
    // the strict > keeps the lower slot when two skins are the same size.
    for (int slot = 0; slot < w->init.skinCount; ++slot) {
      if (!w->loader.LoadSkin(slot)) continue;
      const skin::SkinRect& b = w->loader.Geometry().base;
      if (long{b.Width()} * b.Height() > bestArea) {
        bestArea = long{b.Width()} * b.Height();
        best = slot;
      }
    }
    // The loader still holds the last slot it tried, so the winner has to be loaded again.
    if (best < 0 || !w->loader.LoadSkin(best)) std::exit(1);
    const skin::SkinRect& b = w->loader.Geometry().base;
    w->whole = {0, 0, b.Width(), b.Height()};
    // The label is the catalogue name of the slot followed by its size, for example "name
    // 300x400".
    w->label = catalogue[static_cast<std::size_t>(best)].name + " " + std::to_string(b.Width()) + "x" +
               std::to_string(b.Height());
    if (!w->surface.Resize(b.Width(), b.Height()) || !w->back.Allocate(b.Width(), b.Height(), DirectBmp::kFormat32)) {
      std::exit(1);
    }
    // A full display: every digit, the point, the minus sign and an operator.
    for (int l = 0; l < w->loader.Geometry().digitCount; ++l) w->state.cells[static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(l % 10);
    w->state.fpFlag = true;
    w->state.fpClmn = 3;
    w->state.minus = true;
    w->state.inputSymbol = kSymAdd;
    return w;
  }();
  return window.get();
}

void BM_CopyWholeWindow(benchmark::State& st) {
  Window* w = Largest();
  for (auto _ : st) {
    // This is the reference: a plain copy of the whole surface into back, with ClobberMemory so
    // the writes cannot be optimised away.
    CopyRect(w->surface.View(), w->whole, w->back, w->whole);
    benchmark::ClobberMemory();
  }
  st.SetLabel(w->label);
}
BENCHMARK(BM_CopyWholeWindow);

void BM_ComposeWholeWindow(benchmark::State& st) {
  Window* w = Largest();
  for (auto _ : st) {
    // Scene() is built inside the loop, so its cost is part of each measured composition.
    app::ComposeRect(w->Scene(), w->surface.View(), w->whole);
    benchmark::ClobberMemory();
  }
  st.SetLabel(w->label);
}
BENCHMARK(BM_ComposeWholeWindow);

void BM_ComposeDisplay(benchmark::State& st) {
  Window* w = Largest();
  const Rect display = app::ToRect(w->loader.Geometry().display);
  for (auto _ : st) {
    app::ComposeRect(w->Scene(), w->surface.View(), display);
    benchmark::ClobberMemory();
  }
  st.SetLabel(w->label);
}
BENCHMARK(BM_ComposeDisplay);

void BM_ComposeButton(benchmark::State& st) {
  Window* w = Largest();
  Rect button{};
  // Takes the first present button in table order; if none is present, the empty rectangle is
  // composed.
  for (const skin::ButtonEntry& b : w->loader.Buttons()) {
    if (b.present) {
      button = app::ToRect(b.rect);
      break;
    }
  }
  for (auto _ : st) {
    app::ComposeRect(w->Scene(), w->surface.View(), button);
    benchmark::ClobberMemory();
  }
  st.SetLabel(w->label);
}
BENCHMARK(BM_ComposeButton);

// A window that shows nothing: what remains is the core's own work.
class NullPort final : public app::WindowPort {
 public:
  void SetClientSize(int, int) override {}
  void SetShape(const std::vector<Rect>&) override {}
  bool IsVisible() const override { return true; }
  void Present(const app::SurfaceBuffer&, const Rect&) override {}
  app::Point Position() const override { return {100, 50}; }
  void Move(app::Point) override {}
  std::vector<Rect> ScreenAreas() const override { return {{0, 0, 1920, 1080}}; }
  app::Point PointerPosition() const override { return {0, 0}; }
  bool StartSystemMove(app::Point) override { return true; }
  void CancelSystemMove() override {}
  int DragDistance() const override { return 4; }
  void GrabPointer(bool) override {}
  int ScreenWidth() const override { return 1920; }
  void FocusMain() override {}
  void ErrorBeep() override {}
  void WarningBeep() override {}
  void OpenJournal(app::Point, const std::vector<std::string>&) override {}
  void CloseJournal() override {}
  void JournalAppend(std::string_view) override {}
  void JournalClear() override {}
  bool ShowAbout(const app::AboutDialog&) override { return true; }
  void StandardBeep() override {}
  void ShowMessage(skin::MessageKind, std::string_view text) override {
    std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  void SetClipboardText(std::string_view) override {}
  std::string ClipboardText() override { return {}; }
  void DisplayChanged(std::string_view) override {}
  void RaiseOtherInstance(std::int64_t) override {}
  void PopupMenu(app::MenuId, app::Point) override {}
  void MenuChanged() override {}
  void StartTimer(app::TimerId, int) override {}
  void StopTimer(app::TimerId) override {}
  void Close() override {}
};

// Always reports the lock as acquired, so the core acts as the only running instance.
class FreeLock final : public skin::NamedLock {
 public:
  Result Acquire(const std::string&) override { return Result::Acquired; }
};

// A click on a digit of the largest default skin through the shell core:
// pressed picture, normal picture, the engine, the display. Each press
// enters one more digit until the entry is full, then All clear starts over.
void BM_PressThroughCore(benchmark::State& st) {
  NullPort port;
  FreeLock lock;
  app::ShellOptions options;
  options.programFile = VISTELLO_DEFAULT_ARCHIVE;
  app::TCalcForm core(port, lock, options);
  if (!core.StartUpOk()) std::exit(1);
  Window* w = Largest();
  int best = 0;
  long bestArea = -1;
  // Visits skin menu items while they are visible, choosing each through its command and measuring
  // the core's surface; best keeps the largest, the first slot on ties.
  for (int slot = 0; slot < skin::kMaxSkins && core.Menus().SkinItem(slot).visible; ++slot) {
    core.RunCommand(core.Menus().SkinItem(slot));
    const long area = long{core.Surface().Width()} * core.Surface().Height();
    if (area > bestArea) best = slot, bestArea = area;
  }
  core.RunCommand(core.Menus().SkinItem(best));
  // The chosen skin is selected again because the loop left the last visible one active.
  core.FormShow();
  const auto centre = [&](int code) {
    const skin::SkinRect& r = core.Loader().Buttons()[static_cast<std::size_t>(code)].rect;
    // Integer halves: a rectangle from 10 to 51 gives 30.
    return app::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const app::Point digit = centre(7);
  int presses = 0;
  for (auto _ : st) {
    // On every tenth iteration, Escape goes down and then arrives as character 0x1B before that
    // iteration's click, so presses 10, 20 and so on start over and then enter one digit.
    if (++presses % 10 == 0) {
      int key = app::kVkEscape;
      core.FormKeyDown(key, 0);
      int ch = 0x1B;
      core.FormKeyPress(ch);
    }
    // Left goes down with the left button held and comes up with none held, at the same point in
    // both position fields.
    core.FormMouseDown(app::MouseButton::Left, {digit, digit, app::kHeldLeft, 0});
    core.FormMouseUp(app::MouseButton::Left, {digit, digit, app::kHeldNone, 0});
  }
  st.SetLabel(w->label);
}
BENCHMARK(BM_PressThroughCore);

// The window shape as the program makes it (bands in one pass), and by the
// mask walk, for comparison.
void BM_WindowShape(benchmark::State& st) {
  Window* w = Largest();
  // Composed once before timing, so the shape is taken from a full window.
  app::ComposeRect(w->Scene(), w->surface.View(), w->whole);
  std::size_t rects = 0;
  for (auto _ : st) {
    auto shape = BuildShapeBands(w->surface.View());
    // An empty result counts as zero rectangles; the count from the last iteration becomes the
    // "rects" counter.
    rects = shape ? shape->size() : 0;
    benchmark::DoNotOptimize(shape);
  }
  st.counters["rects"] = static_cast<double>(rects);
  st.SetLabel(w->label);
}
BENCHMARK(BM_WindowShape);

// The same composed window as BM_WindowShape, so the two timings and rectangle counts compare
// directly.
void BM_WindowShapeByMaskWalk(benchmark::State& st) {
  Window* w = Largest();
  app::ComposeRect(w->Scene(), w->surface.View(), w->whole);
  std::size_t rects = 0;
  for (auto _ : st) {
    auto shape = BuildShapeRects(w->surface.View());
    rects = shape ? shape->size() : 0;
    benchmark::DoNotOptimize(shape);
  }
  st.counters["rects"] = static_cast<double>(rects);
  st.SetLabel(w->label);
}
BENCHMARK(BM_WindowShapeByMaskWalk);

}  // namespace
}  // namespace vistello::bench

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
