#pragma once
// The reports tab's process trees: the process categories as folders (by ElementOrder) with the processes the
// user may see under their category, and, in the functions tree, the named function blocks under each process.
// The process search can also look into the function names and into the hints of the blocks of each stored
// diagram. A load reads the categories, the processes, the user's access rows and the function blocks once each;
// the diagram search adds one streamed read of the diagrams. Every function throws what the database throws.
#include <string>
#include <vector>

#include "core/access/AccessRights.h"
#include "core/reports/CategoryTrees.h"

struct TProcessTreeRequest {
  std::string NoCategoryText;
  std::string Search;
  bool Strict = false;
  // Processes tree: a process that does not match by name is also found by a function name or a diagram hint.
  bool SearchInFunctions = false;
};

// An empty search: the folders and the processes. Otherwise a flat list of the processes by name that match.
TTreeNodes LoadProcessesTree(const TAccessRights& rights, const TProcessTreeRequest& request);

// The folders and the processes, each process with its named functions that match (an empty search matches
// every one) in Id order; with a search, every branch without a function is pruned.
TTreeNodes LoadFunctionsTree(const TAccessRights& rights, const TProcessTreeRequest& request);
