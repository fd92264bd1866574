/*
 * Supports handing a report to the outside generator. ParseReportInput and ReportName turn the
 * request into a file name. ReportJobDatabase and WriteReportJob put the connection and report
 * values into a job INI in a folder from CreateQueueFolder, and CountQueuedJobs counts the jobs
 * waiting there. After the generator has written its result, ReadReportHtml decodes it,
 * ReportPictureNames lists the pictures it asks for under images/, and RewriteReportHtml points
 * them at the served folder with a stamp query on each .jpg.
 */
#include "core/reports/ReportJob.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/ini/IniFile.h"
#include "platform/ini/TextEncoding.h"
#include "platform/text/HtmlUnescape.h"
#include "platform/text/NoCase.h"

namespace fs = std::filesystem;

int ParseReportInput(std::string_view name, std::string_view text) {
  int value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes an optional '-' and decimal digits only, so "+5", " 5" and "12a" (end stops
  // before 'a') throw, and so does a value outside int (result_out_of_range).
  const auto [end, ec] = std::from_chars(first, last, value);
  if (text.empty() || ec != std::errc() || end != last)
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value (" + std::string(name) +
                                ")");
  return value;
}

std::string ReportName(int kind, int elementId, int templateId, std::optional<int> functionOrder) {
  std::string name = std::to_string(kind) + "-" + std::to_string(elementId) + "-" + std::to_string(templateId);
  if (functionOrder) name += "-" + std::to_string(*functionOrder);
  return name;
}

ServerSettings::DBSection ReportJobDatabase(const fs::path& startFolder) {
  const ServerSettings settings = ReadServerSettings(startFolder);
  // Checked before the section is returned, so no job is written with a password that could not be
  // opened.
  if (settings.HasProblem("DB", "DBPassword"))
    throw std::runtime_error("[DB] DBPassword: the protected password cannot be read on this machine");
  return settings.DB;
}

void WriteReportJob(const fs::path& jobFile, const TReportJob& job) {
  ini::IniFile file(jobFile, 0600, ini::FileKind::ServerOwn);
  file.Update([&](ini::IniFile& f) {
    f.WriteInteger("DB", "DatabaseType", job.DB.DatabaseType);
    f.WriteString("DB", "DatabaseUserName", job.DB.DatabaseUserName);
    f.WriteString("DB", "DBPassword", job.DB.DBPassword);
    f.WriteString("DB", "Server", job.DB.Server);
    f.WriteInteger("DB", "Port", job.DB.Port);
    f.WriteString("DB", "DatabaseName", job.DB.DatabaseName);
    f.WriteString("DB", "ConnectionPath", job.ConnectionPath);
    f.WriteInteger("Report", "SilentUserId", job.SilentUserId);
    f.WriteInteger("Report", "SilentReportId", job.SilentReportId);
    f.WriteInteger("Report", "SilentReportObjectType", job.SilentReportObjectType);
    f.WriteInteger("Report", "SilentReportObjectId", job.SilentReportObjectId);
    f.WriteString("Report", "SilentReportFunctionId", job.SilentReportFunctionId);
    f.WriteString("Report", "Language", job.Language);
    f.WriteString("Report", "OutputFile", job.OutputFile);
  });
}

void CreateQueueFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return;
  // A mkdir failure is ignored when the folder exists afterwards, as when it was made between the
  // two checks; mkdir makes one level, so a missing parent fails with its errno.
  if (::mkdir(folder.c_str(), 0700) != 0 && !fs::is_directory(folder, ec))
    throw std::runtime_error("cannot create the folder " + folder.string() + ": " + std::strerror(errno));
}

int CountQueuedJobs(const fs::path& queueFolder) {
  int count = 0;
  std::error_code ec;
  // Any error, at opening or while stepping, ends the loop and returns the count so far, which is
  // 0 when the folder cannot be opened.
  for (fs::directory_iterator it(queueFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Compares the last four characters without case, so "a.INI" counts, and so does a name that
    // is just ".ini".
    if (name.size() >= 4 && text::StartsWithNoCase(name, name.size() - 4, ".ini")) ++count;
  }
  return count;
}

std::string ReadReportHtml(const fs::path& resultFile) {
  const std::optional<std::string> bytes = ini::ReadWholeFile(resultFile);
  if (!bytes) throw std::runtime_error("cannot read " + resultFile.string() + ": the file does not exist");
  return ini::DecodeText(*bytes).Utf8;
}

namespace {

// The file name the browser asks for when an attribute says `images/` + `raw`: references decoded, the query
// and fragment dropped, percent escapes decoded, once each. Nothing when that is no plain name inside images/.
std::optional<std::string> PictureRequestName(std::string_view raw) {
  std::string url = text::UnescapeHtml(raw);
  // Cut at the first ? or # before percent decoding, so an escaped "%3F" stays in the name; with
  // neither, find_first_of gives npos and min keeps the whole string. Example: "a%20b.jpg?v=2"
  // becomes "a%20b.jpg", then "a b.jpg".
  url.resize(std::min(url.find_first_of("?#"), url.size()));
  std::string name;
  try {
    Poco::URI::decode(url, name);
  } catch (const Poco::Exception&) {
    return std::nullopt;  // a broken escape: the browser asks for no file of that name
  }
  // Checked after decoding, so "%2E%2E" is refused as ".." and "a%2Fb" as holding a separator.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    return std::nullopt;
  // Reading each byte as unsigned char lets bytes of 0x80 and above through, so UTF-8 names stay.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  return name;
}

}  // namespace

std::vector<std::string> ReportPictureNames(std::string_view html) {
  constexpr std::string_view pattern = "src=\"images/";
  std::vector<std::string> names;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (!text::StartsWithNoCase(html, i, pattern)) continue;
    const std::size_t from = i + pattern.size();
    const std::size_t quote = html.find('"', from);
    // With no closing quote anywhere after this point, no later attribute can hold a complete
    // name, so the scan stops.
    if (quote == std::string_view::npos) break;
    if (auto name = PictureRequestName(html.substr(from, quote - from))) names.push_back(std::move(*name));
    // The scan resumes after the closing quote, whether or not the name was kept.
    i = quote;
  }
  return names;
}

std::string RewriteReportHtml(std::string_view html, std::string_view imagesPath, std::string_view stamp,
                              int number) {
  // Pictures are rewritten first. For stamp "s" and number 3, `src="images/a.JPG"` becomes
  // imagesPath + "a.jpg?s.3".
  const std::string pictures = text::ReplaceNoCase(html, "src=\"images/", imagesPath);
  return text::ReplaceNoCase(pictures, ".jpg", ".jpg?" + std::string(stamp) + "." + std::to_string(number));
}
