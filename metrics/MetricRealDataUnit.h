#pragma once
// The real-value dialog: shows a slot's date and takes one number. OK hands the number to the session
// (MetricRealValuesEntered) and closes with result 1; the caller stores it.
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TMetricRealDataForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "MetricRealDataForm";
  TMetricRealDataForm();

  web::TUniDateTimePicker CurrentDate{this, "CurrentDate"};
  web::TUniPanel Panel_Value{this, "Panel_Value"};
  web::TUniEdit MetricUnitName{&Panel_Value, "MetricUnitName"};
  web::TUniNumberEdit CurrentValue{&Panel_Value, "CurrentValue"};
  web::TUniPanel Panel_Buttons{this, "Panel_Buttons"};
  web::TUniButton Button_Close{&Panel_Buttons, "Button_Close"};
  web::TUniButton Button_Ok{&Panel_Buttons, "Button_Ok"};

 private:
  void UniFormCreate();
  void UniFormClose();
  void Button_OkClick();
  void Button_CloseClick();
};

TMetricRealDataForm& MetricRealDataForm();
