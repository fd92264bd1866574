/*
 * Runs the change-password dialog. Create sets labels from the session's texts, and each show
 * clears the three entries and NewPasswordStr. Save checks the old password through the sign-in
 * throttle, then checks that the new pair matches, and hands the new text back with mrOk.
 */
#include "pages/ChangePasswordUnit.h"

#include "core/session/MainModule.h"
#include "core/session/PasswordCodec.h"
#include "core/session/SignInThrottle.h"
#include "core/settings/ServerSettings.h"

TChangePasswordForm& ChangePasswordForm() { return SessionForm<TChangePasswordForm>(); }

TChangePasswordForm::TChangePasswordForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  Button_Save.OnClick = [this] { Button_SaveClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
  for (web::TUniEdit* e : {&OldPassword, &NewPassword, &RepeatPassword}) e->SetPasswordChar('*');
  Panel_Bottom.SetAlign(web::alBottom);
  Button_Save.SetAlign(web::alLeft);
  Button_Close.SetAlign(web::alRight);
  SetDefaultButton(&Button_Save);
}

void TChangePasswordForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_Password);
  OldPassword.SetFieldLabel(m.Lng_OldPassword);
  NewPassword.SetFieldLabel(m.Lng_NewPassword);
  RepeatPassword.SetFieldLabel(m.Lng_RepeatPassword);
  Button_Save.SetCaption(m.Lng_Save);
  Button_Close.SetCaption(m.Lng_Cancel);
}

void TChangePasswordForm::UniFormShow() {
  for (web::TUniEdit* e : {&OldPassword, &NewPassword, &RepeatPassword}) e->SetText("");
  // Cleared here so that a caller reading NewPasswordStr after a cancel finds it empty, not a
  // value from an earlier showing.
  CurrentMainModule().NewPasswordStr.clear();
}

void TChangePasswordForm::Button_SaveClick() {
  TUniMainModule& m = CurrentMainModule();
  // An account without a stored password skips the old-password check, and only the new pair is
  // compared.
  if (!OldPasswordCheck.empty()) {
    const PasswordCodec codec(ReadServerSettings(m.StartPath).Settings.PasswordPassPhrase);
    const TThrottledCheck check =
        CheckPasswordThrottled(SignInThrottle(), m.CurrentUserId, m.CurrentUserName, GetSession().RemoteAddress(),
                               [&] { return codec.CheckPassword(OldPasswordCheck, OldPassword.Text()); });
    // A wait reported by the throttle ends the save before the answer is looked at; the seconds
    // are filled into Lng_TryAgainIn.
    if (check.SecondsToWait > 0) {
      GetSession().ShowMessage(FillText(m.Lng_TryAgainIn, {std::to_string(check.SecondsToWait)}));
      return;
    }
    if (!check.Accepted) {
      GetSession().ShowMessage(m.Lng_WrongPassword);
      return;
    }
  }
  if (NewPassword.Text() != RepeatPassword.Text()) {
    GetSession().ShowMessage(m.Lng_PasswordMismatch);
    return;
  }
  m.NewPasswordStr = NewPassword.Text();
  SetModalResult(web::mrOk);
}

void TChangePasswordForm::Button_CloseClick() { SetModalResult(web::mrCancel); }
