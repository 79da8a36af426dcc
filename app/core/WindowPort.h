// What the shell core asks of a window, whatever toolkit shows it. A front end
// implements this once; everything a click, key or menu command does is
// decided by the core (TCalcForm) and reaches the screen through these calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Placement.h"
#include "render/DirectBmp.h"
#include "render/Rect.h"
#include "skin/Messages.h"

namespace vistello::app {

// The about dialog as the core lays it out; a front end shows it modally.
struct AboutDialog {
  struct Label {
    Rect bounds;       // left, top, right, bottom in the dialog's client area
    std::string text;  // UTF-8
  };
  std::string caption;
  int clientWidth = 0;
  int clientHeight = 0;
  Label name, version, notice1, notice2;
  Rect okBounds;
  // The picture at its place; none when null. Its alpha is not used.
  const DirectBmp* picture = nullptr;
  Point pictureAt;
};

// The popup menus of the main window.
enum class MenuId { Main, Debug };

// The window's timers; each fires TCalcForm::OnTimer until stopped. Starting
// a running timer starts its period afresh.
enum class TimerId { DisplayUpdate, JournalDeactivate, Autosave };
inline constexpr int kTimerCount = 3;
// Their intervals in milliseconds.
inline constexpr int kDisplayUpdateInterval = 1000;
inline constexpr int kDeactivateInterval = 1000;

class SurfaceBuffer;

class WindowPort {
 public:
  virtual ~WindowPort() = default;

  // Size and shape. The client area takes `width` x `height`; in region mode
  // the window shows only `shape` (window coordinates, in the banded form of
  // BuildShapeBands), an empty list showing the whole rectangle.
  virtual void SetClientSize(int width, int height) = 0;
  virtual void SetShape(const std::vector<Rect>& shape) = 0;
  virtual bool IsVisible() const = 0;

  // Shows `rect` of the composition surface, its bytes as they stand
  // (premultiplied blue, green, red, alpha).
  virtual void Present(const SurfaceBuffer& surface, const Rect& rect) = 0;

  // Position of the window's top-left corner on the screen.
  virtual Point Position() const = 0;
  virtual void Move(Point topLeft) = 0;
  // The available area of every screen, the primary one first.
  virtual std::vector<Rect> ScreenAreas() const = 0;
  // The pointer's screen position.
  virtual Point PointerPosition() const = 0;
  // Hands the left press at screen point `from` to the window system's
  // interactive move; false where the window system offers none.
  virtual bool StartSystemMove(Point from) = 0;
  // Ends a move started by StartSystemMove that the window system may still
  // be waiting to end (the button came up before its move began).
  virtual void CancelSystemMove() = 0;
  // How far the pointer goes with a button held before a press becomes a drag.
  virtual int DragDistance() const = 0;
  // While a button press is tracked, pointer events keep coming to the window
  // wherever the pointer goes.
  virtual void GrabPointer(bool grab) = 0;

  // The primary screen's full width.
  virtual int ScreenWidth() const = 0;
  // The main window takes the keyboard.
  virtual void FocusMain() = 0;

  // Messages and beeps. ShowMessage is modal: it returns when the user closed it.
  virtual void ErrorBeep() = 0;
  virtual void WarningBeep() = 0;
  virtual void StandardBeep() = 0;
  virtual void ShowMessage(skin::MessageKind kind, std::string_view text) = 0;

  virtual void SetClipboardText(std::string_view text) = 0;
  // The clipboard's text as UTF-8; empty when it holds none.
  virtual std::string ClipboardText() = 0;

  // The number the display shows is now `text` (as TCalcForm::ShownNumber
  // gives it); the window tells screen readers.
  virtual void DisplayChanged(std::string_view text) = 0;

  // Opens `menu` of the core's menu model at a screen point; a chosen item
  // comes back as TCalcForm::RunCommand.
  virtual void PopupMenu(MenuId menu, Point screen) = 0;
  // The menu model's captions, marks or visibility changed.
  virtual void MenuChanged() = 0;

  // The journal window: a tool window captioned "Journal" owned by the main
  // window, showing `lines` with its top-left corner at `at`; it reports its
  // activation through TCalcForm::JournalFormActivate/Deactivate.
  virtual void OpenJournal(Point at, const std::vector<std::string>& lines) = 0;
  virtual void CloseJournal() = 0;
  // One more line at the end, and the view scrolled down by one line.
  virtual void JournalAppend(std::string_view line) = 0;
  virtual void JournalClear() = 0;

  // Builds and shows the about dialog modally; false when it could not be built.
  virtual bool ShowAbout(const AboutDialog& dialog) = 0;

  virtual void StartTimer(TimerId timer, int milliseconds) = 0;
  virtual void StopTimer(TimerId timer) = 0;

  // Brings the main window of the instance already running (process
  // `processId`, 0 when unknown) to the front, where the window system lets it.
  virtual void RaiseOtherInstance(std::int64_t processId) = 0;

  // Closes the main window; the core's Shutdown follows from the front end.
  virtual void Close() = 0;
};

}  // namespace vistello::app
