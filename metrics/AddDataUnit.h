#pragma once
// The attach dialog: the user uploads a file or types a link; a link becomes a shortcut file (".url" for an
// address that begins with "http", ".lnk" for anything else). The file is left in the session's folder and its
// name handed back in SelectedFileNameData.
#include <string>
#include <string_view>

#include "platform/web/ExtCtrls.h"
#include "platform/web/FileUpload.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

// The shortcut a typed link becomes.
struct TLinkShortcut {
  bool InternetShortcut = false;  // ".url"; otherwise a shell link ".lnk"
  std::string FileName;           // without folder
};
// More than 5 characters beginning with h, t, t, p in any letter case: an Internet shortcut named after the link;
// anything else a shell link ("temp" for a one-character link). \ / < > : * ? " | ' + = ; become "_"; a name
// longer than a file name may be is cut (at a character) so that the extension stays.
TLinkShortcut LinkShortcutFor(std::string_view link);

class TAddDataForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "AddDataForm";
  TAddDataForm();

  web::TUniPanel Panel_Link{this, "Panel_Link"};
  web::TUniRadioButton RadioButton_Link{&Panel_Link, "RadioButton_Link"};
  web::TUniEdit Link{&Panel_Link, "Link"};
  web::TUniPanel Panel_File{this, "Panel_File"};
  web::TUniRadioButton RadioButton_File{&Panel_File, "RadioButton_File"};
  web::TUniButton UserFileUpload{&Panel_File, "UserFileUpload"};
  web::TUniEdit FileName{&Panel_File, "FileName"};
  web::TUniPanel Panel_Buttons{this, "Panel_Buttons"};
  web::TUniButton Button_Close{&Panel_Buttons, "Button_Close"};
  web::TUniButton Button_Save{&Panel_Buttons, "Button_Save"};
  web::TUniFileUpload FileUpload{this, "FileUpload"};

 private:
  void UniFormCreate();
  void UniFormShow();
  void RadioButton_LinkClick();
  void RadioButton_FileClick();
  void LinkChange();
  void FileNameChange();
  void UserFileUploadClick();
  void FileUploadCompleted(web::TUniFileUpload* Sender, const web::TUploadedFile& AStream);
  void Button_SaveClick();
  void Button_CloseClick();
};

TAddDataForm& AddDataForm();
