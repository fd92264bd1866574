#pragma once
// The metric filling page: the slots that are due in a period by the user's trigger schedules, coloured where
// they need attention; a double click opens the value dialog of the metric's kind, and a value entered there is
// stored for the slot.
#include <string>
#include <vector>

#include "metrics/ParameterRows.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"
#include "platform/web/StringGrid.h"

class TParametersForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "ParametersForm";
  TParametersForm();

  web::TUniSimplePanel UniSimplePanel2{this, "UniSimplePanel2"};
  web::TUniLabel Text_Period{&UniSimplePanel2, "Text_Period"};
  web::TUniDateTimePicker DateStart{&UniSimplePanel2, "DateStart"};
  web::TUniLabel UniLabel2{&UniSimplePanel2, "UniLabel2"};
  web::TUniDateTimePicker DateEnd{&UniSimplePanel2, "DateEnd"};
  web::TUniSpeedButton Button_RefreshTable{&UniSimplePanel2, "Button_RefreshTable"};
  web::TUniSimplePanel UniSimplePanel1{this, "UniSimplePanel1"};
  web::TUniCheckBox CheckBox_HideFilledInParameters{&UniSimplePanel1, "CheckBox_HideFilledInParameters"};
  web::TUniBitBtn Button_Close{&UniSimplePanel1, "Button_Close"};
  web::TUniStringGrid ParametersList{this, "ParametersList"};
  web::TUniTimer LoadParametersTimer{this, "LoadParametersTimer"};

  std::vector<std::string> SelectedRows;  // row numbers of the enterable rows: drawn bold
  std::vector<std::string> RowsColors;    // per row "0".."3"
  datetime::TDateTime ParametersCurrentDate = 0;
  bool MetricRealDataUpdate = false, MetricRealDataCreate = false;
  bool MetricStringDataUpdate = false, MetricStringDataCreate = false;
  bool MetricBooleanDataUpdate = false, MetricBooleanDataCreate = false;

  // The slot time of each grid row (the grid keeps its text).
  const std::vector<datetime::TDateTime>& RowSlotTimes() const { return rowSlotTimes_; }

 private:
  void UniFormCreate();
  void UniFormShow();
  void UniFormClose();
  void UniFormScreenResize(int AWidth, int AHeight);
  void LoadParametersTimerTimer();
  void Button_RefreshTableClick();
  void CheckBox_HideFilledInParametersClick();
  void ParametersListDrawCell(int ACol, int ARow, web::TUniCellAttribs& Attribs);
  void ParametersListDblClick();
  void ShowCallBack3(web::TUniForm* Sender, web::TModalResult AResult);
  void Button_CloseClick();
  void LoadParameters();
  void ReloadLater();

  // The slot the open value dialog belongs to, kept from the double click.
  struct OpenSlot {
    int TriggerId = -1;
    datetime::TDateTime SlotTime = 0;
  } openSlot_;
  std::vector<datetime::TDateTime> rowSlotTimes_;
};

TParametersForm& ParametersForm();

// The window's size in a browser window of the given size: its width, at most 670, and its height, at most 680.
struct TParametersWindowSize {
  int Width, Height;
};
TParametersWindowSize ParametersWindowSize(int browserWidth, int browserHeight);
