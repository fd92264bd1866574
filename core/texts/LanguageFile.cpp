#include "core/texts/LanguageFile.h"

#include <optional>

#include "platform/ini/AtomicFile.h"
#include "platform/ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

// Blanks and control characters, as the language files' reader trims them.
std::string_view TrimControls(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::mutex& LanguageFilesLock() {
  static std::mutex lock;
  return lock;
}

LanguageFile::LanguageFile(fs::path file) : file_(std::move(file)) {
  read_ = ini::ReadWholeFile(file_);
  if (!read_) return;
  const ini::DecodedText text = ini::DecodeText(*read_);
  encoding_ = text.Encoding;
  Section* current = nullptr;  // null before the first section and inside a repeated one
  std::string_view rest = text.Utf8;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::string_view line = TrimControls(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      const std::string_view name = TrimControls(line.substr(1, line.size() - 2));
      if (FindSection(name)) {
        current = nullptr;
      } else {
        sections_.push_back({std::string(name), {}});
        current = &sections_.back();
      }
      continue;
    }
    if (!current) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      current->Entries.push_back({std::string(line), {}, false});
    else
      current->Entries.push_back(
          {std::string(TrimControls(line.substr(0, eq))), std::string(TrimControls(line.substr(eq + 1))), true});
  }
}

LanguageFile::Section* LanguageFile::FindSection(std::string_view name) {
  for (Section& s : sections_)
    if (ini::NamesEqual(s.Name, name)) return &s;
  return nullptr;
}

const LanguageFile::Section* LanguageFile::FindSection(std::string_view name) const {
  return const_cast<LanguageFile*>(this)->FindSection(name);
}

std::string LanguageFile::ReadString(std::string_view section, std::string_view key) const {
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->Entries)
      if (e.HasValue && ini::NamesEqual(e.Key, key)) return e.Value;
  return {};
}

void LanguageFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back({std::string(section), {}});
    s = &sections_.back();
  }
  for (Entry& e : s->Entries) {
    if (e.HasValue && ini::NamesEqual(e.Key, key)) {
      e.Value = std::string(value);
      return;
    }
  }
  s->Entries.push_back({std::string(key), std::string(value), true});
}

std::vector<std::string> LanguageFile::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.Name);
  return names;
}

std::string LanguageFile::Text() const {
  std::string text;
  for (const Section& s : sections_) {
    text += "[" + s.Name + "]\r\n";
    for (const Entry& e : s.Entries) text += e.HasValue ? e.Key + "=" + e.Value + "\r\n" : e.Key + "\r\n";
    text += "\r\n";
  }
  return text;
}

void LanguageFile::Save() const { ini::ReplaceFileAtomically(file_, ini::EncodeText(Text(), encoding_)); }

bool LanguageFile::Changed() const { return read_ != ini::EncodeText(Text(), encoding_); }

void LanguageFile::SaveIfChanged() const {
  const std::string bytes = ini::EncodeText(Text(), encoding_);
  if (read_ != bytes) ini::ReplaceFileAtomically(file_, bytes);
}

void CompleteLanguageTexts(LanguageFile& file, std::span<const LanguageText> texts) {
  for (const LanguageText& t : texts) {
    *t.Field = std::string(t.Default);
    if (file.ReadString(t.Section, t.Key).empty()) file.WriteString(t.Section, t.Key, t.Default);
    *t.Field = file.ReadString(t.Section, t.Key);
  }
}

void LoadLanguageTexts(const fs::path& path, std::span<const LanguageText> texts) {
  // Every field has its default even when the file cannot be read at all.
  for (const LanguageText& t : texts) *t.Field = std::string(t.Default);
  // Most loads find the file complete: that is read without the locks, so new sessions load in parallel. Every
  // writer replaces the file whole by a rename, so this reads one whole file, the old one or the new.
  try {
    LanguageFile file(path);
    CompleteLanguageTexts(file, texts);
    if (!file.Changed()) return;
  } catch (const ini::IniError&) {
    // Read again below, under the locks, where the failure is the caller's.
  }
  for (const LanguageText& t : texts) *t.Field = std::string(t.Default);
  std::lock_guard<std::mutex> guard(LanguageFilesLock());
  // The configuration tool completes the same files from its own process: the folder's lock keeps its rewrite
  // and this one from losing each other's keys.
  std::optional<ini::FolderLock> folderLock;
  try {
    folderLock.emplace(path.parent_path().empty() ? fs::path(".") : path.parent_path());
  } catch (const ini::IniError&) {
    // No folder: nothing to lock, and the write below fails naming the file.
  }
  LanguageFile file(path);
  CompleteLanguageTexts(file, texts);
  // Every new session loads its language: a file that is already complete costs no rewrite (and no fsync).
  file.SaveIfChanged();
}
