/*
 * Wires the real-value dialog. Creation lays out a number edit that takes a comma as its decimal
 * separator, with a read-only unit box beside it that stays hidden until a caller shows it. OK
 * writes the number to the session's MetricRealValuesEntered and closes with mrOk.
 */
#include "metrics/MetricRealDataUnit.h"

#include "core/session/MainModule.h"
#include "metrics/ValueDialogLayout.h"

TMetricRealDataForm::TMetricRealDataForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnClose = [this] { UniFormClose(); };
  Button_Ok.OnClick = [this] { Button_OkClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
}

void TMetricRealDataForm::UniFormCreate() {
  SetUpValueDialog(*this, {CurrentDate, Panel_Buttons, Button_Ok, Button_Close});
  const TUniMainModule& m = CurrentMainModule();
  Panel_Value.SetAlign(web::alTop);
  CurrentValue.SetFieldLabel(m.Lng_ElementValue);
  CurrentValue.SetDecimalSeparator(',');
  CurrentValue.SetAlign(web::alClient);
  MetricUnitName.SetReadOnly(true);
  MetricUnitName.SetAlign(web::alRight);
  MetricUnitName.SetWidth(90);
  MetricUnitName.SetVisible(false);
}

// Re-enables OK, which a view-only showing turns off.
void TMetricRealDataForm::UniFormClose() { Button_Ok.SetEnabled(true); }

void TMetricRealDataForm::Button_OkClick() {
  CurrentMainModule().MetricRealValuesEntered = CurrentValue.Value();
  SetModalResult(web::mrOk);
}

void TMetricRealDataForm::Button_CloseClick() { SetModalResult(web::mrCancel); }

TMetricRealDataForm& MetricRealDataForm() { return SessionForm<TMetricRealDataForm>(); }
