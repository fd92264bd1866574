/*
 * Shows one process's stored diagram and the process reports that apply to it. Showing empties the
 * picture and the report list, masks the form and enables a 100 ms timer. The timer's single tick
 * reads the process named by the hidden ProcessId edit and fills both. A double-click runs the
 * chosen report. ReportsListIds holds one template Id per list item, so the two are cleared and
 * filled together.
 */
#include "pages/ProcessUnit.h"

#include "core/cards/CardReads.h"
#include "core/cards/CardViews.h"
#include "core/reports/ReportJob.h"
#include "core/reports/ReportKinds.h"
#include "core/reports/ReportObjectCodes.h"
#include "core/session/MainModule.h"
#include "pages/CardReports.h"
#include "pages/WindowFit.h"

TProcessForm& ProcessForm() { return SessionForm<TProcessForm>(); }

TProcessForm::TProcessForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };
  LoadTimer.OnTimer = [this] { LoadTimerTimer(); };
  ReportsList.OnDblClick = [this] { ReportsListDblClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };

  SetWidth(780);
  SetHeight(720);
  ProcessId.SetVisible(false);
  ScrollBox.SetAlign(web::alClient);
  Button_Close.SetAlign(web::alBottom);
  ReportsList.SetAlign(web::alBottom);
  Text_Reports.SetAlign(web::alBottom);
  LoadTimer.SetInterval(100);
}

void TProcessForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_Process);
  Text_Reports.SetCaption(m.Lng_ReportsTab + ":");
  Button_Close.SetCaption(m.Lng_Close);
}

void TProcessForm::UniFormShow() {
  // The list and its Id vector are emptied together so item i keeps matching ReportsListIds[i].
  ReportsList.Items.Clear();
  ReportsListIds.clear();
  ProcessImage.ClearPicture();
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadTimer.SetEnabled(true);
}

void TProcessForm::UniFormScreenResize(int AWidth, int AHeight) { FitWindow(*this, 780, 720, AWidth, AHeight); }

void TProcessForm::LoadTimerTimer() {
  // Turned off first so the load runs once per showing.
  LoadTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  TUniMainModule& m = CurrentMainModule();
  const int id = ParseReportInput("ProcessId", ProcessId.Text());
  if (const auto process = FindProcessDiagram(m.Database(), id)) {
    SetCaption(process->Name);
    ProcessImage.SetURL(DiagramPictureUrl("process-" + std::to_string(id) + ".dgr", process->Data));
  }
  // Runs whether or not the process was found, so the report list is filled even when the picture
  // stays empty.
  FillReportsList(ReportsList, ReportsListIds,
                  TReportTemplates(m.Rights()).ApplicableTemplates(*ReportKindOf(CodeText(TReportObjectCode::Process)), id));
}

void TProcessForm::ReportsListDblClick() {
  // Passes the ProcessId text as it stands, together with the Process code as text, to the chosen
  // template's run.
  RunSelectedReport(ReportsList, ReportsListIds, CodeText(TReportObjectCode::Process), ProcessId.Text());
}

void TProcessForm::Button_CloseClick() { Close(); }
