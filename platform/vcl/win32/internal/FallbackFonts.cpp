// Fallback faces for the data view. GDI draws a character that the selected font lacks as a
// box; the system's edit control goes on to the faces linked to its font. The view does the
// same, with a list of faces that Windows has for symbols, Chinese and emoji, and one that a
// Linux system under Wine commonly has for the rest (Greek, Hebrew, marks, symbols).
#include "internal/FallbackFonts.h"

#include <cwchar>
#include <iterator>

#include "internal/ByteText.h"

namespace vcl::internal {
namespace {

constexpr const wchar_t* kFaces[] = {
    L"Segoe UI Symbol", L"Microsoft YaHei", L"SimSun", L"Segoe UI Emoji", L"DejaVu Sans",
};
// The face for characters above the basic plane, whose glyphs GetGlyphIndicesW cannot look up.
constexpr const wchar_t kEmojiFace[] = L"Segoe UI Emoji";
constexpr WORD kNoGlyph = 0xFFFF;  // GGI_MARK_NONEXISTING_GLYPHS

bool IsSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

bool HasGlyph(HDC dc, HFONT font, wchar_t unit) {
  SelectObject(dc, font);
  WORD glyph = kNoGlyph;
  return GetGlyphIndicesW(dc, &unit, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
         glyph != kNoGlyph;
}

}  // namespace

FallbackFonts::~FallbackFonts() { Clear(); }

void FallbackFonts::Clear() {
  for (const HFONT face : faces_) DeleteObject(face);
  faces_.clear();
  beyondBasicPlane_ = nullptr;
}

// A face the system lacks is made as another one (its substitute): only those made as asked
// are kept.
void FallbackFonts::Reset(HDC dc, HFONT font) {
  Clear();
  font_ = font;
  LOGFONTW shape{};
  if (GetObjectW(font, sizeof shape, &shape) == 0) return;
  const HGDIOBJ previous = GetCurrentObject(dc, OBJ_FONT);
  for (const wchar_t* name : kFaces) {
    LOGFONTW face = shape;
    wcsncpy(face.lfFaceName, name, LF_FACESIZE - 1);
    face.lfFaceName[LF_FACESIZE - 1] = L'\0';
    face.lfCharSet = DEFAULT_CHARSET;
    const HFONT made = CreateFontIndirectW(&face);
    if (made == nullptr) continue;
    SelectObject(dc, made);
    wchar_t got[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, got);
    if (_wcsicmp(got, name) != 0) {
      SelectObject(dc, previous);
      DeleteObject(made);
      continue;
    }
    faces_.push_back(made);
    if (_wcsicmp(name, kEmojiFace) == 0) beyondBasicPlane_ = made;
  }
  SelectObject(dc, previous);
}

void FallbackFonts::Split(HDC dc, std::wstring_view units, std::vector<Run>& out) const {
  out.clear();
  const int count = static_cast<int>(units.size());
  if (faces_.empty() || count == 0) {
    out.push_back({0, count, font_});
    return;
  }
  const HGDIOBJ previous = SelectObject(dc, font_);
  std::vector<WORD> glyphs(units.size(), kNoGlyph);
  GetGlyphIndicesW(dc, units.data(), count, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  std::vector<HFONT> fontOf(units.size(), font_);
  for (size_t i = 0; i < units.size(); ++i) {
    const wchar_t unit = units[i];
    if (IsSurrogate(unit)) {
      if (beyondBasicPlane_ != nullptr) fontOf[i] = beyondBasicPlane_;
      continue;
    }
    if (glyphs[i] != kNoGlyph) continue;
    for (const HFONT face : faces_) {
      if (!HasGlyph(dc, face, unit)) continue;
      fontOf[i] = face;
      // A mark is drawn over its letter: the letter goes to the mark's face when it has it.
      if (IsCombining(unit) && i > 0 && fontOf[i - 1] != face && HasGlyph(dc, face, units[i - 1])) {
        fontOf[i - 1] = face;
      }
      break;
    }
  }
  for (int i = 0; i < count; ++i) {
    const HFONT font = fontOf[static_cast<size_t>(i)];
    if (!out.empty() && out.back().font == font) {
      out.back().end = i + 1;
    } else {
      out.push_back({i, i + 1, font});
    }
  }
  SelectObject(dc, previous);
}

}  // namespace vcl::internal
