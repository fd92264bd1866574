#pragma once
// Filling a tree control from a node list that core built.
#include <filesystem>
#include <functional>

#include "core/trees/TreeNodes.h"
#include "core/trees/ViewCaches.h"
#include "platform/web/TreeView.h"

// Empties the tree and adds the nodes in their order, each under its parent, moving their texts into the tree;
// the list is gone afterwards. One pass, without recursion, whatever the tree's depth.
void FillTree(web::TUniTreeView& tree, TTreeNodes&& nodes);
// The same, the list kept.
void FillTree(web::TUniTreeView& tree, const TTreeNodes& nodes);

// A tree kept in a view cache file: shown from `file` when `cached` and the file exists (false then); otherwise
// built by `build` and, when `cached`, stored in the file by the view cache writer after the answer (true). A failed
// build shows the tree as far as it was built and throws on; a failed write leaves no file.
bool FillCachedTree(web::TUniTreeView& tree, const std::filesystem::path& file, TViewCacheKind kind, bool cached,
                    const std::function<void(TTreeNodes&)>& build);
