// The Win32 front end of the main window: a borderless popup window that
// implements the window port for the shell core, turns window messages into
// the core's calls and builds the popup menus from the core's menu model.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/core/CalcForm.h"
#include "app/core/WindowPort.h"
#include "sound/DebugLog.h"

namespace vistello::app {

class WinDesktopSound;

class TJournalForm;
class ClientAccessible;

class CalcWindow final : public WindowPort {
 public:
  // Creates the window (hidden) and the core over it, which runs the start-up.
  CalcWindow(HINSTANCE instance, skin::NamedLock& lock, ShellOptions options);
  ~CalcWindow() override;
  CalcWindow(const CalcWindow&) = delete;
  CalcWindow& operator=(const CalcWindow&) = delete;

  TCalcForm& Core() { return *core_; }
  HWND Handle() const { return hwnd_; }
  // Shows the window for the first time and gives it the keyboard.
  void Show();

  // The window port.
  void SetClientSize(int width, int height) override;
  void SetShape(const std::vector<Rect>& shape) override;
  bool IsVisible() const override;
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
  void Close() override;
  void RaiseOtherInstance(std::int64_t processId) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool EnsureDib(int width, int height);
  void FreeDib();
  void ShowDib(const Rect& rect);
  void Pointer(UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  bool layered_ = false;
  bool grabbing_ = false;
  bool trace_ = false;
  bool framePresented_ = false;
  bool frameTraced_ = false;
  // The window's pixels: a 32-bit top-down DIB section selected into its own DC.
  HDC dibDc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ dibOld_ = nullptr;
  std::uint8_t* dibBits_ = nullptr;
  int dibWidth_ = 0;
  int dibHeight_ = 0;
  int width_ = kInitialWidth;
  int height_ = kInitialHeight;
  HFONT font_ = nullptr;
  std::string pendingCommand_;  // a menu item chosen, run once the menu is gone
  // The sound code's beeps and error dialog are the window's own.
  class SoundUi final : public sound::SoundUi {
   public:
    explicit SoundUi(CalcWindow& window) : window_(window) {}
    void ErrorBeep() override { window_.ErrorBeep(); }
    void StandardBeep() override { window_.StandardBeep(); }
    void ShowError(sound::SoundMessage message) override {
      window_.ShowMessage(skin::MessageKind::Error, Tr(SoundMessageText(message)));
    }

   private:
    CalcWindow& window_;
  };
  SoundUi soundUi_{*this};
  std::unique_ptr<WinDesktopSound> sound_;
  std::unique_ptr<TJournalForm> journal_;
  std::unique_ptr<TCalcForm> core_;
  ClientAccessible* accessible_ = nullptr;  // what WM_GETOBJECT hands out
};

// The core's character for a typed UTF-16 unit: its code page 932 byte when
// it takes one byte, else 0.
int SingleByteCharacter(wchar_t c);

// Whether the running system takes per-pixel alpha windows (UpdateLayeredWindow):
// the NT family from Windows 2000 on.
bool SystemLayersWindows();

// Skins are drawn pixel for pixel, and enlarged only by the zoom the user
// picks: the process is DPI-aware (per monitor where the system offers it,
// looked up at run time), so positions and sizes are the screen's pixels
// and the system does not stretch the window's bitmap.
void KeepPixelsUnscaled();

}  // namespace vistello::app
