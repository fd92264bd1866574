#pragma once
// The process search's last step: the hints of the searched blocks of each stored diagram.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/orm/ObjectManager.h"

// The block classes whose Hint is searched.
bool IsSearchedBlockClass(const std::string& className);

// The Hint texts of the searched blocks of a stored diagram, at any depth, in diagram order. Throws when the
// data is empty or cannot be read (diagram::DiagramError).
std::vector<std::string> SearchedBlockHints(const std::string& diagram);

// The processes among `candidates` (process Id -> anything) whose diagram has a searched block whose normalized
// Hint matches. The diagrams are read in one streamed statement and parsed in memory, one at a time; a null,
// empty or unreadable diagram is no match.
std::unordered_set<int> ProcessesWithMatchingHint(orm::TObjectManager& m,
                                                  const std::unordered_map<int, std::size_t>& candidates,
                                                  const std::string& search, bool strict);
