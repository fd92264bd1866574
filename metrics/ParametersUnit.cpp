/*
 * Runs the metric filling window. Creation lays out the period strip, the grid and the bottom
 * strip, and sets the period to a week either side of now. Showing masks the window and starts a
 * timer whose tick loads the rows. A load refills the grid from LoadParameterRows and keeps each
 * row's slot time, selection and colour in members for drawing and double clicks. A double click
 * reads the row's trigger and stored value, opens the matching value dialog as view-only, update
 * or create, and remembers the slot. The dialog's callback stores the value and asks for a reload.
 */
#include "metrics/ParametersUnit.h"

#include <algorithm>
#include <functional>

#include "core/metrics/MetricReads.h"
#include "core/metrics/MetricValueStore.h"
#include "core/metrics/MetricValues.h"
#include "core/session/MainModule.h"
#include "core/texts/TextNumbers.h"
#include "metrics/MetricBooleanDataUnit.h"
#include "metrics/MetricFileDataUnit.h"
#include "metrics/MetricRealDataUnit.h"
#include "metrics/MetricStringDataUnit.h"
#include "platform/web/Session.h"

namespace {

// Shown when a slot that cannot be entered and has no value lies before today; the next message is
// shown when it lies after.
constexpr const char* kExpiredMessage = "Выделенное время на заполнение данного показателя истекло.";
constexpr const char* kNotYetDueMessage = "Время для заполнения данного показателя ещё не настало.";

constexpr const char* kRefreshPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
    "<path d='M13.6 2.4A7.9 7.9 0 0 0 8 0a8 8 0 1 0 7.7 10h-2.1A6 6 0 1 1 8 2a5.9 5.9 0 0 1 4.2 1.8L9 7h7V0z' "
    "fill='#2a6db5'/></svg>";
constexpr const char* kClosePicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
    "<path d='M3 3l10 10M13 3L3 13' stroke='#a31515' stroke-width='2'/></svg>";

// The session's current date-time as the rules of the schedules read it.
class TSessionClock : public datetime::Clock {
 public:
  // The module is held by reference, so the clock must not outlive it; each Now asks the module
  // again.
  explicit TSessionClock(TUniMainModule& m) : m_(m) {}
  datetime::TDateTime Now() const override { return m_.GetCurrentDateTime(); }

 private:
  TUniMainModule& m_;
};

}  // namespace

// Caps the window at 670 by 680 and lets a smaller screen shrink it; for example, 1024 by 600
// gives 670 by 600.
TParametersWindowSize ParametersWindowSize(int browserWidth, int browserHeight) {
  return {std::min(browserWidth, 670), std::min(browserHeight, 680)};
}

TParametersForm::TParametersForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this] { UniFormClose(); };
  OnScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };
  LoadParametersTimer.OnTimer = [this] { LoadParametersTimerTimer(); };
  Button_RefreshTable.OnClick = [this] { Button_RefreshTableClick(); };
  CheckBox_HideFilledInParameters.OnClick = [this] { CheckBox_HideFilledInParametersClick(); };
  ParametersList.OnDrawCell = [this](int c, int r, web::TUniCellAttribs& a) { ParametersListDrawCell(c, r, a); };
  ParametersList.OnDblClick = [this] { ParametersListDblClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
}

void TParametersForm::UniFormCreate() {
  TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_FillInParameters);
  SetCloseBox(true);
  SetWidth(670);
  SetHeight(680);

  // The period strip flows, so on a narrow screen what does not fit on its line goes to the next one, whatever
  // the length of the captions in the user's language.
  UniSimplePanel2.SetAlign(web::alTop);
  Text_Period.SetCaption(m.Lng_TriggerPeriod + ":");
  for (auto* picker : {&DateStart, &DateEnd}) {
    picker->SetKind(web::dtkDate);
    picker->SetDateFormat("dd/MM/yyyy");
    picker->SetWidth(130);
  }
  UniLabel2.SetCaption("-");
  Button_RefreshTable.SetCaption(m.Lng_ReRead);
  Button_RefreshTable.SetPicture(kRefreshPicture);
  Button_RefreshTable.SetEventMask(CurrentMainModule().Lng_Loading);

  UniSimplePanel1.SetAlign(web::alBottom);
  CheckBox_HideFilledInParameters.SetCaption(m.Lng_HideFilledInParameters);
  CheckBox_HideFilledInParameters.SetAlign(web::alLeft);
  CheckBox_HideFilledInParameters.SetEventMask(CurrentMainModule().Lng_Loading);
  Button_Close.SetCaption(m.Lng_Close);
  Button_Close.SetPicture(kClosePicture);
  Button_Close.SetAlign(web::alRight);
  SetDefaultButton(&Button_Close);

  ParametersList.SetAlign(web::alClient);
  ParametersList.SetColCount(ParametersColumnCount);
  ParametersList.SetRowCount(0);
  ParametersList.SetRowSelect(true);
  ParametersList.SetStriped(true);
  ParametersList.SetShowTitles(true);
  ParametersList.SetColSizing(true);
  ParametersList.SetRowSizing(true);
  ParametersList.SetColumnTitleFont(0, {.Bold = true, .Color = web::clMaroon});
  // A width of 0 hides the Id and overlay columns. They carry data that the double click reads
  // back from the cells.
  const struct {
    int Width;
    std::string Title;
  } columns[ParametersColumnCount] = {{25, ""},
                                      {170, m.Lng_ValueDate},
                                      {250, m.Lng_Parameter},
                                      {250, m.Lng_Object},
                                      {75, m.Lng_ElementValue},
                                      {0, "Id"},
                                      {0, "OverlayStateIndex"},
                                      {0, "OverlayIndex"}};
  for (int c = 0; c < ParametersColumnCount; ++c) {
    ParametersList.SetColWidths(c, columns[c].Width);
    ParametersList.SetColumnTitle(c, columns[c].Title);
  }

  // The load runs on a timer tick, so showing returns with the mask set before the first load
  // starts.
  LoadParametersTimer.SetInterval(100);
  LoadParametersTimer.SetEnabled(false);

  SelectedRows.clear();
  RowsColors.clear();
  // Three reads of the session's time, as the page has always made them.
  ParametersCurrentDate = m.GetCurrentDateTime();
  DateStart.SetDateTime(datetime::IncDay(m.GetCurrentDateTime(), -7));
  DateEnd.SetDateTime(datetime::IncDay(m.GetCurrentDateTime(), 7));
}

void TParametersForm::UniFormShow() {
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadParametersTimer.SetEnabled(true);
}

// Drops the last load's selection and colours; the grid's cells and rowSlotTimes_ wait for the
// next load.
void TParametersForm::UniFormClose() {
  SelectedRows.clear();
  RowsColors.clear();
}

void TParametersForm::UniFormScreenResize(int AWidth, int AHeight) {
  // The window is centred by the framework's window layer.
  const TParametersWindowSize size = ParametersWindowSize(AWidth, AHeight);
  SetWidth(size.Width);
  SetHeight(size.Height);
}

// Used after a dialog closes: the reload waits for a timer tick rather than running inside the
// callback.
void TParametersForm::ReloadLater() {
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadParametersTimer.SetEnabled(true);
}

void TParametersForm::LoadParametersTimerTimer() {
  // The timer is turned off first, so one start gives exactly one load.
  LoadParametersTimer.SetEnabled(false);
  LoadParameters();
}

void TParametersForm::Button_RefreshTableClick() { LoadParameters(); }

void TParametersForm::CheckBox_HideFilledInParametersClick() { LoadParameters(); }

void TParametersForm::LoadParameters() {
  TUniMainModule& m = CurrentMainModule();
  ShowMask(CurrentMainModule().Lng_Loading);
  // The mask goes and the grid's update ends also when the load fails half-way; the error then reaches the
  // framework, which reports it.
  struct EndOfLoad {
    TParametersForm& f;
    ~EndOfLoad() {
      f.ParametersList.EndUpdate();
      f.HideMask();
    }
  } end{*this};

  const bool hideFilled = CheckBox_HideFilledInParameters.Checked();
  ParametersList.SetColWidths(colFilled, hideFilled ? 0 : 30);
  ParametersList.BeginUpdate();
  // The lists that are indexed by row start empty together with the grid, so after the load they
  // all describe the same rows.
  ParametersList.Clear();
  ParametersList.SetRowCount(0);
  SelectedRows.clear();
  RowsColors.clear();
  rowSlotTimes_.clear();

  const TSessionClock clock(m);
  // An empty picker is passed as no date rather than as a zero date-time.
  const auto dateOf = [](const web::TUniDateTimePicker& p) {
    return p.IsEmpty() ? std::optional<datetime::TDateTime>() : std::optional(p.DateTime());
  };
  // ParametersCurrentDate, fixed at creation, is the day shown green, while the clock supplies the
  // live time for the delay window.
  TParameterRows rows = LoadParameterRows(m.Database(), m.CurrentUserId, dateOf(DateStart), dateOf(DateEnd),
                                          hideFilled, clock, ParametersCurrentDate, m.FormatSettings,
                                          {m.Lng_Yes, m.Lng_No});
  ParametersList.SetRowCount(static_cast<int>(rows.Rows.size()));
  for (int r = 0; r < static_cast<int>(rows.Rows.size()); ++r) {
    // Only the cells are moved out, so each row's SlotTime can still be read on the next line.
    for (int c = 0; c < ParametersColumnCount; ++c) ParametersList.SetCells(c, r, std::move(rows.Rows[r].Cells[c]));
    rowSlotTimes_.push_back(rows.Rows[r].SlotTime);
  }
  SelectedRows = std::move(rows.SelectedRows);
  RowsColors = std::move(rows.RowsColors);
}

void TParametersForm::ParametersListDrawCell(int, int ARow, web::TUniCellAttribs& Attribs) {
  // A row is bold when its number is in SelectedRows; the search is linear and runs for every
  // drawn cell.
  Attribs.Font.Bold = std::find(SelectedRows.begin(), SelectedRows.end(), std::to_string(ARow)) != SelectedRows.end();
  // Only rows covered by the last load get a colour; any other row keeps the grid's own colour.
  if (!RowsColors.empty() && ARow >= 0 && ARow < static_cast<int>(RowsColors.size()))
    Attribs.Color = RowColorValue(RowsColors[ARow]);
}

void TParametersForm::ParametersListDblClick() {
  const int row = ParametersList.Row();
  // Rejects a row outside the grid or beyond the stored slot times, such as a negative row when
  // nothing is chosen.
  if (row < 0 || row >= ParametersList.RowCount() || row >= static_cast<int>(rowSlotTimes_.size())) return;
  TUniMainModule& m = CurrentMainModule();
  const datetime::TDateTime slotTime = rowSlotTimes_[row];
  // A missing or unparsable Id gives -1; without a trigger, the defaults below stay.
  const int triggerId = StrToIntDef(ParametersList.Cells(colId, row), -1);
  const std::string state = ParametersList.Cells(colOverlayStateIndex, row);
  const std::string kind = ParametersList.Cells(colOverlayIndex, row);
  const bool filled = !ParametersList.Cells(colFilled, row).empty();

  // Preparation: the trigger, the unit and the stored value of the slot; defaults without a trigger.
  int userFieldId = -1, elementId = -1, precision = 2;
  std::string unitName;
  double realValue = 0;
  std::string stringValue;
  bool booleanValue = false;
  int fileRow = -1;
  const auto trigger = FindTrigger(m.Database(), triggerId);
  if (trigger) {
    userFieldId = trigger->UserFieldId;
    elementId = trigger->ElementId;
    unitName = MetricUnitNameOf(m.Database(), userFieldId, elementId);
    const int user = m.CurrentUserId, object = trigger->UserFieldObject;
    // Only the reader for this row's kind runs. For a file value, fileRow is the stored row's Id
    // that later becomes the dialog's Tag.
    if (kind == "-48") realValue = m.GetTriggerRealValueData(slotTime, user, userFieldId, object, elementId);
    if (kind == "-49") stringValue = m.GetTriggerStringValueData(slotTime, user, userFieldId, object, elementId);
    if (kind == "-50") booleanValue = m.GetTriggerBooleanValueData(slotTime, user, userFieldId, object, elementId);
    if (kind == "-51") fileRow = m.GetTriggerFileValueData(slotTime, user, userFieldId, object, elementId);
    if (kind == "-48")
      if (auto metric = FindMetric(m.Database(), userFieldId); metric && metric->UserFieldStrID && !metric->UserFieldStrID->empty())
        precision = GetDecimalPrecisionFromStr(*metric->UserFieldStrID);
  }

  // A slot that is not enterable and is empty only shows a message, and no dialog opens. A slot
  // time equal to today's date at midnight is neither before nor after today, so it gives no
  // message.
  if (state == "-1" && !filled) {
    const datetime::TDateTime today = datetime::DateOf(m.GetCurrentDateTime());
    if (today > slotTime) web::ShowMessage(kExpiredMessage);
    else if (today < slotTime) web::ShowMessage(kNotYetDueMessage);
    return;
  }
  // State "-1" with a value opens view-only. State "-2" opens for update when filled and for
  // create when empty. Any other state opens nothing.
  const bool viewOnly = state == "-1";
  const bool update = state == "-2" && filled;
  const bool create = state == "-2" && !filled;
  if (!viewOnly && !update && !create) return;
  // The slot is remembered for the callback, which stores into this trigger and time rather than
  // into whatever row is current by then.
  openSlot_ = {triggerId, slotTime};
  const web::TModalCallback callback = [this](web::TUniForm* s, web::TModalResult r) { ShowCallBack3(s, r); };
  // A view-only dialog opens without the callback and with OK disabled, so nothing is stored or
  // reloaded after it.
  auto show = [&](web::TUniForm& dialog, web::TUniButton& ok) {
    ok.SetEnabled(!viewOnly);
    if (viewOnly) dialog.ShowModal();
    else dialog.ShowModal(callback);
  };

  if (kind == "-48") {
    TMetricRealDataForm& d = MetricRealDataForm();
    d.CurrentDate.SetDateTime(slotTime);
    d.CurrentValue.SetDecimalPrecision(precision);
    // A new value starts at 0 rather than at the stored reading.
    d.CurrentValue.SetValue(create ? 0 : realValue);
    d.MetricUnitName.SetVisible(true);
    d.MetricUnitName.SetText(unitName);
    // The flags are set only for an editable showing, and the callback stores only when one of
    // them is set.
    if (!viewOnly) MetricRealDataUpdate = update, MetricRealDataCreate = create;
    show(d, d.Button_Ok);
  } else if (kind == "-49") {
    TMetricStringDataForm& d = MetricStringDataForm();
    d.CurrentDate.SetDateTime(slotTime);
    d.CurrentValue.SetText(create ? std::string() : stringValue);
    if (!viewOnly) MetricStringDataUpdate = update, MetricStringDataCreate = create;
    show(d, d.Button_Ok);
  } else if (kind == "-50") {
    TMetricBooleanDataForm& d = MetricBooleanDataForm();
    d.CurrentDate.SetDateTime(slotTime);
    // A new yes/no value starts at Yes.
    const bool yes = create || booleanValue;
    d.RadioButton_Yes.SetChecked(yes);
    d.RadioButton_No.SetChecked(!yes);
    if (!viewOnly) MetricBooleanDataUpdate = update, MetricBooleanDataCreate = create;
    show(d, d.Button_Ok);
  } else if (kind == "-51") {
    TMetricFileDataForm& d = MetricFileDataForm();
    // The file dialog stores the value by itself. Tag names the stored row, or is -1 for a new
    // value, and the hidden ids give the slot of a new row. Only a new value gets the slot's date
    // here; an existing one takes its date from the stored row when the dialog's timer fires.
    d.SetTag(create ? -1 : fileRow);
    d.UserFieldId.SetText(std::to_string(userFieldId));
    d.ElementId.SetText(std::to_string(elementId));
    if (create) d.CurrentDate.SetDateTime(slotTime);
    show(d, d.Button_Ok);
  }
}

void TParametersForm::ShowCallBack3(web::TUniForm* Sender, web::TModalResult AResult) {
  const std::string& name = Sender->Name();
  // The file dialog has already stored its value, so any result only reloads.
  if (name == "MetricFileDataForm") {
    ReloadLater();
    return;
  }
  int kind = 0;
  bool *updateFlag = nullptr, *createFlag = nullptr;
  // The form's name picks the kind and the pair of flags; an unknown name stores nothing and does
  // not reload.
  if (name == "MetricRealDataForm") kind = MetricKindReal, updateFlag = &MetricRealDataUpdate, createFlag = &MetricRealDataCreate;
  if (name == "MetricStringDataForm")
    kind = MetricKindString, updateFlag = &MetricStringDataUpdate, createFlag = &MetricStringDataCreate;
  if (name == "MetricBooleanDataForm")
    kind = MetricKindBoolean, updateFlag = &MetricBooleanDataUpdate, createFlag = &MetricBooleanDataCreate;
  if (!updateFlag) return;

  // Both flags are cleared before the write, so a later callback without a new editable showing
  // stores nothing.
  if (AResult == web::mrOk && (*updateFlag || *createFlag)) {
    *updateFlag = false;
    *createFlag = false;
    TUniMainModule& m = CurrentMainModule();
    // Only a trigger of the signed-in user that still exists takes a value; the metric's kind is checked
    // with the write. Changing and creating are one write: the slot's row is updated when it has one by now.
    if (const auto trigger = FindTrigger(m.Database(), openSlot_.TriggerId); trigger && trigger->UserId == m.CurrentUserId) {
      const TSlotKey slot{openSlot_.SlotTime, m.CurrentUserId, trigger->UserFieldId, trigger->UserFieldObject,
                          trigger->ElementId};
      TMetricValueInput value;
      value.Real = m.MetricRealValuesEntered;
      value.Text = m.MetricStringValueEntered;
      value.Boolean = m.MetricBooleanValueEntered;
      StoreSlotValue(m.Database(), kind, slot, value);
    }
  }
  // Every result, Cancel included, reloads the grid.
  ReloadLater();
}

void TParametersForm::Button_CloseClick() { Close(); }

TParametersForm& ParametersForm() { return SessionForm<TParametersForm>(); }
