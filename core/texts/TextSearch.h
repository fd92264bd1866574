#pragma once
// The match test of the search boxes.
#include <string_view>

// 1 for an empty P. Otherwise both texts are lower-cased (Latin and Cyrillic alike); strict: 1 when they are
// equal, else 0; not strict: the 1-based character position in S of the first occurrence of P, 0 when there
// is none. Callers take anything but 0 as a match. Bytes that are not UTF-8 count as one character each.
int Find(std::string_view S, std::string_view P, bool StrictMode);
