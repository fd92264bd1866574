/*
 * Declares the form, whose controls are members parented to the form or to its panels, and its
 * session accessor; OK returns the answer through the session rather than through the form.
 */
#pragma once
// The yes/no dialog: shows a slot's date and takes Yes or No (neither checked counts as No).
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TMetricBooleanDataForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "MetricBooleanDataForm";
  TMetricBooleanDataForm();

  web::TUniDateTimePicker CurrentDate{this, "CurrentDate"};
  web::TUniPanel Panel_Value{this, "Panel_Value"};
  web::TUniLabel Text_Value{&Panel_Value, "Text_Value"};
  web::TUniRadioButton RadioButton_Yes{&Panel_Value, "RadioButton_Yes"};
  web::TUniRadioButton RadioButton_No{&Panel_Value, "RadioButton_No"};
  web::TUniPanel Panel_Buttons{this, "Panel_Buttons"};
  web::TUniButton Button_Close{&Panel_Buttons, "Button_Close"};
  web::TUniButton Button_Ok{&Panel_Buttons, "Button_Ok"};

 private:
  void UniFormCreate();
  void UniFormClose();
  void Button_OkClick();
  void Button_CloseClick();
};

// Returns this session's form of this type through SessionForm.
TMetricBooleanDataForm& MetricBooleanDataForm();
