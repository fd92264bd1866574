#pragma once
// What the three value dialogs and the file dialog share: a tool window with a close box, the slot's date shown
// read-only, and the OK / cancel pair at the bottom.
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

struct TValueDialogParts {
  web::TUniDateTimePicker& CurrentDate;
  web::TUniPanel& Panel_Buttons;
  web::TUniButton& Button_Ok;
  web::TUniButton& Button_Close;
};

// Captions from the session's texts (window Lng_EnterData, date Lng_DateAndTime, Lng_Save, Lng_Cancel) and the
// fixed settings of the parts.
void SetUpValueDialog(web::TUniForm& form, const TValueDialogParts& parts);
