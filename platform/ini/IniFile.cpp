/*
 * Keeps an INI file as a list of lines and answers every lookup by scanning them, with Classify
 * telling headers, key lines and everything else apart. Load reads and decodes the file, records
 * its line ending and encoding, and splits it into lines without endings. Each write becomes an
 * Op. Outside Update it goes straight to Commit; inside Update it is applied to the lines at once
 * and queued in pending_. Commit takes the folder lock, reloads, replays the ops on the fresh
 * lines and replaces the file atomically, reloading on any failure so the object matches the disk.
 */
#include "platform/ini/IniFile.h"
#include "platform/ini/IniText.h"
#include "platform/text/WholeNumber.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <charconv>
#include <utility>

namespace ini {
namespace fs = std::filesystem;
namespace {


// What one line of the file is, for readers.
struct Line {
  // Other covers blank lines, comments and lines with neither a leading "[" nor an "=".
  enum Kind { Other, Section, Key } kind = Other;
  std::string_view name;   // section name or key name, trimmed
  std::string_view value;  // the key's value, trimmed
};

Line Classify(std::string_view raw) {
  const std::string_view t = Trim(raw);
  if (t.empty() || t.front() == ';') return {};
  if (t.front() == '[') {
    const size_t close = t.find(']');
    // A header without "]" takes the rest of the line as its name: "[Main" gives "Main", and "[
    // Main ] x" gives "Main".
    return {Line::Section, Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)),
            {}};
  }
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return {};
  // Only the first "=" splits, so "a = b=c" gives key "a" and value "b=c".
  return {Line::Key, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void CheckName(std::string_view what, std::string_view name, std::string_view forbidden, const fs::path& file) {
  if (Trim(name).empty() || name.find_first_of(forbidden) != std::string_view::npos)
    throw IniError("cannot write " + file.string() + ": invalid " + std::string(what) + " name \"" +
                   std::string(name.substr(0, 64)) + "\"");
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
      if (x != y) return false;
    }
    return true;
  }
  // Names in other scripts (Cyrillic section names) compare by Unicode case folding.
  UErrorCode status = U_ZERO_ERROR;
  // One UTF-16 unit per input byte is enough, as no UTF-8 sequence yields more units than it has
  // bytes.
  std::u16string x(a.size() + 1, u'\0'), y(b.size() + 1, u'\0');
  int32_t nx = 0, ny = 0;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(x.data()), static_cast<int32_t>(x.size()), &nx, a.data(),
                       static_cast<int32_t>(a.size()), 0xFFFD, nullptr, &status);
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(y.data()), static_cast<int32_t>(y.size()), &ny, b.data(),
                       static_cast<int32_t>(b.size()), 0xFFFD, nullptr, &status);
  // If either conversion failed, the names compare as exact bytes.
  if (U_FAILURE(status)) return a == b;
  return u_strCaseCompare(reinterpret_cast<const UChar*>(x.data()), nx, reinterpret_cast<const UChar*>(y.data()),
                          ny, U_FOLD_CASE_DEFAULT, &status) == 0 &&
         U_SUCCESS(status);
}

IniFile::IniFile(fs::path file, unsigned newFileMode, FileKind kind)
    : file_(std::move(file)), newFileMode_(newFileMode), kind_(kind) {
  Load();
}

void IniFile::Load() {
  // Every field is reset first, so reloading a vanished or unreadable file keeps no lines from an
  // earlier read.
  exists_ = false;
  readError_.reset();
  encoding_ = TextEncoding::Utf8;
  eol_ = "\n";
  lines_.clear();
  std::optional<std::string> bytes;
  try {
    bytes = ReadWholeFile(file_);
  } catch (const IniError& e) {
    readError_ = e.what();
    // An unreadable file counts as existing but has no lines, so readers get their defaults and
    // Commit refuses to write over it.
    exists_ = true;
    return;
  }
  if (!bytes) return;
  exists_ = true;
  DecodedText text = DecodeText(*bytes);
  // Only the two UTF-8 forms are kept; a UTF-16 or Windows-1251 file is written back as plain
  // UTF-8 on its next commit.
  encoding_ = text.Encoding == TextEncoding::Utf8Bom ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
  const std::string& s = text.Utf8;
  const size_t firstLf = s.find('\n');
  // The first line ending decides for the whole file: "a\r\nb\n" is written back with "\r\n" after
  // every line.
  if (firstLf != std::string::npos && firstLf > 0 && s[firstLf - 1] == '\r') eol_ = "\r\n";
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find('\n', start);
    // A last line without a newline still becomes a line, while a trailing "\n" adds no empty one:
    // "a\nb\n" gives ["a","b"].
    if (end == std::string::npos) end = s.size();
    std::string line = s.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = end + 1;
  }
}

void IniFile::Reload() { Load(); }

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  bool inSection = false, seen = false;
  for (const std::string& raw : lines_) {
    const Line l = Classify(raw);
    if (l.kind == Line::Section) {
      // In "[A] x=1 [B] [A] y=2", key y of section A is not found, because the scan stops once the
      // first A has ended.
      if (seen) return std::nullopt;  // only the first section of that name counts
      inSection = NamesEqual(l.name, Trim(section));
      seen = inSection;
    } else if (inSection && l.kind == Line::Key && NamesEqual(l.name, Trim(key))) {
      return std::string(DropQuotes(l.value));
    }
  }
  return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  if (auto v = Find(section, key)) return *v;
  return std::string(def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  const auto v = Find(section, key);
  // When WholeNumberOf gives nothing, def is returned, just as for a missing key.
  return v ? text::WholeNumberOf<int>(*v).value_or(def) : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // def goes in as 1 or 0 and comes back unchanged for a missing or non-numeric value; any nonzero
  // number, such as "2" or "-1", is true.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
  for (const std::string& raw : lines_) {
    const Line l = Classify(raw);
    if (l.kind == Line::Section && NamesEqual(l.name, Trim(section))) return true;
  }
  return false;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Find(section, key).has_value();
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const std::string& raw : lines_) {
    const Line l = Classify(raw);
    if (l.kind != Line::Section) continue;
    bool known = false;
    // The first spelling is kept: "[Main]" followed by "[MAIN]" lists only "Main".
    for (const auto& n : names) known = known || NamesEqual(n, l.name);
    if (!known) names.emplace_back(l.name);
  }
  return names;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  bool inSection = false, seen = false;
  for (const std::string& raw : lines_) {
    const Line l = Classify(raw);
    if (l.kind == Line::Section) {
      // As in Find, only the first section of that name is listed.
      if (seen) break;
      inSection = NamesEqual(l.name, Trim(section));
      seen = inSection;
    } else if (inSection && l.kind == Line::Key) {
      bool known = false;
      for (const auto& k : keys) known = known || NamesEqual(k, l.name);
      if (!known) keys.emplace_back(l.name);
    }
  }
  return keys;
}

void IniFile::Apply(const Op& op) {
  // The first section of that name: its header line and the line after its last key.
  std::optional<size_t> header, keyLine;
  size_t insertAt = 0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line l = Classify(lines_[i]);
    if (l.kind == Line::Section) {
      // Stopping at the next header leaves insertAt just after the section's last key line, before
      // trailing comments or blanks. For a header at 0, keys at 1 and 2 and a comment at 3,
      // insertAt is 3.
      if (header) break;
      if (NamesEqual(l.name, Trim(op.section))) {
        header = i;
        insertAt = i + 1;
      }
    } else if (header && l.kind == Line::Key) {
      insertAt = i + 1;
      // keyLine is the first matching key, the same one Find reads.
      if (!keyLine && NamesEqual(l.name, Trim(op.key))) keyLine = i;
    }
  }
  switch (op.kind) {
    case Op::Write:
      if (keyLine) {
        const std::string_view t = Trim(lines_[*keyLine]);
        // The key keeps its spelling from the file, without surrounding blanks. The value is
        // stored as given, with no quotes added.
        lines_[*keyLine] = std::string(Trim(t.substr(0, t.find('=')))) + "=" + op.value;
      } else if (header) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), op.key + "=" + op.value);
      } else {
        // A blank line is added to separate the new section from non-blank text above it.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + op.section + "]");
        lines_.push_back(op.key + "=" + op.value);
      }
      break;
    case Op::Delete:
      // Only the first matching key goes, so a later duplicate in the section becomes the one Find
      // reads.
      if (keyLine) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*keyLine));
      break;
    case Op::Erase:
      if (header) {
        size_t end = *header + 1;
        while (end < lines_.size() && Classify(lines_[end]).kind != Line::Section) ++end;
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(end));
      }
      break;
  }
}

void IniFile::Commit(std::vector<Op> ops) {
  // With no ops there is no lock and no write.
  if (ops.empty()) return;
  const fs::path folder = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
  try {
    std::optional<FolderLock> lock;
    try {
      // Whatever makes FolderLock throw, whether opening or locking the folder, is reported as a
      // missing folder.
      lock.emplace(folder);
    } catch (const IniError&) {
      throw IniError("cannot write " + file_.string() + ": the folder " + folder.string() + " does not exist");
    }
    // Ops are replayed on the freshly loaded lines. Inside Update each op thus runs twice: once on
    // the old lines so the edit can read it, and once here.
    Load();  // another writer may have changed the file since this object read it
    if (readError_) throw IniError(*readError_);
    for (const Op& op : ops) Apply(op);
    std::string text;
    for (const std::string& line : lines_) text += line + eol_;
    // Every line, the last too, is followed by eol_, so the written file ends with a line ending.
    ReplaceFileAtomically(file_, EncodeText(text, encoding_), newFileMode_, kind_);
    exists_ = true;
  } catch (...) {
    // On any failure the lines are read again from disk, dropping ops applied only in memory, and
    // the error is rethrown.
    Load();
    throw;
  }
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckName("section", section, "]\r\n", file_);
  CheckName("key", key, "=\r\n", file_);
  // CheckName has already refused a blank name, so front() has a character. A key starting with
  // "[" or ";" would read back as a header or a comment.
  if (Trim(key).front() == '[' || Trim(key).front() == ';')
    throw IniError("cannot write " + file_.string() + ": invalid key name \"" + std::string(key) + "\"");
  // The explicit length 3 keeps the NUL in the set; the literal alone would end before it.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw IniError("cannot write " + file_.string() + ": the value of [" + std::string(section) + "] " +
                   std::string(key) + " holds a line break");
  // Names are stored trimmed; the value is stored untrimmed, though readers trim it.
  Op op{Op::Write, std::string(Trim(section)), std::string(Trim(key)), std::string(value)};
  if (batching_) {
    Apply(op);
    // Applied now so that reads inside the Update edit see it, and queued for Commit to replay
    // under the lock.
    pending_.push_back(std::move(op));
  } else {
    Commit({std::move(op)});
  }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Op op{Op::Delete, std::string(Trim(section)), std::string(Trim(key)), {}};
  if (batching_) {
    Apply(op);
    pending_.push_back(std::move(op));
  } else {
    Commit({std::move(op)});
  }
}

void IniFile::EraseSection(std::string_view section) {
  Op op{Op::Erase, std::string(Trim(section)), {}, {}};
  if (batching_) {
    Apply(op);
    pending_.push_back(std::move(op));
  } else {
    Commit({std::move(op)});
  }
}

void IniFile::Update(const std::function<void(IniFile&)>& edit) {
  // A nested edit only adds to pending_; the outermost Update commits it all once.
  if (batching_) {  // nested: part of the outer update
    edit(*this);
    return;
  }
  batching_ = true;
  pending_.clear();
  try {
    edit(*this);
  } catch (...) {
    batching_ = false;
    pending_.clear();
    // Reloading drops the ops already applied to the lines in memory.
    Load();
    throw;
  }
  batching_ = false;
  // exchange empties pending_ before Commit runs, so a throwing Commit leaves nothing queued for
  // the next Update.
  Commit(std::exchange(pending_, {}));
}

}  // namespace ini
