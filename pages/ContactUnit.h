#pragma once
// The contact editor: adds or edits one contact of a worker and writes it when the user saves.
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TContactForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "ContactForm";
  TContactForm();

  web::TUniEdit Contact{this, "Contact"};
  web::TUniComboBox Box_Type{this, "Box_Type"};
  web::TUniMemo Info{this, "Info"};
  web::TUniPanel Panel_Bottom{this, "Panel_Bottom"};
  web::TUniButton Button_Ok{&Panel_Bottom, "Button_Ok"};
  web::TUniButton Button_Close{&Panel_Bottom, "Button_Close"};
  // Hidden inputs set by the caller: the contact's Id ("-1" for a new one) and its worker's Id.
  web::TUniEdit ContactId{&Panel_Bottom, "ContactId"};
  web::TUniEdit WorkerId{&Panel_Bottom, "WorkerId"};
  web::TUniTimer LoadTimer{this, "LoadTimer"};

  void UniFormCreate();
  void UniFormShow();
  void LoadTimerTimer();
  void ContactChange();
  void Button_OkClick();
  void Button_CloseClick();
};

TContactForm& ContactForm();
