#pragma once
// A tree of nodes kept on the server. The browser only knows the nodes' positions in the creation-order list, so
// clicks carry an index (and the tree's version), never a database id.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/Component.h"

namespace web {

class TUniImageList;
class TUniTreeView;

class TUniTreeNode {
 public:
  const std::string& Text() const { return text_; }
  void SetText(std::string v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  // The record's database id, as the pages keep it.
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int v) { selectedIndex_ = v; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool v);
  int Tag() const { return tag_; }
  void SetTag(int v) { tag_ = v; }

  TUniTreeNode* Parent() const { return parent_; }
  const std::vector<TUniTreeNode*>& Children() const { return children_; }
  int Count() const { return static_cast<int>(children_.size()); }
  bool HasChildren() const { return !children_.empty(); }
  int Level() const { return parent_ ? parent_->Level() + 1 : 0; }
  int AbsoluteIndex() const { return index_; }  // position in the tree's creation-order list
  TUniTreeView& TreeView() const { return *tree_; }

 private:
  friend class TUniTreeView;
  friend class TUniTreeNodes;
  TUniTreeView* tree_ = nullptr;
  TUniTreeNode* parent_ = nullptr;
  std::vector<TUniTreeNode*> children_;
  std::string text_;
  int index_ = -1;
  int imageIndex_ = -1, selectedIndex_ = -1, tag_ = 0;
  bool enabled_ = true, expanded_ = false;
  bool doomed_ = false;  // marked for removal while the list is compacted
};

// The nodes of a tree, in creation order (the list the loaders and view caches walk).
class TUniTreeNodes {
 public:
  void Clear();
  // A node after the last child of `sibling`'s parent (a root node when sibling is null).
  TUniTreeNode* Add(TUniTreeNode* sibling, std::string text);
  TUniTreeNode* AddChild(TUniTreeNode* parent, std::string text);
  // Removes the node with its subtree (a node of another tree, or null, is ignored). Costs one pass over the list.
  void Delete(TUniTreeNode* node);
  // Walks the list from the last node to the first and removes, with its subtree, every node for which
  // `remove` holds. A node is asked after all its descendants, and sees its children as they are after theirs
  // were asked (so a parent whose last child went has no children). One pass over the list, whatever it removes.
  void Prune(const std::function<bool(const TUniTreeNode&)>& remove);
  int Count() const { return static_cast<int>(nodes_.size()); }
  TUniTreeNode* operator[](int i) const { return Item(i); }
  TUniTreeNode* Item(int i) const;
  // The node's position in the list, -1 for null or a node of another tree. `n` must be a live node.
  int IndexOf(const TUniTreeNode* n) const;
  std::vector<TUniTreeNode*> Roots() const;
  void BeginUpdate() {}
  void EndUpdate() {}

 private:
  friend class TUniTreeView;
  explicit TUniTreeNodes(TUniTreeView& tree) : tree_(tree) {}
  // Drops the doomed nodes from the list and from their parents' children, renumbering the rest.
  void RemoveDoomed();
  TUniTreeView& tree_;
  std::vector<std::unique_ptr<TUniTreeNode>> nodes_;
};

class TUniTreeView : public TUniControl {
 public:
  TUniTreeView(TUniContainer* parent, std::string name);
  TUniTreeNodes Items;
  TUniTreeNode* Selected() const { return selected_; }
  void SetSelected(TUniTreeNode* node);
  void SetImages(const TUniImageList* images);
  void FullExpand();
  void FullCollapse();
  void BeginUpdate() {}
  void EndUpdate() {}
  TNotifyEvent OnClick, OnDblClick;

  void ApplyValue(const std::string& v) override;
  bool AcceptsEvent(const ControlEvent& e) const override;
  void HandleEvent(const ControlEvent& e) override;
  int Version() const { return version_; }

 protected:
  void RenderControl(std::string& out) const override;
  std::string ClientEvents() const override;

 private:
  friend class TUniTreeNode;
  friend class TUniTreeNodes;
  void Structure();          // nodes added or removed: indices change
  void NodeChanged() { Changed(); }
  void RenderNode(std::string& out, const TUniTreeNode* n) const;
  TUniTreeNode* selected_ = nullptr;
  const TUniImageList* images_ = nullptr;
  int version_ = 1;
};

}  // namespace web
