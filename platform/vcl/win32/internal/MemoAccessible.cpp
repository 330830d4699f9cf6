/*
 * Serves MSAA calls on an edit window from a COM object that keeps only the window's handle and
 * caches no answer. A client reads the name through MemoLabelOf, the value through a MemoUiaSite,
 * and the state and place through Win32 calls. Texts leave through ReturnString or NoString, which
 * keep an empty text apart from none. Writing goes the other way, as WM_SETTEXT to the window. The
 * object has no children, so methods that check the child id accept only CHILDID_SELF.
 */
#include "internal/MemoAccessible.h"

#include <string>

#include "internal/ComObject.h"
#include "internal/MemoUiaSite.h"
#include "internal/WideText.h"

namespace vcl::internal {
namespace {

// A label's caption read as a name: its mnemonic marks go.
std::wstring WithoutMnemonics(const std::wstring& caption) {
  std::wstring name;
  for (size_t i = 0; i < caption.size(); ++i) {
    // Skipping the mark and appending whatever follows also turns a doubled mark into one: "&Save
    // && Exit" gives "Save & Exit". A mark at the very end has nothing to skip to and stays.
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
    name += caption[i];
  }
  return name;
}

// The length is passed along, so an empty text becomes an allocated empty BSTR with S_OK, not a
// null one. The caller frees the string.
HRESULT ReturnString(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// S_FALSE is still a success code: a caller tells "no string" by the null pointer or by comparing
// the code itself.
HRESULT NoString(BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  return S_FALSE;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

class MemoAccessible final : public ComObject<IAccessible> {
 public:
  explicit MemoAccessible(HWND window) : window_(window) {}

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all three
    // ids.
    if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  // ---- IDispatch: MSAA clients call the interface directly ----
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // ---- IAccessible ----
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_INVALIDARG;
    // The parent is the same window's OBJID_WINDOW object, not the parent window: in MSAA the
    // client area sits below the window object that frames it.
    return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_INVALIDARG;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
    if (child != nullptr) *child = nullptr;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child)) return E_INVALIDARG;
    const std::optional<std::wstring> label = MemoLabelOf(window_);
    return label ? ReturnString(*label, name) : NoString(name);
  }
  // The text in sight, its line breaks as "\r\n": the whole text of a view of a million lines
  // would be copied for every client that asks. (UI Automation's Text pattern reads the rest.)
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!IsSelf(child)) return E_INVALIDARG;
    const std::optional<MemoUiaSite> site = MemoUiaSite::Of(window_);
    if (!site) return ReturnString({}, value);
    const auto [start, end] = site->Visible();
    std::wstring text;
    for (const char16_t unit : site->Text(start, end)) {
      // The break's own "\n" is appended below, so "a\nb" goes out as the four units "a\r\nb".
      if (unit == u'\n') text += L'\r';
      text += static_cast<wchar_t>(unit);
    }
    return ReturnString(text, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override {
    return NoString(text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child) || role == nullptr) return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_TEXT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!IsSelf(child) || state == nullptr) return E_INVALIDARG;
    long bits = STATE_SYSTEM_FOCUSABLE;
    // GetFocus sees only the calling thread's input queue, so this bit depends on the call running
    // on the window's thread or one attached to it.
    if (GetFocus() == window_) bits |= STATE_SYSTEM_FOCUSED;
    // Once the window is destroyed, this test and the next both fail, so the object reports itself
    // invisible and unavailable.
    if (!IsWindowVisible(window_)) bits |= STATE_SYSTEM_INVISIBLE;
    if (!IsWindowEnabled(window_)) bits |= STATE_SYSTEM_UNAVAILABLE;
    if ((GetWindowLongA(window_, GWL_STYLE) & ES_READONLY) != 0) bits |= STATE_SYSTEM_READONLY;
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return NoString(help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (topic != nullptr) *topic = 0;
    return NoString(file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* keys) override {
    return NoString(keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_INVALIDARG;
    // VariantInit only marks the variant empty and frees nothing, so the caller may pass an
    // uninitialised one. Empty with S_FALSE means the focus is elsewhere.
    VariantInit(focus);
    if (GetFocus() != window_) return S_FALSE;
    focus->vt = VT_I4;
    focus->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_INVALIDARG;
    VariantInit(selection);
    // MSAA asks here for selected child objects, not selected text, and there are no children.
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override {
    return NoString(action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (!IsSelf(child)) return E_INVALIDARG;
    // Only the focus flag acts; the other selection flags are accepted without effect.
    if ((flags & SELFLAG_TAKEFOCUS) != 0) SetFocus(window_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (!IsSelf(child) || left == nullptr || top == nullptr || width == nullptr ||
        height == nullptr) {
      return E_INVALIDARG;
    }
    RECT client{};
    GetClientRect(window_, &client);
    // The rectangle is mapped as its two corner points: a 200 by 100 client area at screen (50,
    // 80) becomes (50, 80) to (250, 180), and the subtractions below give the size back.
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    *left = client.left;
    *top = client.top;
    *width = client.right - client.left;
    *height = client.bottom - client.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
    if (end != nullptr) VariantInit(end);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    if (child == nullptr) return E_INVALIDARG;
    VariantInit(child);
    RECT client{};
    GetClientRect(window_, &client);
    POINT point{x, y};
    ScreenToClient(window_, &point);
    // PtInRect leaves out the right and bottom edges: in a client area 200 wide, x from 0 to 199
    // hits.
    if (!PtInRect(&client, point)) return S_FALSE;
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  // A screen reader may set the text, as the user could type it.
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    if (!IsSelf(child)) return E_INVALIDARG;
    // Tested here because MemoView's WM_SETTEXT case checks no read-only state before handing the
    // text to the editor. That case replaces the whole text and clears the modified flag.
    if ((GetWindowLongA(window_, GWL_STYLE) & ES_READONLY) != 0) return E_ACCESSDENIED;
    // The view is a Unicode window: the text goes as it is.
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value != nullptr ? value : L""));
    return S_OK;
  }

 private:
  HWND window_;
};

}  // namespace

IAccessible* NewMemoAccessible(HWND window) { return new MemoAccessible(window); }

std::optional<std::wstring> MemoLabelOf(HWND window) {
  // Only the immediate predecessor counts: another control between label and memo leaves the memo
  // without a name. UI Automation's name property uses this function too, so both interfaces give
  // the same name.
  const HWND label = GetWindow(window, GW_HWNDPREV);
  // A longer class name is cut to 15 characters, still too long to be taken for "Static".
  char className[16] = {};
  if (label == nullptr || GetClassNameA(label, className, sizeof className) == 0 ||
      lstrcmpiA(className, "Static") != 0) {
    return std::nullopt;
  }
  return WithoutMnemonics(WideWindowText(label));
}

}  // namespace vcl::internal
