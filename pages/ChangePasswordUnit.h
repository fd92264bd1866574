#pragma once
// The change-password dialog: checks the old password and the repeated new one and hands the new password back
// through the session's NewPasswordStr; it writes nothing itself.
#include <string>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TChangePasswordForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "ChangePasswordForm";
  TChangePasswordForm();

  web::TUniEdit OldPassword{this, "OldPassword"};
  web::TUniEdit NewPassword{this, "NewPassword"};
  web::TUniEdit RepeatPassword{this, "RepeatPassword"};
  web::TUniPanel Panel_Bottom{this, "Panel_Bottom"};
  web::TUniButton Button_Save{&Panel_Bottom, "Button_Save"};
  web::TUniButton Button_Close{&Panel_Bottom, "Button_Close"};

  // The account's password in its stored form, set by the caller before showing; empty when it has none.
  std::string OldPasswordCheck;

  void UniFormCreate();
  void UniFormShow();
  void Button_SaveClick();
  void Button_CloseClick();
};

TChangePasswordForm& ChangePasswordForm();
