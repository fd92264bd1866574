#pragma once
// Filling a tree control from a node list that core built.
#include <filesystem>
#include <functional>

#include "core/trees/TreeNodes.h"
#include "core/trees/ViewCaches.h"
#include "platform/web/TreeView.h"

// Empties the tree and adds the nodes in their order, each under its parent, moving their texts into the tree;
// the list is gone afterwards. One pass, without recursion, whatever the tree's depth.
void FillTree(web::TUniTreeView& tree, TTreeNodes nodes);

// A tree kept in a view cache file: shown from `file` when `cached` and the file exists (false then); otherwise
// built by `build` and, when `cached`, stored in the file once the tree shows it (true). A failed build shows the
// tree as far as it was built; a failed write leaves the built tree shown. Either throws on.
bool FillCachedTree(web::TUniTreeView& tree, const std::filesystem::path& file, TViewCacheKind kind, bool cached,
                    const std::function<void(TTreeNodes&)>& build);
