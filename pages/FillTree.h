#pragma once
// Filling a tree control from a node list that core built.
#include "core/TreeNodes.h"
#include "platform/web/TreeView.h"

// Empties the tree and adds the nodes in their order, each under its parent, moving their texts into the tree;
// the list is gone afterwards. One pass, without recursion, whatever the tree's depth.
void FillTree(web::TUniTreeView& tree, TTreeNodes nodes);
