#pragma once
// The text-value dialog: shows a slot's date and takes one text, handed back as typed (an empty text is a value).
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TMetricStringDataForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "MetricStringDataForm";
  TMetricStringDataForm();

  web::TUniDateTimePicker CurrentDate{this, "CurrentDate"};
  web::TUniEdit CurrentValue{this, "CurrentValue"};
  web::TUniPanel Panel_Buttons{this, "Panel_Buttons"};
  web::TUniButton Button_Close{&Panel_Buttons, "Button_Close"};
  web::TUniButton Button_Ok{&Panel_Buttons, "Button_Ok"};

 private:
  void UniFormCreate();
  void UniFormClose();
  void Button_OkClick();
  void Button_CloseClick();
};

TMetricStringDataForm& MetricStringDataForm();
