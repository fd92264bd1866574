#pragma once
// The read-only card of one process: its stored diagram as a picture and the process reports that apply to it.
#include <vector>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TProcessForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "ProcessForm";
  TProcessForm();

  // Set by the caller: the process's Id; server-side state only.
  web::TUniEdit ProcessId{this, "ProcessId"};
  web::TUniScrollBox ScrollBox{this, "ScrollBox"};
  web::TUniImage ProcessImage{&ScrollBox, "ProcessImage"};
  web::TUniLabel Text_Reports{this, "Text_Reports"};
  web::TUniListBox ReportsList{this, "ReportsList"};
  web::TUniButton Button_Close{this, "Button_Close"};
  web::TUniTimer LoadTimer{this, "LoadTimer"};

  // The template Id behind each item of ReportsList.
  std::vector<int> ReportsListIds;

  void UniFormCreate();
  void UniFormShow();
  void UniFormScreenResize(int AWidth, int AHeight);
  void LoadTimerTimer();
  void ReportsListDblClick();
  void Button_CloseClick();
};

TProcessForm& ProcessForm();
