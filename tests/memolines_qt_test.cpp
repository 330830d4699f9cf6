// The data view's text through Qt's strings: the Qt backend's part of the model's suite.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "internal/ByteText.h"
#include "internal/Peer.h"

namespace {

using vcl::internal::Utf16Length;

// Random bytes, with valid sequences of every length among them: the passage through QString
// gives every byte back, in as many units as Utf16Length counts.
TEST(Utf16LengthTest, IsTheLengthOfTheTextAsQtHoldsItAndTheBytesComeBack) {
  std::mt19937 random(7);
  const std::string pieces[] = {"a",    "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                "\xFF", "\xC3",     "\xED\xA0\x80", "\x7F"};
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    for (int i = static_cast<int>(random() % 12); i > 0; --i) {
      bytes += random() % 3 == 0 ? std::string(1, static_cast<char>(random()))
                                 : pieces[random() % std::size(pieces)];
    }
    const QString text = vcl::internal::ToQ(bytes);
    EXPECT_EQ(static_cast<size_t>(text.size()), Utf16Length(bytes));
    EXPECT_EQ(vcl::internal::FromQ(text), bytes);
  }
}

}  // namespace
