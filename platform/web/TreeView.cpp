#include "platform/web/TreeView.h"

#include <algorithm>
#include <climits>
#include <sstream>
#include <unordered_set>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Html.h"
#include "platform/web/Json.h"
#include "platform/text/WholeNumber.h"

namespace web {
namespace {

constexpr std::size_t kBlockNodes = 1024;
// More changed nodes than this and the answer draws the whole tree again.
constexpr std::size_t kMostPatchedNodes = 256;

}  // namespace

TUniTreeNodeChildren::iterator& TUniTreeNodeChildren::iterator::operator++() {
  n_ = n_->next_;
  return *this;
}

TUniTreeNode* TUniTreeNodeChildren::operator[](std::size_t i) const {
  TUniTreeNode* n = first_;
  while (n && i-- > 0) n = n->next_;
  return n;
}

std::string_view TUniTreeNode::TextView() const {
  return std::string_view(tree_->Items.texts_).substr(textAt_, textSize_);
}

void TUniTreeNode::SetText(std::string v) {
  if (TextView() == v) return;
  tree_->Items.ReplaceText(*this, v);
  tree_->NodeChanged(*this);
}

void TUniTreeNode::SetImageIndex(int v) {
  if (imageIndex_ != v) { imageIndex_ = v; tree_->NodeChanged(*this); }
}

void TUniTreeNode::SetEnabled(bool v) {
  if (Enabled() != v) { Set(kEnabled, v); tree_->NodeChanged(*this); }
}

void TUniTreeNode::SetExpanded(bool v) {
  if (Expanded() != v) { Set(kExpanded, v); tree_->NodeChanged(*this); }
}

int TUniTreeNode::Level() const {
  int level = 0;
  for (const TUniTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

// ---- the node list ------------------------------------------------------------------------------------------

TUniTreeNodes::~TUniTreeNodes() = default;

TUniTreeNode* TUniTreeNodes::NewNode() {
  if (!free_.empty()) {
    TUniTreeNode* n = free_.back();
    free_.pop_back();
    return n;
  }
  if (blocks_.empty() || usedInLast_ == kBlockNodes) {
    blocks_.push_back(std::make_unique<TUniTreeNode[]>(kBlockNodes));
    usedInLast_ = 0;
  }
  return &blocks_.back()[usedInLast_++];
}

std::uint32_t TUniTreeNodes::StoreText(std::string_view text) {
  const std::size_t at = texts_.size();
  texts_.append(text);
  return static_cast<std::uint32_t>(at);
}

void TUniTreeNodes::ReplaceText(TUniTreeNode& n, std::string_view text) {
  if (text.size() <= n.textSize_) {
    // In place: the tail stays unused until the next compaction.
    std::copy(text.begin(), text.end(), texts_.begin() + n.textAt_);
    deadText_ += n.textSize_ - text.size();
  } else {
    deadText_ += n.textSize_;
    n.textAt_ = StoreText(text);
  }
  n.textSize_ = static_cast<std::uint32_t>(text.size());
  if (deadText_ > 4096 && deadText_ > texts_.size() / 2) CompactTexts();
}

void TUniTreeNodes::CompactTexts() {
  std::string kept;
  kept.reserve(texts_.size() - deadText_);
  for (TUniTreeNode* n : nodes_) {
    const std::size_t at = kept.size();
    kept.append(texts_, n->textAt_, n->textSize_);
    n->textAt_ = static_cast<std::uint32_t>(at);
  }
  texts_ = std::move(kept);
  deadText_ = 0;
}

void TUniTreeNodes::Clear() {
  if (nodes_.empty()) return;
  tree_.selected_ = nullptr;
  tree_.pending_.clear();
  nodes_.clear();
  nodes_.shrink_to_fit();
  blocks_.clear();
  free_.clear();
  free_.shrink_to_fit();
  usedInLast_ = 0;
  root_ = TUniTreeNode();
  texts_.clear();
  texts_.shrink_to_fit();
  deadText_ = 0;
  tree_.Structure();
}

TUniTreeNode* TUniTreeNodes::Add(TUniTreeNode* sibling, std::string text) {
  return AddChild(sibling ? sibling->parent_ : nullptr, std::move(text));
}

TUniTreeNode* TUniTreeNodes::AddChild(TUniTreeNode* parent, std::string text) {
  if (parent && IndexOf(parent) < 0) parent = nullptr;
  TUniTreeNode* node = NewNode();
  *node = TUniTreeNode();
  node->tree_ = &tree_;
  node->parent_ = parent;
  node->textAt_ = StoreText(text);
  node->textSize_ = static_cast<std::uint32_t>(text.size());
  node->index_ = Count();
  TUniTreeNode& owner = parent ? *parent : root_;
  if (owner.last_) owner.last_->next_ = node;
  else owner.first_ = node;
  owner.last_ = node;
  ++owner.count_;
  nodes_.push_back(node);
  tree_.Structure();
  return node;
}

void TUniTreeNodes::Delete(TUniTreeNode* node) {
  if (IndexOf(node) < 0) return;
  // Descendants follow their ancestors in the list, so one forward pass marks the whole subtree.
  node->Set(TUniTreeNode::kDoomed, true);
  for (size_t i = static_cast<size_t>(node->index_) + 1; i < nodes_.size(); ++i)
    if (nodes_[i]->parent_ && nodes_[i]->parent_->Has(TUniTreeNode::kDoomed)) nodes_[i]->Set(TUniTreeNode::kDoomed, true);
  RemoveDoomed();
}

void TUniTreeNodes::DropDoomedChildren(TUniTreeNode& n) {
  TUniTreeNode* c = n.first_;
  n.first_ = n.last_ = nullptr;
  n.count_ = 0;
  while (c) {
    TUniTreeNode* next = c->next_;
    c->next_ = nullptr;
    if (!c->Has(TUniTreeNode::kDoomed)) {
      if (n.last_) n.last_->next_ = c;
      else n.first_ = c;
      n.last_ = c;
      ++n.count_;
    }
    c = next;
  }
}

void TUniTreeNodes::Prune(const std::function<bool(const TUniTreeNode&)>& remove) {
  bool any = false;
  for (size_t i = nodes_.size(); i-- > 0;) {
    TUniTreeNode& n = *nodes_[i];
    // Its children were all asked already: drop the ones that go before asking about the node itself.
    if (n.first_) DropDoomedChildren(n);
    if (remove(n)) {
      n.Set(TUniTreeNode::kDoomed, true);
      any = true;
    }
  }
  if (!any) return;
  // A kept node below a removed one goes with it.
  for (TUniTreeNode* n : nodes_)
    if (n->parent_ && n->parent_->Has(TUniTreeNode::kDoomed)) n->Set(TUniTreeNode::kDoomed, true);
  RemoveDoomed();
}

void TUniTreeNodes::RemoveDoomed() {
  if (tree_.selected_ && tree_.selected_->Has(TUniTreeNode::kDoomed)) tree_.selected_ = nullptr;
  DropDoomedChildren(root_);
  std::size_t kept = 0;
  for (TUniTreeNode* n : nodes_) {
    if (n->Has(TUniTreeNode::kDoomed)) {
      deadText_ += n->textSize_;
      *n = TUniTreeNode();
      free_.push_back(n);
      continue;
    }
    if (n->first_) DropDoomedChildren(*n);
    n->index_ = static_cast<int>(kept);
    nodes_[kept++] = n;
  }
  nodes_.resize(kept);
  if (deadText_ > 4096 && deadText_ > texts_.size() / 2) CompactTexts();
  tree_.Structure();
}

TUniTreeNode* TUniTreeNodes::Item(int i) const {
  return i >= 0 && i < Count() ? nodes_[static_cast<size_t>(i)] : nullptr;
}

int TUniTreeNodes::IndexOf(const TUniTreeNode* n) const {
  return n && n->tree_ == &tree_ ? n->index_ : -1;
}

std::vector<TUniTreeNode*> TUniTreeNodes::Roots() const {
  std::vector<TUniTreeNode*> out;
  out.reserve(static_cast<std::size_t>(root_.count_));
  for (TUniTreeNode* n = root_.first_; n; n = n->next_) out.push_back(n);
  return out;
}

// ---- the control ----------------------------------------------------------------------------------------------

TUniTreeView::TUniTreeView(TUniContainer* parent, std::string name)
    : TUniControl(parent, std::move(name)), Items(*this) {}

void TUniTreeView::Changed() {
  full_ = true;
  TUniControl::Changed();
}

void TUniTreeView::Structure() {
  ++version_;
  Changed();
}

void TUniTreeView::NodeChanged(TUniTreeNode& n) {
  if (full_) {
    TUniControl::Changed();
    return;
  }
  if (!n.Has(TUniTreeNode::kPending)) {
    n.Set(TUniTreeNode::kPending, true);
    pending_.push_back(&n);
  }
  // Marks the control for the next answer without asking for a whole new render.
  TUniComponent::Changed();
}

void TUniTreeView::SetSelected(TUniTreeNode* node) {
  if (node && Items.IndexOf(node) < 0) return;
  if (selected_ == node) return;
  TUniTreeNode* was = selected_;
  selected_ = node;
  if (was) NodeChanged(*was);
  if (node) NodeChanged(*node);
}

void TUniTreeView::SetImages(const TUniImageList* images) { images_ = images; Changed(); }

void TUniTreeView::FullExpand() {
  for (TUniTreeNode* n : Items.nodes_) n->Set(TUniTreeNode::kExpanded, true);
  Changed();
}

void TUniTreeView::FullCollapse() {
  for (TUniTreeNode* n : Items.nodes_) n->Set(TUniTreeNode::kExpanded, false);
  Changed();
}

// "<version>:<selected index>:<expanded indices, comma separated>". The browser reports the rows it has; the
// nodes it never got keep their state.
void TUniTreeView::ApplyValue(const std::string& v) {
  // Split at every colon: "3:-1:" (nothing open) has an empty third part.
  std::vector<std::string> parts(1);
  for (char c : v) {
    if (c == ':') parts.emplace_back();
    else parts.back() += c;
  }
  if (parts.size() < 2 || parts[0] != std::to_string(version_)) return;  // made for an older tree
  const auto sel = text::WholeNumberOf<int>(parts[1]);
  if (!sel) return;
  TUniTreeNode* n = Items.Item(*sel);
  if (*sel == -1 || (n && n->Enabled())) selected_ = n;
  if (parts.size() >= 3) {
    std::unordered_set<int> open;
    std::stringstream e(parts[2]);
    for (std::string p; std::getline(e, p, ',');) {
      if (const auto i = text::WholeNumberOf<int>(p)) open.insert(*i);
    }
    for (TUniTreeNode* node : Items.nodes_)
      if (node->Has(TUniTreeNode::kShown)) node->Set(TUniTreeNode::kExpanded, open.count(node->index_) > 0);
  }
}

bool TUniTreeView::AcceptsEvent(const ControlEvent& e) const {
  if (!TUniControl::AcceptsEvent(e)) return false;
  if (e.Int("v", 0) != version_) return false;
  const TUniTreeNode* n = Items.Item(e.Int("node"));
  if (!n) return false;
  // Any node with children may be opened; only an enabled one is clicked.
  if (e.Type == "expand") return n->HasChildren();
  return n->Enabled();
}

void TUniTreeView::HandleEvent(const ControlEvent& e) {
  TUniTreeNode* n = Items.Item(e.Int("node"));
  if (e.Type == "expand") {
    n->Set(TUniTreeNode::kExpanded, true);
    NodeChanged(*n);
    return;
  }
  selected_ = n;
  if (e.Type == "click" && OnClick) OnClick();
  else if (e.Type == "dblclick" && OnDblClick) OnDblClick();
}

std::string TUniTreeView::ClientEvents() const {
  if (OnClick && OnDblClick) return "click dblclick";
  return OnClick ? "click" : OnDblClick ? "dblclick" : "";
}

// ---- rendering --------------------------------------------------------------------------------------------------

void TUniTreeView::RenderRow(std::string& out, const TUniTreeNode& n, int level, bool hidden, bool lazy) const {
  // Written piece by piece into `out`: a tree of many thousand nodes makes no string per node.
  out += "<li class=\"kr-node";
  if (&n == selected_) out += " kr-sel";
  if (!n.Enabled()) out += " kr-off";
  if (n.Expanded()) out += " kr-open";
  if (n.HasChildren()) out += lazy ? " kr-parent kr-lazy" : " kr-parent";
  out += "\" data-i=\"";
  out += std::to_string(n.index_);
  out += '"';
  if (level > 0) {
    const std::string l = std::to_string(level);
    out += " data-l=\"" + l + "\" style=\"--l:" + l + "\"";
  }
  if (hidden) out += " hidden";
  out += "><span class=\"kr-nrow\"><span class=\"kr-tw\"></span>";
  // The index may come from a stored row: one outside the image list shows no picture and costs nothing.
  if (images_ && n.imageIndex_ >= 0 && n.imageIndex_ < images_->Count()) {
    const auto i = static_cast<std::size_t>(n.imageIndex_);
    if (imageUrls_.size() <= i) imageUrls_.resize(i + 1);
    if (!imageUrls_[i]) imageUrls_[i] = Escape(images_->Url(n.imageIndex_));
    if (!imageUrls_[i]->empty()) {
      out += "<img class=\"kr-icon\" alt=\"\" src=\"";
      out += *imageUrls_[i];
      out += "\">";
    }
  }
  out += "<span class=\"kr-nt\">";
  out += Escape(n.TextView());
  out += "</span></span></li>";
}

void TUniTreeView::RenderRows(std::string& out, const TUniTreeNode* from, int level, const TUniTreeNode* stop) const {
  // Preorder without recursion: down to the first child, on to the next sibling, up through the parents.
  // `closedAt` is the level of the highest collapsed node above the current one; rows below it are sent hidden
  // (only a whole tree sends them at all).
  const bool whole = Whole();
  int closedAt = INT_MAX;
  const TUniTreeNode* n = from;
  while (n) {
    const bool down = n->first_ && (n->Expanded() || whole);
    RenderRow(out, *n, level, closedAt < level, n->first_ && !down);
    const_cast<TUniTreeNode*>(n)->Set(TUniTreeNode::kShown, true);
    if (down) {
      if (!n->Expanded() && closedAt > level) closedAt = level;
      n = n->first_;
      ++level;
      continue;
    }
    while (n && n != stop && !n->next_) {
      n = n->parent_;
      --level;
      if (closedAt >= level) closedAt = INT_MAX;
    }
    n = n && n != stop ? n->next_ : nullptr;
  }
}

void TUniTreeView::ResetSent() const {
  for (TUniTreeNode* n : Items.nodes_) n->flags_ &= ~(TUniTreeNode::kShown | TUniTreeNode::kPending);
  pending_.clear();
}

void TUniTreeView::RenderControl(std::string& out) const {
  ResetSent();
  imageUrls_.clear();
  out += OpenTag("div", "tree", " data-val=\"tree\" data-v=\"" + std::to_string(version_) + "\"");
  out += "<ul>";
  RenderRows(out, Items.root_.first_, 0, nullptr);
  out += "</ul></div>";
  full_ = false;
}

// {"v":<version>,"nodes":[{"i":<index>,"c":"<classes>","r":"<row>","k":"<rows of its children>"},...]}: each
// node's row again, and the rows of the children that the browser gets only now.
bool TUniTreeView::RenderPatch(std::string& out) const {
  if (full_ || !Showing() || pending_.size() > kMostPatchedNodes) return false;
  imageUrls_.clear();
  JsonArray nodes;
  for (TUniTreeNode* n : pending_) {
    n->Set(TUniTreeNode::kPending, false);
    if (!n->Has(TUniTreeNode::kShown)) continue;  // the browser gets it with its parent's children
    std::string kids;
    if (n->first_ && n->Expanded() && !n->first_->Has(TUniTreeNode::kShown))
      RenderRows(kids, n->first_, n->Level() + 1, n);
    std::string row;
    RenderRow(row, *n, 0, false, n->first_ && !n->first_->Has(TUniTreeNode::kShown));
    JsonObject o;
    o.Add("i", n->index_).Add("r", row);
    if (!kids.empty()) o.Add("k", kids);
    nodes.AddRaw(o.Str());
  }
  pending_.clear();
  out = JsonObject().Add("v", version_).AddRaw("nodes", nodes.Str()).Str();
  return true;
}

}  // namespace web
