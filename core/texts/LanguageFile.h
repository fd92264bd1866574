#pragma once
// Language files: one INI file per language in the start folder's "Languages/", holding every text that the
// portal shows. Unlike Server.ini a language file is read whole and rewritten whole:
// - lines are trimmed of blanks and control characters; empty lines and ";" comments are skipped; "[name]" opens
//   a section; other lines are key "=" value (both trimmed) of the current section; lines before the first
//   section, and every line of a section name's second occurrence, are ignored; names compare without case;
// - written back as each section in order ("[name]", its lines, one empty line), CR LF line ends, in the
//   encoding it was read in (mark included); comments and ignored lines are not written back; a new file is
//   UTF-8 without a mark.
// Every rewrite of a language file by this process holds LanguageFilesLock().
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/TextEncoding.h"

// Serialises every load and rewrite of a language file in this process.
std::mutex& LanguageFilesLock();

class LanguageFile {
 public:
  // Reads the file whole; a missing file is empty. Throws ini::IniError naming the file when it cannot be read.
  explicit LanguageFile(std::filesystem::path file);

  const std::filesystem::path& Path() const { return file_; }
  ini::TextEncoding Encoding() const { return encoding_; }

  // The key's value; empty when the section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key) const;
  // Replaces the first line of that key, or adds it at the end of its section (a new section at the end).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  std::vector<std::string> SectionNames() const;

  // The whole file, as it would be written.
  std::string Text() const;
  // Rewrites the file atomically. Throws ini::IniError naming the file (missing folder, read-only folder).
  void Save() const;
  // Whether the file as it would be written differs from the bytes read (or there was no file).
  bool Changed() const;
  // Save() when Changed().
  void SaveIfChanged() const;

 private:
  struct Entry {
    std::string Key, Value;
    bool HasValue = true;  // a line without "=" is kept as it stands
  };
  struct Section {
    std::string Name;
    std::vector<Entry> Entries;
  };
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;

  std::filesystem::path file_;
  std::optional<std::string> read_;  // the bytes as read; none for a missing file
  ini::TextEncoding encoding_ = ini::TextEncoding::Utf8;
  std::vector<Section> sections_;
};

// One text of a reader: where it lives, its built-in default, and the field that receives it.
struct LanguageText {
  std::string_view Section;
  std::string_view Key;
  std::string_view Default;
  std::string* Field;
};

// The load-and-complete rule, key by key in the given order: the field takes the default; a key that is missing
// or empty is written with the default; the field then takes the key's value.
void CompleteLanguageTexts(LanguageFile& file, std::span<const LanguageText> texts);

// Reads `file` and completes `texts`; when that changes the file's bytes, reads and completes it again under
// LanguageFilesLock() and the folder's ini::FolderLock (which other processes take too) and writes it back once
// (a file that lacks nothing and is already in the written form is left untouched and needs no lock). When the write fails the fields keep what was loaded and the
// ini::IniError goes to the caller.
void LoadLanguageTexts(const std::filesystem::path& file, std::span<const LanguageText> texts);
