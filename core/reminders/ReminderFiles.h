#pragma once
// The two files of the reminder run in the start folder: Reminders.ini, which remembers what a reminder mail
// has covered, and the daily HTML log "log/server-<date>.html".
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/datetime/DateTime.h"
#include "platform/datetime/Format.h"
#include "platform/ini/TextEncoding.h"

// The size of a file in bytes; -1 when it does not exist or cannot be examined.
std::int64_t FileSizeOf(const std::filesystem::path& file);

// The log file or its folder could not be created or written; the text names the file and the cause.
class DailyLogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The daily log of the reminder runs: UTF-8 with a byte-order mark, CRLF after every line, each run's lines
// after those already in the file. Lines reach the file with Save; a line given to Add waits for the next Save.
// The file ends exactly as if every Save rewrote it whole from its lines, but only the new lines are written.
class TDailyLog {
 public:
  // Creates the folder and the file (just the mark) when missing; a file that does not have the form above
  // (no mark, other line ends, no line end after its last line) is rewritten in it once. Throws DailyLogError.
  explicit TDailyLog(std::filesystem::path file);
  ~TDailyLog();
  TDailyLog(const TDailyLog&) = delete;
  TDailyLog& operator=(const TDailyLog&) = delete;

  const std::filesystem::path& Path() const { return file_; }
  void Add(std::string_view line);
  void Save(std::string_view line);  // Add, then write what waits; throws DailyLogError

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  std::string pending_;
};

// A text for a log line: HTML-escaped, line breaks and other control characters made blanks (a line is one
// line of the file), and each of `secrets` that is at least four characters long replaced by "********".
std::string LogText(std::string_view text, std::span<const std::string> secrets = {});

// Reminders.ini: sections [Messages] (message Ids) and [Indicators] (slot keys) whose keys are recorded when
// they have a non-empty value. Read once when made; each Record goes to the file at once. Private-profile rules:
// names match without regard to case, the first section and key of a name count, one pair of quotes around a
// value is dropped, lines the rules do not know stay as they are.
class TRemindersFile {
 public:
  // Throws ini::IniError naming the file when it exists and cannot be read.
  explicit TRemindersFile(std::filesystem::path file);

  const std::filesystem::path& Path() const { return file_; }
  bool IsRecorded(std::string_view section, std::string_view key) const;
  // Writes every key with `value` (overwriting a key that is there, creating the section when missing). New keys
  // of the section that ends the file are appended; otherwise the file is replaced atomically, with the section
  // moved to the end so that the next records append. Throws ini::IniError naming the file.
  void Record(std::string_view section, std::span<const std::string> keys, std::string_view value);

 private:
  struct Section {
    std::size_t Header = 0;  // line of its header
    std::size_t End = 0;     // one past its last key line (or its header)
    bool Unique = true;      // no later section of the same name
    std::unordered_map<std::string, std::pair<std::size_t, bool>> Keys;  // lower-cased key -> line, non-empty
  };
  void Parse();
  void Append(const std::string& text);
  void Rewrite();

  std::filesystem::path file_;
  std::vector<std::string> lines_;
  std::string eol_ = "\n";
  ini::TextEncoding encoding_ = ini::TextEncoding::Utf8;
  bool exists_ = false;
  bool endsWithEol_ = true;  // the last line has its line end (or the file is empty)
  std::map<std::string, Section> sections_;  // lower-cased name -> the first section of that name
  std::size_t lastHeader_ = static_cast<std::size_t>(-1);
};

// The key of a due slot in [Indicators]: "07.03.2026-09:30:00-5-12-3-40": the slot time's date, its time (always
// written, also at midnight), the user, the metric, the object kind and the element.
std::string SlotReminderKey(datetime::TDateTime slotTime, int userId, int userFieldId, int userFieldObject,
                            int elementId, const datetime::FormatSettings& formats);
