// The faces that draw what the data view's font has no glyph for, as the system's edit control
// draws them through font linking: the first present of a list, at the font's size.
#pragma once

#include <string_view>
#include <vector>

#include "Win32Api.h"

namespace vcl::internal {

class FallbackFonts {
 public:
  FallbackFonts() = default;
  ~FallbackFonts();
  FallbackFonts(const FallbackFonts&) = delete;
  FallbackFonts& operator=(const FallbackFonts&) = delete;

  // For font: the faces of the list that dc's system has, made at its size.
  void Reset(HDC dc, HFONT font);

  // A run of UTF-16 units that one font draws.
  struct Run {
    int start;
    int end;
    HFONT font;
  };
  // units in runs of the font that draws each: the view's font where it has the glyph (and
  // where no face has it), else the first face that has it; a combining mark's letter goes with
  // it. A surrogate pair goes to the face for characters above the basic plane when one is
  // present. One run when the view's font draws
  // them all. dc: a DC of the system the fonts were made for; its font is put back.
  void Split(HDC dc, std::wstring_view units, std::vector<Run>& out) const;

 private:
  void Clear();

  HFONT font_ = nullptr;
  std::vector<HFONT> faces_;
  HFONT beyondBasicPlane_ = nullptr;  // one of faces_, or none
};

}  // namespace vcl::internal
