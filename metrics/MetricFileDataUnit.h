#pragma once
// The file value dialog: attaches, replaces, stores and opens the file of one slot of a file metric. Unlike the
// other value dialogs it stores the value itself on OK. The caller sets the form's Tag (the stored row's Id, -1
// for a new value) and the hidden UserFieldId and ElementId, which live on the server only.
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TMetricFileDataForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "MetricFileDataForm";
  TMetricFileDataForm();

  web::TUniDateTimePicker CurrentDate{this, "CurrentDate"};
  web::TUniPanel Panel_File{this, "Panel_File"};
  web::TUniButton Button_OpenUserFile{&Panel_File, "Button_OpenUserFile"};
  web::TUniButton UserFileUpload{&Panel_File, "UserFileUpload"};
  web::TUniEdit UserFile{&Panel_File, "UserFile"};
  web::TUniEdit FilePath{this, "FilePath"};
  web::TUniEdit UserFieldId{this, "UserFieldId"};
  web::TUniEdit ElementId{this, "ElementId"};
  web::TUniPanel Panel_Buttons{this, "Panel_Buttons"};
  web::TUniButton Button_Close{&Panel_Buttons, "Button_Close"};
  web::TUniButton Button_Ok{&Panel_Buttons, "Button_Ok"};
  web::TUniTimer ReadTimer{this, "ReadTimer"};

 private:
  void UniFormCreate();
  void UniFormShow();
  void UniFormClose();
  void ReadTimerTimer();
  void UserFileUploadClick();
  void ShowCallBack2(web::TUniForm* Sender, web::TModalResult AResult);
  void Button_OkClick();
  void Button_CloseClick();
  void Button_OpenUserFileClick();
  void ShowAttachDialog();
};

TMetricFileDataForm& MetricFileDataForm();
