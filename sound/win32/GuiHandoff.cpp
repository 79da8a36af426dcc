#include "sound/win32/GuiHandoff.h"

#include <stdexcept>

namespace vistello::sound {

namespace {

constexpr UINT kRunTask = WM_APP + 1;
constexpr wchar_t kClassName[] = L"VistelloGuiHandoff";

}  // namespace

WinGuiHandoff::WinGuiHandoff() : guiThread_(GetCurrentThreadId()) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // a second hand-off reuses the class
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!window_) throw std::runtime_error("CreateWindowEx failed");
}

WinGuiHandoff::~WinGuiHandoff() {
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK WinGuiHandoff::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTask) {
    reinterpret_cast<Task>(wParam)(reinterpret_cast<void*>(lParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void WinGuiHandoff::RunOnGuiThread(Task task, void* context) {
  // A message sent to one's own thread would be handled at once anyway;
  // calling directly keeps it independent of the window.
  if (GetCurrentThreadId() == guiThread_) {
    task(context);
    return;
  }
  SendMessageW(window_, kRunTask, reinterpret_cast<WPARAM>(task), reinterpret_cast<LPARAM>(context));
}

void WinGuiHandoff::RunPending() {
  // Peeking delivers the messages other threads have sent and wait on.
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

}  // namespace vistello::sound
