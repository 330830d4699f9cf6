// What UI Automation's Text pattern asks of a provider, declared here because mingw-w64's
// UI Automation headers stop at the fragment interfaces: the two interfaces in their documented
// method order (their vtables), their enumerations and identifiers, and the functions of
// uiautomationcore.dll that we call. (mingw-w64's uiautomationcoreapi.h, which declares some of
// them, names a parameter "new" and does not compile as C++.)
#pragma once

#include <oleauto.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

namespace vcl::internal::uia {
// A node of UI Automation's client API.
using Node = struct NodeHandle*;
}  // namespace vcl::internal::uia

extern "C" {
BOOL WINAPI UiaClientsAreListening(void);
HRESULT WINAPI UiaDisconnectProvider(IRawElementProviderSimple* provider);
// The object handed out is a marker compared by identity: GetAttributeValue returns it in a
// VT_UNKNOWN variant for an attribute the provider does not support, which differs from an empty
// value.
HRESULT WINAPI UiaGetReservedNotSupportedValue(IUnknown** value);
HRESULT WINAPI UiaHostProviderFromHwnd(HWND window, IRawElementProviderSimple** provider);
HRESULT WINAPI UiaRaiseAutomationEvent(IRawElementProviderSimple* provider, EVENTID event);
// Its result must be returned from the window procedure as the answer to WM_GETOBJECT, with flags
// and object being that message's own wParam and lParam, unchanged.
LRESULT WINAPI UiaReturnRawElementProvider(HWND window, WPARAM flags, LPARAM object,
                                           IRawElementProviderSimple* provider);
// The client side of the same library. A node obtained here is the caller's until UiaNodeRelease,
// and the variant that UiaGetPropertyValue fills is the caller's to clear.
HRESULT WINAPI UiaNodeFromHandle(HWND window, vcl::internal::uia::Node* node);
HRESULT WINAPI UiaGetPropertyValue(vcl::internal::uia::Node node, PROPERTYID property,
                                   VARIANT* value);
BOOL WINAPI UiaNodeRelease(vcl::internal::uia::Node node);
}

namespace vcl::internal::uia {

// WM_GETOBJECT's object for UI Automation's root element of a window.
constexpr LONG kRootObjectId = -25;
// The literal does not fit a signed 32-bit HRESULT, hence the cast; the top bit makes the result
// negative, which is what FAILED() tests.
constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);

// Ordered from the smallest unit to the largest, because a provider that lacks a unit is to use
// the next larger one it has: without pages, TextUnit_Page acts as TextUnit_Document.
enum TextUnit : int {
  TextUnit_Character = 0,
  TextUnit_Format = 1,
  TextUnit_Word = 2,
  TextUnit_Line = 3,
  TextUnit_Paragraph = 4,
  TextUnit_Page = 5,
  TextUnit_Document = 6,
};

// Start is inclusive and End exclusive: a range from 2 to 5 covers three characters, and one from
// 4 to 4 is empty and marks a caret position.
enum TextPatternRangeEndpoint : int {
  TextPatternRangeEndpoint_Start = 0,
  TextPatternRangeEndpoint_End = 1,
};

enum SupportedTextSelection : int {
  SupportedTextSelection_None = 0,
  SupportedTextSelection_Single = 1,
  SupportedTextSelection_Multiple = 2,
};

// Passed by value to RangeFromPoint, so its 16 bytes, x before y, are part of the binary
// interface. The point is in screen coordinates.
struct UiaPoint {
  double x;
  double y;
};

// The provider interfaces' identifiers, held here: libuuid's object that defines mingw-w64's
// also defines IID_IAccessible, which oleacc's import library defines too.
// {d6dd68d1-86fd-4332-8666-9abedea2d24c}
inline constexpr IID kRawElementProviderSimpleId = {
    0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
// {f7063da8-8359-439c-9297-bbc5299a7d87}
inline constexpr IID kRawElementProviderFragmentId = {
    0xf7063da8, 0x8359, 0x439c, {0x92, 0x97, 0xbb, 0xc5, 0x29, 0x9a, 0x7d, 0x87}};
// {620ce2a5-ab8f-40a9-86cb-de3c75599b58}
inline constexpr IID kRawElementProviderFragmentRootId = {
    0x620ce2a5, 0xab8f, 0x40a9, {0x86, 0xcb, 0xde, 0x3c, 0x75, 0x59, 0x9b, 0x58}};
// {5347ad7b-c355-46f8-aff5-909033582f63}
inline constexpr IID kTextRangeProviderId = {
    0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};
// {3589c92c-63f3-4367-99bb-ada653b77cf2}
inline constexpr IID kTextProviderId = {
    0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};

// IUnknown takes the first three vtable slots, so Clone is the fourth. Callers reach methods by
// slot: inserting or reordering one, or declaring a virtual destructor, would shift the others and
// send calls to the wrong method.
struct ITextRangeProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                                     ITextRangeProvider* target,
                                                     TextPatternRangeEndpoint targetEndpoint,
                                                     int* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value,
                                                  BOOL backward, ITextRangeProvider** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                             ITextRangeProvider** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute,
                                                      VARIANT* result) = 0;
  // A flat array of doubles, four for a rectangle (left, top, width, height), so text visible on
  // two lines gives eight elements.
  virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* result) = 0;
  // A negative count moves backward. The result is the number of units really moved: asked for 5
  // with 2 left, it is 2.
  virtual HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint,
                                                       TextUnit unit, int count, int* result) = 0;
  // The endpoints must not cross: when the moved one passes the other, the other goes along to the
  // same place, which leaves an empty range.
  virtual HRESULT STDMETHODCALLTYPE
  MoveEndpointByRange(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                      TextPatternRangeEndpoint targetEndpoint) = 0;
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** result) = 0;
};

struct ITextProvider : IUnknown {
  // The array holds VT_UNKNOWN elements, each a text range; a caret without a selection is given
  // as one empty range.
  virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                                   ITextRangeProvider** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProvider** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* result) = 0;
};

// Identifiers that uiautomationclient.h leaves out.
constexpr CONTROLTYPEID kEditControlTypeId = 50004;
constexpr TEXTATTRIBUTEID kIsReadOnlyAttributeId = 40015;
constexpr EVENTID kFocusChangedEventId = 20005;
constexpr EVENTID kTextSelectionChangedEventId = 20014;
constexpr EVENTID kTextChangedEventId = 20015;
constexpr PROPERTYID kIsEnabledPropertyId = 30010;
constexpr PROPERTYID kIsPasswordPropertyId = 30019;

}  // namespace vcl::internal::uia
