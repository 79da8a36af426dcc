// The GUI-thread hand-off of the Windows program: a message sent to a
// message-only window that the GUI thread owns.
#pragma once

#include <windows.h>

#include "sound/GuiHandoff.h"

namespace vistello::sound {

class WinGuiHandoff final : public sound::GuiHandoff {
 public:
  // Create on the GUI thread.
  WinGuiHandoff();
  ~WinGuiHandoff() override;
  WinGuiHandoff(const WinGuiHandoff&) = delete;
  WinGuiHandoff& operator=(const WinGuiHandoff&) = delete;

  void RunOnGuiThread(Task task, void* context) override;
  // Delivers the messages other threads are waiting on, without the loop.
  void RunPending() override;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  DWORD guiThread_ = 0;
  HWND window_ = nullptr;
};

}  // namespace vistello::sound
