/*
 * Gives the value dialogs one layout: captions from the session's texts, a width of 360, the
 * slot's date on top and the save and cancel buttons at the bottom.
 */
#include "metrics/ValueDialogLayout.h"

#include "core/session/MainModule.h"

void SetUpValueDialog(web::TUniForm& form, const TValueDialogParts& p) {
  const TUniMainModule& m = CurrentMainModule();
  form.SetCaption(m.Lng_EnterData);
  form.SetCloseBox(true);
  form.SetWidth(360);
  p.CurrentDate.SetFieldLabel(m.Lng_DateAndTime);
  p.CurrentDate.SetKind(web::dtkDateTime);
  p.CurrentDate.SetDateFormat("dd/MM/yyyy");
  p.CurrentDate.SetTimeFormat("HH:mm:ss");
  // The date can only be looked at, so the slot a value goes to cannot be changed here.
  p.CurrentDate.SetReadOnly(true);
  p.CurrentDate.SetEnabled(false);
  p.CurrentDate.SetAlign(web::alTop);
  p.Panel_Buttons.SetAlign(web::alBottom);
  p.Button_Ok.SetCaption(m.Lng_Save);
  p.Button_Ok.SetAlign(web::alRight);
  p.Button_Close.SetCaption(m.Lng_Cancel);
  p.Button_Close.SetAlign(web::alRight);
}
