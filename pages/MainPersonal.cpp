// The personal tab of the main page: the user's card, the account save, the photo upload and the contacts.
#include <filesystem>

#include "core/cards/ScratchFiles.h"
#include "core/lookups/PersonalAccount.h"
#include "core/lookups/WorkerContacts.h"
#include "core/session/MainModule.h"
#include "core/session/PasswordCodec.h"
#include "core/session/SignInTokens.h"
#include "core/settings/ServerSettings.h"
#include "core/texts/TextNumbers.h"
#include "pages/ChangePasswordUnit.h"
#include "pages/ContactUnit.h"
#include "pages/Main.h"
#include "pages/SelectWorkerUnit.h"
#include "pages/WorkerPhotos.h"
#include "platform/text/OwnFile.h"
#include "platform/text/WithName.h"

namespace fs = std::filesystem;

namespace {

// A fixed row of stars: it tells that a password is set, never how long it is.
constexpr const char* PasswordMask = "********";

// Strips spaces, tabs, CR and LF from both ends, so "  ab \n" becomes "ab". A string of nothing
// but these characters gives an empty string.
std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

fs::path DefaultPhoto(const TUniMainModule& m, std::string_view kind, int side) {
  return DefaultPhotoPath(m.StartPath, kind, side);
}

// Builds a fresh account object for the current user on the module's database at each call.
TPersonalAccount AccountOf(TUniMainModule& m) { return TPersonalAccount(m.Database(), m.CurrentUserId); }

}  // namespace

// The worker currently shown on the page, which may be chosen but not yet saved. The value is -1
// when WorkerId's text is not a number.
int TMainForm::PendingWorkerId() const { return StrToIntDef(WorkerId.Text(), -1); }

void TMainForm::ShowNotSaved() {
  Text_NotSaved.SetVisible(true);
  Text_Saved.SetVisible(false);
}

// Shows the loading mask and enables LoadPersonalTimer, and does not read the data itself.
void TMainForm::ReloadPersonal() {
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadPersonalTimer.SetEnabled(true);
}

// The order matters here. Defaults reset WorkerId to "-1" before the linked workers set it.
// storedWorkerId_ is taken after that, and LoadContacts must run last because it reads
// PendingWorkerId.
void TMainForm::LoadPersonalData() {
  TUniMainModule& m = CurrentMainModule();
  ShowPersonalDefaults();
  const TPersonalAccount account = AccountOf(m);
  // pendingPassword_ holds the stored value in the same form that the save writes back. The field
  // shows stars only when that value is not empty.
  pendingPassword_ = account.ReadStoredPassword();
  UserPassword.SetText(pendingPassword_.empty() ? "" : PasswordMask);
  ShowLinkedWorkers(account);
  storedWorkerId_ = PendingWorkerId();
  LoadContacts();
  // With no linked worker, contacts cannot be added, and the warning says why.
  if (WorkerId.Text() == "-1") {
    Button_AddContact.SetEnabled(false);
    Text_ContactsWarning.SetVisible(true);
  }
}

// Resets the tab to its state with no worker: the NA pictures, empty names, WorkerId "-1", no
// pending password and no contacts.
void TMainForm::ShowPersonalDefaults() {
  TUniMainModule& m = CurrentMainModule();
  ShowPicture(UserImage, DefaultPhoto(m, "NA", 64));
  ShowPicture(BigUserImage, DefaultPhoto(m, "NA", 128));
  Text_UserName.SetCaption(m.CurrentUserName);
  PortalUserName.SetText(m.CurrentUserName);
  Text_UserWorkerLink.SetCaption(m.Lng_UserWorkerLink);
  Text_UserPostLink.SetCaption(m.Lng_UserPostLink);
  WorkerName.SetText("");
  WorkerId.SetText("-1");
  pendingPassword_.clear();
  ContactsList.Items.Clear();
  Text_ContactsWarning.SetVisible(false);
  Button_AddContact.SetEnabled(true);
  Button_DeleteContact.SetEnabled(false);
}

// A later linked worker overwrites what an earlier one showed.
void TMainForm::ShowLinkedWorkers(const TPersonalAccount& account) {
  TUniMainModule& m = CurrentMainModule();
  const fs::path temp(m.TempPath);
  for (const TLiteWorker& w : account.ReadLinkedWorkers()) {
    Text_UserWorkerLink.SetCaption(w.WorkerName);
    WorkerName.SetText(w.WorkerName);
    WorkerId.SetText(std::to_string(w.Id));
    Text_UserPostLink.SetCaption(m.GetWorkerFirtsPostName(w.Id));
    // Gender 1 shows the Male pictures and 2 the Female ones, and any other value keeps the NA
    // pictures set earlier.
    if (w.WorkerGender == 1 || w.WorkerGender == 2) {
      const std::string kind = w.WorkerGender == 1 ? "Male" : "Female";
      ShowPicture(UserImage, DefaultPhoto(m, kind, 64));
      ShowPicture(BigUserImage, DefaultPhoto(m, kind, 128));
    }
    // A worker with no photo name, or an empty one, keeps its gender picture.
    if (!w.WorkerPhotoName || w.WorkerPhotoName->empty()) continue;
    // The 64- and 128-pixel images each get their own thumbnail reader. side is captured by
    // init-capture because a structured binding cannot be captured directly in C++17.
    for (const auto& [side, image] : {std::pair{64, &UserImage}, std::pair{128, &BigUserImage}})
      ShowCachedPhoto(*image, temp, w.Id, side, [&, side = side] { return account.ReadThumbnail(w.Id, side); });
  }
}

void TMainForm::PortalUserNameChange() { ShowNotSaved(); }

// Three writes, each saved at once: a refusal of one leaves the others as they are.
void TMainForm::Button_SaveClick() {
  // The name and password are written first. Existing links are dropped before the pending worker
  // is linked, so the new link is not among those dropped.
  const TPersonalAccount account = AccountOf(CurrentMainModule());
  SaveNameAndPassword(account);
  account.UnlinkWorkers();
  LinkPendingWorker(account);
  Text_NotSaved.SetVisible(false);
  Text_Saved.SetVisible(true);
  // The reload shows what the database now holds, not what was typed.
  ReloadPersonal();
}

void TMainForm::SaveNameAndPassword(const TPersonalAccount& account) {
  TUniMainModule& m = CurrentMainModule();
  const std::string name = PortalUserName.Text();
  // A blank or whitespace-only name writes neither the name nor the password.
  if (Trimmed(name).empty()) return;
  const auto written = account.WriteNameAndPassword(name, pendingPassword_);
  if (!written) return;
  if (written->NameTaken)
    GetSession().ShowMessage(m.Lng_UserExists);
  else
    m.CurrentUserName = name;
  // Remembered sign-ins end with the password they were made under.
  if (written->PasswordChanged)
    TSignInTokens(SignInTokensPath(m.StartPath), m.MachineClock()).RemoveAllForUser(m.CurrentUserId);
}

// Unless another user took the chosen worker since it was chosen.
void TMainForm::LinkPendingWorker(const TPersonalAccount& account) {
  TUniMainModule& m = CurrentMainModule();
  // A returned holder id means the worker stays with another user, whose name is shown in the
  // warning.
  if (const auto holder = account.LinkWorker(PendingWorkerId()))
    GetSession().ShowMessage(text::WithName(m.Lng_WorkerUserWarning, m.GetUserNameByID(*holder)));
}

void TMainForm::Button_ChangePasswordClick() {
  TChangePasswordForm& dialog = ChangePasswordForm();
  // The dialog checks the old password against pendingPassword_, the same form as the stored
  // password, including any change not yet saved.
  dialog.OldPasswordCheck = pendingPassword_;
  dialog.ShowModal([this](web::TUniForm* Sender, web::TModalResult Res) { CallBack2(Sender, Res); });
}

// Only OK changes anything. An empty new password clears pendingPassword_, and any other new
// password is encoded with the server settings' passphrase. Nothing is written to the database
// until Save.
void TMainForm::CallBack2(web::TUniForm* Sender, web::TModalResult Res) {
  if (Res != web::mrOk) return;
  TUniMainModule& m = CurrentMainModule();
  if (m.NewPasswordStr.empty()) {
    pendingPassword_.clear();
  } else {
    auto* dialog = dynamic_cast<TChangePasswordForm*>(Sender);
    // The dialog's own field is used when Sender is that dialog, and the module's copy is used
    // otherwise.
    const std::string typed = dialog ? dialog->NewPassword.Text() : m.NewPasswordStr;
    pendingPassword_ = PasswordCodec(ReadServerSettings(m.StartPath).Settings.PasswordPassPhrase).Encode(typed);
  }
  // The password in the clear is needed no longer.
  m.NewPasswordStr.clear();
  UserPassword.SetText(pendingPassword_.empty() ? "" : PasswordMask);
  ShowNotSaved();
}

void TMainForm::Button_SelectWorkerClick() {
  SelectWorkerForm().ShowModal([this](web::TUniForm* Sender, web::TModalResult Res) { CallBack3(Sender, Res); });
}

// The chosen worker is only shown here and marked as not saved, and it is linked at the next Save.
void TMainForm::CallBack3(web::TUniForm*, web::TModalResult Res) {
  if (Res != web::mrOk) return;
  TUniMainModule& m = CurrentMainModule();
  WorkerId.SetText(std::to_string(m.SelectedWorkerId));
  WorkerName.SetText(m.GetWorkerNameByID(m.SelectedWorkerId));
  ShowNotSaved();
}

// A photo needs a worker first. The session temp folder is made ready before the upload dialog
// opens.
void TMainForm::Button_ChangePhotoClick() {
  if (WorkerId.Text() == "-1") {
    GetSession().ShowMessage(CurrentMainModule().Lng_ChooseUserWorkerWarning);
    return;
  }
  CurrentMainModule().EnsureSessionTempPath();
  FileUpload.Execute();
}

void TMainForm::FileUploadCompleted(web::TUniFileUpload*, const web::TUploadedFile& AStream) {
  if (WorkerId.Text() == "-1" || AStream.FileName.empty()) return;
  TUniMainModule& m = CurrentMainModule();
  // The received file and the scratch thumbnails go when the upload is done, whatever happens.
  ScratchFiles scratch;
  scratch.Add(AStream.Path);
  // A file without a photo extension is refused with a warning, and scratch still removes it.
  if (!IsPhotoExtension(AStream.FileName)) {
    GetSession().ShowMessage(m.Lng_ImageWarning);
    return;
  }
  const std::string bytes = web::ReadWholeFile(AStream.Path);
  const TPhotoThumbnails thumbs = MakePhotoThumbnails(bytes);  // the decoder's error ends the request here
  const fs::path folder = m.EnsureSessionTempPath();
  // Three bitmaps are written, such as Photo-64.bmp. Each is added to scratch before it is
  // written, so it is removed even if the write fails.
  const std::pair<int, const std::string*> made[] = {{64, &thumbs.Bmp64}, {96, &thumbs.Bmp96}, {128, &thumbs.Bmp128}};
  for (const auto& [side, data] : made) {
    const fs::path file = folder / ("Photo-" + std::to_string(side) + ".bmp");
    scratch.Add(file);
    text::WriteOwnFile(file, *data);
  }

  const int workerId = PendingWorkerId();
  // The photo is stored for the pending worker, which may be the one chosen but not yet saved,
  // along with the original bytes and all three thumbnails.
  AccountOf(m).StorePhoto(workerId, AStream.FileName, bytes, thumbs.Bmp64, thumbs.Bmp96, thumbs.Bmp128);
  // Removing that worker's cached photos lets the reload read the new thumbnails instead of old
  // copies.
  RemovePhotoCaches(m.TempPath, workerId);
  ReloadPersonal();
}

// Contacts with no text are skipped. Each node keeps the contact type as its image index and the
// contact id as its selected index. Delete is disabled because no node is selected after
// refilling.
void TMainForm::LoadContacts() {
  ContactsList.Items.Clear();
  Button_DeleteContact.SetEnabled(false);
  for (const TLiteWorkerContact& c : ReadWorkerContacts(CurrentMainModule().Database(), PendingWorkerId())) {
    if (!c.Contact) continue;
    web::TUniTreeNode* node = ContactsList.Items.Add(nullptr, *c.Contact);
    node->SetImageIndex(c.ContactType);
    node->SetSelectedIndex(c.Id);
  }
}

void TMainForm::ContactsListClick() { Button_DeleteContact.SetEnabled(ContactsList.Selected() != nullptr); }

// The editor gets the contact id and worker id as text. CallBack4 reloads the list only when the
// editor closes with OK.
void TMainForm::ContactsListDblClick() {
  const web::TUniTreeNode* node = ContactsList.Selected();
  if (!node) return;
  TContactForm& editor = ContactForm();
  editor.ContactId.SetText(std::to_string(node->SelectedIndex()));
  editor.WorkerId.SetText(WorkerId.Text());
  editor.ShowModal([this](web::TUniForm* Sender, web::TModalResult Res) { CallBack4(Sender, Res); });
}

void TMainForm::Button_AddContactClick() {
  TContactForm& editor = ContactForm();
  // A contact id of "-1" opens the editor for a new contact of this worker.
  editor.ContactId.SetText("-1");
  editor.WorkerId.SetText(WorkerId.Text());
  editor.ShowModal([this](web::TUniForm* Sender, web::TModalResult Res) { CallBack4(Sender, Res); });
}

void TMainForm::CallBack4(web::TUniForm*, web::TModalResult Res) {
  if (Res == web::mrOk) LoadContacts();
}

void TMainForm::Button_DeleteContactClick() {
  const web::TUniTreeNode* node = ContactsList.Selected();
  if (!node) return;
  // The question names the contact by its node text, and the answer goes to CallBack1.
  GetSession().MessageDlg(text::WithName(CurrentMainModule().Lng_DeleteItem, node->Text()), web::mtConfirmation,
                          web::mbYesNo, [this](web::TModalResult Res) { CallBack1(Res); });
}

void TMainForm::CallBack1(web::TModalResult Res) {
  // The page under the question hears no clicks, so the selected node is still the one asked about.
  if (Res != web::mrYes) return;
  // The contact is removed by the id kept in SelectedIndex, and the list is then reread from the
  // database.
  const web::TUniTreeNode* node = ContactsList.Selected();
  if (!node) return;
  RemoveWorkerContact(CurrentMainModule().Database(), node->SelectedIndex());
  LoadContacts();
}
