#include "core/reminders/ReminderFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ini/AtomicFile.h"
#include "platform/ini/IniText.h"
#include "platform/text/OwnFile.h"
#include "platform/web/Html.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

using ini::DropQuotes;
using ini::Trim;

std::string Lower(std::string_view s) { return ini::LowerAscii(s); }

void WriteAll(int fd, std::string_view bytes, const fs::path& file) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DailyLogError("cannot write the log file " + file.string() + ": " + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Lines as a string list reads them: CRLF, LF and CR each end a line; a last line without an end is a line.
std::vector<std::string_view> SplitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(s.substr(start));
      break;
    }
    lines.push_back(s.substr(start, end - start));
    start = end + ((s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

// BOM, then lines each ending in CRLF, and no other line ends.
bool IsCanonicalLog(std::string_view s) {
  if (s.substr(0, kBom.size()) != kBom) return false;
  s.remove_prefix(kBom.size());
  if (s.empty()) return true;
  if (s.size() < 2 || s.substr(s.size() - 2) != "\r\n") return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) return false;
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

std::int64_t FileSizeOf(const fs::path& file) {
  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (ec || !fs::is_regular_file(status)) return -1;
  const auto size = fs::file_size(file, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

// ---- the daily log ----

TDailyLog::TDailyLog(fs::path file) : file_(std::move(file)) {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  if (ec) throw DailyLogError("cannot create the log folder " + file_.parent_path().string() + ": " + ec.message());
  std::optional<std::string> bytes;
  try {
    bytes = ini::ReadWholeFile(file_);
  } catch (const ini::IniError& e) {
    throw DailyLogError(e.what());
  }
  try {
    if (!bytes) {
      ini::ReplaceFileAtomically(file_, kBom, 0666, ini::FileKind::ServerOwn);
    } else if (!IsCanonicalLog(*bytes)) {
      std::string_view text = *bytes;
      if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
      std::string canonical(kBom);
      for (std::string_view line : SplitLines(text)) (canonical += line) += "\r\n";
      ini::ReplaceFileAtomically(file_, canonical, 0666, ini::FileKind::ServerOwn);
    }
  } catch (const ini::IniError& e) {
    throw DailyLogError(e.what());
  }
  try {
    fd_ = text::OwnFile(file_, O_WRONLY | O_APPEND).Release();
  } catch (const text::OwnFileError& e) {
    throw DailyLogError(e.what());
  }
}

TDailyLog::~TDailyLog() {
  if (fd_ >= 0) ::close(fd_);
}

void TDailyLog::Add(std::string_view line) { (pending_ += line) += "\r\n"; }

void TDailyLog::Save(std::string_view line) {
  Add(line);
  WriteAll(fd_, pending_, file_);
  pending_.clear();
}

std::string LogText(std::string_view text, std::span<const std::string> secrets) {
  std::string plain(text);
  for (const std::string& secret : secrets) {
    if (secret.size() < 4) continue;
    for (std::size_t at = plain.find(secret); at != std::string::npos; at = plain.find(secret, at + 8))
      plain.replace(at, secret.size(), "********");
  }
  for (char& c : plain)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return web::Escape(plain);
}

// ---- Reminders.ini ----

TRemindersFile::TRemindersFile(fs::path file) : file_(std::move(file)) {
  const std::optional<std::string> bytes = ini::ReadWholeFile(file_);  // throws IniError naming the file
  exists_ = bytes.has_value();
  if (!bytes) return;
  ini::DecodedText text = ini::DecodeText(*bytes);
  encoding_ = text.Encoding;
  const std::string& s = text.Utf8;
  const std::size_t firstLf = s.find('\n');
  if (firstLf != std::string::npos && firstLf > 0 && s[firstLf - 1] == '\r') eol_ = "\r\n";
  endsWithEol_ = s.empty() || s.back() == '\n';
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    std::string line = s.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = end + 1;
  }
  Parse();
}

void TRemindersFile::Parse() {
  sections_.clear();
  lastHeader_ = static_cast<std::size_t>(-1);
  Section* current = nullptr;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view t = Trim(lines_[i]);
    if (t.empty() || t.front() == ';') continue;
    if (t.front() == '[') {
      const std::size_t close = t.find(']');
      const std::string name =
          Lower(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      lastHeader_ = i;
      auto [it, fresh] = sections_.try_emplace(name);
      if (fresh) {
        it->second.Header = i;
        it->second.End = i + 1;
        current = &it->second;
      } else {
        it->second.Unique = false;
        current = nullptr;
      }
      continue;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos || !current) continue;
    current->End = i + 1;
    current->Keys.try_emplace(Lower(Trim(t.substr(0, eq))), i, !DropQuotes(Trim(t.substr(eq + 1))).empty());
  }
}

bool TRemindersFile::IsRecorded(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(Lower(Trim(section)));
  if (s == sections_.end()) return false;
  const auto k = s->second.Keys.find(Lower(Trim(key)));
  return k != s->second.Keys.end() && k->second.second;
}

void TRemindersFile::Append(const std::string& text) {
  try {
    ::text::OwnFile file(file_, O_WRONLY | O_APPEND | O_CREAT, 0666);
    file.Write(text);
    file.Close();
  } catch (const ::text::OwnFileError& e) {
    throw ini::IniError(e.what());
  }
  exists_ = true;
}

void TRemindersFile::Rewrite() {
  std::string text;
  for (const std::string& line : lines_) (text += line) += eol_;
  if (encoding_ != ini::TextEncoding::Utf8Bom) encoding_ = ini::TextEncoding::Utf8;
  ini::ReplaceFileAtomically(file_, ini::EncodeText(text, encoding_), 0666, ini::FileKind::ServerOwn);
  exists_ = true;
  endsWithEol_ = true;
}

void TRemindersFile::Record(std::string_view sectionName, std::span<const std::string> keys, std::string_view value) {
  if (keys.empty()) return;
  for (const std::string& key : keys)
    if (key.find_first_of("\r\n=[;") != std::string::npos || Trim(key).empty())
      throw ini::IniError("cannot write " + file_.string() + ": invalid key name \"" + key.substr(0, 64) + "\"");
  if (value.find_first_of("\r\n") != std::string_view::npos)
    throw ini::IniError("cannot write " + file_.string() + ": a value with a line break");
  const std::string name = Lower(Trim(sectionName));
  const bool appendable =
      (encoding_ == ini::TextEncoding::Utf8 || encoding_ == ini::TextEncoding::Utf8Bom) && endsWithEol_;
  auto line = [&](const std::string& key) { return key + "=" + std::string(value); };

  auto s = sections_.find(name);
  if (s == sections_.end() && appendable) {
    // A new section at the end of the file, after a blank line.
    std::string text;
    std::size_t at = lines_.size();
    if (!lines_.empty() && !Trim(lines_.back()).empty()) {
      text += eol_;
      lines_.emplace_back();
      ++at;
    }
    text += "[" + std::string(Trim(sectionName)) + "]" + eol_;
    lines_.push_back("[" + std::string(Trim(sectionName)) + "]");
    Section& added = sections_[name];
    added.Header = at;
    lastHeader_ = at;
    for (const std::string& key : keys) {
      if (added.Keys.contains(Lower(key))) continue;
      text += line(key) + eol_;
      added.Keys.try_emplace(Lower(key), lines_.size(), !value.empty());
      lines_.push_back(line(key));
    }
    added.End = lines_.size();
    Append(text);
    return;
  }

  bool present = false;
  if (s != sections_.end())
    for (const std::string& key : keys) present = present || s->second.Keys.contains(Lower(key));
  if (s != sections_.end() && appendable && !present && s->second.Unique && s->second.Header == lastHeader_) {
    // The section ends the file: its new keys go after everything in it.
    std::string text;
    for (const std::string& key : keys) {
      if (s->second.Keys.contains(Lower(key))) continue;
      text += line(key) + eol_;
      s->second.Keys.try_emplace(Lower(key), lines_.size(), !value.empty());
      lines_.push_back(line(key));
    }
    s->second.End = lines_.size();
    Append(text);
    return;
  }

  // Everything else rewrites the file: keys that are there get their new value in place; the section (when it is
  // the only one of its name) moves to the end, so that the records that follow can be appended.
  if (s == sections_.end()) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(Trim(sectionName)) + "]");
  } else {
    Section& sec = s->second;
    std::vector<std::string> fresh;
    for (const std::string& key : keys) {
      const auto k = sec.Keys.find(Lower(key));
      if (k != sec.Keys.end()) {
        const std::string_view t = Trim(lines_[k->second.first]);
        lines_[k->second.first] = std::string(Trim(t.substr(0, t.find('=')))) + "=" + std::string(value);
      } else if (std::find(fresh.begin(), fresh.end(), key) == fresh.end()) {
        fresh.push_back(key);
      }
    }
    if (sec.Unique && sec.Header != lastHeader_) {
      std::size_t next = sec.Header + 1;
      while (next < lines_.size()) {
        const std::string_view t = Trim(lines_[next]);
        if (!t.empty() && t.front() == '[') break;
        ++next;
      }
      std::vector<std::string> block(std::make_move_iterator(lines_.begin() + static_cast<std::ptrdiff_t>(sec.Header)),
                                     std::make_move_iterator(lines_.begin() + static_cast<std::ptrdiff_t>(next)));
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(sec.Header),
                   lines_.begin() + static_cast<std::ptrdiff_t>(next));
      while (!block.empty() && Trim(block.back()).empty()) block.pop_back();
      if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
      for (auto& l : block) lines_.push_back(std::move(l));
      for (const std::string& key : fresh) lines_.push_back(line(key));
    } else {
      std::vector<std::string> added;
      for (const std::string& key : fresh) added.push_back(line(key));
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(sec.End), added.begin(), added.end());
    }
    Rewrite();
    Parse();
    return;
  }
  std::vector<std::string> seen;
  for (const std::string& key : keys)
    if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
      seen.push_back(key);
      lines_.push_back(line(key));
    }
  Rewrite();
  Parse();
}

std::string SlotReminderKey(datetime::TDateTime slotTime, int userId, int userFieldId,
                            int userFieldObject, int elementId, const datetime::FormatSettings& formats) {
  return datetime::DateToStr(slotTime, formats) + "-" + datetime::TimeToStr(slotTime, formats) + "-" +
         std::to_string(userId) + "-" + std::to_string(userFieldId) + "-" + std::to_string(userFieldObject) + "-" +
         std::to_string(elementId);
}
