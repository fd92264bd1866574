#pragma once
// The request to the outside report generator and what comes back from it.
//
// A report is named by its inputs: "kind-element-template", and for a function "20-process-template-order".
// The job is an INI file in the queue folder, named after the report with ".ini"; the generator reads it,
// writes the result (an HTML file with its pictures in "images/" beside it) and removes the job. The job holds
// the database password in the clear, so a new job is made 0600 in a queue folder made 0700; it is written in
// one atomic replacement under a name that does not end in ".ini", so the generator never reads half a job.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/ServerSettings.h"

// A report input as the pages hold it, parsed as a decimal integer (an optional "-", then digits). Anything else
// throws std::invalid_argument naming the input, before any file is touched.
int ParseReportInput(std::string_view name, std::string_view text);

// "kind-element-template", or with the function's order "kind-process-template-order". Example: "0--1-12".
std::string ReportName(int kind, int elementId, int templateId, std::optional<int> functionOrder = std::nullopt);

struct TReportJob {
  ServerSettings::DBSection DB;  // DatabaseType, DatabaseUserName, DBPassword (clear), Server, Port, DatabaseName
  std::string ConnectionPath;    // the start folder's Connection.ini
  int SilentUserId = -1;
  int SilentReportId = 0;
  int SilentReportObjectType = 0;
  int SilentReportObjectId = -1;
  std::string SilentReportFunctionId;  // empty except for a function's report
  std::string Language;                // the full path of the session's language file
  std::string OutputFile;              // the full path of the result
};

// The [DB] values of the start folder's Server.ini as they are now. Throws std::runtime_error naming the key when
// a protected [DB] DBPassword cannot be opened on this machine (no job may carry a wrong password).
ServerSettings::DBSection ReportJobDatabase(const std::filesystem::path& startFolder);

// Writes [DB] and [Report] in their order, in one atomic replacement; other keys of an existing job stay. Throws
// ini::IniError naming the file.
void WriteReportJob(const std::filesystem::path& jobFile, const TReportJob& job);

// The queue folder, made 0700 when it is missing (one level, as the session's folders). Throws
// std::runtime_error naming the folder.
void CreateQueueFolder(const std::filesystem::path& folder);

// The entries of the queue folder whose names end in ".ini", in any letter case; 0 when it cannot be read.
int CountQueuedJobs(const std::filesystem::path& queueFolder);

// The result as text: a byte-order mark decides UTF-8 or UTF-16, else UTF-8 when valid, else Windows-1251.
// Throws std::runtime_error naming the file when it cannot be read.
std::string ReadReportHtml(const std::filesystem::path& resultFile);

// The pictures the result names, as the browser asks for them: what follows each `src="images/` (any case) up
// to the closing quote, its character references and then its percent escapes decoded once, without a query or
// fragment. A name that is empty or would leave images/ (a separator, "..", a control character) is left out.
std::vector<std::string> ReportPictureNames(std::string_view html);

// The showing's two rewrites: every `src="images/` (any case) becomes `imagesPath`, then every ".jpg" (any
// case) becomes ".jpg?" + stamp + "." + number.
std::string RewriteReportHtml(std::string_view html, std::string_view imagesPath, std::string_view stamp,
                              int number);
