// The Qt front end of the main window: a borderless widget that implements
// the window port for the shell core, turns Qt's events into the core's calls
// and builds the popup menus from the core's menu model.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "app/core/CalcForm.h"
#include "app/core/WindowPort.h"

class QDialog;
class QMenu;

namespace vistello::app {

class DesktopSound;
class TJournalForm;

class CalcWindow final : public QWidget, public WindowPort {
  Q_OBJECT

 public:
  CalcWindow(skin::NamedLock& lock, ShellOptions options, QWidget* parent = nullptr);
  ~CalcWindow() override;

  TCalcForm& Core() { return *core_; }
  // Stops any sound at once; called when the window closes.
  void StopSound();
  // The menu as it would pop up now, for tests; the caller owns it.
  QMenu* BuildMenu(MenuId menu, QWidget* parent);
  // Called after every popup opened, with the menu shown (tests look at it).
  std::function<void(QMenu*)> onMenuShown;
  // Called with every about dialog before it runs modally (tests close it).
  std::function<void(QDialog*)> onAboutShown;
  TJournalForm* Journal() const { return journal_; }

  // The window port.
  void SetClientSize(int width, int height) override;
  void SetShape(const std::vector<Rect>& shape) override;
  bool IsVisible() const override { return isVisible(); }
  void Present(const SurfaceBuffer& surface, const Rect& rect) override;
  Point Position() const override;
  void Move(Point topLeft) override;
  std::vector<Rect> ScreenAreas() const override;
  Point PointerPosition() const override;
  bool StartSystemMove(Point from) override;
  void CancelSystemMove() override;
  int DragDistance() const override;
  void GrabPointer(bool grab) override;
  int ScreenWidth() const override;
  void FocusMain() override;
  void ErrorBeep() override;
  void WarningBeep() override;
  void StandardBeep() override;
  void ShowMessage(skin::MessageKind kind, std::string_view text) override;
  void SetClipboardText(std::string_view text) override;
  std::string ClipboardText() override;
  void DisplayChanged(std::string_view text) override;
  void PopupMenu(MenuId menu, Point screen) override;
  void MenuChanged() override {}  // menus are built from the model at each popup
  void OpenJournal(Point at, const std::vector<std::string>& lines) override;
  void CloseJournal() override;
  void JournalAppend(std::string_view line) override;
  void JournalClear() override;
  bool ShowAbout(const AboutDialog& dialog) override;
  void StartTimer(TimerId timer, int milliseconds) override;
  void StopTimer(TimerId timer) override;
  void Close() override { close(); }
  void RaiseOtherInstance(std::int64_t processId) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // After the first frame: its trace line, then the work it did not need.
  void FirstFrameOut();
  void AttachSound();
  static constexpr int kSoundLatestMs = 2000;

  std::array<QTimer, kTimerCount> timers_;
  // Made before the core and gone after it: the core plays through it.
  std::unique_ptr<DesktopSound> sound_;
  TJournalForm* journal_ = nullptr;
  bool trace_ = false;
  bool framePresented_ = false;
  bool shown_ = false;
  QString shownNumber_;  // as screen readers last heard it
  bool inKeyPress_ = false;
  std::unique_ptr<TCalcForm> core_;
};

// The core's key code for a Qt key: letters and digits as their upper-case
// ASCII codes, the keys the core knows by name, kVkOther for everything else.
int KeyCodeOf(int qtKey);
// The single Shift-JIS byte a typed text stands for (ASCII and half-width
// katakana), or 0 for texts that take two bytes or none.
int SingleByteCharacter(const QString& text);

}  // namespace vistello::app
