#pragma once
// The reports that can be run for one element: the offered templates of the element's kind whose rules name
// the element, every element, or a group it belongs to. A click opens the report viewer over the menu.
#include <vector>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TReportsMenuForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "ReportsMenuForm";
  TReportsMenuForm();

  web::TUniEdit ElementName{this, "ElementName"};
  // Set by the caller; server-side state only (hidden edits are never rendered nor posted).
  web::TUniEdit TemplateObject{this, "TemplateObject"};  // the ReportObjectCode as decimal text
  web::TUniEdit ElementId{this, "ElementId"};
  web::TUniGroupBox Panel_Reports{this, "Panel_Reports"};
  web::TUniListBox ReportsList{&Panel_Reports, "ReportsList"};
  web::TUniButton Button_Close{this, "Button_Close"};
  web::TUniTimer ReadTimer{this, "ReadTimer"};

  // The template Id behind each item of ReportsList.
  std::vector<int> ReportsListIds;

  void UniFormCreate();
  void UniFormShow();
  void UniFormScreenResize(int AWidth, int AHeight);
  void ReadTimerTimer();
  void ReportsListClick();
  void Button_CloseClick();
};

TReportsMenuForm& ReportsMenuForm();
