// What the passage of byte strings through QString (ToQ in Peer.h) makes of them, without Qt.
#pragma once

#include <cstddef>
#include <string_view>

namespace vcl::internal {

// The length of ToQ(text) in UTF-16 units, counted without making it: one per ASCII byte and per
// byte outside valid UTF-8, one per other character of the basic plane, two above it.
size_t Utf16Length(std::string_view text);

}  // namespace vcl::internal
