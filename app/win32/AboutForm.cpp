/*
 * Builds and runs the about dialog by hand from plain Win32 windows: a registered window class
 * whose procedure only marks the dialog done, static labels and an optional picture as child
 * controls, one OK button, and a local message loop that runs until that mark is set. The State
 * lives on RunAboutDialog's stack. It reaches the procedure through CreateWindowExW's create
 * parameter, which is stored in GWLP_USERDATA. The owner is disabled while the loop runs and
 * enabled again before the dialog is destroyed, and each GDI object made here is deleted on every
 * return path after it exists.
 */
#include "app/win32/AboutForm.h"

#include <algorithm>
#include <cstring>

#include "app/core/Texts.h"
#include "platform/win32/Wide.h"

namespace vistello::app {
namespace {

using platform::win32::Widen;

constexpr wchar_t kClassName[] = L"VistelloAboutForm";
// A popup with a caption and system menu gives a close box but no minimise or maximise;
// AdjustWindowRectEx uses the same two styles to size the frame around the client area.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// Set by the procedure and polled by the loop in RunAboutDialog; nothing else is shared between
// them.
struct State {
  bool done = false;
};

LRESULT CALLBACK AboutProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the create parameters, so the pointer is stored there. Messages that
  // arrive before it find no state, and the cases below then set nothing.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      // OK, Enter (the default button) and Escape all end it.
      if (state && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) state->done = true;
      return 0;
    // Not passed to DefWindowProcW, which would destroy the window; the loop ends instead, and
    // RunAboutDialog destroys the dialog itself.
    case WM_CLOSE:
      if (state) state->done = true;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// The picture's colour as it stands, in a bitmap of its own; its alpha is not used.
HBITMAP PictureBitmap(const DirectBmp& picture) {
  // Only 32-bit pictures with a positive size are copied; anything else gives null, and
  // RunAboutDialog then shows nothing.
  if (picture.BytesPerPixel() != 4 || picture.Width() <= 0 || picture.Height() <= 0) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = picture.Width();
  // A negative height makes the section top-down, so row y of the picture is copied to row y of
  // the bitmap without flipping.
  bi.bmiHeader.biHeight = -picture.Height();
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  // Each row is width * 4 bytes. A 32-bit row never needs padding, so the picture's rows and the
  // section's rows line up byte for byte.
  const std::size_t stride = static_cast<std::size_t>(picture.Width()) * 4;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* row = picture.Row(y);
    // A missing row deletes the half-filled bitmap and fails the whole copy.
    if (!row) {
      DeleteObject(bitmap);
      return nullptr;
    }
    std::memcpy(static_cast<std::uint8_t*>(bits) + static_cast<std::size_t>(y) * stride, row, stride);
  }
  return bitmap;
}

}  // namespace

bool RunAboutDialog(HINSTANCE instance, HWND owner, const AboutDialog& layout) {
  HBITMAP bitmap = nullptr;
  if (layout.picture) {
    bitmap = PictureBitmap(*layout.picture);
    // A picture that cannot be converted fails before any window exists.
    if (!bitmap) return false;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &AboutProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  // On later calls the class already exists and registering again fails; the result is not
  // checked, and CreateWindowExW uses the existing class.
  RegisterClassExW(&wc);

  // Negative client sizes are clamped to zero before the frame is added around them.
  RECT frame{0, 0, std::max(layout.clientWidth, 0), std::max(layout.clientHeight, 0)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Centred on the main window.
  RECT main{};
  GetWindowRect(owner, &main);
  // E.g. an owner spanning 100 to 500 across, with a dialog 200 wide, gives x = 300 - 100 = 200.
  const int x = (main.left + main.right) / 2 - width / 2;
  const int y = (main.top + main.bottom) / 2 - height / 2;
  // `state` must outlive the dialog window; its address goes in as the create parameter.
  State state;
  const std::wstring caption = Widen(layout.caption);
  HWND dialog = CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle, x, y, width, height, owner, nullptr,
                                instance, &state);
  if (!dialog) {
    if (bitmap) DeleteObject(bitmap);
    return false;
  }
  // A negative height asks for a character height of 12 pixels rather than a cell height.
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"ＭＳ Ｐゴシック");
  // Each child is a visible control of the dialog and gets the shared font, without a redraw since
  // nothing is shown yet.
  auto child = [&](const wchar_t* cls, const std::wstring& text, DWORD style, const Rect& r, int id) {
    HWND h = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                             static_cast<int>(r.Width()), static_cast<int>(r.Height()), dialog,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (h && font) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return h;
  };
  for (const AboutDialog::Label* label : {&layout.name, &layout.version, &layout.notice1, &layout.notice2}) {
    // Labels take id -1 because nothing looks them up; SS_NOPREFIX keeps an ampersand in the text
    // as it is.
    child(L"STATIC", Widen(label->text), SS_CENTER | SS_NOPREFIX, label->bounds, -1);
  }
  if (bitmap) {
    const Rect at{layout.pictureAt.x, layout.pictureAt.y, layout.pictureAt.x + layout.picture->Width(),
                  layout.pictureAt.y + layout.picture->Height()};
    if (HWND picture = child(L"STATIC", L"", SS_BITMAP, at, -1)) {
      // The control is given the bitmap but not its ownership; the bitmap is deleted only after
      // the dialog is destroyed.
      SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    }
  }
  // IDOK as the control id makes a click, or Enter through IsDialogMessageW, arrive in the
  // procedure as WM_COMMAND IDOK.
  HWND ok = child(L"BUTTON", Widen(Tr(TextId::OkButton)), BS_DEFPUSHBUTTON | WS_TABSTOP, layout.okBounds, IDOK);

  // Modal: the owner takes no input until the dialog is gone.
  EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  if (ok) SetFocus(ok);
  MSG msg;
  bool quit = false;
  int quitCode = 0;
  while (!state.done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // A WM_QUIT taken out of the queue here would be lost to the main loop, so its code is kept
    // for PostQuitMessage below.
    if (got == 0) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    // -1 is an error from GetMessageW; the dialog is then closed without a quit.
    if (got < 0) break;
    // Gives Tab, Enter and Escape their dialog meaning: Enter sends the default button's IDOK,
    // Escape sends IDCANCEL.
    if (IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner is enabled before the dialog is destroyed, so that activation can go back to it
  // rather than to another application's window.
  EnableWindow(owner, TRUE);
  SetForegroundWindow(owner);
  // Clearing the stored pointer keeps messages sent during DestroyWindow from reaching `state`.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
  DestroyWindow(dialog);
  if (font) DeleteObject(font);
  if (bitmap) DeleteObject(bitmap);
  if (quit) PostQuitMessage(quitCode);  // the main loop ends as it was asked to
  return true;
}

}  // namespace vistello::app
