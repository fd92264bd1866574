/*
 * Shows one document's card modally. OpenDocumentCard puts the Id into the hidden DocId and shows
 * the form, and the show handler empties the views and masks the window. A 100 ms timer then reads
 * the document, its file names and the templates that apply to it. The lists keep their row Ids
 * index for index in FilesListIds and ReportsListIds, and the double clicks use them to open the
 * selected files or run the selected report.
 */
#include "pages/DocumentUnit.h"

#include "core/cards/CardReads.h"
#include "core/cards/CardViews.h"
#include "core/cards/ScratchFiles.h"
#include "core/reports/ReportJob.h"
#include "core/reports/ReportKinds.h"
#include "core/reports/ReportObjectCodes.h"
#include "core/session/MainModule.h"
#include "pages/CardReports.h"
#include "pages/WindowFit.h"

TDocumentForm& DocumentForm() { return SessionForm<TDocumentForm>(); }

void OpenDocumentCard(int docId) {
  TDocumentForm& card = DocumentForm();
  // The Id is set before ShowModal because the show handler and the load timer read it from DocId.
  card.DocId.SetText(std::to_string(docId));
  card.ShowModal();
}

TDocumentForm::TDocumentForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };
  LoadTimer.OnTimer = [this] { LoadTimerTimer(); };
  FilesList.OnDblClick = [this] { FilesListDblClick(); };
  ReportsList.OnDblClick = [this] { ReportsListDblClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };

  SetWidth(500);
  SetHeight(343);
  DocId.SetVisible(false);
  ScrollBox.SetAlign(web::alClient);
  for (web::TUniControl* c : std::initializer_list<web::TUniControl*>{&Text_LongInfo, &LongInfo, &Text_Files,
                                                                      &FilesList, &Text_Reports, &ReportsList})
    c->SetAlign(web::alTop);
  LongInfo.SetHeight(150);
  FilesList.SetMultiSelect(true);
  Button_Close.SetAlign(web::alBottom);
  LoadTimer.SetInterval(100);
}

void TDocumentForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_Document);
  Text_LongInfo.SetCaption(m.Lng_Info);
  Text_Files.SetCaption(m.Lng_AttachedFiles + ":");
  Text_Reports.SetCaption(m.Lng_ReportsTab + ":");
  Button_Close.SetCaption(m.Lng_Close);
}

void TDocumentForm::UniFormShow() {
  LongInfo.SetHTML("");
  FilesList.Items.Clear();
  FilesListIds.clear();
  ReportsList.Items.Clear();
  ReportsListIds.clear();
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadTimer.SetEnabled(true);
}

// Fits the window to the browser from the same 500 by 343 base size that the constructor sets.
void TDocumentForm::UniFormScreenResize(int AWidth, int AHeight) { FitWindow(*this, 500, 343, AWidth, AHeight); }

void TDocumentForm::LoadTimerTimer() {
  LoadTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  TUniMainModule& m = CurrentMainModule();
  const TSessionDatabase db = m.Database();
  const int id = ParseReportInput("DocId", DocId.Text());
  const auto document = FindDocument(db, id);
  // An unknown Id leaves the cleared views empty, and the caption stays Lng_Document.
  if (!document) return;
  SetCaption(document->DocumentName);
  // The RTF is converted under a name built from the Id; for example, document 42 gives
  // "doc-42.rtf".
  LongInfo.SetHTML(DescriptionHtml("doc-" + std::to_string(id) + ".rtf", document->DocumentInfoData.Data));

  std::vector<std::string> names;
  // Cleared again so the Ids line up one for one with the items Assign puts in.
  FilesListIds.clear();
  for (TLiteDocumentFiles& file : ReadDocumentFileNames(db, id)) {
    names.push_back(std::move(file.FileName));
    FilesListIds.push_back(file.Id);
  }
  FilesList.Items.Assign(std::move(names));
  const TReportKind kind = *ReportKindOf(CodeText(TReportObjectCode::Document));
  FillReportsList(ReportsList, ReportsListIds, TReportTemplates(m.Rights()).ApplicableTemplates(kind, id));
}

void TDocumentForm::FilesListDblClick() {
  const TSessionDatabase db = CurrentMainModule().Database();
  // Walks the items from last to first and opens every selected one, skipping Ids of -1, missing
  // rows and rows without a file name.
  for (int i = static_cast<int>(FilesListIds.size()) - 1; i >= 0; --i) {
    if (!FilesList.Selected(i) || FilesListIds[i] == -1) continue;
    const auto row = FindDocumentFile(db, FilesListIds[i]);
    if (!row || row->FileName.empty()) continue;
    OpenStoredFileRow(row->FileName, row->FileData.Data, "doc-file-" + std::to_string(row->Id));
  }
}

void TDocumentForm::ReportsListDblClick() {
  RunSelectedReport(ReportsList, ReportsListIds, CodeText(TReportObjectCode::Document), DocId.Text());
}

void TDocumentForm::Button_CloseClick() { Close(); }
