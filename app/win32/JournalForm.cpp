/*
 * Runs the journal window, a tool window whose client area is filled by a read-only multi-line
 * EDIT control in a 12-pixel fixed-pitch Shift-JIS font. Journal lines arrive as byte strings and
 * are widened one byte to one character, and the EDIT control itself holds the text. The window
 * procedure finds the object through GWLP_USERDATA. That pointer is set at WM_NCCREATE from the
 * create parameter and cleared before the window is destroyed. The procedure keeps the EDIT the
 * size of the client area, reports activation changes, and turns a close request into a message
 * posted to the owner.
 */
#include "app/win32/JournalForm.h"

#include "app/core/Placement.h"
#include "app/core/Texts.h"
#include "platform/win32/Wide.h"

namespace vistello::app {
namespace {

constexpr wchar_t kClassName[] = L"VistelloJournalForm";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME;  // no system menu: no close box
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

// Journal lines are bytes of the engine's own text (ASCII), shown one byte one character.
std::wstring FromLatin1(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  // The cast to unsigned char comes first so bytes 0x80 to 0xFF do not sign-extend: byte 0xE9
  // becomes U+00E9, not a negative wchar_t.
  for (const char c : s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TJournalForm::TJournalForm(HINSTANCE instance, HWND owner, UINT closeMessage, std::function<void(bool)> activation)
    : owner_(owner), closeMessage_(closeMessage), activation_(std::move(activation)) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &TJournalForm::WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  // The result is not checked; if no such class exists, CreateWindowExW below fails and the
  // constructor returns with Ok() false.
  RegisterClassExW(&wc);
  RECT frame{0, 0, kJournalWidth, kJournalHeight};
  // This grows the rectangle by the caption and thick frame, so the client area, not the outer
  // window, is kJournalWidth by kJournalHeight; the outer size is right minus left by bottom minus
  // top.
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  // `this` goes in as the create parameter, which WindowProc stores at WM_NCCREATE, so WM_CREATE
  // and the first WM_SIZE already reach the object.
  hwnd_ = CreateWindowExW(kExStyle, kClassName, platform::win32::Widen(Tr(TextId::JournalCaption)).c_str(), kStyle, 0, 0, frame.right - frame.left,
                          frame.bottom - frame.top, owner, nullptr, instance, this);
  if (!hwnd_) return;
  // ES_AUTOHSCROLL on a multi-line EDIT turns off word wrap, so long lines scroll sideways instead
  // of breaking; WM_SIZE fits the control to the client area later.
  edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, 0, 0,
                          kJournalWidth, kJournalHeight, hwnd_, nullptr, instance, nullptr);
  // A negative height asks for a character height of 12 pixels rather than a cell height; fixed
  // pitch keeps journal columns aligned.
  font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"ＭＳ ゴシック");
  if (edit_ && font_) SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

TJournalForm::~TJournalForm() {
  if (hwnd_) {
    // Clearing the pointer first sends the messages raised during DestroyWindow, such as
    // WM_ACTIVATE, to DefWindowProcW alone, so activation_ is not called on an object being
    // destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  // The font is deleted only after the EDIT that uses it has gone with its parent window.
  if (font_) DeleteObject(font_);
}

void TJournalForm::SetLines(const std::vector<std::string>& lines) {
  std::wstring text;
  for (const std::string& line : lines) {
    // The break goes between lines, not after the last: {"a","b"} gives "a\r\nb", and an empty
    // vector empties the control.
    if (!text.empty()) text += L"\r\n";
    text += FromLatin1(line);
  }
  SetWindowTextW(edit_, text.c_str());
}

void TJournalForm::AddLine(std::string_view line) {
  // The length marks the end of the text in UTF-16 units; an empty control gets no leading break,
  // so the first line does not start blank.
  const int length = GetWindowTextLengthW(edit_);
  std::wstring text = length > 0 ? L"\r\n" : L"";
  text += FromLatin1(line);
  // Keep the view where it stood, then one line down: not a jump to the end.
  const LRESULT first = SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  // Replacing the selection may scroll the caret into view; `now` is the first visible line after
  // that.
  const LRESULT now = SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageW(edit_, EM_LINESCROLL, 0, static_cast<LPARAM>(first + 1 - now));
}

void TJournalForm::Clear() { SetWindowTextW(edit_, L""); }

void TJournalForm::ShowAt(int x, int y) {
  // The calculator keeps the keyboard.
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

LRESULT CALLBACK TJournalForm::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find a zero pointer and go straight to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TJournalForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    switch (message) {
      case WM_SIZE:
        // For WM_SIZE, the low and high words of lParam are the new client width and height.
        if (self->edit_) MoveWindow(self->edit_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
      case WM_ACTIVATE:
        // This breaks rather than returning, so DefWindowProcW still handles activation, including
        // setting the focus.
        if (self->activation_) self->activation_(LOWORD(wParam) != WA_INACTIVE);
        break;
      case WM_CLOSE:
        // Not from inside its own message: the owner closes it.
        PostMessageW(self->owner_, self->closeMessage_, 0, 0);
        // Returning without calling DefWindowProcW keeps the default close from destroying the
        // window here.
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace vistello::app
