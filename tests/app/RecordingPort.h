// A window for the shell core that records what the core asks of it and
// answers with what the test set up: no toolkit involved.
#pragma once

#include <string>
#include <vector>

#include "app/core/CalcForm.h"
#include "app/core/WindowPort.h"
#include "skin/InstanceGuard.h"

namespace vistello::test {

// Implements the window port the shell core drives: each request is recorded in public fields, and
// each query is answered from fields the test sets, so a test can script the window and then
// inspect what the core did. Counters tally beeps, closes, focus and menu changes; grabs nets
// grabs against releases; vectors keep moves, presented rectangles, popups, messages and journal
// lines in call order. StartTimer stamps a timer's start from the test's clock when one is set,
// else 0. RaiseOtherInstance notes how many messages had been shown by then. FakeLock answers from
// its two fields.
class RecordingPort final : public app::WindowPort {
 public:
  struct Message {
    skin::MessageKind kind;
    std::string text;
  };
  struct Popup {
    app::MenuId menu;
    app::Point at;
  };

  // What the window answers.
  bool visible = false;
  bool systemMove = true;
  app::Point position{0, 0};
  app::Point pointer{-1, -1};
  std::vector<Rect> screens{{0, 0, 1280, 1024}};

  // What the core asked for.
  int width = 0, height = 0;
  std::vector<Rect> shape;
  int shapeCalls = 0;
  std::vector<Rect> presented;
  std::vector<app::Point> moves;
  int systemMoves = 0;
  int grabs = 0;  // grabbed minus released
  int errorBeeps = 0, standardBeeps = 0;
  std::vector<Message> messages;
  std::string clipboard;
  std::vector<std::string> announced;
  std::vector<Popup> popups;
  bool timerRunning[app::kTimerCount] = {};
  int timerDelay[app::kTimerCount] = {};
  std::int64_t timerStart[app::kTimerCount] = {};
  const std::int64_t* clock = nullptr;  // the test's clock, read when a timer starts
  int closes = 0;
  int focusMain = 0;
  int warningBeeps = 0;
  bool journalOpen = false;
  app::Point journalAt;
  std::vector<std::string> journal;
  int abouts = 0;
  int menuChanges = 0;
  bool aboutBuilds = true;
  app::AboutDialog about;
  int screenWidth = 1280;

  void SetClientSize(int w, int h) override { width = w, height = h; }
  void SetShape(const std::vector<Rect>& s) override { shape = s, ++shapeCalls; }
  bool IsVisible() const override { return visible; }
  void Present(const app::SurfaceBuffer&, const Rect& rect) override { presented.push_back(rect); }
  app::Point Position() const override { return position; }
  void Move(app::Point p) override { position = p, moves.push_back(p); }
  std::vector<Rect> ScreenAreas() const override { return screens; }
  app::Point PointerPosition() const override { return pointer; }
  bool StartSystemMove(app::Point) override {
    ++systemMoves;
    return systemMove;
  }
  void CancelSystemMove() override { ++cancels; }
  int DragDistance() const override { return dragDistance; }
  int cancels = 0;
  int dragDistance = 10;
  void GrabPointer(bool grab) override { grabs += grab ? 1 : -1; }
  int ScreenWidth() const override { return screenWidth; }
  void FocusMain() override { ++focusMain; }
  void ErrorBeep() override { ++errorBeeps; }
  void WarningBeep() override { ++warningBeeps; }
  void StandardBeep() override { ++standardBeeps; }
  void ShowMessage(skin::MessageKind kind, std::string_view text) override { messages.push_back({kind, std::string(text)}); }
  void SetClipboardText(std::string_view text) override { clipboard = std::string(text); }
  std::string ClipboardText() override { return clipboard; }
  void DisplayChanged(std::string_view text) override { announced.emplace_back(text); }
  void PopupMenu(app::MenuId menu, app::Point at) override { popups.push_back({menu, at}); }
  void MenuChanged() override { ++menuChanges; }
  void OpenJournal(app::Point at, const std::vector<std::string>& lines) override {
    journalOpen = true, journalAt = at, journal = lines;
  }
  void CloseJournal() override { journalOpen = false, journal.clear(); }
  void JournalAppend(std::string_view line) override { journal.emplace_back(line); }
  void JournalClear() override { journal.clear(); }
  bool ShowAbout(const app::AboutDialog& d) override {
    ++abouts;
    about = d;
    return aboutBuilds;
  }
  void StartTimer(app::TimerId t, int ms) override {
    timerRunning[static_cast<int>(t)] = true;
    timerDelay[static_cast<int>(t)] = ms;
    timerStart[static_cast<int>(t)] = clock ? *clock : 0;
  }
  void StopTimer(app::TimerId t) override { timerRunning[static_cast<int>(t)] = false; }
  void Close() override { ++closes; }
  void RaiseOtherInstance(std::int64_t processId) override {
    raised.push_back(processId);
    messagesWhenRaised = messages.size();
  }
  std::vector<std::int64_t> raised;
  std::size_t messagesWhenRaised = 0;
};

// A lock that is always free, or always held elsewhere.
class FakeLock final : public skin::NamedLock {
 public:
  bool heldElsewhere = false;
  std::int64_t holder = 0;
  Result Acquire(const std::string&) override { return heldElsewhere ? Result::HeldElsewhere : Result::Acquired; }
  std::int64_t Holder(const std::string&) const override { return holder; }
};

}  // namespace vistello::test
