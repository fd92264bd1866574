#pragma once
// Whole numbers kept as text by the pages (hidden edits, grid cells, lists of Ids).
#include <string_view>

// The whole text as a decimal int (an optional sign, then digits only); `def` for anything else, an empty text
// and a number out of range included.
int StrToIntDef(std::string_view text, int def);
