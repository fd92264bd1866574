/*
 * Wires the yes/no dialog. The constructor binds the form's events, and creation lays out the
 * value row and groups the two radio buttons. OK writes whether Yes is checked into the session's
 * MetricBooleanValueEntered and closes with mrOk, leaving the caller to store it. Closing
 * re-enables OK, which a view-only showing turns off.
 */
#include "metrics/MetricBooleanDataUnit.h"

#include "core/session/MainModule.h"
#include "metrics/ValueDialogLayout.h"

TMetricBooleanDataForm::TMetricBooleanDataForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnClose = [this] { UniFormClose(); };
  Button_Ok.OnClick = [this] { Button_OkClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
}

void TMetricBooleanDataForm::UniFormCreate() {
  SetUpValueDialog(*this, {CurrentDate, Panel_Buttons, Button_Ok, Button_Close});
  const TUniMainModule& m = CurrentMainModule();
  Panel_Value.SetAlign(web::alTop);
  Text_Value.SetCaption(m.Lng_ElementValue + ":");
  Text_Value.SetAlign(web::alLeft);
  RadioButton_Yes.SetCaption(m.Lng_Yes);
  RadioButton_Yes.SetAlign(web::alLeft);
  RadioButton_No.SetCaption(m.Lng_No);
  RadioButton_No.SetAlign(web::alLeft);
  // Both buttons share the group "Value", so checking one clears the other.
  RadioButton_Yes.SetGroup("Value");
  RadioButton_No.SetGroup("Value");
}

void TMetricBooleanDataForm::UniFormClose() { Button_Ok.SetEnabled(true); }

void TMetricBooleanDataForm::Button_OkClick() {
  CurrentMainModule().MetricBooleanValueEntered = RadioButton_Yes.Checked();
  SetModalResult(web::mrOk);
}

void TMetricBooleanDataForm::Button_CloseClick() { SetModalResult(web::mrCancel); }

TMetricBooleanDataForm& MetricBooleanDataForm() { return SessionForm<TMetricBooleanDataForm>(); }
