#include "internal/MemoPolicy.h"

#include <algorithm>

#include "internal/ByteText.h"

namespace vcl::internal {

// Counted in "\r\n" form whatever breaks the text came with, so that a typed Enter costs what
// the line break it makes counts in the text.
std::string MemoPolicy::Fitting(std::string_view text, int64_t room) {
  const std::string crlf = WithCrLf(WithLf(text));
  const std::u16string units = ToUtf16(crlf);
  if (static_cast<int64_t>(units.size()) <= room) return std::string(text);
  int kept = PairStart(units, static_cast<int>(std::max<int64_t>(0, room)));
  if (kept > 0 && units[static_cast<size_t>(kept) - 1] == u'\r') --kept;
  return crlf.substr(0, ByteOffsetOf(crlf, kept));
}

}  // namespace vcl::internal
