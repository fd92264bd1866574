#pragma once
// The main page's reports tab over the small organisation with catalogues added per test: helpers to write
// catalogue rows, to open the tab, to click a menu node by its code and to dump a tree as text.
#include <string>
#include <vector>

#include "core/reports/ReportObjectCodes.h"
#include "tests/pages/MainPageFixture.h"

namespace pages_test {

class ReportsTabFixture : public MainPageFixture {
 public:
  // Rows written through the test's own connection.
  template <class E>
  int Put(E e) {
    auto m = Db();
    m.Save(e);
    return e.Id;
  }
  template <class C>
  int Category(const std::string& name, int parent = -1, int order = 0) {
    C c{};
    c.CategoryParentID = parent;
    c.CategoryName = name;
    c.ElementOrder = order;
    return Put(c);
  }
  // An item with only its name set.
  template <class I>
  int Item(std::string I::*name, const std::string& text) {
    I item{};
    item.*name = text;
    return Put(item);
  }
  int Reference(const std::string& name, int iconType, int order) {
    TLiteUserReferences r{};
    r.ReferenceName = name;
    r.IconType = iconType;
    r.ElementOrder = order;
    return Put(r);
  }

 protected:
  static TModuleAccessLevels AllLevels(int level) {
    TModuleAccessLevels l;
    for (int module = 1; module <= 29; ++module) l.*ModuleLevelField(module) = level;
    return l;
  }

  // Signs in, sets the session's module levels when given, and shows the reports tab.
  TMainForm& OpenReports(const std::string& user = "Anna", const std::string& password = "anna1",
                         std::optional<TModuleAccessLevels> levels = std::nullopt) {
    TMainForm& p = SignIn(user, password);
    if (levels) Module().SetAccessLevels(*levels);
    t->ActivateTab(p.Tab_Reports);
    return p;
  }

  // The selected indexes of the menu's nodes (the codes), in menu order.
  static std::vector<int> MenuCodes(const TMainForm& p) {
    std::vector<int> out;
    for (const auto* n : p.TemplatesTree.Items.Roots()) out.push_back(n->SelectedIndex());
    return out;
  }

  // Clicks the menu node whose selected index is `code`.
  void ClickMenu(TMainForm& p, int code) {
    for (int i = 0; i < p.TemplatesTree.Items.Count(); ++i)
      if (p.TemplatesTree.Items[i]->SelectedIndex() == code) {
        t->ClickNode(p.TemplatesTree, i);
        return;
      }
    ADD_FAILURE() << "no menu node " << code;
  }

  // One line per node, depth-first: two blanks per level, then the text; with `images` "[image:selected] ".
  static std::string Dump(const web::TUniTreeView& tree, bool images = false) {
    std::string out;
    auto walk = [&](auto&& self, const web::TUniTreeNode* n) -> void {
      out += std::string(static_cast<std::size_t>(n->Level()) * 2, ' ');
      if (images) out += "[" + std::to_string(n->ImageIndex()) + ":" + std::to_string(n->SelectedIndex()) + "] ";
      out += n->Text() + "\n";
      for (const auto* c : n->Children()) self(self, c);
    };
    for (const auto* root : tree.Items.Roots()) walk(walk, root);
    return out;
  }

  // The panels of the tab that are visible.
  static std::vector<std::string> VisiblePanels(const TMainForm& p) {
    std::vector<std::string> out;
    for (const auto* c : p.PanelRight.Children())
      if (const auto* panel = dynamic_cast<const web::TUniPanel*>(c); panel && panel->Visible())
        out.push_back(panel->Name());
    return out;
  }
};

}  // namespace pages_test
