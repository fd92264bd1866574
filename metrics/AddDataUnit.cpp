/*
 * Builds the add-data dialog, where radio buttons choose between a link and an uploaded file. On
 * save, a link becomes a shortcut file in the session temp folder: a .url for an http link over
 * five characters, a .lnk otherwise. The chosen name then goes into the main module's
 * SelectedFileNameData, and the dialog closes with OK. Showing the dialog clears both fields and
 * the stored name, selects link mode and disables Save; each field's change enables Save only
 * while its own mode is checked and it holds text.
 */
#include "metrics/AddDataUnit.h"

#include <filesystem>
#include <system_error>

#include "core/session/MainModule.h"
#include "core/texts/UploadDialogTexts.h"
#include "platform/os/InternetShortcut.h"
#include "platform/os/ShellLink.h"

namespace fs = std::filesystem;

namespace {

// Bytes of the name before its extension: ext4 holds 255 bytes, and a Cyrillic character takes two.
constexpr std::size_t kMaxBaseBytes = 200;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "ab" followed by one two-byte
// Cyrillic letter gives 3.
std::size_t CharacterCount(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Steps back over continuation bytes so no character is split: for "aбв" (five bytes) and maxBytes
// 2, s[2] continues б, so cut drops to 1 and "a" remains; with maxBytes 3, s[3] starts в and "aб"
// remains.
std::string CutAtCharacter(std::string s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  std::size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  s.resize(cut);
  return s;
}

// Only ASCII characters are in the set, so the bytes of multi-byte characters pass through
// unchanged.
std::string ReplaceUnsafe(std::string_view link) {
  std::string out(link);
  for (char& c : out)
    if (std::string_view("\\/<>:*?\"|'+=;").find(c) != std::string_view::npos) c = '_';
  return out;
}

// OR-ing 0x20 lowers ASCII capitals, so "HTTP" and "Http" also match.
bool BeginsWithHttp(std::string_view link) {
  if (link.size() < 4) return false;
  const char* http = "http";
  for (int i = 0; i < 4; ++i)
    if ((link[i] | 0x20) != http[i]) return false;
  return true;
}

// The error-code overload keeps a missing or undeletable file from throwing here.
void RemoveQuietly(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
}

}  // namespace

TLinkShortcut LinkShortcutFor(std::string_view link) {
  TLinkShortcut s;
  s.InternetShortcut = CharacterCount(link) > 5 && BeginsWithHttp(link);
  const std::string base = !s.InternetShortcut && CharacterCount(link) == 1 ? "temp" : ReplaceUnsafe(link);
  s.FileName = CutAtCharacter(base, kMaxBaseBytes) + (s.InternetShortcut ? ".url" : ".lnk");
  return s;
}

// FileName is read-only, so its change is handled through FileUploadCompleted calling
// FileNameChange rather than through an event of its own.
TAddDataForm::TAddDataForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  RadioButton_Link.OnClick = [this] { RadioButton_LinkClick(); };
  RadioButton_File.OnClick = [this] { RadioButton_FileClick(); };
  Link.OnChange = [this] { LinkChange(); };
  FileName.OnDblClick = [this] { UserFileUploadClick(); };
  UserFileUpload.OnClick = [this] { UserFileUploadClick(); };
  FileUpload.OnCompleted = [this](web::TUniFileUpload* s, const web::TUploadedFile& f) { FileUploadCompleted(s, f); };
  Button_Save.OnClick = [this] { Button_SaveClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
}

void TAddDataForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_LoadFile);
  SetCloseBox(true);
  SetWidth(420);
  Panel_Link.SetAlign(web::alTop);
  RadioButton_Link.SetCaption(m.Lng_Link + ":");
  RadioButton_Link.SetAlign(web::alLeft);
  RadioButton_Link.SetWidth(90);
  Link.SetAlign(web::alClient);
  Panel_File.SetAlign(web::alTop);
  RadioButton_File.SetCaption(m.Lng_File + ":");
  RadioButton_File.SetAlign(web::alLeft);
  RadioButton_File.SetWidth(90);
  FileName.SetReadOnly(true);
  FileName.SetAlign(web::alClient);
  UserFileUpload.SetCaption("...");
  UserFileUpload.SetAlign(web::alRight);
  // The shared group makes the two buttons exclusive on the page, and the click handlers also set
  // both checks directly.
  for (auto* radio : {&RadioButton_Link, &RadioButton_File}) radio->SetGroup("Mode");
  Panel_Buttons.SetAlign(web::alBottom);
  Button_Save.SetCaption(m.Lng_Save);
  Button_Save.SetAlign(web::alRight);
  Button_Close.SetCaption(m.Lng_Cancel);
  Button_Close.SetAlign(web::alRight);
  FileUpload.SetTitle(m.Lng_LoadFile);
  FileUpload.Messages = UploadDialogTexts(m);
}

void TAddDataForm::UniFormShow() {
  Link.SetText({});
  FileName.SetText({});
  RadioButton_LinkClick();
  // Cleared so that a dialog closed without a save leaves no earlier choice behind.
  CurrentMainModule().SelectedFileNameData.clear();
  Button_Save.SetEnabled(false);
}

void TAddDataForm::RadioButton_LinkClick() {
  RadioButton_Link.SetChecked(true);
  RadioButton_File.SetChecked(false);
  UserFileUpload.SetEnabled(false);
  FileName.SetEnabled(false);
  Link.SetEnabled(true);
}

void TAddDataForm::RadioButton_FileClick() {
  RadioButton_File.SetChecked(true);
  RadioButton_Link.SetChecked(false);
  Link.SetEnabled(false);
  FileName.SetEnabled(true);
  UserFileUpload.SetEnabled(true);
}

void TAddDataForm::LinkChange() {
  Button_Save.SetEnabled(false);
  Button_Save.SetEnabled(!Link.Text().empty() && RadioButton_Link.Checked());
}

void TAddDataForm::FileNameChange() {
  Button_Save.SetEnabled(false);
  Button_Save.SetEnabled(!FileName.Text().empty() && RadioButton_File.Checked());
}

void TAddDataForm::UserFileUploadClick() {
  // The session temp folder must exist before the upload dialog runs.
  CurrentMainModule().EnsureSessionTempPath();
  FileUpload.Execute();
}

void TAddDataForm::FileUploadCompleted(web::TUniFileUpload*, const web::TUploadedFile& AStream) {
  if (AStream.FileName.empty()) return;
  FileName.SetText(AStream.FileName);
  FileNameChange();
}

void TAddDataForm::Button_SaveClick() {
  TUniMainModule& m = CurrentMainModule();
  if (RadioButton_Link.Checked() && !Link.Text().empty()) {
    const std::string link = Link.Text();
    const TLinkShortcut shortcut = LinkShortcutFor(link);
    const fs::path file = m.EnsureSessionTempPath() / shortcut.FileName;
    // Drops an earlier shortcut of the same name before the new one is written.
    RemoveQuietly(file);
    // A link the file cannot hold (a line break, an over-long path) fails here, with the error shown and the
    // dialog left open, rather than naming a file that was never written.
    if (shortcut.InternetShortcut) os::WriteInternetShortcut(file, link);
    else os::WriteShellLink(file, link, os::LinkFolderPart(link));
    // Only the name is stored, because the file itself lies in the session temp folder.
    m.SelectedFileNameData = shortcut.FileName;
  } else if (RadioButton_File.Checked() && !FileName.Text().empty()) {
    m.SelectedFileNameData = FileName.Text();
  }
  // OK is returned even when neither branch applied, and SelectedFileNameData then keeps the value
  // it was given at show.
  SetModalResult(web::mrOk);
}

void TAddDataForm::Button_CloseClick() { SetModalResult(web::mrCancel); }

TAddDataForm& AddDataForm() { return SessionForm<TAddDataForm>(); }
