/*
 * Keeps an XDG autostart desktop entry that launches one program at logon. RegisterAutostart
 * writes the entry to a temporary file and renames it into place, its Exec value made by
 * AutostartExecValue. IsAutostartRegistered reads the entry back and compares the program that
 * AutostartExecProgram recovers. That recovery first undoes the value's string escapes with
 * UnescapeString, then the quoting and field codes with SplitExec, so writing and reading must
 * stay inverse to each other.
 */
#include "platform/os/Autostart.h"

#include "platform/os/OsError.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace os {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The string escapes of desktop entry values: \s \n \t \r \\.
std::string UnescapeString(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out.push_back(value[i]);
      continue;
    }
    switch (value[++i]) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      // An unknown escape keeps both the backslash and its character, leaving the backslash for
      // SplitExec to read as quoting.
      default: out.push_back('\\'); out.push_back(value[i]); break;
    }
  }
  return out;
}

// Splits an unescaped Exec value into its arguments; nullopt when a quote is left open or "%" is used alone.
std::optional<std::vector<std::string>> SplitExec(std::string_view exec) {
  std::vector<std::string> args;
  size_t i = 0;
  while (true) {
    while (i < exec.size() && exec[i] == ' ') ++i;
    if (i == exec.size()) break;
    std::string arg;
    if (exec[i] == '"') {
      for (++i;; ++i) {
        if (i == exec.size()) return std::nullopt;
        if (exec[i] == '"') break;
        // Inside quotes a backslash takes the next character as it is; a backslash at the very end
        // is copied, and the loop then reports the unclosed quote.
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        arg.push_back(exec[i]);
      }
      ++i;
      // A closing quote must be followed by a space or the end, so "a"b is rejected rather than
      // joined.
      if (i < exec.size() && exec[i] != ' ') return std::nullopt;
    } else {
      for (; i < exec.size() && exec[i] != ' '; ++i) arg.push_back(exec[i]);
    }
    // Field codes: "%%" is a literal "%"; any other code is not part of a program path.
    std::string literal;
    for (size_t k = 0; k < arg.size(); ++k) {
      if (arg[k] != '%') {
        literal.push_back(arg[k]);
      } else if (k + 1 < arg.size() && arg[k + 1] == '%') {
        literal.push_back('%');
        ++k;
      } else {
        return std::nullopt;
      }
    }
    args.push_back(std::move(literal));
  }
  return args;
}

}  // namespace

std::filesystem::path DefaultAutostartEntry() {
  std::filesystem::path config;
  // XDG_CONFIG_HOME counts only when it is an absolute path; with HOME unset or empty the folder
  // becomes /.config.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    config = std::filesystem::path(home && *home ? home : "/") / ".config";
  }
  return config / "autostart" / "kr_service.desktop";
}

std::string AutostartExecValue(const std::filesystem::path& program) {
  std::string exec = "\"";
  for (char c : program.native()) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw OsError("cannot register \"" + program.string() + "\" to start at logon: its path holds a control character");
    // Inside quotes these four take a backslash; the value's own escaping then doubles every backslash.
    if (c == '"' || c == '`' || c == '$') exec += "\\\\";
    // A backslash becomes four: two for quoting, each doubled by the value escaping, and the
    // continue keeps it out of the % check. Example: /opt/a$b is written as "/opt/a\\$b", quotes
    // included.
    if (c == '\\') exec += "\\\\\\";
    exec.push_back(c);
    if (c == '\\') continue;
    if (c == '%') exec.push_back('%');
  }
  exec += '"';
  return exec;
}

std::optional<std::string> AutostartExecProgram(std::string_view execValue) {
  auto args = SplitExec(UnescapeString(execValue));
  // Only a value naming exactly one argument counts; extra arguments or a field code such as %u
  // give nullopt.
  if (!args || args->size() != 1) return std::nullopt;
  return std::move(args->front());
}

bool IsAutostartRegistered(const std::filesystem::path& entry, const std::filesystem::path& program) {
  std::ifstream in(entry, std::ios::binary);
  if (!in) return false;
  bool inMainGroup = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup || line.starts_with('#')) continue;
    const size_t eq = line.find('=');
    // Only a bare Exec key matches; a localized key such as Exec[de] is skipped.
    if (eq == std::string::npos || TrimBlanks(std::string_view(line).substr(0, eq)) != "Exec") continue;
    const auto named = AutostartExecProgram(TrimBlanks(std::string_view(line).substr(eq + 1)));
    // The first Exec of the main group decides; any later one is never read.
    return named && *named == program.native();
  }
  return false;
}

void RegisterAutostart(const std::filesystem::path& entry, const std::filesystem::path& program) {
  const std::string text = "[Desktop Entry]\nType=Application\nName=kr_service\nExec=" + AutostartExecValue(program) +
                           "\nTerminal=false\n";
  const std::string failure = "cannot write the start-at-logon entry \"" + entry.string() + "\"";
  std::error_code ec;
  std::filesystem::create_directories(entry.parent_path(), ec);
  if (ec) throw OsError(failure + ": " + ec.message());
  std::filesystem::path temp = entry;
  // The temporary file sits beside the entry so that the rename stays within one file system, and
  // the process ID gives each process its own temporary name.
  temp += ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      throw OsError(failure);
    }
  }
  // rename replaces an existing entry in one step, so a reader sees either the old entry or the
  // whole new one.
  std::filesystem::rename(temp, entry, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw OsError(failure + ": " + ec.message());
  }
}

void RemoveAutostart(const std::filesystem::path& entry) {
  std::error_code ec;
  std::filesystem::remove(entry, ec);
  // A place that is not a folder holds no entry: there is nothing to remove.
  if (ec == std::errc::not_a_directory) return;
  if (ec) throw OsError("cannot remove the start-at-logon entry \"" + entry.string() + "\": " + ec.message());
}

}  // namespace os
