/*
 * Shows one process function's card. The caller sets the hidden FunctionId, and each show clears
 * every field under a loading mask and resets PictureId and FileId to "-1". A 100 ms timer then
 * reads the function block, its long text, the names of its picture and file, and the report
 * templates offered for functions. The picture and file open through their buttons or a double
 * click on their names, and a double click on a report runs it for the function.
 */
#include "pages/FunctionUnit.h"

#include "core/cards/CardReads.h"
#include "core/cards/CardViews.h"
#include "core/cards/ScratchFiles.h"
#include "core/reports/ReportJob.h"
#include "core/reports/ReportKinds.h"
#include "core/reports/ReportObjectCodes.h"
#include "core/session/MainModule.h"
#include "pages/CardReports.h"
#include "pages/WindowFit.h"

TFunctionForm& FunctionForm() { return SessionForm<TFunctionForm>(); }

TFunctionForm::TFunctionForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };
  LoadTimer.OnTimer = [this] { LoadTimerTimer(); };
  Button_OpenPicture.OnClick = [this] { Button_OpenPictureClick(); };
  // A double click on the name does the same as the button beside it.
  PictureName.OnDblClick = [this] { Button_OpenPictureClick(); };
  Button_OpenFile.OnClick = [this] { Button_OpenFileClick(); };
  FileName.OnDblClick = [this] { Button_OpenFileClick(); };
  ReportsList.OnDblClick = [this] { ReportsListDblClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };

  SetWidth(600);
  SetHeight(500);
  FunctionId.SetVisible(false);
  PictureId.SetVisible(false);
  FileId.SetVisible(false);
  ScrollBox.SetAlign(web::alClient);
  for (web::TUniControl* c : std::initializer_list<web::TUniControl*>{
           &Text_FunctionName, &FunctionName, &Text_ShortInfo, &ShortInfo, &Text_LongInfo, &LongInfo, &Text_Reports, &ReportsList,
           &Text_Picture, &PictureName, &Button_OpenPicture, &Text_File, &FileName, &Button_OpenFile})
    c->SetAlign(web::alTop);
  FunctionName.SetReadOnly(true);
  ShortInfo.SetReadOnly(true);
  PictureName.SetReadOnly(true);
  FileName.SetReadOnly(true);
  LongInfo.SetHeight(200);
  Button_Close.SetAlign(web::alBottom);
  LoadTimer.SetInterval(100);
}

void TFunctionForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_Function);
  Text_FunctionName.SetCaption(m.Lng_FunctionName2 + ":");
  Text_ShortInfo.SetCaption(m.Lng_ShortInfo + ":");
  Text_LongInfo.SetCaption(m.Lng_LongInfo);
  Text_Reports.SetCaption(m.Lng_ReportsTab + ":");
  Text_Picture.SetCaption(m.Lng_Picture + ":");
  Text_File.SetCaption(m.Lng_File + ":");
  Button_OpenPicture.SetCaption("...");
  Button_OpenFile.SetCaption("...");
  Button_Close.SetCaption(m.Lng_Close);
}

void TFunctionForm::UniFormShow() {
  FunctionName.SetText("");
  ShortInfo.SetText("");
  LongInfo.SetHTML("");
  // Reset so the picture and file of a function shown earlier are not kept when this one has none.
  PictureId.SetText("-1");
  FileId.SetText("-1");
  PictureName.SetText("");
  FileName.SetText("");
  ReportsList.Items.Clear();
  ReportsListIds.clear();
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadTimer.SetEnabled(true);
}

void TFunctionForm::UniFormScreenResize(int AWidth, int AHeight) { FitWindow(*this, 600, 500, AWidth, AHeight); }

void TFunctionForm::LoadTimerTimer() {
  LoadTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  TUniMainModule& m = CurrentMainModule();
  const TSessionDatabase db = m.Database();
  if (const auto block = FindFunctionBlock(db, ParseReportInput("FunctionId", FunctionId.Text()))) {
    // Only the parts the block holds are filled, and the name goes through the session's
    // NormalizeText first.
    if (block->FunctionName) FunctionName.SetText(m.NormalizeText(*block->FunctionName));
    if (block->Info) ShortInfo.SetText(*block->Info);
    // An empty FileID or PictureID keeps the Id set on show.
    if (block->FileID && !block->FileID->empty()) FileId.SetText(*block->FileID);
    if (block->PictureID && !block->PictureID->empty()) PictureId.SetText(*block->PictureID);
    // Each text row with a FunctionID replaces the long text, so the last such row read is the one
    // that shows.
    if (block->FunctionID)
      for (const TLiteProcessFunctionTextData& text : ReadFunctionTexts(db, block->ProcessId, *block->FunctionID))
        if (text.FunctionID)
          LongInfo.SetHTML(DescriptionHtml("function-" + std::to_string(text.Id) + ".rtf", text.FileData.Data));
  }
  if (!PictureId.Text().empty())
    if (auto name = FunctionPictureName(db, ParseReportInput("PictureID", PictureId.Text())))
      PictureName.SetText(*name);
  if (!FileId.Text().empty())
    if (auto name = FunctionFileName(db, ParseReportInput("FileID", FileId.Text()))) FileName.SetText(*name);
  // Templates are picked by the function kind's stored kind alone, without the function's Id,
  // unlike the applicable templates of the document card.
  FillReportsList(ReportsList, ReportsListIds,
                  TReportTemplates(m.Rights()).OfferedTemplates(ReportKindOf(CodeText(TReportObjectCode::Function))->StoredKind));
}

void TFunctionForm::Button_OpenPictureClick() {
  // Returns without a message when there is no Id, no row or a row without a name; otherwise a row
  // with Id 7, for example, opens under "function-picture-7".
  if (PictureId.Text().empty()) return;
  const auto row = FindFunctionPicture(CurrentMainModule().Database(), ParseReportInput("PictureID", PictureId.Text()));
  if (!row || row->FileName.empty()) return;
  OpenStoredFileRow(row->FileName, row->FileData.Data, "function-picture-" + std::to_string(row->Id));
}

void TFunctionForm::Button_OpenFileClick() {
  if (FileId.Text().empty()) return;
  const auto row = FindFunctionFile(CurrentMainModule().Database(), ParseReportInput("FileID", FileId.Text()));
  if (!row || row->FileName.empty()) return;
  // Works like the picture, with the file's row, for example "function-file-7".
  OpenStoredFileRow(row->FileName, row->FileData.Data, "function-file-" + std::to_string(row->Id));
}

void TFunctionForm::ReportsListDblClick() {
  // RunSelectedReport does nothing when no item is selected or the index has no Id.
  RunSelectedReport(ReportsList, ReportsListIds, std::to_string(FunctionReportKind), FunctionId.Text());
}

void TFunctionForm::Button_CloseClick() { Close(); }
