// The element and its text ranges. Every call finds the view through the window's handle and
// reads it through MemoUiaSite; a range is two offsets, clamped to the text when it is read, so
// that a range kept across a change still names a place in the text.
//
// The text units over the offsets are the core's (internal/TextUnits.h), the caret's and the
// mouse's too: a character, a word, a line (a row as the view wraps it), a paragraph (a block),
// a page (as many rows as are in sight, counted from the row at the top of the view) and the
// document, which is also the one format run (the view draws its text in one font and colour).
#include "internal/MemoUia.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "internal/ComObject.h"
#include "internal/MemoAccessible.h"
#include "internal/MemoUiaSite.h"
#include "internal/MemoView.h"

namespace vcl::internal {
namespace {

using uia::TextPatternRangeEndpoint;

// Identifies a range of ours among the ranges a client passes back: {a7c1e6f2-3b0d-4e59-9c4e-
// 2f8d61b0c7a3}, known to this file only.
constexpr IID kMemoRangeId = {
    0xa7c1e6f2, 0x3b0d, 0x4e59, {0x9c, 0x4e, 0x2f, 0x8d, 0x61, 0xb0, 0xc7, 0xa3}};

// UI Automation's units as the core's: a format run is the whole text, which the view draws in
// one font and colour.
internal::TextUnit UnitOf(uia::TextUnit unit) {
  switch (unit) {
    case uia::TextUnit_Character:
      return internal::TextUnit::Character;
    case uia::TextUnit_Word:
      return internal::TextUnit::Word;
    case uia::TextUnit_Line:
      return internal::TextUnit::Line;
    case uia::TextUnit_Paragraph:
      return internal::TextUnit::Paragraph;
    case uia::TextUnit_Page:
      return internal::TextUnit::Page;
    default:  // format, document
      return internal::TextUnit::Document;
  }
}

int64_t UnitStart(const MemoUiaSite& site, uia::TextUnit unit, int64_t offset) {
  return site.Units().UnitStart(UnitOf(unit), offset);
}

int64_t NextBoundary(const MemoUiaSite& site, uia::TextUnit unit, int64_t offset) {
  return site.Units().NextBoundary(UnitOf(unit), offset);
}

int64_t PreviousBoundary(const MemoUiaSite& site, uia::TextUnit unit, int64_t offset) {
  return site.Units().PreviousBoundary(UnitOf(unit), offset);
}

bool KnownUnit(uia::TextUnit unit) {
  return unit >= uia::TextUnit_Character && unit <= uia::TextUnit_Document;
}

HRESULT Gone() { return uia::kElementNotAvailable; }

template <typename Interface>
HRESULT ReturnArray(VARTYPE type, const std::vector<Interface*>& items, SAFEARRAY** result) {
  *result = SafeArrayCreateVector(type, 0, static_cast<ULONG>(items.size()));
  if (*result == nullptr) return E_OUTOFMEMORY;
  for (LONG index = 0; index < static_cast<LONG>(items.size()); ++index) {
    // SafeArrayPutElement takes a reference of its own.
    SafeArrayPutElement(*result, &index, items[static_cast<size_t>(index)]);
  }
  return S_OK;
}

class MemoUiaElement;

class MemoUiaRange final : public ComObject<uia::ITextRangeProvider> {
 public:
  MemoUiaRange(MemoUiaElement* element, int64_t start, int64_t end);
  ~MemoUiaRange() override;

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, uia::kTextRangeProviderId) ||
        IsEqualIID(id, kMemoRangeId)) {
      *object = static_cast<uia::ITextRangeProvider*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  // ---- ITextRangeProvider ----
  HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** result) override;
  HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* result) override;
  HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                             ITextRangeProvider* target,
                                             TextPatternRangeEndpoint targetEndpoint,
                                             int* result) override;
  HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(uia::TextUnit unit) override;
  HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL backward,
                                          ITextRangeProvider** result) override;
  HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                     ITextRangeProvider** result) override;
  HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) override;
  HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) override;
  HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE Move(uia::TextUnit unit, int count, int* result) override;
  HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint,
                                               uia::TextUnit unit, int count, int* result) override;
  HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                                ITextRangeProvider* target,
                                                TextPatternRangeEndpoint targetEndpoint) override;
  HRESULT STDMETHODCALLTYPE Select() override;
  // One selection only: a second cannot be added, nor the one removed.
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return uia::kInvalidOperation; }
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return uia::kInvalidOperation; }
  HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override;
  HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) override;

 private:
  // The view, with the range clamped to its text; none once the window is gone.
  std::optional<MemoUiaSite> Site();
  // Another range of this element's, as a client passes it back; null for any other.
  MemoUiaRange* Ours(ITextRangeProvider* range) const;
  int64_t& Endpoint(TextPatternRangeEndpoint endpoint) {
    return endpoint == uia::TextPatternRangeEndpoint_Start ? start_ : end_;
  }

  MemoUiaElement* element_;
  int64_t start_;
  int64_t end_;
};

class MemoUiaElement final
    : public ComObject<IRawElementProviderSimple, IRawElementProviderFragment,
                       IRawElementProviderFragmentRoot, uia::ITextProvider> {
 public:
  explicit MemoUiaElement(HWND window) : window_(window) {}

  // The view, while the window is there.
  std::optional<MemoUiaSite> Site() const {
    if (gone_) return std::nullopt;
    return MemoUiaSite::Of(window_);
  }
  void Disconnect() { gone_ = true; }
  uia::ITextRangeProvider* NewRange(int64_t start, int64_t end) {
    return new MemoUiaRange(this, start, end);
  }

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, uia::kRawElementProviderSimpleId)) {
      *object = static_cast<IRawElementProviderSimple*>(this);
    } else if (IsEqualIID(id, uia::kRawElementProviderFragmentId)) {
      *object = static_cast<IRawElementProviderFragment*>(this);
    } else if (IsEqualIID(id, uia::kRawElementProviderFragmentRootId)) {
      *object = static_cast<IRawElementProviderFragmentRoot*>(this);
    } else if (IsEqualIID(id, uia::kTextProviderId)) {
      *object = static_cast<uia::ITextProvider*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  // ---- IRawElementProviderSimple ----
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
    if (options == nullptr) return E_INVALIDARG;
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;
    if (!Site()) return Gone();
    // No Value pattern: the value of a multi-line view would be all its text.
    if (pattern == UIA_TextPatternId) {
      *result = static_cast<uia::ITextProvider*>(this);
      AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE
  get_HostRawElementProvider(IRawElementProviderSimple** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;
    if (!Site()) return Gone();
    return UiaHostProviderFromHwnd(window_, result);
  }

  // ---- IRawElementProviderFragment: the root of its own fragment, hosted by the window ----
  HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection,
                                     IRawElementProviderFragment** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;  // no parent, sibling or child in the fragment: the host gives them
    return Site() ? S_OK : Gone();
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;  // a root hosted in a window: the host's id
    return Site() ? S_OK : Gone();
  }
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* result) override {
    if (result == nullptr) return E_INVALIDARG;
    const std::optional<MemoUiaSite> site = Site();
    if (!site) return Gone();
    const RECT client = site->ClientOnScreen();
    *result = {static_cast<double>(client.left), static_cast<double>(client.top),
               static_cast<double>(client.right - client.left),
               static_cast<double>(client.bottom - client.top)};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFocus() override {
    if (!Site()) return Gone();
    ::SetFocus(window_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = static_cast<IRawElementProviderFragmentRoot*>(this);
    AddRef();
    return S_OK;
  }

  // ---- IRawElementProviderFragmentRoot ----
  HRESULT STDMETHODCALLTYPE
  ElementProviderFromPoint(double, double, IRawElementProviderFragment** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = static_cast<IRawElementProviderFragment*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;
    if (::GetFocus() == window_) {
      *result = static_cast<IRawElementProviderFragment*>(this);
      AddRef();
    }
    return S_OK;
  }

  // ---- ITextProvider ----
  // One range: the selection, or the caret when nothing is selected.
  HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;
    const std::optional<MemoUiaSite> site = Site();
    if (!site) return Gone();
    const int64_t anchor = site->Anchor();
    const int64_t caret = site->Caret();
    return ReturnRanges({NewRange(std::min(anchor, caret), std::max(anchor, caret))}, result);
  }
  HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;
    const std::optional<MemoUiaSite> site = Site();
    if (!site) return Gone();
    const auto [start, end] = site->Visible();
    return ReturnRanges({NewRange(start, end)}, result);
  }
  // The view embeds no element in its text.
  HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple*,
                                           uia::ITextRangeProvider** result) override {
    if (result != nullptr) *result = nullptr;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE RangeFromPoint(uia::UiaPoint point,
                                           uia::ITextRangeProvider** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;
    const std::optional<MemoUiaSite> site = Site();
    if (!site) return Gone();
    const int64_t offset = site->OffsetAt({static_cast<LONG>(point.x), static_cast<LONG>(point.y)});
    *result = NewRange(offset, offset);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DocumentRange(uia::ITextRangeProvider** result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = nullptr;
    const std::optional<MemoUiaSite> site = Site();
    if (!site) return Gone();
    *result = NewRange(0, site->Length());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_SupportedTextSelection(uia::SupportedTextSelection* result) override {
    if (result == nullptr) return E_INVALIDARG;
    *result = uia::SupportedTextSelection_Single;
    return S_OK;
  }

 private:
  // Hands each range's reference to the array.
  static HRESULT ReturnRanges(const std::vector<uia::ITextRangeProvider*>& ranges,
                              SAFEARRAY** result) {
    const HRESULT status = ReturnArray(VT_UNKNOWN, ranges, result);
    for (uia::ITextRangeProvider* range : ranges) range->Release();
    return status;
  }

  HWND window_;
  bool gone_ = false;
};

HRESULT MemoUiaElement::GetPropertyValue(PROPERTYID property, VARIANT* result) {
  if (result == nullptr) return E_INVALIDARG;
  VariantInit(result);
  if (!Site()) return Gone();
  const auto boolean = [&](bool value) {
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  };
  switch (property) {
    case UIA_ControlTypePropertyId:
      result->vt = VT_I4;
      result->lVal = uia::kEditControlTypeId;
      break;
    case UIA_NamePropertyId:
      if (const std::optional<std::wstring> name = MemoLabelOf(window_)) {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocStringLen(name->data(), static_cast<UINT>(name->size()));
      }
      break;
    case UIA_IsKeyboardFocusablePropertyId:
      boolean(true);
      break;
    case UIA_HasKeyboardFocusPropertyId:
      boolean(::GetFocus() == window_);
      break;
    case uia::kIsEnabledPropertyId:
      boolean(IsWindowEnabled(window_) != FALSE);
      break;
    case uia::kIsPasswordPropertyId:
      boolean(false);
      break;
    case UIA_IsTextPatternAvailablePropertyId:
      boolean(true);
      break;
    case UIA_IsValuePatternAvailablePropertyId:
      boolean(false);
      break;
    default:
      break;  // VT_EMPTY: the host, or UI Automation's defaults, answer
  }
  return S_OK;
}

// ---- the range ----

MemoUiaRange::MemoUiaRange(MemoUiaElement* element, int64_t start, int64_t end)
    : element_(element), start_(start), end_(end) {
  element_->AddRef();
}

MemoUiaRange::~MemoUiaRange() { element_->Release(); }

std::optional<MemoUiaSite> MemoUiaRange::Site() {
  std::optional<MemoUiaSite> site = element_->Site();
  if (site) {
    const int64_t length = site->Length();
    start_ = std::clamp<int64_t>(start_, 0, length);
    end_ = std::clamp<int64_t>(end_, start_, length);
  }
  return site;
}

MemoUiaRange* MemoUiaRange::Ours(ITextRangeProvider* range) const {
  if (range == nullptr) return nullptr;
  void* ours = nullptr;
  if (FAILED(range->QueryInterface(kMemoRangeId, &ours))) return nullptr;
  auto* other = static_cast<MemoUiaRange*>(static_cast<ITextRangeProvider*>(ours));
  other->Release();  // the caller holds it
  return other->element_ == element_ ? other : nullptr;
}

HRESULT MemoUiaRange::Clone(ITextRangeProvider** result) {
  if (result == nullptr) return E_INVALIDARG;
  *result = element_->NewRange(start_, end_);
  return S_OK;
}

HRESULT MemoUiaRange::Compare(ITextRangeProvider* range, BOOL* result) {
  if (result == nullptr) return E_INVALIDARG;
  *result = FALSE;
  const MemoUiaRange* other = Ours(range);
  if (other == nullptr) return E_INVALIDARG;
  if (!Site()) return Gone();
  *result = other->start_ == start_ && other->end_ == end_ ? TRUE : FALSE;
  return S_OK;
}

HRESULT MemoUiaRange::CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                       ITextRangeProvider* target,
                                       TextPatternRangeEndpoint targetEndpoint, int* result) {
  if (result == nullptr) return E_INVALIDARG;
  *result = 0;
  MemoUiaRange* other = Ours(target);
  if (other == nullptr) return E_INVALIDARG;
  if (!Site() || !other->Site()) return Gone();
  const int64_t mine = Endpoint(endpoint);
  const int64_t theirs = other->Endpoint(targetEndpoint);
  *result = mine < theirs ? -1 : mine > theirs ? 1 : 0;
  return S_OK;
}

// The unit that holds the range's start; at the end of the text, an empty character or word.
HRESULT MemoUiaRange::ExpandToEnclosingUnit(uia::TextUnit unit) {
  if (!KnownUnit(unit)) return E_INVALIDARG;
  const std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  const TextSpan span = site->Units().UnitAt(UnitOf(unit), start_);
  start_ = span.start;
  end_ = span.end;
  return S_OK;
}

// The view's one attribute is read-only; any other is not supported, so nothing matches.
HRESULT MemoUiaRange::FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL,
                                    ITextRangeProvider** result) {
  if (result == nullptr) return E_INVALIDARG;
  *result = nullptr;
  const std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  if (attribute == uia::kIsReadOnlyAttributeId && value.vt == VT_BOOL &&
      (value.boolVal != VARIANT_FALSE) == site->ReadOnly()) {
    *result = element_->NewRange(start_, end_);
  }
  return S_OK;
}

HRESULT MemoUiaRange::FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                               ITextRangeProvider** result) {
  if (result == nullptr || text == nullptr) return E_INVALIDARG;
  *result = nullptr;
  std::u16string needle;
  for (UINT i = 0; i < SysStringLen(text); ++i) {
    const auto unit = static_cast<char16_t>(text[i]);
    if (unit == u'\r' && i + 1 < SysStringLen(text) && text[i + 1] == L'\n') continue;
    needle += unit == u'\r' ? u'\n' : unit;
  }
  if (needle.empty()) return E_INVALIDARG;
  const std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  const auto fold = [&](std::u16string s) {
    if (ignoreCase && !s.empty()) {
      CharLowerBuffW(reinterpret_cast<wchar_t*>(s.data()), static_cast<DWORD>(s.size()));
    }
    return s;
  };
  needle = fold(needle);
  const auto found = [&](int64_t at) {
    *result = element_->NewRange(at, at + static_cast<int64_t>(needle.size()));
    return S_OK;
  };
  // A text without a line break is looked for paragraph by paragraph, reading one at a time.
  if (needle.find(u'\n') == std::u16string::npos) {
    const MemoTextUnits& units = site->Units();
    for (int64_t at = backward ? end_ : start_;;) {
      const TextSpan paragraph = units.UnitAt(internal::TextUnit::Paragraph, at);
      const int64_t from = std::max(start_, paragraph.start);
      const int64_t to = std::min(end_, paragraph.end);
      if (to - from >= static_cast<int64_t>(needle.size())) {
        const std::u16string hay = fold(site->Text(from, to));
        const size_t foundAt = backward ? hay.rfind(needle) : hay.find(needle);
        if (foundAt != std::u16string::npos) return found(from + static_cast<int64_t>(foundAt));
      }
      if (backward ? paragraph.start <= start_ : paragraph.end >= end_) break;
      at = backward ? paragraph.start - 1 : paragraph.end;
    }
    return S_OK;
  }
  const std::u16string hay = fold(site->Text(start_, end_));
  const size_t at = backward ? hay.rfind(needle) : hay.find(needle);
  if (at != std::u16string::npos) return found(start_ + static_cast<int64_t>(at));
  return S_OK;
}

HRESULT MemoUiaRange::GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* result) {
  if (result == nullptr) return E_INVALIDARG;
  VariantInit(result);
  const std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  if (attribute == uia::kIsReadOnlyAttributeId) {
    result->vt = VT_BOOL;
    result->boolVal = site->ReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  result->vt = VT_UNKNOWN;
  return UiaGetReservedNotSupportedValue(&result->punkVal);
}

// Left, top, width and height of each row, on the screen; none for an empty range.
HRESULT MemoUiaRange::GetBoundingRectangles(SAFEARRAY** result) {
  if (result == nullptr) return E_INVALIDARG;
  *result = nullptr;
  const std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  const std::vector<RECT> rows = site->Rectangles(start_, end_);
  *result = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(rows.size() * 4));
  if (*result == nullptr) return E_OUTOFMEMORY;
  double* values = nullptr;
  if (rows.empty()) return S_OK;
  SafeArrayAccessData(*result, reinterpret_cast<void**>(&values));
  for (const RECT& row : rows) {
    *values++ = row.left;
    *values++ = row.top;
    *values++ = row.right - row.left;
    *values++ = row.bottom - row.top;
  }
  SafeArrayUnaccessData(*result);
  return S_OK;
}

HRESULT MemoUiaRange::GetEnclosingElement(IRawElementProviderSimple** result) {
  if (result == nullptr) return E_INVALIDARG;
  *result = nullptr;
  if (!Site()) return Gone();
  *result = static_cast<IRawElementProviderSimple*>(element_);
  element_->AddRef();
  return S_OK;
}

// -1: all of the range; else at most maxLength characters, and only those are read.
HRESULT MemoUiaRange::GetText(int maxLength, BSTR* result) {
  if (result == nullptr || maxLength < -1) return E_INVALIDARG;
  *result = nullptr;
  const std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  const int64_t end = maxLength < 0 ? end_ : std::min<int64_t>(end_, start_ + maxLength);
  const std::u16string text = site->Text(start_, end);
  *result = SysAllocStringLen(reinterpret_cast<const wchar_t*>(text.data()),
                              static_cast<UINT>(text.size()));
  return *result != nullptr ? S_OK : E_OUTOFMEMORY;
}

// An empty range moves as the caret would; any other first shrinks to the unit at its start
// and then spans the unit it moved to. Only a whole unit is a place to move a range to, so a
// range does not move onto the end of the text.
HRESULT MemoUiaRange::Move(uia::TextUnit unit, int count, int* result) {
  if (result == nullptr || !KnownUnit(unit)) return E_INVALIDARG;
  *result = 0;
  const std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  const bool empty = start_ == end_;
  int64_t at = empty ? start_ : UnitStart(*site, unit, start_);
  int moved = 0;
  while (moved < count) {
    const int64_t next = NextBoundary(*site, unit, at);
    if (next <= at || (!empty && next >= site->Length())) break;
    at = next;
    ++moved;
  }
  while (moved > count && at > 0) {
    at = PreviousBoundary(*site, unit, at);
    --moved;
  }
  if (moved != 0) {
    start_ = at;
    end_ = empty ? at : std::max(at, NextBoundary(*site, unit, at));
  }
  *result = moved;
  return S_OK;
}

HRESULT MemoUiaRange::MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, uia::TextUnit unit,
                                         int count, int* result) {
  if (result == nullptr || !KnownUnit(unit)) return E_INVALIDARG;
  *result = 0;
  const std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  int64_t at = Endpoint(endpoint);
  int moved = 0;
  while (moved < count && at < site->Length()) {
    at = NextBoundary(*site, unit, at);
    ++moved;
  }
  while (moved > count && at > 0) {
    at = PreviousBoundary(*site, unit, at);
    --moved;
  }
  Endpoint(endpoint) = at;
  // An endpoint moved past the other takes it along.
  if (start_ > end_) {
    (endpoint == uia::TextPatternRangeEndpoint_Start ? end_ : start_) = at;
  }
  *result = moved;
  return S_OK;
}

HRESULT MemoUiaRange::MoveEndpointByRange(TextPatternRangeEndpoint endpoint,
                                          ITextRangeProvider* target,
                                          TextPatternRangeEndpoint targetEndpoint) {
  MemoUiaRange* other = Ours(target);
  if (other == nullptr) return E_INVALIDARG;
  if (!Site() || !other->Site()) return Gone();
  const int64_t at = other->Endpoint(targetEndpoint);
  Endpoint(endpoint) = at;
  if (start_ > end_) {
    (endpoint == uia::TextPatternRangeEndpoint_Start ? end_ : start_) = at;
  }
  return S_OK;
}

HRESULT MemoUiaRange::Select() {
  std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  site->Select(start_, end_);
  return S_OK;
}

HRESULT MemoUiaRange::ScrollIntoView(BOOL alignToTop) {
  std::optional<MemoUiaSite> site = Site();
  if (!site) return Gone();
  site->ScrollIntoView(alignToTop ? start_ : end_, alignToTop != FALSE);
  return S_OK;
}

HRESULT MemoUiaRange::GetChildren(SAFEARRAY** result) {
  if (result == nullptr) return E_INVALIDARG;
  *result = nullptr;
  if (!Site()) return Gone();
  return ReturnArray<IUnknown>(VT_UNKNOWN, {}, result);
}

}  // namespace

// ---- the window's element ----

MemoUiaRoot::~MemoUiaRoot() {
  WindowGoing();
  if (element_ != nullptr) element_->Release();
}

bool MemoUiaRoot::Answer(WPARAM flags, LPARAM object, LRESULT& result) {
  if (static_cast<LONG>(object) != uia::kRootObjectId || gone_) return false;
  IRawElementProviderSimple* element = Element();
  result = UiaReturnRawElementProvider(window_, flags, object, element);
  element->Release();
  return true;
}

void MemoUiaRoot::WindowGoing() {
  if (gone_) return;
  gone_ = true;
  UiaReturnRawElementProvider(window_, 0, 0, nullptr);
  if (element_ != nullptr) {
    static_cast<MemoUiaElement*>(element_)->Disconnect();
    UiaDisconnectProvider(element_);  // its clients' references stop reaching it
  }
}

namespace {

// UI Automation's own: the events go to its clients.
class SystemEventSink final : public UiaEventSink {
 public:
  bool Listening() override { return UiaClientsAreListening() != FALSE; }
  void Raise(IRawElementProviderSimple* element, EVENTID event) override {
    UiaRaiseAutomationEvent(element, event);  // nothing to do when no client takes it
  }
};

SystemEventSink systemEvents;
UiaEventSink* eventSink = &systemEvents;

}  // namespace

UiaEventSink* SetUiaEventSink(UiaEventSink* sink) {
  UiaEventSink* previous = eventSink;
  eventSink = sink != nullptr ? sink : &systemEvents;
  return previous;
}

void MemoUiaRoot::Raise(EVENTID event) {
  if (gone_ || !eventSink->Listening()) return;
  IRawElementProviderSimple* element = Element();
  eventSink->Raise(element, event);
  element->Release();
}

IRawElementProviderSimple* MemoUiaRoot::Element() {
  if (element_ == nullptr) element_ = new MemoUiaElement(window_);
  element_->AddRef();
  return element_;
}

IRawElementProviderSimple* MemoUiaElementOf(HWND window) {
  MemoView* view = MemoView::Of(window);
  return view != nullptr ? view->Uia().Element() : nullptr;
}

}  // namespace vcl::internal
