// The Windows front end's main window as screen readers reach it: through
// AccessibleObjectFromWindow, as Microsoft Active Accessibility clients do.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FixtureArchive.h"
#include "RecordingPort.h"
#include "app/win32/CalcWindow.h"

namespace vistello::test {
namespace {

namespace fs = std::filesystem;

// Builds a VARIANT naming one child by its id, or the object itself with CHILDID_SELF, as the
// IAccessible calls expect.
VARIANT Child(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// Copies a BSTR returned by the object and frees it; a null BSTR gives an empty string.
std::wstring Take(BSTR s) {
  std::wstring w = s ? std::wstring(s, SysStringLen(s)) : std::wstring();
  SysFreeString(s);
  return w;
}

// Handles all queued messages so the window is shown and laid out before the accessibility calls.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Set by the timer callback when it finds a menu window. The test can only check it after
// SendMessage returns.
bool menuSeen = false;

// Runs inside the menu's modal loop. It kills its own timer so it fires once, checks for a window
// of the menu class, and ends the menu so the key message can return.
void CALLBACK CloseMenu(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  if (FindWindowW(L"#32768", nullptr)) menuSeen = true;
  EndMenu();
}

class MsaaTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder holding the fixture archive written as the program file. The
  // window reads its skin and buttons from it.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    dir_ = fs::path(VISTELLO_TEST_TMP) / "msaa";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::vector<std::uint8_t> bytes = BuildFixtureArchive({});
    std::ofstream(dir_ / "Vistello.exe", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The window is destroyed before COM is shut down. The error_code form of remove_all keeps a
  // failed cleanup from throwing.
  void TearDown() override {
    window_.reset();
    CoUninitialize();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Opens the window on the test folder, shows it and returns the IAccessible of its client area.
  // The caller owns the reference and must Release it.
  IAccessible* Open() {
    app::ShellOptions options;
    options.programFile = (dir_ / "Vistello.exe").string();
    options.places.fileName = "Vistello.ini";
    options.places.programDir = dir_.string();
    window_ = std::make_unique<app::CalcWindow>(GetModuleHandleW(nullptr), lock_, options);
    EXPECT_TRUE(window_->Core().StartUpOk());
    window_->Show();
    Pump();
    IAccessible* acc = nullptr;
    EXPECT_EQ(AccessibleObjectFromWindow(window_->Handle(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&acc)),
              S_OK);
    return acc;
  }

  fs::path dir_;
  FakeLock lock_;
  std::unique_ptr<app::CalcWindow> window_;
};

TEST_F(MsaaTest, TheClientAreaHoldsTheDisplayAndTheButtons) {
  IAccessible* acc = Open();
  ASSERT_NE(acc, nullptr);
  long count = 0;
  ASSERT_EQ(acc->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 5);  // the display and the fixture's four buttons

  VARIANT role;
  ASSERT_EQ(acc->get_accRole(Child(CHILDID_SELF), &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);

  struct Part {
    long id;
    const wchar_t* name;
    long role;
    const wchar_t* action;  // null: none
    const wchar_t* keys;    // null: none
  };
  // Child 1 is the display and children 2 to 5 are the fixture's buttons. Names, roles, default
  // actions and shortcuts are compared exactly.
  for (const Part& p : std::initializer_list<Part>{
           {1, L"表示", ROLE_SYSTEM_STATICTEXT, nullptr, nullptr},
           {2, L"1", ROLE_SYSTEM_PUSHBUTTON, L"Press", L"Left, 1"},
           {3, L"足す", ROLE_SYSTEM_PUSHBUTTON, L"Press", L"+"},
           {4, L"イコール", ROLE_SYSTEM_PUSHBUTTON, L"Press", L"Enter, ="},
           {5, L"オールクリア", ROLE_SYSTEM_PUSHBUTTON, L"Press", L"Escape, A"}}) {
    BSTR s = nullptr;
    ASSERT_EQ(acc->get_accName(Child(p.id), &s), S_OK) << p.id;
    EXPECT_EQ(Take(s), p.name) << p.id;
    ASSERT_EQ(acc->get_accRole(Child(p.id), &role), S_OK);
    EXPECT_EQ(role.lVal, p.role) << p.id;
    const HRESULT action = acc->get_accDefaultAction(Child(p.id), &s);
    // A failed call counts as an empty string, which matches the null entries.
    EXPECT_EQ(action == S_OK ? Take(s) : std::wstring(), p.action ? p.action : L"") << p.id;
    const HRESULT keys = acc->get_accKeyboardShortcut(Child(p.id), &s);
    EXPECT_EQ(keys == S_OK ? Take(s) : std::wstring(), p.keys ? p.keys : L"") << p.id;
  }

  // Where the "+" button is on the screen, and what is found there.
  POINT origin{0, 0};
  ClientToScreen(window_->Handle(), &origin);
  long x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(acc->accLocation(&x, &y, &w, &h, Child(3)), S_OK);
  // Child 3 is the fixture's second button: its x is the window origin plus the area's left edge
  // plus that button's offset.
  EXPECT_EQ(x, origin.x + kAreaLeft + kFixtureButtons[1].x);
  EXPECT_EQ(y, origin.y + kAreaTop);
  EXPECT_EQ(w, kButtonWidth);
  EXPECT_EQ(h, kButtonHeight);
  VARIANT hit;
  // Hit tests at the button's centre and just inside the display must give back the matching child
  // ids.
  ASSERT_EQ(acc->accHitTest(x + w / 2, y + h / 2, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, 3);
  ASSERT_EQ(acc->accHitTest(origin.x + kDisplayX + 1, origin.y + kDisplayY + 1, &hit), S_OK);
  EXPECT_EQ(hit.lVal, 1);

  // 1 + 1 1 = through the default actions; the display's value follows.
  for (long id : {2L, 3L, 2L, 2L, 4L}) ASSERT_EQ(acc->accDoDefaultAction(Child(id)), S_OK);
  BSTR value = nullptr;
  ASSERT_EQ(acc->get_accValue(Child(1), &value), S_OK);
  EXPECT_EQ(Take(value), L"12");
  // Buttons have no value and the display has no default action; both report
  // DISP_E_MEMBERNOTFOUND.
  EXPECT_EQ(acc->get_accValue(Child(2), &value), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(acc->accDoDefaultAction(Child(1)), DISP_E_MEMBERNOTFOUND);

  // Children that are not there.
  BSTR name = nullptr;
  // There are five children, so id 6 and negative ids are refused.
  EXPECT_EQ(acc->get_accName(Child(6), &name), E_INVALIDARG);
  EXPECT_EQ(acc->get_accName(Child(-5), &name), E_INVALIDARG);

  // A reader holding on after the window went gets "disconnected", no crash.
  window_.reset();
  // The object outlives the window. Its calls then return CO_E_OBJNOTCONNECTED, and it still needs
  // its own Release.
  EXPECT_EQ(acc->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(acc->accDoDefaultAction(Child(2)), CO_E_OBJNOTCONNECTED);
  acc->Release();
}

TEST_F(MsaaTest, TheMenuKeysOpenTheMenuAtTheDisplay) {
  IAccessible* acc = Open();
  ASSERT_NE(acc, nullptr);
  acc->Release();
  // The menu runs modally; a timer closes it once it is up.
  menuSeen = false;
  // SendMessage returns only after the menu's modal loop ends, which the 300 ms timer does.
  // KillTimer afterwards covers the case where the timer never fired.
  SetTimer(window_->Handle(), 77, 300, &CloseMenu);
  SendMessageW(window_->Handle(), WM_KEYDOWN, VK_APPS, 0);
  KillTimer(window_->Handle(), 77);
  EXPECT_TRUE(menuSeen);
}

}  // namespace
}  // namespace vistello::test
