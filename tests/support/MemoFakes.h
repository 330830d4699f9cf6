// What the data view's core asks of a backend, played without one: a surface whose glyphs have
// fixed advances, a clipboard that is a string (or held by another program), and an observer
// that hears nothing but counts the calls to count stale rows again and the edits refused.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "internal/ByteText.h"
#include "internal/MemoEditor.h"

namespace quillon::test {

// Every UTF-16 unit is glyph wide ('W' wide times that); the second of a surrogate pair draws
// with the first. Counts its calls.
class FixedAdvances : public vcl::internal::MemoSurface {
 public:
  explicit FixedAdvances(int glyph) : glyph_(glyph) {}
  void MeasureBlock(int block, std::string_view bytes, vcl::internal::BlockMeasure& out) override {
    ++calls;
    // The layout gives the block's own text.
    if (bytes != editor->Lines().Block(block)) throw std::logic_error("not the block's text");
    const std::u16string text = vcl::internal::ToUtf16(bytes);
    out.x.assign(1, 0);
    for (const char16_t unit : text) {
      const int advance = unit == u'W' ? wide * glyph_ : glyph_;
      out.x.push_back(out.x.back() + (unit >= 0xDC00 && unit <= 0xDFFF ? 0 : advance));
    }
    out.width = out.x.back();
  }
  const vcl::internal::MemoEditor* editor = nullptr;
  int wide = 1;
  int calls = 0;

 private:
  int glyph_;
};

// held: another program holds the clipboard, which then neither reads nor takes a text.
class StringClipboard : public vcl::internal::MemoClipboard {
 public:
  std::string ClipboardText() const override { return held ? std::string() : text; }
  bool SetClipboardText(const std::string& value) override {
    if (held) return false;
    text = value;
    return true;
  }
  std::string text;
  bool held = false;
};

class SilentObserver : public vcl::internal::MemoObserver {
 public:
  void Removing(int64_t, int64_t) override {}
  void Inserted(int64_t, int64_t) override {}
  void RowsForgotten(int, int) override {}
  void CaretMoved(vcl::internal::ViewPlace, bool) override {}
  void ViewMoved() override {}
  void StaleRowsLeft() override { ++staleRowsLeft; }
  void EditRefused() override { ++refused; }
  int staleRowsLeft = 0;
  int refused = 0;
};

}  // namespace quillon::test
