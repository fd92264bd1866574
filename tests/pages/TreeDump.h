#pragma once
// A tree as the user sees it, one line per node: depth, image, selected index, enabled, text.
#include <string>

#include "platform/web/TreeView.h"

namespace pages_test {

inline std::string Line(int depth, int image, int id, bool on, const std::string& text) {
  return std::to_string(depth) + " " + std::to_string(image) + " " + std::to_string(id) + (on ? " on " : " off ") +
         text + "\n";
}

inline std::string Dump(const web::TUniTreeView& tree) {
  std::string out;
  auto walk = [&](auto&& self, const web::TUniTreeNode* n) -> void {
    out += Line(n->Level(), n->ImageIndex(), n->SelectedIndex(), n->Enabled(), n->Text());
    for (const auto* c : n->Children()) self(self, c);
  };
  for (const auto* root : tree.Items.Roots()) walk(walk, root);
  return out;
}

}  // namespace pages_test
