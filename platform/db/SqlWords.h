#pragma once
// What a statement's words tell about it (letter case and leading blanks do not matter).
#include <string_view>

namespace db {

// `word` (upper case) is the statement's first word.
bool StartsWithWord(std::string_view sql, std::string_view word);
// `word` (upper case) stands anywhere in the statement as a word of its own.
bool ContainsWord(std::string_view sql, std::string_view word);
// A statement that only reads: one that may share the read transaction of its neighbours.
bool IsPlainRead(std::string_view sql);
bool IsSchemaChange(std::string_view sql);

}  // namespace db
