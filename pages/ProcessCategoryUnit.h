#pragma once
// The read-only card of one process category: its stored diagram as a picture.
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TProcessCategoryForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "ProcessCategoryForm";
  TProcessCategoryForm();

  // Set by the caller: the category's Id; server-side state only.
  web::TUniEdit CategoryId{this, "CategoryId"};
  web::TUniScrollBox ScrollBox{this, "ScrollBox"};
  web::TUniImage CategoryImage{&ScrollBox, "CategoryImage"};
  web::TUniButton Button_Close{this, "Button_Close"};
  web::TUniTimer LoadTimer{this, "LoadTimer"};

  void UniFormCreate();
  void UniFormShow();
  void UniFormScreenResize(int AWidth, int AHeight);
  void LoadTimerTimer();
  void Button_CloseClick();
};

TProcessCategoryForm& ProcessCategoryForm();
