/*
 * Exposes the calculator's client area to screen readers through a hand-written IAccessible. Child
 * 1 is the display and the following children are the present buttons in code order; each is a
 * simple element with no object of its own. The object answers from the TCalcForm it points to.
 * Once Detach clears that pointer, the calls that would read the core return CO_E_OBJNOTCONNECTED,
 * while the COM reference count keeps the object alive for clients still holding it. oleacc.dll
 * and oleaut32.dll are loaded on first use, so the WM_GETOBJECT answer, string allocation and the
 * parent lookup give nothing when a library or function is absent. The functions at the end create
 * the object, hand it out, detach it and release the creator's reference.
 */
#include "app/win32/Accessible.h"

#include <oleacc.h>

#include <string>
#include <vector>

#include "app/core/Accessibility.h"
#include "app/core/Texts.h"
#include "app/core/CalcForm.h"
#include "platform/win32/Wide.h"

namespace vistello::app {
namespace {

using platform::win32::Widen;

// The accessibility component is looked up when first needed: systems
// without it still run the program.
template <typename F>
F Oleacc(const char* name) {
  // Each function type F has its own static, so the library is loaded once per type used and never
  // freed here, keeping the returned pointers valid; a missing library or name gives null.
  static HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
  return oleacc ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(oleacc, name))) : nullptr;
}
using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using NotifyWinEventFn = void(WINAPI*)(DWORD, HWND, LONG, LONG);

// Child ids count from 1 because CHILDID_SELF is 0, so the display, first in Children(), is child
// 1.
constexpr LONG kDisplayChild = 1;  // then the present buttons in code order

// Strings for the screen reader come from the automation library's
// allocator, which is loaded with the first one (no start-up needs it).
BSTR AllocString(const wchar_t* text, UINT length) {
  using SysAllocStringLenFn = BSTR(WINAPI*)(const OLECHAR*, UINT);
  // Both statics are set on the first call. A null result from here reaches the callers, which
  // report E_OUTOFMEMORY.
  static HMODULE oleaut = LoadLibraryW(L"oleaut32.dll");
  static const auto alloc = oleaut ? reinterpret_cast<SysAllocStringLenFn>(
                                         reinterpret_cast<void*>(GetProcAddress(oleaut, "SysAllocStringLen")))
                                   : nullptr;
  return alloc ? alloc(text, length) : nullptr;
}

BSTR Bstr(const std::string& utf8) {
  const std::wstring w = Widen(utf8);
  return AllocString(w.data(), static_cast<UINT>(w.size()));
}

// VariantInit's whole work, without its library.
void EmptyVariant(VARIANT* v) { v->vt = VT_EMPTY; }

}  // namespace

class ClientAccessible final : public IAccessible {
 public:
  // refs_ starts at 1, the creator's reference, which ReleaseClientAccessible gives back.
  ClientAccessible(HWND window, TCalcForm& core) : hwnd_(window), core_(&core) {}

  // Only the core pointer is cleared; hwnd_ stays, and reference counting goes on as before.
  void Detach() { core_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // IAccessible derives from IDispatch, so one pointer serves all three interfaces; each success
    // adds a reference for the caller.
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    // The last release deletes the object from whichever holder gives it up; the private
    // destructor leaves this as the only way to free it.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: not offered; clients call the methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    static const auto create = Oleacc<CreateStdAccessibleObjectFn>("CreateStdAccessibleObject");
    if (!create) return S_FALSE;
    // The parent is the standard accessible object of the window itself; without oleacc it is
    // reported as absent with S_FALSE.
    return create(hwnd_, OBJID_WINDOW, __uuidof(IDispatch), reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(Children().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    // The parts are simple elements of this object.
    return CodeOf(child, nullptr) ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    int code = 0;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    if (!CodeOf(child, &code)) return E_INVALIDARG;
    // CodeOf maps both CHILDID_SELF and the display to -1, so IsSelf is tested first to tell the
    // two apart; the same order holds in the methods below.
    if (IsSelf(child)) {
      *name = AllocString(L"Vistello", 8);
    } else {
      *name = Bstr(code < 0 ? std::string(Text(core_->InterfaceLanguage(), TextId::DisplayName)) : core_->ButtonName(code));
    }
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    int code = 0;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    if (!CodeOf(child, &code)) return E_INVALIDARG;
    // Only the display has a value, the number it shows; the object and the buttons report
    // DISP_E_MEMBERNOTFOUND.
    if (IsSelf(child) || code >= 0) return DISP_E_MEMBERNOTFOUND;
    *value = Bstr(core_->ShownNumber());
    return *value ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override { return NoText(child, text); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    EmptyVariant(role);
    int code = 0;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    if (!CodeOf(child, &code)) return E_INVALIDARG;
    role->vt = VT_I4;
    // E.g. CHILDID_SELF is a client, child 1 (code -1) static text, and any later child a push
    // button.
    role->lVal = IsSelf(child) ? ROLE_SYSTEM_CLIENT : code < 0 ? ROLE_SYSTEM_STATICTEXT : ROLE_SYSTEM_PUSHBUTTON;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    EmptyVariant(state);
    int code = 0;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    if (!CodeOf(child, &code)) return E_INVALIDARG;
    long s = 0;
    if (IsSelf(child)) {
      s = STATE_SYSTEM_FOCUSABLE | (GetFocus() == hwnd_ ? STATE_SYSTEM_FOCUSED : 0);
    } else if (code < 0) {
      s = STATE_SYSTEM_READONLY;
    } else if (core_->Loader().Buttons()[static_cast<std::size_t>(code)].state == skin::ButtonState::Pressed) {
      s = STATE_SYSTEM_PRESSED;
    }
    // Every part, the object included, is also marked invisible while the window is hidden.
    if (!IsWindowVisible(hwnd_)) s |= STATE_SYSTEM_INVISIBLE;
    state->vt = VT_I4;
    state->lVal = s;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return NoText(child, text); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    if (!keys) return E_POINTER;
    *keys = nullptr;
    int code = 0;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    if (!CodeOf(child, &code)) return E_INVALIDARG;
    if (IsSelf(child) || code < 0) return S_FALSE;
    std::string text;
    // Key names are joined with ", ", e.g. two names A and B give "A, B"; a button with no keys
    // gives S_FALSE.
    for (const std::string& key : ButtonKeyNames(core_->Loader(), code)) text += (text.empty() ? "" : ", ") + key;
    if (text.empty()) return S_FALSE;
    *keys = Bstr(text);
    return *keys ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    EmptyVariant(focus);
    if (!core_) return CO_E_OBJNOTCONNECTED;
    // Focus is reported only as the object itself, never as a child, and as S_FALSE when the
    // window lacks the keyboard focus.
    if (GetFocus() != hwnd_) return S_FALSE;
    focus->vt = VT_I4;
    focus->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection) EmptyVariant(selection);
    return core_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    int code = 0;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    if (!CodeOf(child, &code)) return E_INVALIDARG;
    if (IsSelf(child) || code < 0) return DISP_E_MEMBERNOTFOUND;
    *action = Bstr(kPressActionName);
    return *action ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    int code = 0;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    if (!CodeOf(child, &code)) return E_INVALIDARG;
    RECT r{};
    if (IsSelf(child)) {
      GetClientRect(hwnd_, &r);
    } else {
      // PartRect(-1) is the display. Part rectangles are in client coordinates, like
      // GetClientRect's result.
      const Rect s = core_->PartRect(code);
      r = {s.left, s.top, s.right, s.bottom};
    }
    POINT corner{r.left, r.top};
    // Only the top-left corner is moved to screen coordinates; width and height carry over
    // unchanged.
    ClientToScreen(hwnd_, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    EmptyVariant(end);
    if (!core_) return CO_E_OBJNOTCONNECTED;
    if (!CodeOf(start, nullptr)) return E_INVALIDARG;
    const long count = static_cast<long>(Children().size());
    long to = 0;
    if (IsSelf(start)) {
      // From the object only first and last child lead anywhere, e.g. with 20 children LASTCHILD
      // gives 20. From a child, next/down/right and previous/up/left step through the flat order.
      if (direction == NAVDIR_FIRSTCHILD) to = 1;
      if (direction == NAVDIR_LASTCHILD) to = count;
    } else {
      const long from = start.lVal;
      if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) to = from + 1;
      if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) to = from - 1;
    }
    // Steps past either end, and directions not handled, leave `to` at 0 or out of range and
    // return S_FALSE.
    if (to < 1 || to > count) return S_FALSE;
    end->vt = VT_I4;
    end->lVal = to;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    if (!child) return E_POINTER;
    EmptyVariant(child);
    if (!core_) return CO_E_OBJNOTCONNECTED;
    POINT p{x, y};
    ScreenToClient(hwnd_, &p);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // A point outside the client area gives S_FALSE; inside it, the answer is the object itself
    // unless a part is hit.
    if (!PtInRect(&client, p)) return S_FALSE;
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    // ButtonAt takes client coordinates; a negative result means no button there, and then the
    // display rectangle is tested instead.
    const int code = core_->ButtonAt({p.x, p.y});
    const Rect d = core_->PartRect(-1);
    const std::vector<int> codes = Children();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const bool display = codes[i] < 0 && p.x >= d.left && p.x < d.right && p.y >= d.top && p.y < d.bottom;
      // The child id is the position in Children() plus one, e.g. the display at index 0 is child
      // 1.
      if ((code >= 0 && codes[i] == code) || (code < 0 && display)) child->lVal = static_cast<long>(i) + 1;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    int code = 0;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    if (!CodeOf(child, &code)) return E_INVALIDARG;
    if (IsSelf(child) || code < 0) return DISP_E_MEMBERNOTFOUND;
    // Presses the button through the core, as a click would.
    core_->ClickButton(code);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~ClientAccessible() = default;

  // The display (-1), then the present buttons in code order.
  std::vector<int> Children() const {
    // Rebuilt on every call, so ids follow the buttons present at that moment, and the count can
    // change between calls.
    std::vector<int> codes{-1};
    const auto& buttons = core_->Loader().Buttons();
    for (int code = 0; code < kButtonCount; ++code) {
      if (buttons[static_cast<std::size_t>(code)].present) codes.push_back(code);
    }
    return codes;
  }
  static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  // The part a child id names (-1 the display, else the button code); false for none.
  bool CodeOf(const VARIANT& child, int* code) const {
    if (child.vt != VT_I4) return false;
    if (child.lVal == CHILDID_SELF) {
      if (code) *code = -1;
      return true;
    }
    const std::vector<int> codes = Children();
    // E.g. with 5 children, ids 1 to 5 map to codes[0] to codes[4]; 0 was taken as self above, and
    // anything else is refused.
    if (child.lVal < 1 || child.lVal > static_cast<long>(codes.size())) return false;
    if (code) *code = codes[static_cast<std::size_t>(child.lVal - 1)];
    return true;
  }
  // Serves both description and help: none for any valid part (S_FALSE), E_INVALIDARG for a bad
  // id.
  HRESULT NoText(const VARIANT& child, BSTR* text) const {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (!core_) return CO_E_OBJNOTCONNECTED;
    return CodeOf(child, nullptr) ? S_FALSE : E_INVALIDARG;
  }

  LONG refs_ = 1;
  HWND hwnd_;
  TCalcForm* core_;
};

// The new object carries the one reference that the caller must give back with
// ReleaseClientAccessible.
ClientAccessible* CreateClientAccessible(HWND window, TCalcForm& core) { return new ClientAccessible(window, core); }

void DetachClientAccessible(ClientAccessible* accessible) {
  if (accessible) accessible->Detach();
}

void ReleaseClientAccessible(ClientAccessible* accessible) {
  if (accessible) accessible->Release();
}

LRESULT AnswerGetObject(ClientAccessible* accessible, WPARAM wParam) {
  static const auto answer = Oleacc<LresultFromObjectFn>("LresultFromObject");
  // 0 when there is no object or oleacc lacks LresultFromObject.
  if (!accessible || !answer) return 0;
  return answer(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(accessible));
}

// Tells listeners that child 1, the display, changed value. user32 is looked up by handle, not
// loaded, and the function is resolved only on the first call.
void AnnounceDisplayChanged(HWND window) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  static const auto notify =
      user32 ? reinterpret_cast<NotifyWinEventFn>(reinterpret_cast<void*>(GetProcAddress(user32, "NotifyWinEvent")))
             : nullptr;
  if (notify) notify(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, kDisplayChild);
}

}  // namespace vistello::app
