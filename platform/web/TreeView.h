#pragma once
// A tree of nodes kept on the server. The browser only knows the nodes' positions in the creation-order list, so
// clicks carry an index (and the tree's version), never a database id.
//
// The browser gets the rows it shows: a large tree sends its root nodes and the children of its expanded nodes;
// the children of a collapsed node follow when the user opens it (an "expand" event answered with those rows). A
// change to a few nodes (text, image, enabled, expanded, selection) is answered with those nodes alone. The rows
// are flat (one list, each row with its level), so a tree of any depth needs no nesting in the browser.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/Component.h"

namespace web {

class TUniImageList;
class TUniTreeView;
class TUniTreeNodes;
class TUniTreeNode;

// The children of a node in their order, as a range of node pointers (for (auto* c : n->Children())).
class TUniTreeNodeChildren {
 public:
  class iterator {
   public:
    using value_type = TUniTreeNode*;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(TUniTreeNode* n) : n_(n) {}
    TUniTreeNode* operator*() const { return n_; }
    iterator& operator++();
    iterator operator++(int) { iterator old = *this; ++*this; return old; }
    bool operator==(const iterator& o) const { return n_ == o.n_; }

   private:
    TUniTreeNode* n_ = nullptr;
  };
  TUniTreeNodeChildren(TUniTreeNode* first, TUniTreeNode* last, int count) : first_(first), last_(last), count_(count) {}
  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(); }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return static_cast<std::size_t>(count_); }
  TUniTreeNode* front() const { return first_; }
  TUniTreeNode* back() const { return last_; }
  TUniTreeNode* operator[](std::size_t i) const;  // walks from the first child

 private:
  TUniTreeNode* first_;
  TUniTreeNode* last_;
  int count_;
};

// One node. Nodes live in their tree's pool: a handle stays valid until its node is removed or the tree cleared.
class TUniTreeNode {
 public:
  std::string Text() const { return std::string(TextView()); }
  std::string_view TextView() const;
  void SetText(std::string v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  // The record's database id, as the pages keep it.
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int v) { selectedIndex_ = v; }
  bool Enabled() const { return (flags_ & kEnabled) != 0; }
  void SetEnabled(bool v);
  bool Expanded() const { return (flags_ & kExpanded) != 0; }
  void SetExpanded(bool v);
  int Tag() const { return tag_; }
  void SetTag(int v) { tag_ = v; }

  TUniTreeNode* Parent() const { return parent_; }
  TUniTreeNodeChildren Children() const { return {first_, last_, count_}; }
  int Count() const { return count_; }
  bool HasChildren() const { return count_ > 0; }
  int Level() const;
  int AbsoluteIndex() const { return index_; }  // position in the tree's creation-order list
  TUniTreeView& TreeView() const { return *tree_; }

 private:
  friend class TUniTreeView;
  friend class TUniTreeNodes;
  friend class TUniTreeNodeChildren;
  enum : std::uint8_t { kEnabled = 1, kExpanded = 2, kDoomed = 4, kShown = 8, kPending = 16 };
  bool Has(std::uint8_t f) const { return (flags_ & f) != 0; }
  void Set(std::uint8_t f, bool on) { flags_ = on ? (flags_ | f) : (flags_ & ~f); }

  // 72 bytes a node; the text lies in the tree's text store.
  TUniTreeView* tree_ = nullptr;
  TUniTreeNode* parent_ = nullptr;
  TUniTreeNode* first_ = nullptr;  // children as a list of siblings
  TUniTreeNode* last_ = nullptr;
  TUniTreeNode* next_ = nullptr;
  std::uint32_t textAt_ = 0, textSize_ = 0;
  int index_ = -1;
  int imageIndex_ = -1, selectedIndex_ = -1, tag_ = 0;
  int count_ = 0;
  std::uint8_t flags_ = kEnabled;
};

// The nodes of a tree, in creation order (the list the loaders and view caches walk).
class TUniTreeNodes {
 public:
  ~TUniTreeNodes();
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
  friend class TUniTreeNode;
  explicit TUniTreeNodes(TUniTreeView& tree) : tree_(tree) {}
  TUniTreeNode* NewNode();
  std::uint32_t StoreText(std::string_view text);
  void ReplaceText(TUniTreeNode& n, std::string_view text);
  void CompactTexts();
  // Unlinks the doomed children of `n` from its list of children.
  static void DropDoomedChildren(TUniTreeNode& n);
  // Drops the doomed nodes from the list and from their parents' children, renumbering the rest.
  void RemoveDoomed();

  TUniTreeView& tree_;
  std::vector<TUniTreeNode*> nodes_;                        // creation order
  std::vector<std::unique_ptr<TUniTreeNode[]>> blocks_;     // the pool; nodes never move
  std::size_t usedInLast_ = 0;
  std::vector<TUniTreeNode*> free_;                         // removed nodes, for reuse
  TUniTreeNode root_;                                       // the root nodes are its children
  std::string texts_;                                       // every node's text, one after the other
  std::size_t deadText_ = 0;                                // bytes of replaced texts
};

class TUniTreeView : public TUniControl {
 public:
  // Trees of up to this many nodes are sent whole: opening a node then needs no request.
  static constexpr int WholeTreeNodes = 1000;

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
  bool RenderPatch(std::string& out) const override;
  int Version() const { return version_; }

 protected:
  void RenderControl(std::string& out) const override;
  std::string ClientEvents() const override;
  void Changed() override;

 private:
  friend class TUniTreeNode;
  friend class TUniTreeNodes;
  void Structure();                      // nodes added or removed: indices change
  void NodeChanged(TUniTreeNode& n);     // the browser gets that node again
  // Rows of `from` and its following siblings with their visible descendants, preorder, `level` being from's.
  // `stop` is the node whose subtree the walk stays in (null: the whole tree).
  void RenderRows(std::string& out, const TUniTreeNode* from, int level, const TUniTreeNode* stop) const;
  void RenderRow(std::string& out, const TUniTreeNode& n, int level, bool hidden, bool lazy) const;
  bool Whole() const { return Items.Count() <= WholeTreeNodes; }
  void ResetSent() const;

  TUniTreeNode* selected_ = nullptr;
  const TUniImageList* images_ = nullptr;
  int version_ = 1;
  mutable bool full_ = true;                        // the next answer draws the whole tree
  mutable std::vector<TUniTreeNode*> pending_;      // nodes the next answer sends again
  mutable std::vector<std::optional<std::string>> imageUrls_;  // escaped, for one render
};

}  // namespace web
