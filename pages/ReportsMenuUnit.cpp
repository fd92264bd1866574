/*
 * Lists the report templates one element can run and opens the viewer for the clicked one. Showing
 * clears the list and masks the form. A 100 ms one-shot tick then reads the templates for the
 * hidden TemplateObject and ElementId. ReportsListIds keeps one template Id per list item, in list
 * order.
 */
#include "pages/ReportsMenuUnit.h"

#include "core/reports/ReportJob.h"
#include "core/reports/ReportTemplates.h"
#include "core/session/MainModule.h"
#include "pages/ReportUnit.h"
#include "pages/WindowFit.h"

TReportsMenuForm& ReportsMenuForm() { return SessionForm<TReportsMenuForm>(); }

TReportsMenuForm::TReportsMenuForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };
  ReadTimer.OnTimer = [this] { ReadTimerTimer(); };
  ReportsList.OnClick = [this] { ReportsListClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };

  SetWidth(520);
  SetHeight(380);
  ElementName.SetAlign(web::alTop);
  ElementName.SetReadOnly(true);
  TemplateObject.SetVisible(false);
  ElementId.SetVisible(false);
  Panel_Reports.SetAlign(web::alClient);
  ReportsList.SetAlign(web::alClient);
  Button_Close.SetAlign(web::alBottom);
  ReadTimer.SetInterval(100);
}

void TReportsMenuForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_ReportsTab);
  ElementName.SetFieldLabel(m.Lng_Name);
  Panel_Reports.SetCaption(m.Lng_ReportsTab);
  Button_Close.SetCaption(m.Lng_Close);
}

void TReportsMenuForm::UniFormShow() {
  ReportsList.Items.Clear();
  ReportsListIds.clear();
  ShowMask(CurrentMainModule().Lng_Loading);  // reaches the browser with the timer; the tick does the reading
  ReadTimer.SetEnabled(true);
}

void TReportsMenuForm::UniFormScreenResize(int AWidth, int AHeight) { FitWindow(*this, 520, 380, AWidth, AHeight); }

void TReportsMenuForm::ReadTimerTimer() {
  // Turned off first so the read happens once per showing.
  ReadTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  ReportsList.Items.Clear();
  ReportsListIds.clear();
  const std::optional<TReportKind> kind = ReportKindOf(TemplateObject.Text());
  // A TemplateObject that names no kind leaves the list empty.
  if (!kind) return;
  TUniMainModule& m = CurrentMainModule();
  const TReportTemplates templates(m.Rights());
  // Kinds marked EveryTemplate take all offered templates of their stored kind without reading
  // ElementId; other kinds filter by the parsed element Id.
  const std::vector<TReportTemplate> found =
      kind->EveryTemplate ? templates.OfferedTemplates(kind->StoredKind)
                          : templates.ApplicableTemplates(*kind, ParseReportInput("ElementId", ElementId.Text()));
  std::vector<std::string> names;
  for (const TReportTemplate& t : found) {
    names.push_back(t.TemplateName);
    ReportsListIds.push_back(t.Id);
  }
  // Names are assigned in one go after the Ids were pushed in the same order, so item i runs
  // ReportsListIds[i].
  ReportsList.Items.Assign(std::move(names));
}

void TReportsMenuForm::ReportsListClick() {
  const int index = ReportsList.ItemIndex();
  // A click on no item, or an index past the Ids, does nothing.
  if (index < 0 || index >= static_cast<int>(ReportsListIds.size())) return;
  OpenReport(ReportsList.Items[index], TemplateObject.Text(), ElementId.Text(), std::to_string(ReportsListIds[index]));
}

void TReportsMenuForm::Button_CloseClick() { Close(); }
