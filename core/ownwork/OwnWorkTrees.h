#pragma once
// The trees of the main page's functions tab and documents tab, built as node lists: the categories as folders,
// the worker's processes and functions or documents under them, each marked with how it concerns the worker.
#include <string>

#include "core/access/AccessRights.h"
#include "core/session/SessionDatabase.h"
#include "core/trees/TreeNodes.h"

struct TOwnFunctionsRequest {
  // Interface texts: the no-category node's, and the suffixes' (each shown as " [" + text + "]").
  std::string NoCategory, Executes, Controller3, Responsible3, TakesPart;
  // A non-empty search matches process names, or with InFunctions the functions' names.
  std::string Search;
  bool Strict = false, InFunctions = false;
};

struct TOwnDocumentsRequest {
  std::string NoCategory, Responsible3, Uses;
  std::string Search;
  bool Strict = false;
};

// The functions tab's tree for worker `WorkerId` (-1: none) into `nodes` (emptied first): the process category
// folders, the processes and their named functions, the functions the worker executes or controls marked and
// the others removed, folders and processes marked responsible (and enabled) or taking part, then every empty
// branch that is disabled (with a search: any empty branch) removed. Throws what the database throws; `nodes`
// then holds the tree as far as it was built.
void BuildOwnFunctionsTree(const TSessionDatabase& database, int WorkerId, const TOwnFunctionsRequest& request,
                           TTreeNodes& nodes);

// The documents tab's tree for worker `WorkerId` into `nodes` (emptied first): the document category folders and
// the documents the user may see that concern the worker, each with its suffixes, every empty branch removed.
// Throws what the database throws; `nodes` then holds the tree as far as it was built.
void BuildOwnDocumentsTree(const TAccessRights& rights, int WorkerId, const TOwnDocumentsRequest& request,
                           TTreeNodes& nodes);
