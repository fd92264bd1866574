// The personal tab of the main page: the user's card, the account save, the photo upload and the contacts.
#include <filesystem>
#include <fstream>

#include "core/Entities.h"
#include "core/MainModule.h"
#include "core/PasswordCodec.h"
#include "core/ServerSettings.h"
#include "core/SignInTokens.h"
#include "pages/ChangePasswordUnit.h"
#include "pages/ContactUnit.h"
#include "pages/Main.h"
#include "pages/SelectWorkerUnit.h"
#include "pages/WorkerPhotos.h"

namespace fs = std::filesystem;

namespace {

// A fixed row of stars: it tells that a password is set, never how long it is.
constexpr const char* PasswordMask = "********";

int WholeNumber(const std::string& text) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(text, &used);
    return used == text.size() ? v : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

std::string WithName(std::string text, const std::string& name) {
  const auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

void ShowPicture(web::TUniImage& image, const fs::path& file) {
  std::error_code ec;
  if (fs::is_regular_file(file, ec))
    image.LoadFromFile(file);
  else
    image.ClearPicture();
}

fs::path DefaultPhoto(const TUniMainModule& m, const std::string& kind, int side) {
  return fs::path(m.StartPath) / "Icons" / "Photos" / (kind + "-" + std::to_string(side) + ".bmp");
}

void WriteScratch(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int TMainForm::PendingWorkerId() const { return WholeNumber(WorkerId.Text()); }

void TMainForm::ShowNotSaved() {
  Text_NotSaved.SetVisible(true);
  Text_Saved.SetVisible(false);
}

void TMainForm::ReloadPersonal() {
  ShowMask("Loading...");
  LoadPersonalTimer.SetEnabled(true);
}

void TMainForm::LoadPersonalData() {
  TUniMainModule& m = CurrentMainModule();
  // 1. Defaults.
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

  orm::TObjectManager om = m.Database().Manager();
  // 2. The stored password becomes the pending one.
  if (auto user = om.Find<TLiteUsersList>().Where(orm::Eq("Id", m.CurrentUserId)).Select({"UserPassword"}).List();
      !user.empty() && user.front().UserPassword && !user.front().UserPassword->empty())
    pendingPassword_ = *user.front().UserPassword;
  UserPassword.SetText(pendingPassword_.empty() ? "" : PasswordMask);

  // 3. The linked workers; a later one overwrites an earlier one.
  const fs::path temp(m.TempPath);
  for (const TLiteWorker& w : om.Find<TLiteWorker>()
                                  .Where(orm::Eq("WorkerUserId", m.CurrentUserId))
                                  .Select({"WorkerName", "WorkerGender", "WorkerPhotoName"})
                                  .OrderBy("Id")
                                  .List()) {
    Text_UserWorkerLink.SetCaption(w.WorkerName);
    WorkerName.SetText(w.WorkerName);
    WorkerId.SetText(std::to_string(w.Id));
    Text_UserPostLink.SetCaption(m.GetWorkerFirtsPostName(w.Id));
    if (w.WorkerGender == 1 || w.WorkerGender == 2) {
      const std::string kind = w.WorkerGender == 1 ? "Male" : "Female";
      ShowPicture(UserImage, DefaultPhoto(m, kind, 64));
      ShowPicture(BigUserImage, DefaultPhoto(m, kind, 128));
    }
    if (!w.WorkerPhotoName || w.WorkerPhotoName->empty()) continue;
    for (const auto& [side, image] : {std::pair{64, &UserImage}, std::pair{128, &BigUserImage}}) {
      const fs::path cache = PhotoCachePath(temp, w.Id, side);
      std::error_code ec;
      if (!fs::exists(cache, ec)) {
        const std::string member = side == 64 ? "WorkerPhotoData64" : "WorkerPhotoData128";
        auto stored = om.Find<TLiteWorker>().Where(orm::Eq("Id", w.Id)).Select({member}).List();
        if (stored.empty()) continue;
        const std::string& bytes = (side == 64 ? stored.front().WorkerPhotoData64 : stored.front().WorkerPhotoData128).Data;
        // An empty or damaged thumbnail leaves the default picture in place.
        if (bytes.size() < 2 || bytes.compare(0, 2, "BM") != 0) continue;
        EnsurePhotoCache(cache, bytes);
      }
      if (fs::exists(cache, ec)) image->LoadFromFile(cache);
    }
  }
  // 4. Contacts.
  LoadContacts();
  if (WorkerId.Text() == "-1") {
    Button_AddContact.SetEnabled(false);
    Text_ContactsWarning.SetVisible(true);
  }
}

void TMainForm::PortalUserNameChange() { ShowNotSaved(); }

void TMainForm::Button_SaveClick() {
  TUniMainModule& m = CurrentMainModule();
  orm::TObjectManager om = m.Database().Manager();
  // 1. Name and password.
  if (auto found = om.Find<TLiteUsersList>(m.CurrentUserId); found && !Trimmed(PortalUserName.Text()).empty()) {
    TLiteUsersList& user = *found;
    const std::string name = PortalUserName.Text();
    bool taken = false;
    for (const auto& other : om.Find<TLiteUsersList>().Where(orm::Eq("UserName", name)).Select({"UserType"}).List())
      taken = taken || other.Id != m.CurrentUserId;
    if (taken) {
      GetSession().ShowMessage(m.Lng_UserExists);
    } else {
      m.CurrentUserName = name;
      user.UserName = name;
    }
    const std::string before = user.UserPassword.value_or("");
    user.UserPassword = pendingPassword_;
    om.Update(user, {"UserName", "UserPassword"});
    // Remembered sign-ins end with the password they were made under.
    if (before != pendingPassword_)
      TSignInTokens(SignInTokensPath(m.StartPath), m.MachineClock()).RemoveAllForUser(m.CurrentUserId);
  }
  // 2. Every worker of the user is unlinked.
  for (TLiteWorker& w :
       om.Find<TLiteWorker>().Where(orm::Eq("WorkerUserId", m.CurrentUserId)).Select({"WorkerUserId"}).OrderBy("Id").List()) {
    w.WorkerUserId = -1;
    om.Update(w, {"WorkerUserId"});
  }
  // 3. The pending worker is linked, unless another user took it since it was chosen.
  if (auto chosen = om.Find<TLiteWorker>().Where(orm::Eq("Id", PendingWorkerId())).Select({"WorkerUserId"}).List();
      !chosen.empty()) {
    TLiteWorker& w = chosen.front();
    if (w.WorkerUserId != -1 && w.WorkerUserId != m.CurrentUserId) {
      GetSession().ShowMessage(WithName(m.Lng_WorkerUserWarning, m.GetUserNameByID(w.WorkerUserId)));
    } else {
      w.WorkerUserId = m.CurrentUserId;
      om.Update(w, {"WorkerUserId"});
    }
  }
  // 4. Reload.
  Text_NotSaved.SetVisible(false);
  Text_Saved.SetVisible(true);
  ReloadPersonal();
}

void TMainForm::Button_ChangePasswordClick() {
  TChangePasswordForm& dialog = ChangePasswordForm();
  dialog.OldPasswordCheck = pendingPassword_;
  dialog.ShowModal([this](web::TUniForm* Sender, web::TModalResult Res) { CallBack2(Sender, Res); });
}

void TMainForm::CallBack2(web::TUniForm* Sender, web::TModalResult Res) {
  if (Res != web::mrOk) return;
  TUniMainModule& m = CurrentMainModule();
  if (m.NewPasswordStr.empty()) {
    pendingPassword_.clear();
  } else {
    auto* dialog = dynamic_cast<TChangePasswordForm*>(Sender);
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

void TMainForm::CallBack3(web::TUniForm*, web::TModalResult Res) {
  if (Res != web::mrOk) return;
  TUniMainModule& m = CurrentMainModule();
  WorkerId.SetText(std::to_string(m.SelectedWorkerId));
  WorkerName.SetText(m.GetWorkerNameByID(m.SelectedWorkerId));
  ShowNotSaved();
}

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
  struct ScratchFiles {
    std::vector<fs::path> Files;
    ~ScratchFiles() {
      std::error_code ec;
      for (const auto& f : Files) fs::remove(f, ec);
    }
  } scratch;
  scratch.Files.push_back(AStream.Path);
  if (!IsPhotoExtension(AStream.FileName)) {
    GetSession().ShowMessage(m.Lng_ImageWarning);
    return;
  }
  const std::string bytes = web::ReadWholeFile(AStream.Path);
  const TPhotoThumbnails thumbs = MakePhotoThumbnails(bytes);  // the decoder's error ends the request here
  const fs::path folder = m.EnsureSessionTempPath();
  const std::pair<int, const std::string*> made[] = {{64, &thumbs.Bmp64}, {96, &thumbs.Bmp96}, {128, &thumbs.Bmp128}};
  for (const auto& [side, data] : made) {
    const fs::path file = folder / ("Photo-" + std::to_string(side) + ".bmp");
    scratch.Files.push_back(file);
    WriteScratch(file, *data);
  }

  const int workerId = PendingWorkerId();
  orm::TObjectManager om = m.Database().Manager();
  if (auto w = om.Find<TLiteWorker>().Where(orm::Eq("Id", workerId)).Select({"WorkerPhotoName"}).List(); !w.empty()) {
    TLiteWorker& worker = w.front();
    worker.WorkerPhotoName = AStream.FileName;
    worker.WorkerPhotoData.Data = bytes;
    worker.WorkerPhotoData64.Data = thumbs.Bmp64;
    worker.WorkerPhotoData96.Data = thumbs.Bmp96;
    worker.WorkerPhotoData128.Data = thumbs.Bmp128;
    om.Update(worker, {"WorkerPhotoName", "WorkerPhotoData", "WorkerPhotoData64", "WorkerPhotoData96",
                       "WorkerPhotoData128"});
  }
  RemovePhotoCaches(m.TempPath, workerId);
  ReloadPersonal();
}

void TMainForm::LoadContacts() {
  ContactsList.Items.Clear();
  Button_DeleteContact.SetEnabled(false);
  orm::TObjectManager om = CurrentMainModule().Database().Manager();
  for (const TLiteWorkerContact& c :
       om.Find<TLiteWorkerContact>().Where(orm::Eq("WorkerId", PendingWorkerId())).OrderBy("Id").List()) {
    if (!c.Contact) continue;
    web::TUniTreeNode* node = ContactsList.Items.Add(nullptr, *c.Contact);
    node->SetImageIndex(c.ContactType);
    node->SetSelectedIndex(c.Id);
  }
}

void TMainForm::ContactsListClick() { Button_DeleteContact.SetEnabled(ContactsList.Selected() != nullptr); }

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
  GetSession().MessageDlg(WithName(CurrentMainModule().Lng_DeleteItem, node->Text()), web::mtConfirmation,
                          web::mbYesNo, [this](web::TModalResult Res) { CallBack1(Res); });
}

void TMainForm::CallBack1(web::TModalResult Res) {
  // The page under the question hears no clicks, so the selected node is still the one asked about.
  if (Res != web::mrYes) return;
  const web::TUniTreeNode* node = ContactsList.Selected();
  if (!node) return;
  orm::TObjectManager om = CurrentMainModule().Database().Manager();
  if (auto c = om.Find<TLiteWorkerContact>(node->SelectedIndex())) om.Remove(*c);
  LoadContacts();
}
