/*
 * Parameterised tests of the metric filling page, each run once for every database provider the
 * including program instantiates. SetUp builds the database and opens a page session as the
 * fixture's user. Each case opens the parameters form through page_, drives it with the test
 * session T(), and checks the grid cells, the data dialogs and the value rows stored. RowOf finds
 * a slot's row by trigger id and slot text, so nearly all checks survive changes in row order.
 * Storage races skip the page and call StoreSlotValue on separate connections, with the page clock
 * and the fixture's seeded rows deciding which slots are due, filled, enterable or locked.
 */
#pragma once
// The cases of the metric filling page, run on every database the including test program instantiates them with.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "core/metrics/MetricValueStore.h"
#include "metrics/AddDataUnit.h"
#include "metrics/MetricBooleanDataUnit.h"
#include "metrics/MetricFileDataUnit.h"
#include "metrics/MetricRealDataUnit.h"
#include "metrics/MetricStringDataUnit.h"
#include "tests/metrics/MetricsPageFixture.h"
#include "tests/support/ResidentMemory.h"

namespace metrics_test {

// page_ is made from db_.get(); declaring db_ first means page_ is destroyed before the database
// it points into.
class MetricPage : public ::testing::TestWithParam<db::Provider> {
 protected:
  // MakeDatabase gives null when the provider's server is not available: that fails the test when
  // test servers are required, and skips it otherwise.
  void SetUp() override {
    db_ = MakeDatabase(GetParam());
    if (!db_) {
      // FAIL and GTEST_SKIP both return from SetUp, so StartSession is never reached with a null
      // database.
      if (db::TestServersRequired()) FAIL() << "the test server is not running";
      GTEST_SKIP() << "no PostgreSQL test server (KR_TEST_PG unset)";
    }
    // The session belongs to the fixture user whose due slots every case inspects; the other
    // user's trigger must never show in it.
    page_ = StartSession(db_.get(), db_->F.Ulla);
  }
  // The seeded ids: triggers, metrics, users, the stored file row and the element the slots belong
  // to.
  const Fixture& F() const { return db_->F; }
  web::TestSession& T() { return *page_.T; }

  // The grid row of a trigger's slot by its slot text; -1 when there is none.
  static int RowOf(const TParametersForm& p, int trigger, const std::string& text) {
    // A linear scan over all rows; the first row matching both the trigger id column and the slot
    // text wins, so only the first of two identical slots of one trigger would be found.
    for (int r = 0; r < p.ParametersList.RowCount(); ++r)
      if (p.ParametersList.Cells(colId, r) == std::to_string(trigger) && p.ParametersList.Cells(colValueDate, r) == text)
        return r;
    // -1 lets callers stop on ASSERT_GE before indexing RowsColors or cells with it.
    return -1;
  }
  // SelectedRows lists bold row numbers as text, so row 3 is bold exactly when "3" is among them.
  static bool Bold(const TParametersForm& p, int row) {
    return std::find(p.SelectedRows.begin(), p.SelectedRows.end(), std::to_string(row)) != p.SelectedRows.end();
  }
  // Opens the row's dialog; the dialog on top afterwards.
  web::TUniForm* DblClick(TParametersForm& p, int row) {
    // A -1 is reported here but still double-clicked, so the caller's check of the top form fails
    // as well.
    EXPECT_GE(row, 0);
    // Column 1 of the row; when the row is locked and unfilled nothing opens, and Top stays the
    // page itself.
    T().DblClickCell(p.ParametersList, 1, row);
    return T().Top();
  }
  // Every row of entity E stored for the metric field, ordered by Id, so tests can index them
  // stably, as files[1] for the second row stored.
  template <class E>
  std::vector<E> Rows(int field) {
    auto m = db_->Manager();
    return m.Find<E>().Where(orm::Eq("UserFieldId", field)).OrderBy("Id").List();
  }

  // The Part's literal row colours, 0x00BBGGRR.
  static int PartColour(const std::string& entry) {
    // Maps the colour entry to a 0x00BBGGRR int. 65280 is 0x00FF00, green; 42495 is 0x00A5FF, red
    // FF and green A5, which the HTML shows as #ffa500; 4678655 is 0x4763FF, shown as #ff6347.
    // Entry "0" and anything else give -1, no colour.
    if (entry == "1") return 65280;
    if (entry == "2") return 42495;
    if (entry == "3") return 4678655;
    return -1;
  }

  std::unique_ptr<Database> db_;
  // The open page session: T is the test browser, Open builds the parameters form, and Clock sets
  // the page's current time.
  Page page_;
};

// The fixture seeds several triggers over a fifteen-day window with the page's day in its middle.
// Each case checks one slot row's filled mark, shown value, bold state, overlay state and colour
// entry, both in the cells and as drawn.
TEST_P(MetricPage, GridShowsTheDueSlotsWithTheirTextsBoldAndColours) {
  auto& p = page_.Open();
  EXPECT_FALSE(p.MaskVisible());
  EXPECT_EQ(p.Caption(), page_.Module().Lng_FillInParameters);
  // Width 30 while filled rows are shown; hiding them sets it to 0.
  EXPECT_EQ(p.ParametersList.ColWidths(colFilled), 30);
  // 3 to 17 April: 15 daily slots, 3 Wednesdays, 3 monthly days, 5 every third day, the missing metric's one.
  ASSERT_EQ(p.ParametersList.RowCount(), 15 + 3 + 3 + 5 + 1);
  // Both first rows fall on the window's first day, the 09:30 slot ahead of the midnight one, so
  // rows are not sorted by time of day.
  EXPECT_EQ(p.ParametersList.Cells(colValueDate, 0), "03.04.2024 09:30:00");
  EXPECT_EQ(p.ParametersList.Cells(colValueDate, 1), "03.04.2024");  // the Wednesday at midnight: date alone

  // Colour is the RowsColors entry: 0 for none; 1 green for an enterable slot on the page's day; 2
  // orange for one enterable before it; 3 red once the window has passed unfilled. A filled slot
  // is always 0.
  const struct {
    int Trigger;
    const char* Text;
    bool Filled, Bold;
    const char* Colour;
    const char* Value;
  } cases[] = {
      {F().TReal, "10.04.2024 09:30:00", false, true, "1", ""},      // today, enterable: green
      {F().TReal, "09.04.2024 09:30:00", true, true, "0", "12.5"},   // filled, still enterable
      {F().TReal, "08.04.2024 09:30:00", false, false, "3", ""},     // outside the window: red
      {F().TReal, "05.04.2024 09:30:00", true, false, "0", "3"},     // filled and locked
      {F().TReal, "11.04.2024 09:30:00", false, false, "0", ""},     // tomorrow
      {F().TText, "10.04.2024", false, true, "1", ""},
      {F().TYesNo, "08.04.2024 18:00:00", false, false, "3", ""},
      {F().TYesNo, "12.04.2024 18:00:00", false, false, "0", ""},
      {F().TFile, "07.04.2024 08:00:00", false, false, "3", ""},     // three days ago, delay 2
      {F().TFile, "10.04.2024 08:00:00", false, true, "1", ""},
      {F().TFile, "04.04.2024 08:00:00", true, false, "0", "old.txt"},
      {F().TNoMetric, "10.04.2024 12:00:00", false, true, "1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " of trigger " + std::to_string(c.Trigger));
    // ASSERT stops at the first missing slot, since later lines would index the grid with -1.
    const int r = RowOf(p, c.Trigger, c.Text);
    ASSERT_GE(r, 0);
    EXPECT_EQ(p.ParametersList.Cells(colFilled, r), c.Filled ? FilledMark : "");
    EXPECT_EQ(p.ParametersList.Cells(colElementValue, r), c.Value);
    EXPECT_EQ(Bold(p, r), c.Bold);
    // Bold rows carry overlay state -2 and the others -1, in a hidden column the HTML must not
    // contain.
    EXPECT_EQ(p.ParametersList.Cells(colOverlayStateIndex, r), c.Bold ? "-2" : "-1");
    EXPECT_EQ(p.RowsColors[r], c.Colour);
    web::TUniCellAttribs a;
    // Drawing column 2 applies the row's boldness and colour; an uncoloured row draws with -1.
    p.ParametersList.OnDrawCell(2, r, a);
    EXPECT_EQ(a.Font.Bold, c.Bold);
    EXPECT_EQ(a.Color, PartColour(c.Colour));
  }
  const int real = RowOf(p, F().TReal, "10.04.2024 09:30:00");
  EXPECT_EQ(p.ParametersList.Cells(colParameter, real), "Weight");
  EXPECT_EQ(p.ParametersList.Cells(colObject, real), "Clerk");
  // The overlay index depends on the metric kind: -48 for the real metric and -49 for the text
  // one.
  EXPECT_EQ(p.ParametersList.Cells(colOverlayIndex, real), "-48");
  const int text = RowOf(p, F().TText, "10.04.2024");
  EXPECT_EQ(p.ParametersList.Cells(colObject, text), "Anna Berg");
  EXPECT_EQ(p.ParametersList.Cells(colOverlayIndex, text), "-49");
  // A trigger whose metric is gone still yields a row, but with empty parameter and overlay cells.
  const int lost = RowOf(p, F().TNoMetric, "10.04.2024 12:00:00");
  EXPECT_EQ(p.ParametersList.Cells(colParameter, lost), "");
  EXPECT_EQ(p.ParametersList.Cells(colOverlayIndex, lost), "");
  // Ivan's trigger and value never show.
  for (int r = 0; r < p.ParametersList.RowCount(); ++r) EXPECT_NE(p.ParametersList.Cells(colId, r), std::to_string(F().TIvan));
  // Colours reach the browser; hidden columns do not.
  const std::string html = T().AnswerHtml();
  // Colours are sent as #RRGGBB, so 4678655 must appear as #ff6347; reading it as 0xRRGGBB would
  // give #4763ff.
  EXPECT_NE(html.find("#00ff00"), std::string::npos);
  EXPECT_NE(html.find("#ff6347"), std::string::npos);  // red as red, green and blue: not read as 0xBBGGRR
  EXPECT_EQ(html.find("OverlayStateIndex"), std::string::npos);
}

// Removing the seeded value of the day before the page's day leaves that slot enterable and
// unfilled. It is bold, entry 2, drawn 42495 and sent as #ffa500.
TEST_P(MetricPage, AnEnterableUnfilledSlotBeforeTheDayIsOrange) {
  {
    // Scoped so the manager's work is finished before the page reads the rows.
    auto m = db_->Manager();
    for (auto& row : Rows<TLiteUserFieldMetricDataReal>(F().Real))
      if (row.UserId == F().Ulla && datetime::SameDateTime(row.DateData, EncodeDateTime(2024, 4, 9, 9, 30)))
        m.Remove(row);
  }
  auto& p = page_.Open();
  const int r = RowOf(p, F().TReal, "09.04.2024 09:30:00");
  ASSERT_GE(r, 0);
  EXPECT_EQ(p.ParametersList.Cells(colFilled, r), "");
  EXPECT_TRUE(Bold(p, r));
  EXPECT_EQ(p.RowsColors[r], "2");
  web::TUniCellAttribs a;
  p.ParametersList.OnDrawCell(2, r, a);
  EXPECT_EQ(a.Color, 42495);
  EXPECT_NE(T().AnswerHtml().find("#ffa500"), std::string::npos);
}

// Dates are typed day/month/year. Refresh sets the start to midnight of the start day and includes
// the whole end day, so the 09:30 slots of both ends show and the first day's slot drops out.
TEST_P(MetricPage, ThePeriodPickersChooseTheSlotsShown) {
  auto& p = page_.Open();
  ASSERT_GE(RowOf(p, F().TReal, "04.04.2024 09:30:00"), 0);
  T().Type(p.DateStart, "09/04/2024");
  T().Type(p.DateEnd, "11/04/2024");  // whole days, both ends included
  T().Click(p.Button_RefreshTable);
  EXPECT_EQ(p.DateStart.DateTime(), EncodeDateTime(2024, 4, 9));
  const struct {
    const char* Text;
    bool Shown;
  } cases[] = {{"08.04.2024 09:30:00", false}, {"09.04.2024 09:30:00", true}, {"10.04.2024 09:30:00", true},
               {"11.04.2024 09:30:00", true}, {"12.04.2024 09:30:00", false}, {"04.04.2024 09:30:00", false}};
  for (const auto& c : cases) EXPECT_EQ(RowOf(p, F().TReal, c.Text) >= 0, c.Shown) << c.Text;
}

// Three seeded slots are filled; hiding removes exactly those rows and collapses the mark column.
// Unhiding brings back every row, the width of 30 and the mark.
TEST_P(MetricPage, HideFilledRemovesFilledRowsAndTheMarkColumn) {
  auto& p = page_.Open();
  const int all = p.ParametersList.RowCount();
  T().Check(p.CheckBox_HideFilledInParameters, true);
  T().Click(p.CheckBox_HideFilledInParameters);
  EXPECT_EQ(p.ParametersList.ColWidths(colFilled), 0);
  EXPECT_EQ(p.ParametersList.RowCount(), all - 3);
  for (int r = 0; r < p.ParametersList.RowCount(); ++r) EXPECT_EQ(p.ParametersList.Cells(colFilled, r), "");
  T().Check(p.CheckBox_HideFilledInParameters, false);
  T().Click(p.CheckBox_HideFilledInParameters);
  EXPECT_EQ(p.ParametersList.RowCount(), all);
  EXPECT_EQ(p.ParametersList.ColWidths(colFilled), 30);
  EXPECT_EQ(p.ParametersList.Cells(colFilled, RowOf(p, F().TReal, "09.04.2024 09:30:00")), FilledMark);
}

// A locked unfilled row opens no dialog: Top stays the page, and one message names the reason, a
// slot still to come or a window passed.
TEST_P(MetricPage, LockedUnfilledRowsSayWhyAndOpenNothing) {
  auto& p = page_.Open();
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {{"11.04.2024 09:30:00", "Время для заполнения данного показателя ещё не настало."},
               {"08.04.2024 09:30:00", "Выделенное время на заполнение данного показателя истекло."}};
  for (const auto& c : cases) {
    EXPECT_EQ(DblClick(p, RowOf(p, F().TReal, c.Text)), &p);
    ASSERT_EQ(T().Dialogs().size(), 1u);
    EXPECT_EQ(T().Dialogs()[0].Text, c.Message);
    T().Answer(web::mrOk);
  }
  // The day has moved on since the page was made: the messages use the new day, the colours keep the old one.
  page_.Clock->Set(EncodeDateTime(2024, 4, 12, 8, 0));
  DblClick(p, RowOf(p, F().TReal, "11.04.2024 09:30:00"));
  ASSERT_EQ(T().Dialogs().size(), 1u);
  EXPECT_EQ(T().Dialogs()[0].Text, cases[1].Message);
  T().Answer(web::mrOk);
  // After refresh, the new day's slot is bold yet entry 0, and the old page day's slot loses its
  // bold; the slot that was red stays 3.
  T().Click(p.Button_RefreshTable);
  // Enterable now, but green only on the day the page was made; that day's slot is locked now, yet not red.
  const int now = RowOf(p, F().TReal, "12.04.2024 09:30:00"), made = RowOf(p, F().TReal, "10.04.2024 09:30:00");
  EXPECT_TRUE(Bold(p, now));
  EXPECT_EQ(p.RowsColors[now], "0");
  EXPECT_FALSE(Bold(p, made));
  EXPECT_EQ(p.RowsColors[made], "0");
  EXPECT_EQ(p.RowsColors[RowOf(p, F().TReal, "08.04.2024 09:30:00")], "3");
}

// Saving a real value inserts one row carrying the planned, upper and lower limits of the last
// settings row. Later saves update that row in place, while text that is not a number and
// cancelled input leave it as it is.
TEST_P(MetricPage, ARealValueIsStoredOnceAndChangedInPlace) {
  auto& p = page_.Open();
  auto* top = DblClick(p, RowOf(p, F().TReal, "10.04.2024 09:30:00"));
  auto& d = T().Form<TMetricRealDataForm>();
  ASSERT_EQ(top, &d);
  // The slot time is fixed. The value starts at 0 for an empty slot, with three decimals taken
  // from the metric's mask.
  EXPECT_FALSE(d.CurrentDate.Enabled());
  EXPECT_EQ(d.CurrentDate.DateTime(), EncodeDateTime(2024, 4, 10, 9, 30));
  EXPECT_EQ(d.CurrentValue.Value(), 0);
  EXPECT_EQ(d.CurrentValue.DecimalPrecision(), 3);  // the metric's mask 0.000
  EXPECT_TRUE(d.MetricUnitName.Visible());
  EXPECT_EQ(d.MetricUnitName.Text(), "kg");
  // Set for an unfilled slot; a filled one sets MetricRealDataUpdate instead, checked further
  // down.
  EXPECT_TRUE(p.MetricRealDataCreate);
  // A comma decimal is accepted and stored as 12.5.
  T().Type(d.CurrentValue, "12,5");
  T().Click(d.Button_Ok);
  EXPECT_EQ(T().Find<TMetricRealDataForm>(), nullptr);
  // The grid shows the saved value only after the reload timer is ticked.
  T().Tick(p.LoadParametersTimer);

  int r = RowOf(p, F().TReal, "10.04.2024 09:30:00");
  EXPECT_EQ(p.ParametersList.Cells(colElementValue, r), "12.5");
  EXPECT_EQ(p.ParametersList.Cells(colFilled, r), FilledMark);
  EXPECT_EQ(p.RowsColors[r], "0");
  auto rows = Rows<TLiteUserFieldMetricDataReal>(F().Real);
  // Filters to the session user's rows at this slot time, and reads anew on each call, so it sees
  // every later save.
  auto mine = [&] {
    std::vector<TLiteUserFieldMetricDataReal> out;
    for (auto& row : Rows<TLiteUserFieldMetricDataReal>(F().Real))
      if (row.UserId == F().Ulla && datetime::SameDateTime(row.DateData, EncodeDateTime(2024, 4, 10, 9, 30)))
        out.push_back(row);
    return out;
  };
  ASSERT_EQ(mine().size(), 1u);
  EXPECT_EQ(mine()[0].ValueData, 12.5);
  EXPECT_EQ(mine()[0].PlannedValueData, 10);  // the last settings row of the metric and element
  EXPECT_EQ(mine()[0].UpperValueData, 20);
  EXPECT_EQ(mine()[0].LowerValueData, 5);

  // A second save changes the row; it never makes another.
  DblClick(p, r);
  auto& again = T().Form<TMetricRealDataForm>();
  EXPECT_EQ(again.CurrentValue.Value(), 12.5);
  EXPECT_TRUE(p.MetricRealDataUpdate);
  T().Type(again.CurrentValue, "7");
  T().Click(again.Button_Ok);
  T().Tick(p.LoadParametersTimer);
  ASSERT_EQ(mine().size(), 1u);
  EXPECT_EQ(mine()[0].ValueData, 7);
  EXPECT_EQ(mine()[0].PlannedValueData, 10);
  EXPECT_EQ(p.ParametersList.Cells(colElementValue, RowOf(p, F().TReal, "10.04.2024 09:30:00")), "7");

  // Not a number: the value that stands is kept and shown again.
  DblClick(p, RowOf(p, F().TReal, "10.04.2024 09:30:00"));
  auto& bad = T().Form<TMetricRealDataForm>();
  // Text that is not a number leaves the stored 7 in place.
  T().Type(bad.CurrentValue, "twelve");
  T().Click(bad.Button_Ok);
  T().Tick(p.LoadParametersTimer);
  EXPECT_EQ(mine()[0].ValueData, 7);

  // Cancel stores nothing and leaves the earlier entered value in the session.
  DblClick(p, RowOf(p, F().TReal, "10.04.2024 09:30:00"));
  auto& cancelled = T().Form<TMetricRealDataForm>();
  T().Type(cancelled.CurrentValue, "99");
  T().Click(cancelled.Button_Close);
  T().Tick(p.LoadParametersTimer);
  EXPECT_EQ(mine()[0].ValueData, 7);
  // The session still holds 7 from the last accepted entry, not the 99 typed before Close.
  EXPECT_EQ(page_.Module().MetricRealValuesEntered, 7);
}

// The trigger row is removed while its dialog is open; Ok then stores nothing, and the count of
// value rows stays as it was.
TEST_P(MetricPage, ATriggerDeletedAfterTheLoadStoresNothing) {
  auto& p = page_.Open();
  DblClick(p, RowOf(p, F().TReal, "10.04.2024 09:30:00"));
  auto& d = T().Form<TMetricRealDataForm>();
  const size_t before = Rows<TLiteUserFieldMetricDataReal>(F().Real).size();
  {
    auto m = db_->Manager();
    auto trigger = m.Find<TLiteUserFieldMetricTrigger>().Where(orm::Eq("Id", F().TReal)).List();
    ASSERT_EQ(trigger.size(), 1u);
    m.Remove(trigger[0]);
  }
  T().Type(d.CurrentValue, "7");
  T().Click(d.Button_Ok);
  EXPECT_EQ(Rows<TLiteUserFieldMetricDataReal>(F().Real).size(), before);
}

// An empty text is a value: StringData holds an empty string rather than nothing, and the slot
// shows as filled. Outer blanks are stored as typed.
TEST_P(MetricPage, TextAndYesNoValuesAreStoredAndShown) {
  auto& p = page_.Open();
  DblClick(p, RowOf(p, F().TText, "10.04.2024"));
  auto& s = T().Form<TMetricStringDataForm>();
  EXPECT_EQ(s.CurrentValue.Text(), "");
  T().Type(s.CurrentValue, "");  // an empty text is a value
  T().Click(s.Button_Ok);
  T().Tick(p.LoadParametersTimer);
  auto texts = Rows<TLiteUserFieldMetricDataString>(F().Text);
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_TRUE(texts[0].StringData.has_value());
  EXPECT_EQ(*texts[0].StringData, "");
  EXPECT_EQ(p.ParametersList.Cells(colFilled, RowOf(p, F().TText, "10.04.2024")), FilledMark);

  DblClick(p, RowOf(p, F().TText, "10.04.2024"));
  auto& s2 = T().Form<TMetricStringDataForm>();
  T().Type(s2.CurrentValue, "  as typed  ");
  T().Click(s2.Button_Ok);
  T().Tick(p.LoadParametersTimer);
  texts = Rows<TLiteUserFieldMetricDataString>(F().Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].StringData.value_or("?"), "  as typed  ");

  DblClick(p, RowOf(p, F().TYesNo, "10.04.2024 18:00:00"));
  auto& b = T().Form<TMetricBooleanDataForm>();
  // A new yes/no value starts on Yes; choosing No stores false and shows the session's word for
  // no.
  EXPECT_TRUE(b.RadioButton_Yes.Checked());  // Yes when entering
  T().Check(b.RadioButton_No, true);
  T().Click(b.Button_Ok);
  T().Tick(p.LoadParametersTimer);
  const auto flags = Rows<TLiteUserFieldMetricDataBoolean>(F().YesNo);
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_FALSE(flags[0].BooleanData);
  const int r = RowOf(p, F().TYesNo, "10.04.2024 18:00:00");
  EXPECT_EQ(p.ParametersList.Cells(colElementValue, r), "Нет");
  EXPECT_EQ(p.ParametersList.Cells(colFilled, r), FilledMark);
  // A yes/no value shows in the session's language.
  page_.Module().Lng_No = "No";
  T().Click(p.Button_RefreshTable);
  EXPECT_EQ(p.ParametersList.Cells(colElementValue, RowOf(p, F().TYesNo, "10.04.2024 18:00:00")), "No");
}

// A filled slot outside its window opens view only: Ok is disabled, the stored 3 stays, and Close
// leaves the reload timer off.
TEST_P(MetricPage, ALockedFilledRowOpensAViewThatStoresNothing) {
  auto& p = page_.Open();
  DblClick(p, RowOf(p, F().TReal, "05.04.2024 09:30:00"));
  auto& d = T().Form<TMetricRealDataForm>();
  EXPECT_FALSE(d.Button_Ok.Enabled());
  EXPECT_EQ(d.CurrentValue.Value(), 3);
  T().Type(d.CurrentValue, "4");
  T().Click(d.Button_Ok);  // dropped: the button is disabled
  EXPECT_EQ(T().Top(), &d);
  T().Click(d.Button_Close);
  EXPECT_EQ(T().Find<TMetricRealDataForm>(), nullptr);
  for (const auto& row : Rows<TLiteUserFieldMetricDataReal>(F().Real)) {
    if (datetime::SameDateTime(row.DateData, EncodeDateTime(2024, 4, 5, 9, 30))) {
      EXPECT_EQ(row.ValueData, 3);
    }
  }
  EXPECT_FALSE(p.LoadParametersTimer.Enabled());  // no callback: no reload

  // The view-only file dialog: attach, double click and OK do nothing, whatever the browser posts; opening works.
  DblClick(p, RowOf(p, F().TFile, "04.04.2024 08:00:00"));
  auto& f = T().Form<TMetricFileDataForm>();
  // The dialog loads its row on ReadTimer; Tag then holds the stored row's id, or -1 for an empty
  // slot.
  T().Tick(f.ReadTimer);
  EXPECT_EQ(f.Tag(), F().StoredFileRow);
  EXPECT_EQ(f.UserFile.Text(), "old.txt");
  T().Click(f.UserFileUpload);
  T().DblClick(f.UserFile);
  EXPECT_EQ(T().Find<TAddDataForm>(), nullptr);
  // A change of the FilePath field is posted as a browser would send it; the view-only dialog
  // keeps FilePath empty, and Ok still stores nothing.
  T().Post({0, f.Id(), f.FilePath.Id(), "change", {}, {{f.FilePath.Id(), "/etc/passwd"}}});
  T().Click(f.Button_Ok);
  EXPECT_EQ(T().Top(), &f);
  EXPECT_EQ(f.FilePath.Text(), "");
  // Opening the stored file sends a download command, and the stored bytes and slot time stay
  // unchanged.
  T().Click(f.Button_OpenUserFile);
  EXPECT_TRUE(T().HasCommand("download"));
  T().Click(f.Button_Close);
  const auto files = Rows<TLiteUserFieldMetricDataFile>(F().File);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].FileData.Data, "old bytes");
  EXPECT_TRUE(datetime::SameDateTime(files[0].DateData, EncodeDateTime(2024, 4, 4, 8, 0)));
}

// Ok with nothing attached does nothing. The attach dialog enables Save only after a file is
// chosen, and it cuts the browser's full path down to the file name.
TEST_P(MetricPage, AFileValueIsAttachedStoredAndOpened) {
  auto& p = page_.Open();
  DblClick(p, RowOf(p, F().TFile, "10.04.2024 08:00:00"));
  auto& f = T().Form<TMetricFileDataForm>();
  T().Tick(f.ReadTimer);
  EXPECT_EQ(f.Tag(), -1);
  T().Click(f.Button_Ok);  // nothing attached: nothing happens
  EXPECT_EQ(T().Top(), &f);

  T().Click(f.UserFileUpload);
  auto& a = T().Form<TAddDataForm>();
  EXPECT_FALSE(a.Button_Save.Enabled());
  T().Click(a.RadioButton_File);
  T().Click(a.UserFileUpload);
  T().Upload(a.FileUpload, "C:\\Users\\ulla\\week 15.txt", "new bytes");
  EXPECT_EQ(a.FileName.Text(), "week 15.txt");
  EXPECT_TRUE(a.Button_Save.Enabled());
  T().Click(a.Button_Save);
  EXPECT_EQ(f.UserFile.Text(), "week 15.txt");

  // Open works on the attached file even before any row holds it.
  T().Click(f.Button_OpenUserFile);  // the attached file, not yet stored
  EXPECT_TRUE(T().HasCommand("download"));
  T().Click(f.Button_Ok);
  EXPECT_EQ(T().Find<TMetricFileDataForm>(), nullptr);
  T().Tick(p.LoadParametersTimer);
  const int r = RowOf(p, F().TFile, "10.04.2024 08:00:00");
  EXPECT_EQ(p.ParametersList.Cells(colElementValue, r), "week 15.txt");
  EXPECT_EQ(p.ParametersList.Cells(colFilled, r), FilledMark);

  // Replacing asks first; the row keeps its Id, its user and gets the new file.
  DblClick(p, r);
  auto& g = T().Form<TMetricFileDataForm>();
  T().Tick(g.ReadTimer);
  EXPECT_EQ(g.UserFile.Text(), "week 15.txt");
  T().Click(g.UserFileUpload);
  ASSERT_EQ(T().Dialogs().size(), 1u);
  T().Answer(web::mrNo);
  EXPECT_EQ(T().Find<TAddDataForm>(), nullptr);
  T().Click(g.UserFileUpload);
  T().Answer(web::mrYes);
  auto& a2 = T().Form<TAddDataForm>();
  // A link is saved as an internet shortcut; in its name ':', '/', '?' and '=' each become '_',
  // and ".url" is added.
  T().Type(a2.Link, "https://intranet.example/report?week=15");
  T().Change(a2.Link);
  T().Click(a2.Button_Save);
  EXPECT_EQ(g.UserFile.Text(), "https___intranet.example_report_week_15.url");
  T().Click(g.Button_Ok);
  // Two rows: the seeded one and this one, which carries the session's user and the metric's
  // object kind.
  const auto files = Rows<TLiteUserFieldMetricDataFile>(F().File);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].FileName.value_or(""), "https___intranet.example_report_week_15.url");
  EXPECT_EQ(files[1].FileData.Data, "[InternetShortcut]\r\nURL=https://intranet.example/report?week=15\r\n");
  EXPECT_EQ(files[1].UserId, F().Ulla);
  EXPECT_EQ(files[1].UserFieldObject, 3);  // the metric's object kind
}

// The stored name is set to climb two folders; opening it must write only its last part, inside
// the session folder, and nothing in the start folder.
TEST_P(MetricPage, AStoredNameWithFoldersOpensInsideTheSessionFolderOnly) {
  {
    auto m = db_->Manager();
    auto row = *m.Find<TLiteUserFieldMetricDataFile>(F().StoredFileRow);
    row.FileName = std::string("../../Server.ini");
    m.Update(row);
  }
  auto& p = page_.Open();
  DblClick(p, RowOf(p, F().TFile, "04.04.2024 08:00:00"));
  auto& f = T().Form<TMetricFileDataForm>();
  T().Tick(f.ReadTimer);
  T().Click(f.Button_OpenUserFile);
  EXPECT_TRUE(T().HasCommand("download"));
  const auto folder = T().GetSession().Folder();
  EXPECT_TRUE(std::filesystem::exists(folder / "Server.ini"));
  EXPECT_FALSE(std::filesystem::exists(page_.StartFolder / "Server.ini"));
}

TEST_P(MetricPage, SavesOfOneSlotFromTwoConnectionsAtOnceMakeOneRow) {
  db::ConnectionParams params = db_->Params;
  // Lets each connection wait on a locked database instead of failing at once.
  params.Options["BusyTimeout"] = "10000";
  constexpr int kSlots = 40;
  // Slots one second apart, so SecondsBetween against slot 0 gives the keys 0 to 39.
  auto slotAt = [&](int i) {
    return TSlotKey{datetime::IncSecond(EncodeDateTime(2024, 4, 11, 9, 30), i), F().Ulla, F().Real, 0, F().Clerk};
  };
  std::atomic<int> inserted{0};
  db::Connection first = db::Connection::Open(params), second = db::Connection::Open(params);
  // Both threads start storing only once both have their session.
  std::latch go(2);
  auto saver = [&](db::Connection& c, double value) {
    const TSessionDatabase session(c, db_->Dialect);
    go.arrive_and_wait();
    for (int i = 0; i < kSlots; ++i)
      if (StoreSlotValue(session, MetricKindReal, slotAt(i), {value, "", false}) == TMetricStoreResult::Inserted)
        ++inserted;
  };
  std::thread a(saver, std::ref(first), 1.0), b(saver, std::ref(second), 2.0);
  a.join();
  b.join();
  // Each of the forty slots counts exactly one insert across both connections, whichever one wins
  // it.
  EXPECT_EQ(inserted, kSlots);
  std::map<long long, int> rowsOfSlot;
  for (const auto& row : Rows<TLiteUserFieldMetricDataReal>(F().Real))
    if (row.UserId == F().Ulla && datetime::DateOf(row.DateData) == EncodeDateTime(2024, 4, 11))
      ++rowsOfSlot[datetime::SecondsBetween(row.DateData, slotAt(0).SlotTime)];
  EXPECT_EQ(rowsOfSlot.size(), static_cast<std::size_t>(kSlots));
  for (const auto& [second, n] : rowsOfSlot) EXPECT_EQ(n, 1) << "slot " << second;
  // A metric of another kind takes nothing.
  EXPECT_EQ(StoreSlotValue(TSessionDatabase(db_->Connection, db_->Dialect), MetricKindString, slotAt(0), {}),
            TMetricStoreResult::Refused);
}

// The metrics table is the organisation's: a trigger refuses every update of it and, on PostgreSQL, the portal's
// user keeps only SELECT on it. Values are stored all the same, and eight saves of one slot at once make one row.
TEST_P(MetricPage, ValuesAreStoredWhileTheMetricsTableIsReadOnly) {
  // Each provider gets a trigger that rejects any update of the metrics table, so stores succeed
  // only if they issue no update of it.
  db::Connection& admin = db_->Connection;
  if (GetParam() == db::Provider::SQLite) {
    admin.Execute("CREATE TRIGGER KR_READ_ONLY BEFORE UPDATE ON LITE_USER_FIELDS BEGIN "
                  "SELECT RAISE(ABORT, 'LITE_USER_FIELDS is read-only'); END");
  } else if (GetParam() == db::Provider::MySQL) {
    admin.Execute("CREATE TRIGGER KR_READ_ONLY BEFORE UPDATE ON LITE_USER_FIELDS FOR EACH ROW "
                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'LITE_USER_FIELDS is read-only'");
  } else {
    admin.Execute("CREATE FUNCTION KR_REFUSE_UPDATE() RETURNS trigger AS $$ BEGIN "
                  "RAISE EXCEPTION 'LITE_USER_FIELDS is read-only'; END $$ LANGUAGE plpgsql");
    admin.Execute("CREATE TRIGGER KR_READ_ONLY BEFORE UPDATE ON LITE_USER_FIELDS "
                  "FOR EACH ROW EXECUTE FUNCTION KR_REFUSE_UPDATE()");
    // The savers connect with the same parameters, so they are the user whose rights are revoked
    // here.
    admin.Execute("REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON LITE_USER_FIELDS FROM CURRENT_USER");
  }
  db::ConnectionParams params = db_->Params;
  params.Options["BusyTimeout"] = "10000";
  const TSlotKey slot{EncodeDateTime(2024, 4, 12, 9, 30), F().Ulla, F().Real, 0, F().Clerk};
  constexpr int kSavers = 8;
  std::atomic<int> inserted{0};
  // One slot per thread: a thrown store is recorded by its index, and every entry must stay empty.
  std::vector<std::string> errors(kSavers);
  std::latch go(kSavers);
  std::vector<std::thread> savers;
  // Eight savers store values 0 to 7 into one slot; exactly one inserts.
  for (int i = 0; i < kSavers; ++i)
    savers.emplace_back([&, i] {
      try {
        db::Connection c = db::Connection::Open(params);
        const TSessionDatabase session(c, db_->Dialect);
        go.arrive_and_wait();
        if (StoreSlotValue(session, MetricKindReal, slot, {double(i), "", false}) == TMetricStoreResult::Inserted)
          ++inserted;
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  for (auto& s : savers) s.join();
  for (const auto& e : errors) EXPECT_EQ(e, "");
  EXPECT_EQ(inserted, 1);
  int rows = 0;
  for (const auto& row : Rows<TLiteUserFieldMetricDataReal>(F().Real))
    rows += row.UserId == F().Ulla && datetime::SecondsBetween(row.DateData, slot.SlotTime) == 0;
  EXPECT_EQ(rows, 1);

  // With the table still locked down, the first store of a new file value inserts and the second
  // one for the same slot updates it.
  const TSessionDatabase session(admin, db_->Dialect);
  TSlotKey fileSlot = slot;
  fileSlot.UserFieldId = F().File;
  EXPECT_EQ(StoreNewFileValue(session, fileSlot, "a.txt", "a"), TMetricStoreResult::Inserted);
  EXPECT_EQ(StoreNewFileValue(session, fileSlot, "b.txt", "b"), TMetricStoreResult::Updated);
}

// The form starts at 670 by 680 and follows the browser down to 500 by 400, which fits within its
// limits.
TEST_P(MetricPage, WindowTakesTheBrowsersSizeUpToItsLimits) {
  auto& p = page_.Open();
  EXPECT_EQ(p.Width(), 670);
  EXPECT_EQ(p.Height(), 680);
  T().Resize(500, 400);
  EXPECT_EQ(p.Width(), 500);
  EXPECT_EQ(p.Height(), 400);
  T().Click(p.Button_Close);
  EXPECT_EQ(T().Find<TParametersForm>(), nullptr);
}

// Every 0 days until the year 9999 asks for millions of slots on its start day: the page shows the first 1,000,
// and what it costs is bounded by them.
TEST_P(MetricPage, ATriggerEveryZeroDaysToTheYear9999ShowsItsFirstThousandSlots) {
  // A trigger with a zero-day frequency and a far-future end. The page must cap its slots at 1000,
  // open in under 3 seconds and grow peak memory by less than 100 MiB (100 × 1024 KiB).
  int flood = 0;
  {
    auto m = db_->Manager();
    auto t = Trigger(1, EncodeDateTime(2024, 4, 10, 7, 0), EncodeDateTime(9999, 12, 31), F().Real, 0, F().Clerk,
                     F().Ulla, 0);
    t.TriggerFrequencyDays = 0;
    flood = Put(m, t);
  }
  TParametersForm* page = nullptr;
  const auto started = std::chrono::steady_clock::now();
  const long grown = testsupport::PeakGrowthKiB([&] { page = &page_.Open(); });
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_LT(grown, 100 * 1024) << "KiB";
  int rows = 0;
  // Counts the rows of the flood trigger alone.
  for (int r = 0; r < page->ParametersList.RowCount(); ++r) rows += page->ParametersList.Cells(colId, r) == std::to_string(flood);
  EXPECT_EQ(rows, 1000);
  EXPECT_GE(RowOf(*page, F().TReal, "10.04.2024 09:30:00"), 0);  // the other triggers' rows stay
}

}  // namespace metrics_test
