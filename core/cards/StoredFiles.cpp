/*
 * Decides how a file copied out of a database row reaches the browser, then carries that out.
 * PlanStoredFileOpening chooses a download, an address or a message from the kind of the stored
 * name, without touching the session. OpenStoredFile first checks the file's folder and then runs
 * that plan against the web session. When a link target lies elsewhere, it copies the target into
 * the session's temp folder before sending it.
 */
#include "core/cards/StoredFiles.h"

#include <system_error>

#include "core/session/MainModule.h"
#include "core/settings/LinkPathSettings.h"
#include "platform/os/InternetShortcut.h"
#include "platform/web/Session.h"

namespace fs = std::filesystem;

void ReadShellLink(TShellLinkRecord& record) noexcept {
  // Only LinkFile is read; every other field is overwritten from the result of os::ReadShellLink.
  const os::ShellLinkRecord link = os::ReadShellLink(fs::path(record.LinkFile));
  record.TargetPath = link.TargetPath;
  record.Arguments = link.Arguments;
  record.WorkingDirectory = link.WorkingDirectory;
  record.Description = link.Description;
  record.IconLocation = link.IconLocation;
  record.IconIndex = link.IconIndex;
  record.HotKey = link.HotKey;
  record.ShowCommand = link.ShowCommand;
  record.TargetFindData = link.FindData;
}

namespace {

// The file-name part of a Windows path (after its last "\", "/" or ":").
std::string WindowsFileNamePart(const std::string& path) {
  // For \\srv\docs\a.doc the cut falls at the last backslash, giving a.doc; for C:a.txt it falls
  // at the colon, giving a.txt; with no separator the whole path comes back.
  const auto cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

TStoredFileOpening PlanStoredFileOpening(const fs::path& file, const std::vector<os::LinkPathMapping>& linkPaths,
                                         const std::string& storedName) {
  using A = TStoredFileOpening::TAction;
  // When the stored name is given, it decides both the kind and the name offered; the scratch
  // file's own name is used only without it.
  const std::string name = storedName.empty() ? file.filename().string() : storedName;
  switch (os::StoredFileKindOf(name)) {
    case os::StoredFileKind::InternetShortcut: {
      const std::string url = os::ReadInternetShortcut(file);
      if (auto openable = os::OpenableUrl(url)) return {A::OpenAddress, {}, *openable};
      return {A::Message, {}, "The address cannot be opened: \"" + url + "\""};
    }
    case os::StoredFileKind::ShellLink: {
      // The record as the Windows callers fill it: zeroed, then the link's own path (not cut: a shorter path
      // would name another file).
      TShellLinkRecord record;
      record.LinkFile = file.string();
      ReadShellLink(record);
      // An empty target, or one that MapLinkTarget rejects, falls through to the message. A mapped
      // target is offered under its own file-name part, not under the link's name.
      if (!record.TargetPath.empty())
        if (auto local = os::MapLinkTarget(record.TargetPath, linkPaths))
          return {A::Download, *local, WindowsFileNamePart(record.TargetPath)};
      return {A::Message, {}, "File not found: \"" + record.TargetPath + "\""};
    }
    default:
      return {A::Download, file, name};
  }
}

void OpenStoredFile(const std::string& fullPath, const std::string& name) {
  TUniMainModule& module = CurrentMainModule();
  web::Session& session = module.GetSession();
  const fs::path file(fullPath);
  // Checked before anything is read, so a path outside the session's folder is neither parsed nor
  // sent.
  if (file.parent_path().lexically_normal() != session.Folder().lexically_normal()) return;

  const TStoredFileOpening plan = PlanStoredFileOpening(file, ReadLinkPaths(fs::path(module.StartPath)), name);
  switch (plan.Action) {
    case TStoredFileOpening::TAction::OpenAddress:
      session.OpenWindow(plan.Text);
      break;
    case TStoredFileOpening::TAction::Message:
      session.ShowMessage(plan.Text);
      break;
    case TStoredFileOpening::TAction::Download: {
      fs::path sent = plan.File;
      // Only a link target can fail this test, since a plain file's plan keeps the path already
      // checked above.
      if (sent.parent_path().lexically_normal() != session.Folder().lexically_normal()) {
        // A link's target lies outside the served folder: a copy of it under a name of its own goes there.
        sent = module.EnsureSessionTempPath() / module.GenerateTempFileName(module.CurrentUserId);
        std::error_code ec;
        // The copy gets a freshly generated name, so overwrite_existing only matters if that name
        // is already taken. Any copy error ends with a message instead of a send.
        fs::copy_file(plan.File, sent, fs::copy_options::overwrite_existing, ec);
        if (ec) {
          session.ShowMessage("File not found: \"" + plan.Text + "\"");
          return;
        }
      }
      session.SendFile(sent, plan.Text);
      break;
    }
  }
}
