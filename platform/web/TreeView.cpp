#include "platform/web/TreeView.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Html.h"
#include "platform/text/WholeNumber.h"

namespace web {

void TUniTreeNode::SetText(std::string v) { if (text_ != v) { text_ = std::move(v); tree_->NodeChanged(); } }
void TUniTreeNode::SetImageIndex(int v) { if (imageIndex_ != v) { imageIndex_ = v; tree_->NodeChanged(); } }
void TUniTreeNode::SetEnabled(bool v) { if (enabled_ != v) { enabled_ = v; tree_->NodeChanged(); } }
void TUniTreeNode::SetExpanded(bool v) { if (expanded_ != v) { expanded_ = v; tree_->NodeChanged(); } }

void TUniTreeNodes::Clear() {
  if (nodes_.empty()) return;
  tree_.selected_ = nullptr;
  nodes_.clear();
  tree_.Structure();
}

TUniTreeNode* TUniTreeNodes::Add(TUniTreeNode* sibling, std::string text) {
  return AddChild(sibling ? sibling->parent_ : nullptr, std::move(text));
}

TUniTreeNode* TUniTreeNodes::AddChild(TUniTreeNode* parent, std::string text) {
  auto node = std::make_unique<TUniTreeNode>();
  node->tree_ = &tree_;
  node->parent_ = parent;
  node->text_ = std::move(text);
  node->index_ = Count();
  TUniTreeNode* raw = node.get();
  if (parent) parent->children_.push_back(raw);
  nodes_.push_back(std::move(node));
  tree_.Structure();
  return raw;
}

void TUniTreeNodes::Delete(TUniTreeNode* node) {
  if (IndexOf(node) < 0) return;
  // Descendants follow their ancestors in the list, so one forward pass marks the whole subtree.
  node->doomed_ = true;
  for (size_t i = static_cast<size_t>(node->index_) + 1; i < nodes_.size(); ++i)
    if (nodes_[i]->parent_ && nodes_[i]->parent_->doomed_) nodes_[i]->doomed_ = true;
  RemoveDoomed();
}

void TUniTreeNodes::Prune(const std::function<bool(const TUniTreeNode&)>& remove) {
  bool any = false;
  for (size_t i = nodes_.size(); i-- > 0;) {
    TUniTreeNode& n = *nodes_[i];
    // Its children were all asked already: drop the ones that go before asking about the node itself.
    std::erase_if(n.children_, [](const TUniTreeNode* c) { return c->doomed_; });
    if (remove(n)) {
      n.doomed_ = true;
      any = true;
    }
  }
  if (!any) return;
  // A kept node below a removed one goes with it.
  for (const auto& n : nodes_)
    if (n->parent_ && n->parent_->doomed_) n->doomed_ = true;
  RemoveDoomed();
}

void TUniTreeNodes::RemoveDoomed() {
  if (tree_.selected_ && tree_.selected_->doomed_) tree_.selected_ = nullptr;
  for (const auto& n : nodes_)
    if (!n->doomed_ && !n->children_.empty())
      std::erase_if(n->children_, [](const TUniTreeNode* c) { return c->doomed_; });
  std::erase_if(nodes_, [](const auto& p) { return p->doomed_; });
  for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->index_ = static_cast<int>(i);
  tree_.Structure();
}

TUniTreeNode* TUniTreeNodes::Item(int i) const {
  return i >= 0 && i < Count() ? nodes_[static_cast<size_t>(i)].get() : nullptr;
}

int TUniTreeNodes::IndexOf(const TUniTreeNode* n) const {
  return n && n->tree_ == &tree_ ? n->index_ : -1;
}

std::vector<TUniTreeNode*> TUniTreeNodes::Roots() const {
  std::vector<TUniTreeNode*> out;
  for (const auto& n : nodes_)
    if (!n->parent_) out.push_back(n.get());
  return out;
}

TUniTreeView::TUniTreeView(TUniContainer* parent, std::string name)
    : TUniControl(parent, std::move(name)), Items(*this) {}

void TUniTreeView::Structure() {
  ++version_;
  Changed();
}

void TUniTreeView::SetSelected(TUniTreeNode* node) {
  if (node && Items.IndexOf(node) < 0) return;
  if (selected_ != node) {
    selected_ = node;
    Changed();
  }
}

void TUniTreeView::SetImages(const TUniImageList* images) { images_ = images; Changed(); }

void TUniTreeView::FullExpand() {
  for (const auto& n : Items.nodes_) n->expanded_ = true;
  Changed();
}

void TUniTreeView::FullCollapse() {
  for (const auto& n : Items.nodes_) n->expanded_ = false;
  Changed();
}

// "<version>:<selected index>:<expanded indices, comma separated>"
void TUniTreeView::ApplyValue(const std::string& v) {
  std::vector<std::string> parts;
  std::stringstream s(v);
  for (std::string p; std::getline(s, p, ':');) parts.push_back(p);
  if (parts.size() < 2 || parts[0] != std::to_string(version_)) return;  // made for an older tree
  const auto sel = text::WholeNumberOf<int>(parts[1]);
  if (!sel) return;
  TUniTreeNode* n = Items.Item(*sel);
  if (*sel == -1 || (n && n->enabled_)) selected_ = n;
  if (parts.size() >= 3) {
    std::set<int> open;
    std::stringstream e(parts[2]);
    for (std::string p; std::getline(e, p, ',');) {
      if (const auto i = text::WholeNumberOf<int>(p)) open.insert(*i);
    }
    for (int i = 0; i < Items.Count(); ++i) Items.nodes_[static_cast<size_t>(i)]->expanded_ = open.count(i) > 0;
  }
}

bool TUniTreeView::AcceptsEvent(const ControlEvent& e) const {
  if (!TUniControl::AcceptsEvent(e)) return false;
  if (e.Int("v", 0) != version_) return false;
  const TUniTreeNode* n = Items.Item(e.Int("node"));
  return n && n->enabled_;
}

void TUniTreeView::HandleEvent(const ControlEvent& e) {
  selected_ = Items.Item(e.Int("node"));
  if (e.Type == "click" && OnClick) OnClick();
  else if (e.Type == "dblclick" && OnDblClick) OnDblClick();
}

std::string TUniTreeView::ClientEvents() const {
  if (OnClick && OnDblClick) return "click dblclick";
  return OnClick ? "click" : OnDblClick ? "dblclick" : "";
}

void TUniTreeView::RenderNode(std::string& out, const TUniTreeNode* n) const {
  // Written piece by piece into `out`: a tree of many thousand nodes makes no string per node.
  out += "<li class=\"kr-node";
  if (n == selected_) out += " kr-sel";
  if (!n->enabled_) out += " kr-off";
  if (n->expanded_) out += " kr-open";
  if (!n->children_.empty()) out += " kr-parent";
  out += "\" data-i=\"";
  out += std::to_string(n->index_);
  out += "\"><span class=\"kr-nrow\"><span class=\"kr-tw\"></span>";
  if (images_ && n->imageIndex_ >= 0) {
    const std::string url = images_->Url(n->imageIndex_);
    if (!url.empty()) {
      out += "<img class=\"kr-icon\" alt=\"\" src=\"";
      out += Escape(url);
      out += "\">";
    }
  }
  out += "<span class=\"kr-nt\">";
  out += Escape(n->text_);
  out += "</span></span>";
  if (!n->children_.empty()) {
    out += "<ul>";
    for (const auto* c : n->children_) RenderNode(out, c);
    out += "</ul>";
  }
  out += "</li>";
}

void TUniTreeView::RenderControl(std::string& out) const {
  out += OpenTag("div", "tree", " data-val=\"tree\" data-v=\"" + std::to_string(version_) + "\"");
  out += "<ul>";
  for (const auto& n : Items.nodes_)
    if (!n->parent_) RenderNode(out, n.get());
  out += "</ul></div>";
}

}  // namespace web
