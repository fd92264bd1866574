/*
 * Tests SQL text for keywords as whole words, ignoring letter case, and uses that test to classify
 * a statement as a plain read or a schema change.
 */
#include "platform/db/SqlWords.h"

#include <cctype>
#include <cstddef>

namespace db {

bool StartsWithWord(std::string_view sql, std::string_view word) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  // `word` must be given in upper case, because only the SQL side is upper-cased.
  if (sql.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k]) return false;
  // The word must end the text or be followed by a non-alphanumeric character: "SELECTED" fails,
  // "SELECT*" passes.
  return i + word.size() == sql.size() || !std::isalnum(static_cast<unsigned char>(sql[i + word.size()]));
}

bool ContainsWord(std::string_view sql, std::string_view word) {
  // Only positions at the start or after a non-alphanumeric character are tried.
  for (std::size_t i = 0; i + word.size() <= sql.size(); ++i)
    if ((i == 0 || !std::isalnum(static_cast<unsigned char>(sql[i - 1]))) && StartsWithWord(sql.substr(i), word))
      return true;
  return false;
}

bool IsPlainRead(std::string_view sql) {
  return StartsWithWord(sql, "SELECT");
}

bool IsSchemaChange(std::string_view sql) {
  return StartsWithWord(sql, "CREATE") || StartsWithWord(sql, "ALTER") || StartsWithWord(sql, "DROP");
}

}  // namespace db
