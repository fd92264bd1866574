/*
 * Drives the file value dialog. Showing clears the shown name and path and starts a timer whose
 * single tick loads the date and file name of the stored row whose Id is in Tag. Attaching runs
 * the attach dialog and keeps the returned file's server path in the hidden FilePath. OK reads
 * that file whole and updates the stored row or creates a new one. Open shows the fresh
 * attachment, or else the stored file.
 */
#include "metrics/MetricFileDataUnit.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/cards/ScratchFiles.h"
#include "core/cards/StoredFiles.h"
#include "core/metrics/MetricReads.h"
#include "core/metrics/MetricValueStore.h"
#include "core/session/MainModule.h"
#include "core/texts/TextNumbers.h"
#include "metrics/AddDataUnit.h"
#include "metrics/ValueDialogLayout.h"
#include "platform/os/StoredFilePaths.h"
#include "platform/web/Session.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOpenPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
    "<path d='M1 3h5l2 2h7v9H1z' fill='#e2b33c'/></svg>";

// An empty path or one that names no regular file gives false; a file system error also gives
// false, through ec, instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The message carries only the file name, not its folder.
  if (!in) throw std::runtime_error("cannot read the attached file " + fs::path(path).filename().string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TMetricFileDataForm::TMetricFileDataForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this] { UniFormClose(); };
  ReadTimer.OnTimer = [this] { ReadTimerTimer(); };
  UserFileUpload.OnClick = [this] { UserFileUploadClick(); };
  UserFile.OnDblClick = [this] { UserFileUploadClick(); };
  Button_Ok.OnClick = [this] { Button_OkClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
  Button_OpenUserFile.OnClick = [this] { Button_OpenUserFileClick(); };
}

void TMetricFileDataForm::UniFormCreate() {
  SetUpValueDialog(*this, {CurrentDate, Panel_Buttons, Button_Ok, Button_Close});
  // -1 stands for no stored row until a caller sets the row's Id.
  SetTag(-1);
  Panel_File.SetAlign(web::alTop);
  UserFile.SetFieldLabel(CurrentMainModule().Lng_File);
  UserFile.SetReadOnly(true);
  UserFile.SetAlign(web::alClient);
  UserFileUpload.SetCaption("...");
  UserFileUpload.SetAlign(web::alRight);
  Button_OpenUserFile.SetPicture(kOpenPicture);
  Button_OpenUserFile.SetAlign(web::alRight);
  // Server-side state only: never rendered, never taken from a post.
  for (auto* hidden : {&FilePath, &UserFieldId, &ElementId}) hidden->SetVisible(false);
  // The timer stays off until the form is shown, so the stored row is read only after the caller
  // has set Tag.
  ReadTimer.SetInterval(100);
  ReadTimer.SetEnabled(false);
}

void TMetricFileDataForm::UniFormShow() {
  // Clearing FilePath drops an attachment from an earlier showing, so OK can store only a file
  // chosen this time.
  FilePath.SetText({});
  UserFile.SetText({});
  ReadTimer.SetEnabled(true);
}

void TMetricFileDataForm::UniFormClose() { Button_Ok.SetEnabled(true); }

void TMetricFileDataForm::ReadTimerTimer() {
  ReadTimer.SetEnabled(false);
  if (Tag() == -1) return;
  const auto row = FindFileValueHeader(CurrentMainModule().Database(), Tag());
  if (!row) return;
  CurrentDate.SetDateTime(row->DateData);
  // A row without a file name leaves UserFile empty, so attaching then asks nothing.
  if (row->FileName) UserFile.SetText(*row->FileName);
}

void TMetricFileDataForm::UserFileUploadClick() {
  // OK is disabled in a view-only showing, which blocks attaching too.
  if (!Button_Ok.Enabled()) return;
  if (UserFile.Text().empty()) {
    ShowAttachDialog();
    return;
  }
  // A file is already shown, so replacing it needs the user's Yes.
  web::MessageDlg(CurrentMainModule().Lng_ReplaceFile, web::mtConfirmation, web::mbYesNo,
                  [this](web::TModalResult answer) {
                    if (answer == web::mrYes) ShowAttachDialog();
                  });
}

void TMetricFileDataForm::ShowAttachDialog() {
  AddDataForm().ShowModal([this](web::TUniForm* s, web::TModalResult r) { ShowCallBack2(s, r); });
}

void TMetricFileDataForm::ShowCallBack2(web::TUniForm*, web::TModalResult AResult) {
  TUniMainModule& m = CurrentMainModule();
  if (AResult != web::mrOk || m.SelectedFileNameData.empty()) return;
  // A name that StoredFileName refuses is ignored too. An accepted name is joined to the session's
  // temporary folder, where the attach dialog leaves its file.
  const auto name = os::StoredFileName(m.SelectedFileNameData);
  if (!name) return;
  UserFile.SetText(*name);
  FilePath.SetText((m.EnsureSessionTempPath() / *name).string());
}

void TMetricFileDataForm::Button_OkClick() {
  TUniMainModule& m = CurrentMainModule();
  const bool attached = IsFile(FilePath.Text());
  if (Tag() != -1) {
    std::optional<TFileContent> file;
    // Content goes to the update only when a file was attached; otherwise the update gets no file.
    if (attached) file = TFileContent{UserFile.Text(), ReadWhole(FilePath.Text())};
    if (!UpdateStoredFileValue(m.Database(), Tag(), CurrentDate.DateTime(), file)) return;
    SetModalResult(web::mrOk);
    return;
  }
  // A new value without an attached file keeps the dialog open.
  if (!attached) return;
  // The slot's fourth part is 0 here, and a hidden id that does not parse becomes -1.
  const TSlotKey slot{CurrentDate.DateTime(), m.CurrentUserId, StrToIntDef(UserFieldId.Text(), -1), 0,
                      StrToIntDef(ElementId.Text(), -1)};
  if (StoreNewFileValue(m.Database(), slot, UserFile.Text(), ReadWhole(FilePath.Text())) ==
      TMetricStoreResult::Refused)
    return;
  SetModalResult(web::mrOk);
}

void TMetricFileDataForm::Button_CloseClick() { SetModalResult(web::mrCancel); }

void TMetricFileDataForm::Button_OpenUserFileClick() {
  if (IsFile(FilePath.Text())) {
    OpenStoredFile(FilePath.Text());
    return;
  }
  // A path that is set but no longer names a file, or the lack of a stored row, opens nothing.
  if (!FilePath.Text().empty() || Tag() == -1) return;
  TUniMainModule& m = CurrentMainModule();
  const auto row = FindFileValue(m.Database(), Tag());
  if (!row || !row->FileName || row->FileName->empty()) return;
  OpenStoredFileRow(*row->FileName, row->FileData.Data);
}

TMetricFileDataForm& MetricFileDataForm() { return SessionForm<TMetricFileDataForm>(); }
