#include "app/win32/CalcWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <cstring>
#include <cwchar>
#include <vector>

#include "app/win32/AboutForm.h"
#include "app/win32/Accessible.h"
#include "app/win32/JournalForm.h"
#include "app/win32/DesktopSound.h"
#include "platform/win32/OsVersion.h"
#include "platform/win32/Wide.h"

namespace vistello::app {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

constexpr wchar_t kClassName[] = L"VistelloCalcForm";
constexpr UINT kRunCommand = WM_APP + 1;
constexpr UINT kCloseJournal = WM_APP + 2;
constexpr UINT kFirstFrameOut = WM_APP + 3;

// Calls that systems before Windows 2000 lack are looked up when used, so
// that the program still loads there (and takes the window region).
template <typename F>
F User32(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}
using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using EnumDisplayMonitorsFn = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using GetMonitorInfoFn = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
using SetProcessDpiAwareFn = BOOL(WINAPI*)();
// Timer ids are TimerId + 1: SetTimer takes no 0.
constexpr UINT_PTR TimerIdOf(TimerId t) { return static_cast<UINT_PTR>(t) + 1; }

unsigned ShiftNow() {
  unsigned shift = kShiftNone;
  if (GetKeyState(VK_SHIFT) < 0) shift |= kShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= kCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= kAlt;
  return shift;
}

unsigned HeldOf(WPARAM w) {
  unsigned held = kHeldNone;
  if (w & MK_LBUTTON) held |= kHeldLeft;
  if (w & MK_RBUTTON) held |= kHeldRight;
  if (w & MK_MBUTTON) held |= kHeldMiddle;
  return held;
}

// The items of one menu level; ids index `names` (id = index + 1).
void AddItems(HMENU menu, const MenuItem& model, std::vector<std::string>& names) {
  for (const MenuItem& item : model.items) {
    if (!item.visible) continue;
    if (item.separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    std::wstring caption = Widen(item.caption);
    if (item.shortcutKey != 0) {
      caption += L"\tCtrl+";
      caption += static_cast<wchar_t>(item.shortcutKey);
    }
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE | MIIM_ID;
    info.fType = MFT_STRING | (item.radio ? MFT_RADIOCHECK : 0);
    info.fState = item.checked ? MFS_CHECKED : MFS_UNCHECKED;
    info.dwTypeData = caption.data();
    if (!item.items.empty()) {
      HMENU sub = CreatePopupMenu();
      if (!sub) continue;
      AddItems(sub, item, names);
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = sub;
    } else {
      names.push_back(item.name);
      info.wID = static_cast<UINT>(names.size());
    }
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
  }
}

// The visible calculator window of another process, into *data.
BOOL CALLBACK FindOtherCalculator(HWND w, LPARAM data) {
  wchar_t name[64] = {};
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == GetCurrentProcessId() || !GetClassNameW(w, name, 64) || std::wcscmp(name, kClassName) != 0) return TRUE;
  if (!IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(data) = w;
  return FALSE;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto& areas = *reinterpret_cast<std::vector<Rect>*>(data);
  static const auto getMonitorInfo = User32<GetMonitorInfoFn>("GetMonitorInfoW");
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!getMonitorInfo || !getMonitorInfo(monitor, &info)) return TRUE;
  const Rect r{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    areas.insert(areas.begin(), r);
  } else {
    areas.push_back(r);
  }
  return TRUE;
}

}  // namespace

int SingleByteCharacter(wchar_t c) {
  char bytes[4];
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &c, 1, bytes, sizeof bytes, nullptr, &lossy);
  if (n != 1 || lossy) return 0;
  return static_cast<unsigned char>(bytes[0]);
}

bool SystemLayersWindows() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&info)) return false;
#pragma GCC diagnostic pop
  platform::OsVersionRecord record;
  record.platformId = info.dwPlatformId;
  record.major = info.dwMajorVersion;
  record.minor = info.dwMinorVersion;
  bool nt = false;
  const int code = platform::OsVersionCode(record, nt);
  return nt && code >= 6;
}

void KeepPixelsUnscaled() {
  // Per monitor where the system knows it (Windows 10 1703, else 8.1), else
  // for the whole system (Vista); earlier systems never stretch.
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  if (const auto setContext = User32<SetContextFn>("SetProcessDpiAwarenessContext")) {
    if (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;  // per monitor, version 2
  }
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    using SetAwarenessFn = HRESULT(WINAPI*)(int);
    const auto setAwareness =
        reinterpret_cast<SetAwarenessFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
    const bool done = setAwareness && SUCCEEDED(setAwareness(2));  // per monitor
    if (done) return;  // shcore stays loaded for the process
    FreeLibrary(shcore);
  }
  if (const auto setProcessDpiAware = User32<SetProcessDpiAwareFn>("SetProcessDPIAware")) setProcessDpiAware();
}

CalcWindow::CalcWindow(HINSTANCE instance, skin::NamedLock& lock, ShellOptions options)
    : layered_(options.layered), trace_(options.trace) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &CalcWindow::WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // a second window reuses the class
  // Borderless, 480 x 320, its own pixels only (no system background).
  hwnd_ = CreateWindowExW(layered_ ? WS_EX_LAYERED : 0, kClassName, L"Vistello", WS_POPUP | WS_CLIPCHILDREN, CW_USEDEFAULT,
                          CW_USEDEFAULT, kInitialWidth, kInitialHeight, nullptr, nullptr, instance, this);
  if (!hwnd_) throw std::runtime_error("CreateWindowEx failed");
  font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"ＭＳ Ｐゴシック");
  // The sound output is made once the first frame is out (kFirstFrameOut).
  core_ = std::make_unique<TCalcForm>(*this, lock, std::move(options));
  accessible_ = CreateClientAccessible(hwnd_, *core_);
}

CalcWindow::~CalcWindow() {
  // Screen readers may hold it longer than the window lives.
  DetachClientAccessible(accessible_);
  ReleaseClientAccessible(accessible_);
  accessible_ = nullptr;
  journal_.reset();
  if (hwnd_) {
    for (int t = 0; t < kTimerCount; ++t) KillTimer(hwnd_, TimerIdOf(static_cast<TimerId>(t)));
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  core_.reset();
  sound_.reset();
  FreeDib();
  if (font_) DeleteObject(font_);
}

void CalcWindow::Show() {
  ShowWindow(hwnd_, SW_SHOW);
  core_->FormShow();
  UpdateWindow(hwnd_);
  // Typing works at once.
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
}

// ---- the window port ----

void CalcWindow::SetClientSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  SetWindowPos(hwnd_, nullptr, 0, 0, std::max(width_, 1), std::max(height_, 1),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EnsureDib(width_, height_);
  // A window shrunk to nothing shows nothing.
  if (width_ == 0 || height_ == 0) SetWindowRgn(hwnd_, CreateRectRgn(0, 0, 0, 0), TRUE);
}

void CalcWindow::SetShape(const std::vector<Rect>& shape) {
  if (shape.empty()) {
    SetWindowRgn(hwnd_, nullptr, TRUE);
    return;
  }
  // Banded already: handed over as region data in one call, not united rectangle by rectangle.
  const std::size_t bytes = sizeof(RGNDATAHEADER) + shape.size() * sizeof(RECT);
  if (bytes > MAXDWORD) return;
  std::vector<RECT> storage(1 + (bytes + sizeof(RECT) - 1) / sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(storage.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(shape.size());
  data->rdh.nRgnSize = static_cast<DWORD>(shape.size() * sizeof(RECT));
  RECT bounds{shape.front().left, shape.front().top, shape.front().right, shape.front().bottom};
  auto* rects = reinterpret_cast<RECT*>(data->Buffer);
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const Rect& r = shape[i];
    rects[i] = RECT{r.left, r.top, r.right, r.bottom};
    bounds = RECT{std::min<LONG>(bounds.left, r.left), std::min<LONG>(bounds.top, r.top),
                  std::max<LONG>(bounds.right, r.right), std::max<LONG>(bounds.bottom, r.bottom)};
  }
  data->rdh.rcBound = bounds;
  HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(bytes), data);
  if (!region) return;
  if (!SetWindowRgn(hwnd_, region, TRUE)) DeleteObject(region);  // the window owns it once set
}

bool CalcWindow::IsVisible() const { return IsWindowVisible(hwnd_) != FALSE; }

bool CalcWindow::EnsureDib(int width, int height) {
  if (dib_ && dibWidth_ == width && dibHeight_ == height) return true;
  FreeDib();
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down, like the surface
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dibDc_ = CreateCompatibleDC(nullptr);
  dib_ = dibDc_ ? CreateDIBSection(dibDc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!dib_ || !bits) {
    FreeDib();
    return false;
  }
  dibBits_ = static_cast<std::uint8_t*>(bits);
  dibOld_ = SelectObject(dibDc_, dib_);
  dibWidth_ = width;
  dibHeight_ = height;
  std::memset(dibBits_, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  return true;
}

void CalcWindow::FreeDib() {
  if (dibDc_ && dibOld_) SelectObject(dibDc_, dibOld_);
  if (dib_) DeleteObject(dib_);
  if (dibDc_) DeleteDC(dibDc_);
  dibDc_ = nullptr;
  dib_ = nullptr;
  dibOld_ = nullptr;
  dibBits_ = nullptr;
  dibWidth_ = dibHeight_ = 0;
}

void CalcWindow::Present(const SurfaceBuffer& surface, const Rect& rect) {
  if (!EnsureDib(width_, height_)) return;
  // The rows of `rect` as they stand: both buffers are premultiplied B G R A, top row first.
  const int left = std::clamp<int>(rect.left, 0, std::min(surface.Width(), dibWidth_));
  const int right = std::clamp<int>(rect.right, left, std::min(surface.Width(), dibWidth_));
  const int top = std::clamp<int>(rect.top, 0, std::min(surface.Height(), dibHeight_));
  const int bottom = std::clamp<int>(rect.bottom, top, std::min(surface.Height(), dibHeight_));
  const std::size_t dibStride = static_cast<std::size_t>(dibWidth_) * 4;
  if (surface.Pixels()) {
    for (int y = top; y < bottom; ++y) {
      std::memcpy(dibBits_ + static_cast<std::size_t>(y) * dibStride + static_cast<std::size_t>(left) * 4,
                  surface.Pixels() + static_cast<std::size_t>(y) * surface.Stride() + static_cast<std::size_t>(left) * 4,
                  static_cast<std::size_t>(right - left) * 4);
    }
  }
  if (core_ && core_->PlainFace()) {
    // No skin: the last message over the plain face, which is opaque throughout.
    GdiFlush();
    RECT text{16, 16, dibWidth_ - 16, dibHeight_ - 16};
    const std::wstring face = Widen(core_->FaceText());
    HGDIOBJ oldFont = SelectObject(dibDc_, font_);
    SetBkMode(dibDc_, TRANSPARENT);
    SetTextColor(dibDc_, RGB(0, 0, 0));
    DrawTextW(dibDc_, face.c_str(), static_cast<int>(face.size()), &text, DT_CENTER | DT_WORDBREAK);
    SelectObject(dibDc_, oldFont);
    GdiFlush();
    for (std::size_t i = 3; i < dibStride * static_cast<std::size_t>(dibHeight_); i += 4) dibBits_[i] = 0xFF;
  }
  ShowDib(rect);
  if (!framePresented_ && IsWindowVisible(hwnd_)) {
    framePresented_ = true;
    // What the first frame did not need comes once it is out.
    PostMessageW(hwnd_, kFirstFrameOut, 0, 0);
  }
  if (trace_ && framePresented_ && !frameTraced_) {
    frameTraced_ = true;
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const long long ns = frequency.QuadPart > 0 ? static_cast<long long>(static_cast<double>(count.QuadPart) * 1e9 /
                                                                         static_cast<double>(frequency.QuadPart))
                                                : 0;
    std::fprintf(stderr, "vistello: first frame %lld\n", ns);
    std::fflush(stderr);
  }
}

void CalcWindow::ShowDib(const Rect& rect) {
  if (!IsWindowVisible(hwnd_)) return;
  GdiFlush();
  if (layered_) {
    // A layered window takes its whole face at once, with per-pixel alpha.
    HDC screen = GetDC(nullptr);
    POINT source{0, 0};
    SIZE size{dibWidth_, dibHeight_};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    static const auto updateLayeredWindow = User32<UpdateLayeredWindowFn>("UpdateLayeredWindow");
    if (updateLayeredWindow) updateLayeredWindow(hwnd_, screen, nullptr, &size, dibDc_, &source, 0, &blend, ULW_ALPHA);
    ReleaseDC(nullptr, screen);
    return;
  }
  HDC dc = GetDC(hwnd_);
  if (!dc) return;
  BitBlt(dc, rect.left, rect.top, static_cast<int>(rect.Width()), static_cast<int>(rect.Height()), dibDc_, rect.left,
         rect.top, SRCCOPY);
  ReleaseDC(hwnd_, dc);
}

Point CalcWindow::Position() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return {r.left, r.top};
}

void CalcWindow::Move(Point p) {
  SetWindowPos(hwnd_, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::vector<Rect> CalcWindow::ScreenAreas() const {
  std::vector<Rect> areas;
  static const auto enumDisplayMonitors = User32<EnumDisplayMonitorsFn>("EnumDisplayMonitors");
  if (enumDisplayMonitors) enumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&areas));
  if (areas.empty()) {  // one screen, as systems without monitor calls know it
    RECT work{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) areas.push_back({work.left, work.top, work.right, work.bottom});
  }
  return areas;
}

Point CalcWindow::PointerPosition() const {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

bool CalcWindow::StartSystemMove(Point from) {
  // The system's own move loop, as a press on a caption starts it; it returns
  // when the button is let go. Begun after the release, it would wait for the next click.
  const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if ((GetAsyncKeyState(primary) & 0x8000) == 0) return true;
  // The loop measures from where the pointer is now: the way it went since the press is made up first.
  POINT now{};
  RECT r{};
  if (GetCursorPos(&now) && GetWindowRect(hwnd_, &r) && (now.x != from.x || now.y != from.y)) {
    SetWindowPos(hwnd_, nullptr, r.left + (now.x - from.x), r.top + (now.y - from.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  grabbing_ = false;
  ReleaseCapture();
  SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MOVE + 2, 0);
  return true;
}

void CalcWindow::CancelSystemMove() {
  // The system's move loop ends with the button itself.
}

int CalcWindow::DragDistance() const { return std::max(GetSystemMetrics(SM_CXDRAG), 1); }

void CalcWindow::GrabPointer(bool grab) {
  // The core follows a press from the pointer events alone (a press leaving a
  // button rectangle, coming back, the release), so the capture is all that
  // is needed: no polling of the button state.
  grabbing_ = grab;
  if (grab) {
    SetCapture(hwnd_);
  } else if (GetCapture() == hwnd_) {
    ReleaseCapture();
  }
}

int CalcWindow::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }

void CalcWindow::FocusMain() {
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
}

void CalcWindow::ErrorBeep() { MessageBeep(MB_ICONHAND); }
void CalcWindow::WarningBeep() { MessageBeep(MB_ICONEXCLAMATION); }
void CalcWindow::StandardBeep() { MessageBeep(0xFFFFFFFF); }

void CalcWindow::ShowMessage(skin::MessageKind kind, std::string_view text) {
  const bool warning = kind == skin::MessageKind::Warning;
  const std::wstring caption = Widen(Tr(warning ? TextId::WarningCaption : TextId::ErrorCaption));
  const std::wstring body = Widen(text);
  // Start-up messages come before the window is shown: they stand alone.
  MessageBoxW(IsWindowVisible(hwnd_) ? hwnd_ : nullptr, body.c_str(), caption.c_str(),
              MB_OK | (warning ? MB_ICONWARNING : MB_ICONERROR));
}

void CalcWindow::DisplayChanged(std::string_view /*text*/) { AnnounceDisplayChanged(hwnd_); }

void CalcWindow::SetClipboardText(std::string_view text) {
  if (!OpenClipboard(hwnd_)) return;
  EmptyClipboard();
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (auto* bytes = static_cast<char*>(GlobalLock(memory))) {
      std::memcpy(bytes, text.data(), text.size());
      bytes[text.size()] = '\0';
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);  // the clipboard owns it once set
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

std::string CalcWindow::ClipboardText() {
  std::string text;
  if (!OpenClipboard(hwnd_)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The text ends at its zero, but never past the memory the clipboard holds.
      const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
      std::size_t length = 0;
      while (length < capacity && wide[length] != L'\0') ++length;
      text = Narrow(std::wstring_view(wide, length));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void CalcWindow::PopupMenu(MenuId id, Point screen) {
  const MenuItem& model = id == MenuId::Debug ? core_->Menus().debug : core_->Menus().main;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  std::vector<std::string> names;
  AddItems(menu, model, names);
  // A menu without items shows nothing.
  if (GetMenuItemCount(menu) > 0) {
    // The owner must be in front for the menu to close when clicked outside.
    SetForegroundWindow(hwnd_);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, hwnd_, nullptr));
    PostMessageW(hwnd_, WM_NULL, 0, 0);
    if (chosen >= 1 && chosen <= names.size()) {
      // Run once this press is over: a command may open a modal dialog. The
      // model may change before then: run what it says then.
      pendingCommand_ = names[chosen - 1];
      PostMessageW(hwnd_, kRunCommand, 0, 0);
    }
  }
  DestroyMenu(menu);
}

void CalcWindow::OpenJournal(Point at, const std::vector<std::string>& lines) {
  journal_.reset();
  auto journal = std::make_unique<TJournalForm>(
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE)), hwnd_, kCloseJournal, [this](bool active) {
        if (!core_) return;
        if (active) {
          core_->JournalFormActivate();
        } else {
          core_->JournalFormDeactivate();
        }
      });
  if (!journal->Ok()) return;
  journal_ = std::move(journal);
  journal_->SetLines(lines);
  journal_->ShowAt(at.x, at.y);
}

void CalcWindow::CloseJournal() { journal_.reset(); }

void CalcWindow::JournalAppend(std::string_view line) {
  if (journal_) journal_->AddLine(line);
}

void CalcWindow::JournalClear() {
  if (journal_) journal_->Clear();
}

bool CalcWindow::ShowAbout(const AboutDialog& layout) {
  return RunAboutDialog(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE)), hwnd_, layout);
}

void CalcWindow::StartTimer(TimerId timer, int milliseconds) {
  SetTimer(hwnd_, TimerIdOf(timer), static_cast<UINT>(std::max(milliseconds, 1)), nullptr);
}

void CalcWindow::StopTimer(TimerId timer) { KillTimer(hwnd_, TimerIdOf(timer)); }

void CalcWindow::RaiseOtherInstance(std::int64_t /*processId*/) {
  // The named mutex does not tell its owner: the calculator window of another process.
  HWND found = nullptr;
  EnumWindows(&FindOtherCalculator, reinterpret_cast<LPARAM>(&found));
  if (!found) return;
  if (IsIconic(found)) ShowWindow(found, SW_RESTORE);
  SetForegroundWindow(found);
}

void CalcWindow::Close() {
  // Not from inside the core's own call.
  PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

// ---- messages ----

LRESULT CALLBACK CalcWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<CalcWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || !self->hwnd_) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

void CalcWindow::Pointer(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!core_) return;
  PointerEvent e;
  e.window = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  POINT screen{e.window.x, e.window.y};
  ClientToScreen(hwnd_, &screen);
  e.screen = {screen.x, screen.y};
  e.held = HeldOf(wParam);
  e.shift = ((wParam & MK_SHIFT) ? kShift : 0u) | ((wParam & MK_CONTROL) ? kCtrl : 0u) |
            (GetKeyState(VK_MENU) < 0 ? kAlt : 0u);
  switch (message) {
    case WM_MOUSEMOVE: core_->FormMouseMove(e); break;
    case WM_LBUTTONDOWN: core_->FormMouseDown(MouseButton::Left, e); break;
    case WM_RBUTTONDOWN: core_->FormMouseDown(MouseButton::Right, e); break;
    case WM_MBUTTONDOWN: core_->FormMouseDown(MouseButton::Middle, e); break;
    case WM_LBUTTONUP: core_->FormMouseUp(MouseButton::Left, e); break;
    case WM_RBUTTONUP: core_->FormMouseUp(MouseButton::Right, e); break;
    case WM_MBUTTONUP: core_->FormMouseUp(MouseButton::Middle, e); break;
    default: break;
  }
}

LRESULT CalcWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd_, &ps);
      EndPaint(hwnd_, &ps);
      if (core_) core_->FormPaint();
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      if (core_ && wParam >= 1 && wParam <= static_cast<WPARAM>(kTimerCount)) core_->OnTimer(static_cast<TimerId>(wParam - 1));
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      int key = static_cast<int>(wParam);
      // Virtual-key codes are the core's own key codes.
      if (core_) core_->FormKeyDown(key, ShiftNow());
      // Alt+F4 and the like stay the system's; Shift+F10 opened the menu.
      if (message == WM_SYSKEYDOWN && key != 0) break;
      return 0;
    }
    case 0x02E0:  // WM_DPICHANGED: the window keeps its pixels; the zoom is the user's to choose
      return 0;
    case WM_CONTEXTMENU:
      // The core opens the menu itself, for the right button and the menu keys.
      return 0;
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT) && accessible_) {
        if (const LRESULT answer = AnswerGetObject(accessible_, wParam)) return answer;
      }
      break;
    case WM_CHAR: {
      if (core_) {
        int ch = SingleByteCharacter(static_cast<wchar_t>(wParam));
        if (ch != 0) core_->FormKeyPress(ch);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      Pointer(message, wParam, lParam);
      return 0;
    case WM_MOVE:
      if (core_) core_->FormMoved();
      break;
    case WM_CAPTURECHANGED:
      // The capture taken away mid-press (another window, a system dialog):
      // the press ends where the pointer is, with no button held.
      if (grabbing_ && reinterpret_cast<HWND>(lParam) != hwnd_ && core_) {
        grabbing_ = false;
        POINT p{};
        GetCursorPos(&p);
        PointerEvent e;
        e.screen = {p.x, p.y};
        ScreenToClient(hwnd_, &p);
        e.window = {p.x, p.y};
        core_->FormMouseUp(MouseButton::Left, e);
      }
      return 0;
    case kRunCommand: {
      const std::string name = std::move(pendingCommand_);
      pendingCommand_.clear();
      if (core_) {
        if (const MenuItem* current = core_->Menus().Find(name)) core_->RunCommand(*current);
      }
      return 0;
    }
    case kFirstFrameOut:
      if (!sound_ && core_) {
        sound_ = std::make_unique<WinDesktopSound>(soundUi_);
        core_->AttachSounds(&sound_->Sounds());
      }
      return 0;
    case kCloseJournal:
      // Closed from its own window: the way the menu command takes it, so that its mark stays true.
      if (core_ && core_->JournalOpen()) core_->journalMIClick();
      return 0;
    case WM_QUERYENDSESSION:
      // The session may end: what there is gets saved, and the program agrees.
      if (core_) core_->SaveNow(TCalcForm::Ending::Session);
      return TRUE;
    case WM_ENDSESSION:
      // The session ends without a WM_CLOSE: saved as on a quit, no dialog.
      if (wParam) {
        for (int t = 0; t < kTimerCount; ++t) KillTimer(hwnd_, TimerIdOf(static_cast<TimerId>(t)));
        if (core_) core_->Shutdown(TCalcForm::Ending::Session);
        if (sound_) sound_->Shutdown();
        PostQuitMessage(0);
      }
      return 0;
    case WM_CLOSE:
      for (int t = 0; t < kTimerCount; ++t) KillTimer(hwnd_, TimerIdOf(static_cast<TimerId>(t)));
      if (core_) core_->Shutdown();
      // A sound still playing must not hold the program up.
      if (sound_) sound_->Shutdown();
      journal_.reset();
      ShowWindow(hwnd_, SW_HIDE);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace vistello::app
