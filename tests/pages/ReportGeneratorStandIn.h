#pragma once
// Stands in for the outside report generator: takes the jobs of the queue folder, writes each result and its
// picture under other names and renames them into place, and removes the job. It can hold a result open, as a
// generator still writing it would.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/ini/IniFile.h"

namespace pages_test {

inline std::string ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReportGeneratorStandIn {
 public:
  explicit ReportGeneratorStandIn(std::filesystem::path queue) : queue_(std::move(queue)) {}
  ~ReportGeneratorStandIn() { Release(); }

  // What each result holds.
  std::string Html = "<h1>Report</h1><img SRC=\"images/a.JPG\">";
  std::string Picture = "JPEG";

  // Every job of the queue now; returns the [Report] OutputFile of each.
  std::vector<std::string> Run() {
    std::vector<std::string> outputs;
    for (const auto& entry : std::filesystem::directory_iterator(queue_)) {
      if (entry.path().extension() != ".ini") continue;
      const ini::IniFile job(entry.path());
      const std::filesystem::path out = job.ReadString("Report", "OutputFile", "");
      std::filesystem::create_directories(out.parent_path() / "images");
      WriteByRename(out.parent_path() / "images" / "a.JPG", Picture);
      WriteByRename(out, Html);
      std::filesystem::remove(entry.path());
      outputs.push_back(out.string());
    }
    return outputs;
  }

  // Holds `file` open until Release, as a generator that is still writing it.
  void HoldOpen(const std::filesystem::path& file) {
    Release();
    held_ = ::open(file.c_str(), O_RDWR);
  }
  void Release() {
    if (held_ >= 0) ::close(held_);
    held_ = -1;
  }

 private:
  static void WriteByRename(const std::filesystem::path& file, const std::string& bytes) {
    const std::filesystem::path part = file.string() + ".part";
    std::ofstream(part, std::ios::binary) << bytes;
    std::filesystem::rename(part, file);
  }

  std::filesystem::path queue_;
  int held_ = -1;
};

}  // namespace pages_test
