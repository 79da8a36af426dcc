// The journal window: a tool window captioned "Journal", owned by the main
// window, holding a read-only multi-line EDIT control.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vistello::app {

class TJournalForm {
 public:
  // `activation` hears the window becoming active (true) or not (false); a
  // close from the window itself is posted to `owner` as `closeMessage`.
  TJournalForm(HINSTANCE instance, HWND owner, UINT closeMessage, std::function<void(bool)> activation);
  ~TJournalForm();
  TJournalForm(const TJournalForm&) = delete;
  TJournalForm& operator=(const TJournalForm&) = delete;

  bool Ok() const { return hwnd_ != nullptr && edit_ != nullptr; }
  void SetLines(const std::vector<std::string>& lines);
  // One line more at the end; the view goes one line down.
  void AddLine(std::string_view line);
  void Clear();
  // Shows the window at a screen point without taking the keyboard.
  void ShowAt(int x, int y);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  HWND edit_ = nullptr;
  HFONT font_ = nullptr;
  HWND owner_ = nullptr;
  UINT closeMessage_ = 0;
  std::function<void(bool)> activation_;
};

}  // namespace vistello::app
