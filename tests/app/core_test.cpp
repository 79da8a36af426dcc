// The shell core over a fixture archive with a recording window: start-up,
// menus, keys, the pointer rules, skin fallbacks, placement and saving.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "FixtureArchive.h"
#include "app/core/Accessibility.h"
#include "app/core/Zoom.h"
#include "RecordingPort.h"
#include "app/core/CalcForm.h"
#include "app/core/CommandLine.h"
#include "app/core/UserSkins.h"
#include "resutil/writer/ArchiveWriter.h"
#include "skin/ResourceTypes.h"
#include "sound/ButtonSounds.h"
#include "sound/LoopHandoff.h"
#include "sound/NoDevice.h"

namespace vistello::test {
namespace {

using app::kCtrl;
using app::kShift;
using app::kHeldLeft;
using app::kHeldNone;
using app::kHeldRight;
using app::MouseButton;
using app::Point;
using app::TCalcForm;
using skin::ButtonState;
// Short names for the three button states that the pointer and hover tests compare `State(...)`
// against.
constexpr ButtonState kNormal = ButtonState::Normal;
constexpr ButtonState kHover = ButtonState::Hover;
constexpr ButtonState kPressed = ButtonState::Pressed;
namespace fs = std::filesystem;

// Button j of the fixture in window coordinates.
Rect ButtonRect(int j) {
  // A fixture button's left edge is the button area's left plus that button's own x offset. Every
  // button shares the area's top and one fixed width and height, so the fixture's buttons stand in
  // a single row.
  const int x = kAreaLeft + kFixtureButtons[static_cast<std::size_t>(j)].x;
  return {x, kAreaTop, x + kButtonWidth, kAreaTop + kButtonHeight};
}
// Five pixels in from the button's top-left corner, so the point hits the button only while
// buttons are wider and taller than five pixels.
Point Inside(int j) { return {ButtonRect(j).left + 5, ButtonRect(j).top + 5}; }
constexpr Point kNoButton{180, 100};  // on the face, inside the button area, on no button
// Far outside the fixture window, which start-up makes 200 by 120 at the first skin.
constexpr Point kOffFace{500, 500};

// Each test gets its own temporary folder and a fake clock in `now_`. It also gets a recording
// window port and a fake instance lock. `Start` writes the fixture archive on demand and builds
// and shows a core over it. The pointer and key helpers then feed the core events the way a window
// would.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so concurrent runs and different
    // tests never share an archive or a settings file. Removing it first clears what an aborted
    // earlier run left behind.
    dir_ = fs::path(VISTELLO_TEST_TMP) / ("core-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The archive goes in as the program file itself, which `Start` names as `programFile`; start-up
  // reads its skins from there.
  void WriteArchive(const FixtureOptions& options = {}) {
    const std::vector<std::uint8_t> bytes = BuildFixtureArchive(options);
    std::ofstream(dir_ / "Vistello", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Replaces the settings file in the folder that `Start` gives as the program folder and file
  // name, so the next start reads it.
  void WriteSettings(const std::string& text) { std::ofstream(dir_ / "Vistello.ini") << text; }
  // Returns the whole settings file as text, or an empty string when no file was written.
  std::string Settings() const {
    std::ifstream in(dir_ / "Vistello.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A core over the fixture, shown.
  TCalcForm& Start(const FixtureOptions& options = {}) {
    // The archive is written only when none exists yet. A test that called `WriteArchive` with its
    // own options first keeps them, and the options passed here are then ignored.
    if (!fs::exists(dir_ / "Vistello")) WriteArchive(options);
    app::ShellOptions shell;
    shell.programFile = (dir_ / "Vistello").string();
    shell.places.fileName = "Vistello.ini";
    shell.places.programDir = dir_.string();
    shell.locale = locale_;
    shell.places.userDir = userDir_;
    // Both the core and the port read `now_` through these, so `Elapse` moving `now_` forward is
    // what the autosave timer sees.
    shell.clock = [this] { return now_; };
    port_.clock = &now_;
    // Building the core runs the whole start-up: failure messages are already recorded once the
    // constructor returns. The window counts as visible only when start-up succeeded. Clearing
    // `presented` after `FormShow` leaves later assertions counting only the repaints a test's own
    // events cause.
    core_ = std::make_unique<TCalcForm>(port_, lock_, shell);
    port_.visible = core_->StartUpOk();
    core_->FormShow();
    port_.presented.clear();
    return *core_;
  }

  // Screen coordinates are the window coordinates offset by the port's window position, as a
  // window reports them. `held` is the mask of buttons still down after the event.
  app::PointerEvent At(Point p, unsigned held, unsigned shift = 0) const {
    return {p, {p.x + port_.position.x, p.y + port_.position.y}, held, shift};
  }
  // Defaults to a left press with the left button reported held.
  void Down(Point p, MouseButton b = MouseButton::Left, unsigned held = kHeldLeft, unsigned shift = 0) {
    core_->FormMouseDown(b, At(p, held, shift));
  }
  void Move(Point p, unsigned held = kHeldLeft) { core_->FormMouseMove(At(p, held)); }
  // Defaults to a left release with nothing held afterwards.
  void Up(Point p, MouseButton b = MouseButton::Left, unsigned held = kHeldNone) { core_->FormMouseUp(b, At(p, held)); }
  void Click(Point p) {
    Down(p);
    Up(p);
  }
  // A key stroke as a window delivers it: the key, then its character.
  void Key(int key, int ch, unsigned shift = 0) {
    // The character goes in even when `FormKeyDown` used up the key, because `key` is a local copy
    // here. The core itself must drop that character, as `AConsumedKeySwallowsItsCharacterOnly`
    // checks; keys with no character pass 0 and send none.
    core_->FormKeyDown(key, shift);
    if (ch != 0) core_->FormKeyPress(ch);
  }
  // Button states are indexed by button code. `State(1)` in these tests is the button that fixture
  // button 0 presses, as the click cases show by producing "1".
  ButtonState State(int code) const { return core_->Loader().Buttons()[static_cast<std::size_t>(code)].state; }

  // The autosave timer as the window runs it: fired once its delay is over.
  void Elapse(int ms) {
    // Fires the autosave timer at each deadline that falls before `end`, setting `now_` to that
    // exact deadline first so the core sees the true firing time. `OnTimer` may restart the timer,
    // which moves `timerStart`, so the loop runs again until the timer stops or its next deadline
    // passes `end`. Example: a timer started at `t` with a 2000 ms delay does not fire under
    // `Elapse(1999)`; a following `Elapse(1)` reaches `t+2000` and fires it.
    constexpr int kAutosave = static_cast<int>(app::TimerId::Autosave);
    const std::int64_t end = now_ + ms;
    // Pointed again at `now_` because tests assign a fresh `RecordingPort` to `port_`, which loses
    // the pointer.
    port_.clock = &now_;
    while (port_.timerRunning[kAutosave] && port_.timerStart[kAutosave] + port_.timerDelay[kAutosave] <= end) {
      now_ = port_.timerStart[kAutosave] + port_.timerDelay[kAutosave];
      core_->OnTimer(app::TimerId::Autosave);
    }
    now_ = end;
  }

  fs::path dir_;
  platform::LocaleEnvironment locale_;  // none: the program's own texts
  std::string userDir_;
  std::int64_t now_ = 1000000;
  RecordingPort port_;
  FakeLock lock_;
  // Owned here so a test can destroy the core and build another over the same folder, as the
  // restart tests do.
  std::unique_ptr<TCalcForm> core_;
};

// The fixture's first skin fixes the window at 200 by 120 at (100, 50). Region mode gives it a
// non-empty shape, and the display-update timer runs once shown.
TEST_F(CoreTest, StartUpBuildsTheMenusAndShowsTheFirstSkin) {
  TCalcForm& core = Start();
  ASSERT_TRUE(core.StartUpOk());
  EXPECT_EQ(core.CurrentSlot(), 0);
  EXPECT_EQ(port_.width, 200);
  EXPECT_EQ(port_.height, 120);
  EXPECT_EQ(port_.position, (Point{100, 50}));
  EXPECT_FALSE(port_.shape.empty()) << "region mode cuts the corners away";
  EXPECT_TRUE(port_.timerRunning[static_cast<int>(app::TimerId::DisplayUpdate)]);

  const app::MenuModel& m = core.Menus();
  std::vector<std::string> names;
  // Only the main menu's top-level items, in their order; items inside submenus are checked
  // through `Find` below.
  for (const app::MenuItem& item : m.main.items) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"AboutMI", "N6", "SkinSelMI", "N2", "N3", "CopyPP", "PastePP", "journalMI", "N1",
                                             "QuitPP"}));
  struct Want {
    const char* name;
    const char* caption;
    int shortcut;
    bool visible;
    bool checked;
  };
  // `Find` reaches items outside the main list too, such as the sound and option items. `shortcut`
  // is the letter used with Ctrl, or 0 for none. Skin slots the fixture's catalogue lacks are
  // hidden, and only slot 0, the current one, is checked.
  for (const Want& w : std::initializer_list<Want>{
           {"AboutMI", "バージョン情報...(&A)", 0, true, false},
           {"SkinSelMI", "スキン(&S)", 0, true, false},
           {"N2", "設定(&O)", 0, true, false},
           {"CopyPP", "値をコピー(&C)", 'C', true, false},
           {"PastePP", "値を貼り付け(&V)", 'V', true, false},
           {"journalMI", "ジャーナル(&J)", 'J', true, false},  // the fixture has the journal
           {"QuitPP", "終了(&X)", 'Q', true, false},
           {"SndMuteMI", "音声ミュート(&M)", 0, true, false},
           {"ClearOnRunMI", "起動時にクリアー(&S)", 0, true, false},
           {"N4", "コピー時に内部表現でコピー(&C)", 0, false, false},
           {"N5", "常に最前面に表示(&F)", 0, false, false},
           {"Skin0", "Alpha(&0)", 0, true, true},
           {"Skin1", "Beta(&1)", 0, true, false},
           {"Skin2", "Skin&2", 0, false, false},
           {"SkinA", "Skin10(&A)", 0, false, false},
           {"SkinF", "Skin15(&F)", 0, false, false},
       }) {
    SCOPED_TRACE(w.name);
    const app::MenuItem* item = m.Find(w.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, w.caption);
    EXPECT_EQ(item->shortcutKey, w.shortcut);
    EXPECT_EQ(item->visible, w.visible);
    EXPECT_EQ(item->checked, w.checked);
  }
  // With this fixture the debug menu has no items at all;
  // `RightPressOpensTheMenuAndCtrlTheDebugMenu` still pops it up.
  EXPECT_TRUE(m.debug.items.empty());
}

// Without the journal feature, Ctrl+J finds no item while Ctrl+Q still does, so shortcuts follow
// item visibility.
TEST_F(CoreTest, WithoutTheJournalFeatureItsItemIsHiddenAndItsShortcutDead) {
  TCalcForm& core = Start({.journal = false});
  EXPECT_FALSE(core.Menus().JournalItem().visible);
  EXPECT_EQ(core.Menus().ForShortcut('J'), nullptr);
  EXPECT_NE(core.Menus().ForShortcut('Q'), nullptr);
}

TEST_F(CoreTest, FailedStartUpSaysWhatItTriedAndSavesNothing) {
  // Written before start-up, so the final comparison shows that a failed start leaves the settings
  // file byte for byte as it was.
  WriteSettings("[General]\nskin=1\n");
  app::ShellOptions shell;
  shell.programFile = (dir_ / "Vistello").string();  // no archive there, none beside it
  shell.places.fileName = "Vistello.ini";
  shell.places.programDir = dir_.string();
  TCalcForm core(port_, lock_, shell);
  EXPECT_FALSE(core.StartUpOk());
  ASSERT_EQ(port_.messages.size(), 1u);
  // The message lists both places start-up looked: the program file and the archive beside it in
  // the same folder, each with the reason it failed.
  EXPECT_EQ(port_.messages[0].text, "アプリケーションの初期化に失敗しました。(3)\n試したファイル:\n" +
                                        (dir_ / "Vistello").string() + ": ファイルがありません\n" +
                                        (dir_ / "DOVEDORA.brsc").string() + ": ファイルがありません");
  EXPECT_EQ(port_.errorBeeps, 1);
  EXPECT_NE(core.StartUpReport().find((dir_ / "Vistello").string()), std::string::npos) << core.StartUpReport();
  EXPECT_NE(core.StartUpReport().find((dir_ / "DOVEDORA.brsc").string()), std::string::npos) << core.StartUpReport();
  // After a failed start, showing the window sets no size: the port's width stays 0.
  core.FormShow();
  EXPECT_EQ(port_.width, 0);
  core.Shutdown();
  EXPECT_EQ(Settings(), "[General]\nskin=1\n");
}

// Table of file situations: an empty byte string means the file is not created. The expected text
// is everything after the message's fixed opening lines.
TEST_F(CoreTest, TheNoArchiveMessageGivesTheReadersAnswerForEachFile) {
  struct Row {
    const char* what;
    std::string programBytes;  // empty: no program file
    std::string besideBytes;   // empty: no archive file beside it
    std::string want;          // the lines after the message's first
  };
  const std::string program = (dir_ / "Vistello").string();
  const std::string beside = (dir_ / "DOVEDORA.brsc").string();
  const std::string notAnArchive(4096, 'x');
  const Row rows[] = {
      {"neither file", "", "", program + ": ファイルがありません\n" + beside + ": ファイルがありません"},
      {"a program without an archive, none beside", notAnArchive, "",
       program + ": アーカイブがありません、または壊れています\n" + beside + ": ファイルがありません"},
      {"a damaged archive beside", notAnArchive, "BRSC" + notAnArchive,
       program + ": アーカイブがありません、または壊れています\n" + beside +
           ": アーカイブがありません、または壊れています"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove(program);
    fs::remove(beside);
    if (!r.programBytes.empty()) std::ofstream(program, std::ios::binary) << r.programBytes;
    if (!r.besideBytes.empty()) std::ofstream(beside, std::ios::binary) << r.besideBytes;
    // A fresh port per row, so each row's message count starts at zero.
    port_ = RecordingPort{};
    app::ShellOptions shell;
    shell.programFile = program;
    // Only the file name and program folder are given; the last two places stay empty.
    shell.places = {"Vistello.ini", dir_.string(), "", ""};
    TCalcForm core(port_, lock_, shell);
    ASSERT_EQ(port_.messages.size(), 1u);
    EXPECT_EQ(port_.messages[0].text, "アプリケーションの初期化に失敗しました。(3)\n試したファイル:\n" + r.want);
  }
}

// The single-instance archive makes start-up take the lock. The fake lock says another process, id
// 4242, holds it, so start-up stops without creating a lock. It raises that process's window, and
// only then shows its one message.
TEST_F(CoreTest, AnotherInstanceEndsTheStartUp) {
  WriteArchive({.singleInstance = true});
  lock_.heldElsewhere = true;
  lock_.holder = 4242;
  TCalcForm& core = Start();
  EXPECT_FALSE(core.StartUpOk());
  EXPECT_FALSE(core.LockCreated());
  ASSERT_EQ(port_.messages.size(), 1u);
  EXPECT_EQ(port_.raised, (std::vector<std::int64_t>{4242})) << "the running window comes to the front";
  EXPECT_EQ(port_.messagesWhenRaised, 0u) << "before the message shows";
}

// Traced: 1 and left arrow (bound to 1) give "11". The unbound 7 does nothing, and `+` starts an
// addition. The next 1 is entered, and lower-case `a` does nothing because All clear takes only
// "A". Enter gives 11+1 = "12". The clipboard stays empty until a copy.
TEST_F(CoreTest, KeysPressTheButtonsTheSkinBinds) {
  TCalcForm& core = Start();
  struct Stroke {
    int key;
    int ch;
    unsigned shift;
  };
  // 1, left arrow (bound to 1), a key bound to nothing, +, 1, lower-case a
  // (the All clear button takes "A" only), Enter.
  for (const Stroke& s : std::initializer_list<Stroke>{
           {'1', '1', 0}, {app::kVkLeft, 0, 0}, {'7', '7', 0}, {app::kVkOther, '+', app::kShift},
           {'1', '1', 0}, {'A', 'a', 0}, {app::kVkReturn, '\r', 0}}) {
    Key(s.key, s.ch, s.shift);
  }
  EXPECT_EQ(core.Calc().CopyText(), "12");
  EXPECT_EQ(port_.clipboard, "");
  // Ctrl+C is the menu's copy; its control character goes nowhere.
  Key('C', 0x03, kCtrl);
  EXPECT_EQ(port_.clipboard, "12");
  // An arrow with Ctrl is not mapped.
  Key(app::kVkLeft, 0, kCtrl);
  EXPECT_EQ(core.Calc().CopyText(), "12");
  Key(app::kVkEscape, 0x1B);  // All clear
  EXPECT_EQ(core.Calc().CopyText(), "0");
  // Ctrl+Q runs the quit item, which asks the port to close the window once.
  Key('Q', 0x11, kCtrl);
  EXPECT_EQ(port_.closes, 1);
}

// `FormKeyDown` takes the key by reference and sets it to 0 when a button used it. The next
// `FormKeyPress` is then dropped as that stroke's own character. The stroke after that is read
// normally: "1", still "1", then "11".
TEST_F(CoreTest, AConsumedKeySwallowsItsCharacterOnly) {
  TCalcForm& core = Start();
  int key = app::kVkLeft;
  core.FormKeyDown(key, 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(core.Calc().CopyText(), "1");
  int ch = '1';
  core.FormKeyPress(ch);  // the character of the same stroke, were there one
  EXPECT_EQ(core.Calc().CopyText(), "1");
  Key('1', '1');
  EXPECT_EQ(core.Calc().CopyText(), "11");
}

struct PressCase {
  const char* what;
  std::vector<std::pair<char, Point>> steps;  // d down, m move, u up (left), R right down, r right up
  std::string shows;
  // Recorded after every step, including moves, so a case can show the button popping out and back
  // in.
  std::vector<ButtonState> states;  // button 1's state after each step
};

class PressRules : public CoreTest, public ::testing::WithParamInterface<PressCase> {};

// `held` tracks the buttons down so each event reports the mask a real window would. Each case
// ends with the result shown and button 1's states. It also checks that the pointer grab was given
// back and that no menu or system move came from a right press or a drag.
TEST_P(PressRules, RunTheButtonOnlyWhenReleasedOverIt) {
  const PressCase& c = GetParam();
  TCalcForm& core = Start();
  unsigned held = kHeldNone;
  std::vector<ButtonState> states;
  for (const auto& [step, p] : c.steps) {
    switch (step) {
      // The comma operator updates the mask before the event, so a press reports its own button as
      // held and a release reports it as gone.
      case 'd': held |= kHeldLeft, Down(p, MouseButton::Left, held); break;
      case 'R': held |= kHeldRight, Down(p, MouseButton::Right, held); break;
      case 'm': Move(p, held); break;
      case 'u': held &= ~kHeldLeft, Up(p, MouseButton::Left, held); break;
      case 'r': held &= ~kHeldRight, Up(p, MouseButton::Right, held); break;
    }
    states.push_back(State(1));
  }
  EXPECT_EQ(core.Calc().CopyText(), c.shows);
  EXPECT_EQ(states, c.states);
  EXPECT_EQ(port_.grabs, 0) << "the pointer is given back";
  EXPECT_TRUE(port_.popups.empty()) << "a right press during a press opens no menu";
  EXPECT_EQ(port_.systemMoves, 0) << "no drag follows a press";
}

// A button runs only when the last mouse button comes up over it. A left release over it while the
// right is still down does not run it; moving away and releasing the right cancels. Moving off the
// button shows it normal and moving back shows it pressed again.
INSTANTIATE_TEST_SUITE_P(
    Pointer, PressRules,
    ::testing::Values(
        PressCase{"click", {{'d', Inside(0)}, {'u', Inside(0)}}, "1", {kPressed, kNormal}},
        PressCase{"released outside", {{'d', Inside(0)}, {'m', Inside(1)}, {'u', Inside(1)}}, "0", {kPressed, kNormal, kNormal}},
        PressCase{"released off the window", {{'d', Inside(0)}, {'m', kOffFace}, {'u', kOffFace}}, "0", {kPressed, kNormal, kNormal}},
        PressCase{"slid off and back",
                  {{'d', Inside(0)}, {'m', kNoButton}, {'m', Inside(0)}, {'u', Inside(0)}},
                  "1",
                  {kPressed, kNormal, kPressed, kNormal}},
        PressCase{"right button keeps it tracked",
                  {{'d', Inside(0)}, {'R', Inside(0)}, {'u', Inside(0)}, {'m', kNoButton}, {'r', kNoButton}},
                  "0",
                  {kPressed, kPressed, kPressed, kNormal, kNormal}},
        PressCase{"right button released last over it",
                  {{'d', Inside(0)}, {'R', Inside(0)}, {'u', kNoButton}, {'m', Inside(0)}, {'r', Inside(0)}},
                  "1",
                  {kPressed, kPressed, kNormal, kPressed, kNormal}}),
    [](const ::testing::TestParamInfo<PressCase>& info) {
      // gtest parameter names may not contain spaces, so each case's description is turned into
      // one with underscores.
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// A click presents exactly two rectangles: the button's, once pressed and once normal, and the
// display's once for the new number. Nothing else of the window is repainted.
TEST_F(CoreTest, APressRepaintsOnlyItsButtonAndTheDisplay) {
  TCalcForm& core = Start();
  Click(Inside(0));
  const skin::SkinRect& d = core.Loader().Geometry().display;
  const Rect display{d.left, d.top, d.right, d.bottom};
  ASSERT_FALSE(port_.presented.empty());
  for (const Rect& r : port_.presented) EXPECT_TRUE(r == ButtonRect(0) || r == display);
  EXPECT_EQ(std::count(port_.presented.begin(), port_.presented.end(), display), 1);
  EXPECT_EQ(std::count(port_.presented.begin(), port_.presented.end(), ButtonRect(0)), 2);  // pressed, normal
}

TEST_F(CoreTest, APressElsewhereMovesTheWindowOnceThePointerMovesWithTheButtonHeld) {
  Start();
  // Compared below so that the tap cannot have moved the window through the port.
  const std::size_t moves = port_.moves.size();
  const app::PointerEvent from = At(kNoButton, kHeldLeft);
  // Builds events purely from a screen offset from the press point, as a move handed over by the
  // window system would; window coordinates are left at zero.
  const auto at = [&](int dx, int dy, unsigned held) {
    return app::PointerEvent{{0, 0}, {from.screen.x + dx, from.screen.y + dy}, held, 0};
  };
  // A tap (press and release at once) and then the pointer going away: nothing moves.
  Down(kNoButton);
  Up(kNoButton);
  core_->FormMouseMove(at(100, 0, kHeldNone));
  EXPECT_EQ(port_.systemMoves, 0) << "a click on the face hands nothing to the window system";
  EXPECT_EQ(port_.moves.size(), moves);
  EXPECT_EQ(port_.grabs, 0);

  // Held, short of the drag distance: still nothing; then past it: the window system's move, from the press.
  Down(kNoButton);
  // Offsets (4, 5) stay below the drag threshold and (6, 5) pass it. The core then hands one move
  // to the window system and keeps no grab of its own.
  core_->FormMouseMove(at(4, 5, kHeldLeft));
  EXPECT_EQ(port_.systemMoves, 0);
  core_->FormMouseMove(at(6, 5, kHeldLeft));
  EXPECT_EQ(port_.systemMoves, 1);
  EXPECT_EQ(port_.grabs, 0) << "the pointer is the window system's now";
  // The window system usually keeps this release, but when it reaches the window the core cancels
  // the system move.
  core_->FormMouseUp(MouseButton::Left, at(6, 5, kHeldNone));
  EXPECT_EQ(port_.cancels, 1) << "a release that reached the window ends the move";
  // A move whose release the window system kept: the next press starts afresh.
  Down(kNoButton);
  // A second system move starts; its release is never delivered. The next press and release must
  // then start from a clean state, so no third move and no grab follow.
  core_->FormMouseMove(at(20, 0, kHeldLeft));
  EXPECT_EQ(port_.systemMoves, 2);
  Down(kNoButton);
  Up(kNoButton);
  EXPECT_EQ(port_.systemMoves, 2);
  EXPECT_EQ(port_.grabs, 0);

  // Without a move from the window system the window follows the pointer 1:1 until the release.
  port_.systemMove = false;
  // With system moves off, the core moves the window itself. The window keeps the press's offset:
  // 30, 20 after the move, and 35, -5 at the release, which the release itself applies. After the
  // release further moves leave the window where it is.
  const Point start = port_.position;
  Down(kNoButton);
  core_->FormMouseMove(at(30, 20, kHeldLeft));
  EXPECT_EQ(port_.position, (Point{start.x + 30, start.y + 20}));
  core_->FormMouseUp(MouseButton::Left, at(35, -5, kHeldNone));
  EXPECT_EQ(port_.position, (Point{start.x + 35, start.y - 5}));
  EXPECT_EQ(port_.grabs, 0);
  core_->FormMouseMove(At({5, 5}, kHeldNone));
  EXPECT_EQ(port_.position, (Point{start.x + 35, start.y - 5})) << "the move ends with the release";
  EXPECT_EQ(core_->Calc().CopyText(), "0");
}

// A right press opens the main menu at the pointer's screen position, Inside(0) plus the window's
// (100, 50). Ctrl with it opens the debug menu, and the middle button opens nothing. A right press
// on a button neither presses it nor enters its digit.
TEST_F(CoreTest, RightPressOpensTheMenuAndCtrlTheDebugMenu) {
  Start();
  Down(Inside(0), MouseButton::Right, kHeldRight);
  Up(Inside(0), MouseButton::Right);
  Down({20, 20}, MouseButton::Right, kHeldRight, kCtrl);
  Up({20, 20}, MouseButton::Right);
  Down({20, 20}, MouseButton::Middle, app::kHeldMiddle);
  Up({20, 20}, MouseButton::Middle);
  ASSERT_EQ(port_.popups.size(), 2u);
  EXPECT_EQ(port_.popups[0].menu, app::MenuId::Main);
  EXPECT_EQ(port_.popups[0].at, (Point{Inside(0).x + 100, Inside(0).y + 50}));
  EXPECT_EQ(port_.popups[1].menu, app::MenuId::Debug);
  EXPECT_EQ(State(1), kNormal);
  EXPECT_EQ(core_->Calc().CopyText(), "0");
}

TEST_F(CoreTest, HoverHighlightsTheButtonUnderThePointer) {
  Start({.hover = true});
  // Stopped first, so that `timerRunning[0]` below shows only whether hover itself restarted the
  // timer.
  port_.StopTimer(app::TimerId::DisplayUpdate);
  Move(Inside(0), kHeldNone);
  EXPECT_EQ(State(1), kHover);
  EXPECT_TRUE(port_.timerRunning[0]);
  Move(Inside(1), kHeldNone);
  EXPECT_EQ(State(1), kNormal);
  EXPECT_EQ(State(17), kHover);
  // Leaving the button area clears the highlight and stops the timer again, since there is nothing
  // to watch.
  Move({5, 30}, kHeldNone);  // on the face, outside the button area
  EXPECT_EQ(State(17), kNormal);
  EXPECT_FALSE(port_.timerRunning[0]);
  // Leaving the window shows no move: the timer finds the pointer gone.
  Move(Inside(2), kHeldNone);
  // With no move event for leaving, the timer asks the port for the pointer's screen position.
  // (+100, +60) is inside the 200-wide window, so the highlight stays; (+200, +60) is past its
  // right edge, so the highlight goes and the timer stops.
  port_.pointer = {port_.position.x + 100, port_.position.y + 60};
  core_->OnTimer(app::TimerId::DisplayUpdate);
  EXPECT_EQ(State(21), kHover) << "the pointer is still over the window";
  port_.pointer = {port_.position.x + 200, port_.position.y + 60};
  core_->OnTimer(app::TimerId::DisplayUpdate);
  EXPECT_EQ(State(21), kNormal);
  EXPECT_FALSE(port_.timerRunning[0]);
}

// Without hover in the skin, pointer moves change no state and cause no repaint.
TEST_F(CoreTest, WithoutHoverMovesChangeNothing) {
  Start();
  Move(Inside(0), kHeldNone);
  Move(kNoButton, kHeldNone);
  EXPECT_EQ(State(1), kNormal);
  EXPECT_TRUE(port_.presented.empty());
}

// Ctrl+V and the menu item paste the clipboard's number as an entry; other
// text only beeps.
TEST_F(CoreTest, PasteTakesTheClipboardsNumber) {
  TCalcForm& core = Start();
  struct Case {
    const char* clipboard;
    const char* shows;
    int beeps;
  };
  // Spaces around the text and the digit group comma are dropped, leaving "-12345.5". The escaped
  // second text is taken as "123". Text that is no number, an empty clipboard, and nine digits on
  // an eight-digit display each beep once and leave the entry as it was.
  for (const Case& c : std::initializer_list<Case>{{" -12,345.5 ", "-12345.5", 0},
                                                   {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", "123", 0},
                                                   {"abc", "123", 1},
                                                   {"", "123", 1},
                                                   {"123456789", "123", 1}}) {  // nine digits on an eight-digit display
    port_.clipboard = c.clipboard;
    const int beeps = port_.standardBeeps;
    Key('V', 0x16, kCtrl);
    EXPECT_EQ(core.Calc().State().inputLetter, c.shows) << c.clipboard;
    EXPECT_EQ(port_.standardBeeps - beeps, c.beeps) << c.clipboard;
  }
  // An operator takes the pasted number.
  port_.clipboard = "41";
  // Pasted through the menu item this time. The pasted 41 acts as a typed operand: 41 + 1 = 42.
  core.RunCommand(core.Menus().PasteItem());
  Key(app::kVkOther, '+', app::kShift);
  Key('1', '1');
  Key(app::kVkReturn, '\r');
  EXPECT_EQ(core.Calc().CopyText(), "42");
}

// A number wider than the new skin's display is shown as a result of that
// skin would be, never cut.
TEST_F(CoreTest, ASkinSwitchRefitsTheNumber) {
  TCalcForm& core = Start();
  // A ten-digit entry is set by hand because no fixture skin allows one.
  CalculatorState& s = core.Calc().State();
  s.inputLetter = "1234567890";  // an entry of a ten-digit skin; the fixture's have eight
  s.inputCount = 10;
  // Traced: 1234567890 × 10^-8 = 12.3456789, which rounds to the eight digits "12.345679" and sets
  // the overflow-round flag. The copied value is still the full number, so only the display is
  // refitted.
  core.RunCommand(core.Menus().SkinItem(1));
  EXPECT_EQ(s.inputLetter, "12.345679");  // scaled by 10^-8, eight digits
  EXPECT_TRUE(s.overflowRoundFlag);
  EXPECT_EQ(core.Calc().CopyText(), "1234567890");
}

// Slot 1's skin is 260 wide; both the window and the drawing surface take that width, and the
// check mark follows the slot.
TEST_F(CoreTest, TheSkinMenuSwitchesSkins) {
  TCalcForm& core = Start();
  core.RunCommand(core.Menus().SkinItem(1));
  EXPECT_EQ(port_.width, 260);
  EXPECT_EQ(core.Surface().Width(), 260);
  EXPECT_TRUE(core.Menus().SkinItem(1).checked);
  EXPECT_FALSE(core.Menus().SkinItem(0).checked);
  // A slot outside the catalogue loads nothing; the mark stays where it was.
  core.RunCommand(core.Menus().SkinItem(5));
  EXPECT_EQ(core.CurrentSlot(), 1);
  EXPECT_TRUE(core.Menus().SkinItem(1).checked);
  EXPECT_TRUE(port_.messages.empty());
}

// The sound output as the front ends make it: after the first frame.
class CountingSimple final : public sound::SimpleSoundPlayer {
 public:
  bool PlayImage(const std::uint8_t*, std::size_t) override { return ++plays, true; }
  void Purge() override {}
  int plays = 0;
};
// Sound UI that shows and beeps nothing.
struct QuietUi final : sound::SoundUi {
  void ErrorBeep() override {}
  void StandardBeep() override {}
  void ShowError(sound::SoundMessage) override {}
};
// Log writer that accepts every replacement without writing anywhere.
struct NoLog final : sound::LogFileWriter {
  bool Replace(std::string_view) override { return true; }
};

// The sound chain is built from real sound classes over a device that plays nothing. The core
// starts without sounds, so the priming asked for by start-up waits.
TEST_F(CoreTest, ThePrimingStartUpAskedForRunsOnceWhenTheSoundComes) {
  sound::NoWaveOut device;
  CountingSimple simple;
  sound::LoopHandoff handoff;
  QuietUi ui;
  NoLog log;
  sound::WavePlayer player(device, simple, handoff);
  sound::ButtonSounds sounds(player, simple, ui, log);

  TCalcForm& core = Start();
  ASSERT_TRUE(core.StartUpOk());
  // Attaching runs the waiting priming once for start-up and its first skin load together.
  // Attaching again does not repeat it, and each later skin load primes on its own.
  core.AttachSounds(&sounds);
  EXPECT_EQ(simple.plays, 1) << "start-up and its skin load prime once between them";
  core.AttachSounds(&sounds);
  EXPECT_EQ(simple.plays, 1) << "attached once";
  // From now on as before: each skin load primes.
  core.RunCommand(core.Menus().SkinItem(1));
  EXPECT_EQ(simple.plays, 2);
}

// Slot 1 of this archive is damaged. Picking it shows the load error once, loads slot 0 back, and
// leaves its check mark and 200-pixel width in place.
TEST_F(CoreTest, ADamagedSkinFromTheMenuBringsTheCurrentOneBack) {
  TCalcForm& core = Start({.damagedSlot = 1});
  core.RunCommand(core.Menus().SkinItem(1));
  ASSERT_EQ(port_.messages.size(), 1u);
  EXPECT_EQ(port_.messages[0].text, "必須画像の読み込みに失敗しました。(Err:-3)");
  EXPECT_EQ(core.CurrentSlot(), 0);
  EXPECT_TRUE(core.Menus().SkinItem(0).checked);
  EXPECT_EQ(port_.width, 200);
  Click(Inside(0));
  EXPECT_EQ(core.Calc().CopyText(), "1") << "the window still works";
}

struct FallbackCase {
  const char* what;
  const char* settings;
  // Options for the fixture archive that `Start` writes, such as a damaged slot.
  FixtureOptions archive;
  int slot;
};

class StartUpSkin : public CoreTest, public ::testing::WithParamInterface<FallbackCase> {};

// The stored slot is tried first, then the first slot that loads. The slot actually used is what
// shutdown saves, so a bad stored value does not survive the run.
TEST_P(StartUpSkin, FallsBackToTheFirstSkinThatLoads) {
  const FallbackCase& c = GetParam();
  WriteSettings(c.settings);
  TCalcForm& core = Start(c.archive);
  ASSERT_TRUE(core.StartUpOk());
  EXPECT_EQ(core.CurrentSlot(), c.slot);
  EXPECT_FALSE(core.PlainFace());
  core.Shutdown();
  EXPECT_NE(Settings().find("skin=" + std::to_string(c.slot)), std::string::npos) << Settings();
}

// 99 is beyond the catalogue and a damaged 1 falls back to 0. A damaged 0 falls forward to 1, the
// first slot that loads. A good stored 1 is kept.
INSTANTIATE_TEST_SUITE_P(Skins, StartUpSkin,
                         ::testing::Values(FallbackCase{"beyond the catalogue", "[General]\nskin=99\n", {}, 0},
                                           FallbackCase{"damaged", "[General]\nskin=1\n", {.damagedSlot = 1}, 0},
                                           FallbackCase{"first damaged", "[General]\nskin=0\n", {.damagedSlot = 0}, 1},
                                           FallbackCase{"stored and loading", "[General]\nskin=1\n", {}, 1}));

// When no skin loads, start-up still succeeds with a plain face. The face shows the load error at
// the initial window size. The first pixel's fourth byte is 255, and the right-click menu, keys,
// clicks and the quit item all still work.
TEST_F(CoreTest, NoSkinThatLoadsGivesAPlainFaceWithAWorkingMenu) {
  TCalcForm& core = Start({.damageAll = true});
  ASSERT_TRUE(core.StartUpOk());
  EXPECT_TRUE(core.PlainFace());
  EXPECT_EQ(core.FaceText(), "必須画像の読み込みに失敗しました。(Err:-3)");
  EXPECT_EQ(port_.width, app::kInitialWidth);
  EXPECT_EQ(port_.height, app::kInitialHeight);
  const std::uint8_t* p = core.Surface().Pixels();
  EXPECT_EQ(p[3], 255) << "the face is opaque";
  Down({10, 10}, MouseButton::Right, kHeldRight);
  EXPECT_EQ(port_.popups.size(), 1u);
  Key('1', '1');
  Click({20, 20});
  core.RunCommand(core.Menus().QuitItem());
  EXPECT_EQ(port_.closes, 1);
}

TEST_F(CoreTest, APositionOffEveryScreenIsBroughtBack) {
  // Both coordinates lie off any screen the port reports. The core brings the window to x 0, and y
  // is pulled in so that the window's 120-pixel height ends at 1024.
  WriteSettings("[Status]\nFormLeft=-5000\nFormTop=99999\n");
  Start();
  EXPECT_EQ(port_.position, (Point{0, 1024 - 120}));
}

TEST_F(CoreTest, TheJournalWindowFollowsTheTape) {
  TCalcForm& core = Start();
  for (const char* keys : {"1+1="}) {
    // The tape is built from characters alone, with no bound key, so only the character path feeds
    // it.
    for (const char* k = keys; *k; ++k) Key(app::kVkOther, *k);
  }
  // Ctrl+J opens the journal to the right of the window, 100 + 200 + the gap, at the window's top.
  // It shows the tape so far as tab-separated operator and number lines. Focus goes back to the
  // calculator once.
  Key('J', 0x0A, kCtrl);
  ASSERT_TRUE(port_.journalOpen);
  EXPECT_TRUE(core.JournalOpen());
  EXPECT_TRUE(core.Menus().JournalItem().checked);
  EXPECT_EQ(port_.journalAt, (Point{100 + 200 + app::kJournalGap, 50}));
  EXPECT_EQ(port_.journal, (std::vector<std::string>{"\t1", "+\t1", "=\t2"}));
  EXPECT_EQ(port_.focusMain, 1) << "the calculator keeps the keyboard";
  Key(app::kVkOther, '+');
  Key(app::kVkOther, '1');
  Key(app::kVkReturn, '\r');
  // Two more lines, "+\t1" and "=\t3", make five.
  EXPECT_EQ(port_.journal.size(), 5u);
  EXPECT_EQ(port_.journal.back(), "=\t3");
  Key(app::kVkEscape, 0x1B);  // All clear empties both
  EXPECT_TRUE(port_.journal.empty());
  EXPECT_TRUE(core.Calc().GetJournal().Lines().empty());
  // Closing the window through the menu clears its mark, but the calculator keeps recording: after
  // 1 and + the tape has one line.
  core.RunCommand(core.Menus().JournalItem());
  EXPECT_FALSE(port_.journalOpen);
  EXPECT_FALSE(core.Menus().JournalItem().checked);
  Key('1', '1');
  Key(app::kVkOther, '+');
  EXPECT_EQ(core.Calc().GetJournal().Lines().size(), 1u) << "the tape goes on with the window closed";
  // The journal goes with the main window.
  core.journalMIClick();
  ASSERT_TRUE(port_.journalOpen);
  core.Shutdown();
  EXPECT_FALSE(port_.journalOpen);
}

TEST_F(CoreTest, AClickIntoTheJournalHandsTheKeysBackASecondLater) {
  TCalcForm& core = Start();
  core.journalMIClick();
  const int given = port_.focusMain;
  // Activating the journal starts a delayed hand-back of the keys. The timer firing focuses the
  // calculator once more and stops the timer. A deactivation before it fires stops the timer with
  // no hand-back.
  core.JournalFormActivate();
  EXPECT_TRUE(port_.timerRunning[static_cast<int>(app::TimerId::JournalDeactivate)]);
  core.OnTimer(app::TimerId::JournalDeactivate);
  EXPECT_EQ(port_.focusMain, given + 1);
  EXPECT_FALSE(port_.timerRunning[static_cast<int>(app::TimerId::JournalDeactivate)]);
  core.JournalFormActivate();
  core.JournalFormDeactivate();  // the user went elsewhere first
  EXPECT_FALSE(port_.timerRunning[static_cast<int>(app::TimerId::JournalDeactivate)]);
}

// Caption, client size, the name and version texts and their boxes, the OK button and the picture
// all come from the fixture's dialog layout. A notice the layout leaves empty is an empty string.
TEST_F(CoreTest, TheAboutDialogComesFromTheLayout) {
  TCalcForm& core = Start();
  core.RunCommand(core.Menus().AboutItem());
  ASSERT_EQ(port_.abouts, 1);
  const app::AboutDialog& d = port_.about;
  EXPECT_EQ(d.caption, "バージョン情報");
  EXPECT_EQ(d.clientWidth, kAboutWidth);
  EXPECT_EQ(d.clientHeight, kAboutHeight);
  EXPECT_EQ(d.name.text, kAboutName);
  EXPECT_EQ(d.name.bounds, (Rect{kAboutNameLeft, kAboutNameTop, kAboutNameLeft + kAboutNameWidth,
                                 kAboutNameTop + kAboutNameHeight}));
  EXPECT_EQ(d.version.text, kAboutVersion) << "Shift-JIS in the archive, UTF-8 on the screen";
  EXPECT_EQ(d.notice1.text, "");
  EXPECT_EQ(d.okBounds, (Rect{200, 110, 275, 135}));
  ASSERT_NE(d.picture, nullptr);
  EXPECT_EQ(d.picture->Width(), 16);
  EXPECT_EQ(d.pictureAt, (Point{kAboutPictureLeft, kAboutPictureTop}));
  EXPECT_TRUE(port_.messages.empty());
  // A dialog that cannot be built: the warning instead.
  port_.aboutBuilds = false;
  core.RunCommand(core.Menus().AboutItem());
  EXPECT_EQ(port_.warningBeeps, 1);
  ASSERT_EQ(port_.messages.size(), 1u);
  EXPECT_EQ(port_.messages[0].kind, skin::MessageKind::Warning);
  EXPECT_EQ(port_.messages[0].text, "バージョン情報ダイアログの構築に失敗しました。");
}

// An archive without the dialog's picture still starts, and the dialog opens with no picture and
// no message.
TEST_F(CoreTest, AMissingAboutPictureIsNoFailure) {
  TCalcForm& core = Start({.aboutPicture = false});
  ASSERT_TRUE(core.StartUpOk());
  core.RunCommand(core.Menus().AboutItem());
  EXPECT_EQ(port_.abouts, 1);
  EXPECT_EQ(port_.about.picture, nullptr);
  EXPECT_EQ(port_.about.name.text, kAboutName);
  EXPECT_TRUE(port_.messages.empty());
}

TEST_F(CoreTest, ButtonsHaveNamesAndAPressThatClicks) {
  TCalcForm& core = Start();
  struct Name {
    int code;
    const char* name;
  };
  // Each code has a spoken name in the interface language. Codes with no name of their own get a
  // generic name with their number.
  for (const Name& n : std::initializer_list<Name>{{kCodeDigit0, "0"},
                                                   {kCodeDigit7, "7"},
                                                   {kCodePoint, "小数点"},
                                                   {kCodeAdd, "足す"},
                                                   {kCodeSubtract, "引く"},
                                                   {kCodeMultiply, "掛ける"},
                                                   {kCodeDivide, "割る"},
                                                   {kCodeEquals, "イコール"},
                                                   {kCodeAllClear, "オールクリア"},
                                                   {kCodeClear, "クリア"},
                                                   {kCodeSquareRoot, "平方根"},
                                                   {kCodeSignChange, "符号反転"},
                                                   {kCodePercent, "パーセント"},
                                                   {kCodeMemoryAdd, "メモリー加算"},
                                                   {kCodeBackspace, "一文字削除"},
                                                   {kCodeZeros, "00"},
                                                   {kCodeHexA, "ボタン 10"},
                                                   {kCodeSpare47, "ボタン 47"}}) {
    EXPECT_EQ(core.ButtonName(n.code), n.name) << n.code;
  }
  // Clicking a button code presses and releases it as the pointer would. Code 7 is not on this
  // skin, so it does nothing. The two clicks on 1 give "11" and present button 0's rectangle twice
  // each.
  core.ClickButton(kCodeDigit1);
  core.ClickButton(kCodeDigit1);
  core.ClickButton(kCodeDigit7);  // not on this skin
  EXPECT_EQ(core.ShownNumber(), "11");
  EXPECT_EQ(std::count(port_.presented.begin(), port_.presented.end(), ButtonRect(0)), 4) << "pressed, normal, twice";
  core.ClickButton(kCodeAdd);
  core.ClickButton(kCodeDigit1);
  core.ClickButton(kCodeEquals);
  EXPECT_EQ(core.ShownNumber(), "12");
  // The memory indicator reads with the number, on a skin that shows one.
  core.Calc().State().memVal[0] = 3;
  EXPECT_EQ(core.ShownNumber(), "12 M");
  core.RunCommand(core.Menus().SkinItem(1));
  EXPECT_EQ(core.ShownNumber(), "12");
}

TEST_F(CoreTest, SettingsAreSavedAtShutdownAndReadAtTheNextStart) {
  {
    TCalcForm& core = Start();
    core.RunCommand(core.Menus().SkinItem(1));
    core.RunCommand(core.Menus().MuteItem());
    EXPECT_TRUE(core.Menus().MuteItem().checked);
    core.RunCommand(core.Menus().ClearOnRunItem());
    core.RunCommand(core.Menus().ClearOnRunItem());
    Key('1', '1');
    port_.position = {321, 123};
    EXPECT_TRUE(Settings().empty()) << "nothing is written before the autosave timer fires or the window closes";
    core.Shutdown();
    // A second `Shutdown` must not write or report again.
    core.Shutdown();  // once only
  }
  const std::string saved = Settings();
  for (const char* line : {"skin=1", "soundMute=1", "clearOnRun=0", "FormLeft=321", "FormTop=123", "inputLetter=1",
                           "journalData="}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " missing in\n" << saved;
  }
  // The first core is destroyed and the port replaced before a second start, so everything checked
  // below comes from the settings file.
  core_.reset();
  RecordingPort fresh;
  port_ = fresh;
  TCalcForm& core = Start();
  EXPECT_EQ(core.CurrentSlot(), 1);
  EXPECT_TRUE(core.Menus().MuteItem().checked);
  EXPECT_TRUE(core.SoundMute());
  EXPECT_EQ(core.Calc().CopyText(), "1");
  EXPECT_EQ(port_.position, (Point{321, 123}));
}

// ---- the interface's language ----

std::string Caption(const TCalcForm& core, const char* name) { return core.Menus().Find(name)->caption; }

TEST_F(CoreTest, AnEnglishLocaleGivesEnglishMenusDialogsAndNames) {
  // The locale alone picks English here, since no settings file holds a language.
  locale_.lang = "en_US.UTF-8";
  TCalcForm& core = Start({.englishName = "First"});
  EXPECT_EQ(core.InterfaceLanguage(), app::Language::English);
  EXPECT_EQ(Caption(core, "AboutMI"), "&About Vistello...");
  EXPECT_EQ(Caption(core, "CopyPP"), "&Copy Value");
  EXPECT_EQ(Caption(core, "QuitPP"), "&Quit");
  EXPECT_EQ(Caption(core, "SndMuteMI"), "&Mute Sounds");
  // A skin with an English name shows it with its access key first. A skin without one keeps the
  // catalogue name.
  EXPECT_EQ(Caption(core, "Skin0"), "&0 First");
  EXPECT_EQ(Caption(core, "Skin1"), "&1 Beta") << "a skin without an English name keeps its own";
  EXPECT_TRUE(core.Menus().Find("LangAutoMI")->checked);
  core.RunCommand(core.Menus().AboutItem());
  EXPECT_EQ(port_.about.caption, "About Vistello");
  EXPECT_EQ(core.ButtonName(kCodeAdd), "Plus");
  // `Tr` takes no language, yet answers in English here, so the core's choice of language reaches
  // it.
  EXPECT_EQ(app::Tr(app::TextId::ErrorCaption), "Error");
}

TEST_F(CoreTest, TheSettingsKeyOverridesTheLocaleAndIsKept) {
  // Each row stores a language setting against a locale. "en" and "ja" override the locale and
  // "auto" follows it. An unknown value behaves as auto and is saved back as "auto".
  struct Row {
    const char* stored;
    const char* lang;
    app::Language want;
    const char* saved;
  };
  const Row rows[] = {
      {"en", "ja_JP.UTF-8", app::Language::English, "Language=en"},
      {"ja", "en_US.UTF-8", app::Language::Japanese, "Language=ja"},
      {"auto", "en_US.UTF-8", app::Language::English, "Language=auto"},
      {"klingon", "ja_JP.UTF-8", app::Language::Japanese, "Language=auto"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    // A new settings file and a new core per row, so no row sees the previous row's language.
    WriteSettings(std::string("[General]\nLanguage=") + r.stored + "\n");
    locale_.lang = r.lang;
    TCalcForm& core = Start();
    EXPECT_EQ(core.InterfaceLanguage(), r.want);
    core.Shutdown();
    core_.reset();
    EXPECT_NE(Settings().find(r.saved), std::string::npos) << Settings();
  }
}

// Picking English rebuilds the menus at once, seen in the port's menu-change count. Captions, skin
// names, button names, the dialog and its failure warning all switch.
TEST_F(CoreTest, TheLanguageItemSwitchesAtOnceAndIsSaved) {
  locale_.lang = "ja_JP.UTF-8";
  TCalcForm& core = Start({.englishName = "First"});
  EXPECT_EQ(Caption(core, "AboutMI"), "バージョン情報...(&A)");
  EXPECT_EQ(Caption(core, "Skin0"), "Alpha(&0)");
  EXPECT_EQ(Caption(core, "LanguageMI"), "言語(&L)");
  const int changes = port_.menuChanges;
  core.RunCommand(*core.Menus().Find("LangEnMI"));
  EXPECT_GT(port_.menuChanges, changes);
  EXPECT_EQ(Caption(core, "AboutMI"), "&About Vistello...");
  EXPECT_EQ(Caption(core, "Skin0"), "&0 First");
  EXPECT_EQ(Caption(core, "LanguageMI"), "&Language");
  EXPECT_TRUE(core.Menus().Find("LangEnMI")->checked);
  EXPECT_FALSE(core.Menus().Find("LangAutoMI")->checked);
  EXPECT_EQ(core.ButtonName(kCodeEquals), "Equals");
  core.RunCommand(core.Menus().AboutItem());
  EXPECT_EQ(port_.about.caption, "About Vistello");
  port_.aboutBuilds = false;
  core.RunCommand(core.Menus().AboutItem());
  ASSERT_EQ(port_.messages.size(), 1u);
  EXPECT_EQ(port_.messages[0].text, "The About dialog could not be built.");

  // Auto goes back to the locale's Japanese. English is then picked once more so that shutdown has
  // a non-default value to save.
  core.RunCommand(*core.Menus().Find("LangAutoMI"));
  EXPECT_EQ(core.InterfaceLanguage(), app::Language::Japanese) << "auto: the locale's language again";
  EXPECT_EQ(Caption(core, "AboutMI"), "バージョン情報...(&A)");
  core.RunCommand(*core.Menus().Find("LangEnMI"));
  core.Shutdown();
  EXPECT_NE(Settings().find("Language=en"), std::string::npos) << Settings();
}

// The same missing-archive start as above under an English locale: the message still names the
// archive beside the program and the code (3).
TEST_F(CoreTest, AFailedStartUpInEnglishNamesTheArchive) {
  app::ShellOptions shell;
  shell.programFile = (dir_ / "Vistello").string();
  shell.places.fileName = "Vistello.ini";
  shell.places.programDir = dir_.string();
  shell.locale.lang = "en_GB.UTF-8";
  TCalcForm core(port_, lock_, shell);
  EXPECT_FALSE(core.StartUpOk());
  ASSERT_EQ(port_.messages.size(), 1u);
  EXPECT_NE(port_.messages[0].text.find("DOVEDORA.brsc"), std::string::npos) << port_.messages[0].text;
  EXPECT_NE(port_.messages[0].text.find("(3)"), std::string::npos) << port_.messages[0].text;
}

// On a plain face, a language change redraws the face text in the new language and presents it
// again.
TEST_F(CoreTest, ThePlainFaceSpeaksTheNewLanguage) {
  TCalcForm& core = Start({.damageAll = true});
  ASSERT_TRUE(core.PlainFace());
  EXPECT_EQ(core.FaceText(), "必須画像の読み込みに失敗しました。(Err:-3)");
  core.RunCommand(*core.Menus().Find("LangEnMI"));
  EXPECT_EQ(core.FaceText(), "A required picture could not be loaded. (Err:-3)");
  EXPECT_FALSE(port_.presented.empty()) << "the face is shown again with its new words";
}

// ---- the user's own skins ----

class UserSkinsTest : public CoreTest {
 protected:
  // The program's archive has the journal; the user's has none, so the menu
  // tells which one start-up took.
  TCalcForm& StartWithUser(const std::string& userPath) {
    // The program's own archive has a damaged slot 1 and the journal. Whether slot 1 loads and
    // whether the journal item shows tell which archive start-up took.
    WriteArchive({.damagedSlot = 1});
    app::ShellOptions shell;
    shell.programFile = (dir_ / "Vistello").string();
    shell.places.fileName = "Vistello.ini";
    shell.places.programDir = dir_.string();
    shell.userArchive.path = userPath;
    ::testing::internal::CaptureStderr();
    // Standard error is captured around construction only, because start-up writes its note about
    // the user's archive there.
    core_ = std::make_unique<TCalcForm>(port_, lock_, shell);
    stderr_ = ::testing::internal::GetCapturedStderr();
    return *core_;
  }
  void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string stderr_;
};

// A user archive that loads replaces the program's own: the journal item is hidden, as that
// archive has none. Nothing is shown or logged, and slot 1 loads from it although the program's
// slot 1 is damaged.
TEST_F(UserSkinsTest, AUsableUserArchiveIsReadInsteadOfTheProgramsOwn) {
  WriteFile(dir_ / "mine.brsc", BuildFixtureArchive({.journal = false}));
  TCalcForm& core = StartWithUser((dir_ / "mine.brsc").string());
  ASSERT_TRUE(core.StartUpOk());
  EXPECT_FALSE(core.Menus().JournalItem().visible);
  EXPECT_TRUE(port_.messages.empty());
  EXPECT_EQ(stderr_, "");
  // Later skin loads read the same archive: its slot 1 is intact, the program's is not.
  core.RunCommand(core.Menus().SkinItem(1));
  EXPECT_EQ(core.CurrentSlot(), 1);
  EXPECT_TRUE(port_.messages.empty());
}

TEST_F(UserSkinsTest, AnUnusableUserArchiveIsReportedAndTheProgramsOwnUsed) {
  // An archive with only the skin type and no initialization data, used as the third unusable
  // case.
  ArchiveWriter noInit(ArchiveWriterOptions{});
  noInit.AddType(skin::kTypeSkin);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;  // none: no file
    const char* english;
    const char* japanese;
  };
  const Case cases[] = {
      {"missing", {}, "the archive file does not exist", "ファイルがありません。"},
      {"not an archive", std::vector<std::uint8_t>(500, 0x41), "not a valid archive", "スキンファイルの形式ではありません。"},
      {"no initialization data", noInit.Build(), "The application could not be initialized",
       "アプリケーションの初期化に失敗しました。(3)"},
  };
  // Each case rebuilds the core over a fresh file. A bad user archive gives one warning: the fixed
  // text, the path, and the reason in Japanese. It also logs one line in English, and start-up
  // then goes on with the program's own archive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path user = dir_ / "mine.brsc";
    fs::remove(user);
    if (!c.bytes.empty()) WriteFile(user, c.bytes);
    port_.messages.clear();
    TCalcForm& core = StartWithUser(user.string());
    ASSERT_TRUE(core.StartUpOk());
    EXPECT_TRUE(core.Menus().JournalItem().visible) << "the program's own archive";
    ASSERT_EQ(port_.messages.size(), 1u);
    EXPECT_EQ(port_.messages[0].kind, skin::MessageKind::Warning);
    EXPECT_EQ(port_.messages[0].text,
              std::string(app::Text(app::Language::Japanese, app::TextId::UserSkinsUnusable)) + "\n" + user.string() + "\n" + c.japanese);
    // `rfind` at position 0 returning 0 checks that the captured text starts with this prefix.
    EXPECT_EQ(stderr_.rfind("vistello: skins " + user.string() + ": " + c.english, 0), 0u) << stderr_;
    EXPECT_NE(stderr_.find("; using the program's own skins\n"), std::string::npos) << stderr_;
    core_.reset();
  }
}

// With no named file the data folder's archive is used only when it exists. A trailing slash on
// the folder does not double the separator, and an empty folder gives no path.
TEST(CommandLineTest, UserArchiveIsTheNamedFileElseTheDataFolders) {
  const fs::path dir = fs::path(VISTELLO_TEST_TMP) / ("data-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EQ(app::UserArchiveFor({}, dir.string()).path, "") << "no file there: none";
  std::ofstream(dir / "DOVEDORA.brsc") << "x";
  EXPECT_EQ(app::UserArchiveFor({}, dir.string()).path, dir.string() + "/DOVEDORA.brsc");
  EXPECT_EQ(app::UserArchiveFor({}, dir.string() + "/").path, dir.string() + "/DOVEDORA.brsc");
  // A named file is returned even though it does not exist.
  EXPECT_EQ(app::UserArchiveFor({.skinsFile = "/no/such.brsc", .offending = ""}, dir.string()).path, "/no/such.brsc")
      << "a named file is tried even when missing, so that the mistake is reported";
  EXPECT_EQ(app::UserArchiveFor({}, "").path, "");
  fs::remove_all(dir);
}

TEST_F(CoreTest, AChangeIsSavedShortlyAfterAndNothingWhenNothingChanged) {
  TCalcForm& core = Start();
  // A minute with no change writes no file.
  Elapse(60000);
  EXPECT_FALSE(fs::exists(dir_ / "Vistello.ini")) << "nothing changed, nothing written";

  // A change is saved after 2000 ms with no further change: 1999 ms is not enough, one more is.
  Key('1', '1');
  Elapse(1999);
  EXPECT_FALSE(fs::exists(dir_ / "Vistello.ini")) << "written before the quiet spell was over";
  Elapse(1);
  EXPECT_NE(Settings().find("inputLetter=1"), std::string::npos) << Settings();

  // Typing on without a pause is saved within five seconds of the first key.
  Elapse(5000);
  for (int i = 0; i < 9; ++i) {
    Key('1', '1');
    Elapse(600);
  }
  EXPECT_NE(Settings().find("inputLetter=11111111"), std::string::npos) << Settings();

  // A command that changes nothing (copy) writes nothing; a window moved by the user does.
  Elapse(10000);
  // The file is deleted so that any write at all would make it reappear.
  fs::remove(dir_ / "Vistello.ini");
  Key('C', 0, kCtrl);
  Elapse(10000);
  EXPECT_FALSE(fs::exists(dir_ / "Vistello.ini"));
  // A move made by the user counts as a change once the core is told through `FormMoved`.
  port_.position = {300, 200};
  core.FormMoved();
  Elapse(2000);
  EXPECT_NE(Settings().find("FormLeft=300"), std::string::npos) << Settings();

  // A menu option and a skin are saved the same way.
  core.RunCommand(*core.Menus().Find("SndMuteMI"));
  core.RunCommand(*core.Menus().Find("Skin1"));
  Elapse(2000);
  EXPECT_NE(Settings().find("soundMute=1"), std::string::npos) << Settings();
  EXPECT_NE(Settings().find("skin=1"), std::string::npos) << Settings();
}

// While a button is held down the autosave waits, even past its delay. After the release the next
// deadline writes the file, and no grab is left.
TEST_F(CoreTest, NoAutosaveInTheMiddleOfAPress) {
  Start();
  Key('1', '1');
  Down(Inside(1));
  Elapse(3000);
  EXPECT_FALSE(fs::exists(dir_ / "Vistello.ini")) << "saved while a button was held";
  Up(Inside(1));
  Elapse(3000);
  EXPECT_TRUE(fs::exists(dir_ / "Vistello.ini"));
  EXPECT_EQ(port_.grabs, 0);
}

TEST_F(CoreTest, NothingIsSavedAutomaticallyAfterShutdownOrAFailedStart) {
  // After `Shutdown` the autosave timer is stopped. Firing it by hand, typing and waiting ten
  // seconds all write nothing.
  TCalcForm& core = Start();
  Key('1', '1');
  core.Shutdown();
  EXPECT_FALSE(port_.timerRunning[static_cast<int>(app::TimerId::Autosave)]);
  fs::remove(dir_ / "Vistello.ini");
  core.OnTimer(app::TimerId::Autosave);
  Key('1', '1');
  Elapse(10000);
  EXPECT_FALSE(fs::exists(dir_ / "Vistello.ini"));
}

TEST_F(CoreTest, ASaveThatFailsIsToldOnceAndTheProgramGoesOn) {
  Start();
  // The first core only makes sure the archive exists; it is destroyed before the core under test
  // is built.
  core_.reset();
  // Folders that cannot take a file, even for the superuser: one does not
  // exist, the other cannot be made under a plain file.
  const std::string programDir = (dir_ / "gone").string();
  // A plain file named `blocker`, so that a folder below it can never be created.
  std::ofstream(dir_ / "blocker") << "x";
  userDir_ = (dir_ / "blocker" / "vistello").string();
  app::ShellOptions shell;
  shell.programFile = (dir_ / "Vistello").string();
  // The settings are written to the program folder or the user folder; both fail here.
  shell.places = {"Vistello.ini", programDir, userDir_, ""};
  shell.clock = [this] { return now_; };
  port_ = RecordingPort{};
  port_.clock = &now_;
  core_ = std::make_unique<TCalcForm>(port_, lock_, shell);
  ASSERT_TRUE(core_->StartUpOk());
  port_.visible = true;
  core_->FormShow();

  // The first failed save shows one warning naming both folders, with one warning beep.
  Key('1', '1');
  Elapse(2000);
  ASSERT_EQ(port_.messages.size(), 1u);
  EXPECT_EQ(port_.messages[0].kind, skin::MessageKind::Warning);
  EXPECT_EQ(port_.messages[0].text, "設定を保存できませんでした。次のフォルダーに書き込めません:\n" + programDir + "\n" + userDir_);
  EXPECT_EQ(port_.warningBeeps, 1);
  // The calculator works on; later failures say nothing more, the quit included.
  Key('+', '+');
  Key('1', '1');
  Key(app::kVkReturn, '=');
  EXPECT_EQ(core_->Calc().CopyText(), "2");
  Elapse(10000);
  core_->Shutdown();
  EXPECT_EQ(port_.messages.size(), 1u);
  EXPECT_FALSE(fs::exists(programDir));
  EXPECT_FALSE(fs::exists(userDir_));
}

TEST_F(CoreTest, ASaveFailingAtTheEndIsToldThenButNotWhenTheDesktopEndsTheProgram) {
  // The way the program ends decides whether a failed final save is reported. A quit shows the
  // message; an ending session or a lost display shows nothing.
  struct Row {
    TCalcForm::Ending ending;
    std::size_t messages;
  };
  for (const Row row : {Row{TCalcForm::Ending::Quit, 1}, Row{TCalcForm::Ending::Session, 0},
                        Row{TCalcForm::Ending::LostDisplay, 0}}) {
    SCOPED_TRACE(static_cast<int>(row.ending));
    core_.reset();
    port_ = RecordingPort{};
    app::ShellOptions shell;
    shell.programFile = (dir_ / "Vistello").string();
    if (!fs::exists(dir_ / "Vistello")) WriteArchive();
    // The program folder does not exist and the user folder is empty, so the final save always
    // fails.
    shell.places = {"Vistello.ini", (dir_ / "gone").string(), "", ""};
    core_ = std::make_unique<TCalcForm>(port_, lock_, shell);
    port_.visible = true;
    core_->FormShow();
    core_->Shutdown(row.ending);
    EXPECT_EQ(port_.messages.size(), row.messages);
    if (row.messages == 1) {
      EXPECT_NE(port_.messages[0].text.find((dir_ / "gone").string()), std::string::npos);
    }
  }
}

TEST_F(CoreTest, EveryChangeOfTheShownNumberIsAnnouncedOnce) {
  // Traced: 1 then 1 announce "1" and "11". `+` leaves 11 shown, so it announces nothing. 1
  // announces "1" and = announces "12", and the unbound 7 adds nothing. All clear announces "0".
  TCalcForm& core = Start();
  // 1, 1, +, 1, =: "+" leaves 11 shown; a key bound to nothing and a
  // refused "=" after an error would change nothing either.
  for (int ch : {'1', '1', '+', '1', '='}) Key(app::kVkOther, ch);
  Key('7', '7');
  EXPECT_EQ(port_.announced, (std::vector<std::string>{"1", "11", "1", "12"}));
  EXPECT_EQ(core.ShownNumber(), "12");
  core.ClickButton(kCodeAllClear);
  EXPECT_EQ(port_.announced.back(), "0");
  // A skin switch rebuilds the display; the number it shows stays.
  const std::size_t before = port_.announced.size();
  core.RunCommand(core.Menus().SkinItem(0));
  EXPECT_EQ(port_.announced.size(), before);
}

// The menu key and Shift+F10 open the main menu at the display's bottom-left corner in screen
// coordinates. They also use up the key. F10 alone, Shift+Alt+F10 and Ctrl with the menu key open
// nothing.
TEST_F(CoreTest, TheMenuKeyAndShiftF10OpenTheMenuAtTheDisplay) {
  Start();
  port_.position = {300, 200};
  const Point at{300 + kDisplayX, 200 + kDisplayY + kDisplayHeight};
  struct Stroke {
    int key;
    unsigned shift;
    bool opens;
  };
  for (const Stroke& s : std::initializer_list<Stroke>{{app::kVkApps, 0, true},
                                                       {app::kVkF10, kShift, true},
                                                       {app::kVkF10, 0, false},
                                                       {app::kVkF10, kShift | app::kAlt, false},
                                                       {app::kVkApps, kCtrl, false}}) {
    port_.popups.clear();
    int key = s.key;
    core_->FormKeyDown(key, s.shift);
    ASSERT_EQ(port_.popups.size(), s.opens ? 1u : 0u) << s.key << " " << s.shift;
    if (!s.opens) continue;
    EXPECT_EQ(key, 0) << "the key is used up";
    EXPECT_EQ(port_.popups[0].menu, app::MenuId::Main);
    EXPECT_EQ(port_.popups[0].at, at);
  }
}

// A trailing "(&X)" is cut off the name and gives X as the access key. An "&" inside the text is
// dropped and the character after it becomes the key. "&&" stands for one "&", and a trailing "&"
// is kept as text with no key.
TEST(CaptionText, NamesAndAccessKeysApart) {
  struct Row {
    const char* caption;
    const char* name;
    const char* key;
  };
  for (const Row& r : std::initializer_list<Row>{{"バージョン情報...(&A)", "バージョン情報...", "A"},
                                                 {"終了(&X)", "終了", "X"},
                                                 {"Skin&0", "Skin0", "0"},
                                                 {"Skin10(&A)", "Skin10", "A"},
                                                 {"(&4)", "", "4"},
                                                 {"R&&B(&R)", "R&B", "R"},
                                                 {"R&&B", "R&B", ""},
                                                 {"plain", "plain", ""},
                                                 {"trailing&", "trailing&", ""},
                                                 {"", "", ""}}) {
    EXPECT_EQ(app::CaptionName(r.caption), r.name) << r.caption;
    EXPECT_EQ(app::CaptionAccessKey(r.caption), r.key) << r.caption;
  }
}

// Key names come first, then the characters a button takes. A code the skin lacks, or -1, gives an
// empty list. A character byte 0x80 has no name, while 0xB1 has one.
TEST_F(CoreTest, ButtonsKnowTheKeysThatPressThem) {
  TCalcForm& core = Start();
  EXPECT_EQ(app::ButtonKeyNames(core.Loader(), kCodeDigit1), (std::vector<std::string>{"Left", "1"}));
  EXPECT_EQ(app::ButtonKeyNames(core.Loader(), kCodeEquals), (std::vector<std::string>{"Enter", "="}));
  EXPECT_EQ(app::ButtonKeyNames(core.Loader(), kCodeAllClear), (std::vector<std::string>{"Escape", "A"}));
  EXPECT_TRUE(app::ButtonKeyNames(core.Loader(), kCodeDigit7).empty());
  EXPECT_TRUE(app::ButtonKeyNames(core.Loader(), -1).empty());
  EXPECT_EQ(app::KeyCharName(0xB1), "ｱ");
  EXPECT_EQ(app::KeyCharName(0x80), "");
}

TEST_F(CoreTest, TheZoomScalesTheWindowItsPictureAndItsPointer) {
  TCalcForm& core = Start();
  port_.position = {200, 100};
  const int width = port_.width;
  const int height = port_.height;
  const app::SurfaceBuffer& surface = core.Surface();
  // The pixels at 100% are kept to compare with the zoomed picture, read 4 × width bytes to a row.
  const std::vector<std::uint8_t> before(surface.Pixels(), surface.Pixels() + surface.Stride() * height);
  const std::size_t moves = port_.moves.size();

  // Zooming to 200% doubles the window and surface but keeps the top-left corner where it was. The
  // check mark moves to the 200% item.
  core.RunCommand(core.Menus().ZoomItem(200));
  EXPECT_EQ(port_.width, 2 * width);
  EXPECT_EQ(port_.height, 2 * height);
  EXPECT_EQ(port_.position, (Point{200, 100})) << "the top-left corner stays";
  EXPECT_GT(port_.moves.size(), moves);
  EXPECT_TRUE(core.Menus().ZoomItem(200).checked);
  EXPECT_FALSE(core.Menus().ZoomItem(100).checked);
  ASSERT_EQ(surface.Width(), 2 * width);
  // Every zoomed pixel must equal the unzoomed pixel at (x/2, y/2), so each source pixel becomes a
  // 2 by 2 block.
  for (int y = 0; y < 2 * height; ++y) {
    for (int x = 0; x < 2 * width; ++x) {
      const std::uint8_t* now = surface.Pixels() + y * surface.Stride() + 4 * x;
      const std::uint8_t* was = before.data() + (y / 2) * static_cast<std::size_t>(width) * 4 + 4 * (x / 2);
      ASSERT_TRUE(std::equal(now, now + 4, was)) << x << "," << y;
    }
  }
  // A click on the button's zoomed rectangle presses it: near its far corner,
  // beyond the rectangle the skin gives it.
  const Rect one = ButtonRect(0);
  // The point lies past the skin's own rectangle but inside the doubled one. The click still
  // presses digit 1, so hit tests use zoomed coordinates. One pixel left of the doubled rectangle
  // hits nothing.
  const Point farCorner{2 * one.right - 2, 2 * one.bottom - 2};
  ASSERT_EQ(core.PartRect(kCodeDigit1), (Rect{2 * one.left, 2 * one.top, 2 * one.right, 2 * one.bottom}));
  Click(farCorner);
  EXPECT_EQ(core.Calc().CopyText(), "1");
  EXPECT_EQ(core.ButtonAt(farCorner), kCodeDigit1);
  EXPECT_EQ(core.ButtonAt({2 * one.left - 1, 2 * one.top}), -1);
  // The journal stands beside the zoomed window.
  core.journalMIClick();
  // The journal's x uses the doubled width, 200 + 2 × width + the gap.
  EXPECT_EQ(port_.journalAt, (Point{200 + 2 * width + app::kJournalGap, 100}));
  core.journalMIClick();

  // At 150% the width is what `ZoomLength` gives for the skin's width, and shutdown saves the
  // zoom.
  core.RunCommand(core.Menus().ZoomItem(150));
  EXPECT_EQ(port_.width, app::ZoomLength(width, 150));
  core.Shutdown();
  EXPECT_NE(Settings().find("Zoom=150"), std::string::npos) << Settings();
}

TEST_F(CoreTest, AStoredZoomIsTakenAtStartAndAnOddOneIgnored) {
  WriteArchive();
  // Only the offered zoom levels are taken from the settings: 200 and 150 are used. 175, a
  // negative value and non-numeric text fall back to 100.
  for (const auto& [stored, want] : std::initializer_list<std::pair<const char*, int>>{
           {"200", 200}, {"150", 150}, {"175", 100}, {"-1", 100}, {"x", 100}}) {
    WriteSettings(std::string("[General]\nZoom=") + stored + "\n");
    core_.reset();
    port_ = RecordingPort();
    TCalcForm& core = Start();
    // The expected width is the skin's base width zoomed by the level that should win.
    EXPECT_EQ(port_.width, app::ZoomLength(core.Loader().Geometry().base.right - core.Loader().Geometry().base.left, want))
        << stored;
    EXPECT_TRUE(core.Menus().ZoomItem(want).checked) << stored;
  }
}

}  // namespace
}  // namespace vistello::test
