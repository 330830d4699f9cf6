// A modal box as the user sees it, compared in one assertion.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ModalHook.h"

namespace quillon::test {

struct ShownBox {
  vcl::ModalKind kind;
  std::string caption;
  std::string text;
  vcl::ModalIcon icon;
  std::vector<std::string> buttons;  // their captions, in the order shown

  bool operator==(const ShownBox&) const = default;
};

inline ShownBox Shown(const vcl::ModalRequest& box) {
  ShownBox shown{box.kind, box.caption, box.text, box.icon, {}};
  for (const vcl::ModalButton& button : box.buttons) shown.buttons.push_back(button.caption);
  return shown;
}

inline void PrintTo(const ShownBox& box, std::ostream* os) {
  *os << "kind " << static_cast<int>(box.kind) << ", caption \"" << box.caption << "\", text \""
      << box.text << "\", icon " << static_cast<int>(box.icon) << ", buttons";
  for (const std::string& button : box.buttons) *os << " [" << button << "]";
}

}  // namespace quillon::test
