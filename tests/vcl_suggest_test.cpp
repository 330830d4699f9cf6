// The widget layer's edit field with suggestions, as any backend must behave: the list opens on
// Down or on typing, is read from the provider each time it opens, and choosing only sets text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormLayout.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "testing/Input.h"

namespace {

using vcl::testing::Key;
using vcl::testing::PressKey;
using vcl::testing::TypeText;
using Entries = std::vector<std::string>;

// Simulated keys go to one edit field, and the tests check the list shown, the field's text and
// how often the provider ran. The provider returns entries_ as it stands at the call, so a test
// changes what is offered by assigning to that member.
class SuggestionTest : public ::testing::Test {
 protected:
  SuggestionTest() {
    vcl::CreateControls(form_,
                        {{edit_, "Edit", vcl::ControlKind::Edit, 8, 8, 120, 21, "COM7", 0, true}});
    edit_->SetSuggestionProvider([this] {
      ++calls_;
      return entries_;
    });
  }

  TForm form_{nullptr};
  TEdit* edit_ = nullptr;
  Entries entries_ = {"/dev/ttyUSB0", "/dev/ttyACM0", "COM3"};
  // Tells a fresh opening from a list that merely stayed open or was reused.
  int calls_ = 0;
};

TEST_F(SuggestionTest, DownShowsEveryEntryAndEnterChoosesTheHighlightedOne) {
  PressKey(*edit_, Key::Down);
  // No entry contains "COM7", so Down does not filter by the field's text as typing does.
  EXPECT_EQ(edit_->SuggestionsShown(), entries_);
  EXPECT_EQ(calls_, 1);
  // The opening Down highlights nothing: these two reach the first and second entries, and Up
  // returns to the first.
  PressKey(*edit_, Key::Down);
  PressKey(*edit_, Key::Down);
  PressKey(*edit_, Key::Up);
  EXPECT_EQ(edit_->Text(), "COM7") << "moving the highlight leaves the text";
  PressKey(*edit_, Key::Enter);
  EXPECT_EQ(edit_->Text(), "/dev/ttyUSB0");
  EXPECT_TRUE(edit_->SuggestionsShown().empty());
  EXPECT_EQ(calls_, 1) << "choosing sets the text without opening the list again";
}

TEST_F(SuggestionTest, TypingShowsTheEntriesContainingTheTextIgnoringCase) {
  // With "COM7" left in the field, the typed letters would join it and match no entry.
  edit_->SetText("");
  TypeText(*edit_, "acm");
  EXPECT_EQ(edit_->SuggestionsShown(), Entries{"/dev/ttyACM0"});
  EXPECT_EQ(edit_->Text(), "acm");
  PressKey(*edit_, Key::Escape);
  EXPECT_TRUE(edit_->SuggestionsShown().empty());
  EXPECT_EQ(edit_->Text(), "acm");
  PressKey(*edit_, Key::Enter);  // Enter in the closed list's field chooses nothing
  EXPECT_EQ(edit_->Text(), "acm");
}

TEST_F(SuggestionTest, EachOpeningAsksTheProviderAfresh) {
  PressKey(*edit_, Key::Down);
  PressKey(*edit_, Key::Escape);
  // Changed while the list is closed; a list kept from the first opening would still show three
  // entries.
  entries_ = {"COM4"};
  PressKey(*edit_, Key::Down);
  EXPECT_EQ(edit_->SuggestionsShown(), Entries{"COM4"});
  EXPECT_EQ(calls_, 2);
}

TEST_F(SuggestionTest, NothingOpensWithoutAnEntryOrFromSetText) {
  // Two entries contain this text, so only its coming from SetText keeps the list closed.
  edit_->SetText("/dev/tty");
  EXPECT_TRUE(edit_->SuggestionsShown().empty());
  EXPECT_EQ(calls_, 0);

  entries_.clear();
  PressKey(*edit_, Key::Down);
  EXPECT_TRUE(edit_->SuggestionsShown().empty()) << "an empty list stays closed";

  // With an empty provider the field still takes typing.
  edit_->SetSuggestionProvider({});
  PressKey(*edit_, Key::Down);
  TypeText(*edit_, "x");
  EXPECT_TRUE(edit_->SuggestionsShown().empty());
  EXPECT_EQ(edit_->Text(), "/dev/ttyx");
}

}  // namespace
