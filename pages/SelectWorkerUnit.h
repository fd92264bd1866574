#pragma once
// The worker picker: the workers the user may see, filterable by subdivision, with their posts, subdivisions,
// companies and linked user. A worker already linked to a user is refused; the choice comes back through the
// session's SelectedWorkerId.
#include <string>
#include <vector>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"
#include "platform/web/StringGrid.h"

class TSelectWorkerForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "SelectWorkerForm";
  TSelectWorkerForm();

  web::TUniPanel Panel_ToolBar{this, "Panel_ToolBar"};
  web::TUniComboBox Box_Subdivisions{&Panel_ToolBar, "Box_Subdivisions"};
  web::TUniStringGrid WorkersList{this, "WorkersList"};
  web::TUniPanel Panel_Bottom{this, "Panel_Bottom"};
  web::TUniButton Button_Choose{&Panel_Bottom, "Button_Choose"};
  web::TUniButton Button_Close{&Panel_Bottom, "Button_Close"};
  web::TUniTimer LoadTimer{this, "LoadTimer"};

  // The subdivision Id behind each entry of Box_Subdivisions ("-1" behind the first, all subdivisions).
  std::vector<std::string> SubdivisionsListFilter;

  void UniFormCreate();
  void UniFormShow();
  void UniFormClose();
  void LoadTimerTimer();
  void Box_SubdivisionsChange();
  void Button_ReReadWorkersClick();
  void WorkersListClick();
  void WorkersListDblClick();
  void Button_ChooseClick();
  void Button_CloseClick();
};

TSelectWorkerForm& SelectWorkerForm();
