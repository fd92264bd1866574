/*
 * Shows one process category's stored diagram. Showing clears the old picture, puts up the loading
 * mask and enables a 100 ms timer. That timer's single tick reads the category whose Id the caller
 * left in the hidden CategoryId edit. A category that is not found leaves the picture empty.
 */
#include "pages/ProcessCategoryUnit.h"

#include "core/cards/CardReads.h"
#include "core/cards/CardViews.h"
#include "core/reports/ReportJob.h"
#include "core/session/MainModule.h"
#include "pages/WindowFit.h"

TProcessCategoryForm& ProcessCategoryForm() { return SessionForm<TProcessCategoryForm>(); }

TProcessCategoryForm::TProcessCategoryForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };
  LoadTimer.OnTimer = [this] { LoadTimerTimer(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };

  SetWidth(860);
  SetHeight(680);
  CategoryId.SetVisible(false);
  ScrollBox.SetAlign(web::alClient);
  Button_Close.SetAlign(web::alBottom);
  LoadTimer.SetInterval(100);
}

void TProcessCategoryForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_ProcessCategory2);
  Button_Close.SetCaption(m.Lng_Close);
}

void TProcessCategoryForm::UniFormShow() {
  CategoryImage.ClearPicture();
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadTimer.SetEnabled(true);
}

void TProcessCategoryForm::UniFormScreenResize(int AWidth, int AHeight) {
  // Uses the same 860 by 680 design size that the constructor sets.
  FitWindow(*this, 860, 680, AWidth, AHeight);
}

void TProcessCategoryForm::LoadTimerTimer() {
  // Turned off first so the tick runs once per showing, not every 100 ms.
  LoadTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  TUniMainModule& m = CurrentMainModule();
  const int id = ParseReportInput("CategoryId", CategoryId.Text());
  if (const auto category = FindCategoryDiagram(m.Database(), id)) {
    SetCaption(category->Name);
    // The picture's file name is built from the Id, so category 7 gives category-7.dgr.
    CategoryImage.SetURL(DiagramPictureUrl("category-" + std::to_string(id) + ".dgr", category->Data));
  }
}

void TProcessCategoryForm::Button_CloseClick() { Close(); }
