/*
 * Wires the text-value dialog. Creation labels the field from the session's texts, and OK copies
 * the typed text to MetricStringValueEntered and closes with mrOk. Close cancels, and closing
 * re-enables OK after a view-only showing.
 */
#include "metrics/MetricStringDataUnit.h"

#include "core/session/MainModule.h"
#include "metrics/ValueDialogLayout.h"

TMetricStringDataForm::TMetricStringDataForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnClose = [this] { UniFormClose(); };
  Button_Ok.OnClick = [this] { Button_OkClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
}

void TMetricStringDataForm::UniFormCreate() {
  SetUpValueDialog(*this, {CurrentDate, Panel_Buttons, Button_Ok, Button_Close});
  CurrentValue.SetFieldLabel(CurrentMainModule().Lng_ElementValue);
  CurrentValue.SetAlign(web::alTop);
}

void TMetricStringDataForm::UniFormClose() { Button_Ok.SetEnabled(true); }

void TMetricStringDataForm::Button_OkClick() {
  // The text is passed on exactly as typed, with no trimming.
  CurrentMainModule().MetricStringValueEntered = CurrentValue.Text();
  SetModalResult(web::mrOk);
}

void TMetricStringDataForm::Button_CloseClick() { SetModalResult(web::mrCancel); }

TMetricStringDataForm& MetricStringDataForm() { return SessionForm<TMetricStringDataForm>(); }
