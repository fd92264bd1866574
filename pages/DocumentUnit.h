#pragma once
// The read-only card of one document: its information text, its attached files (opened in the browser, several
// at once) and the document reports that apply to it.
#include <vector>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TDocumentForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "DocumentForm";
  TDocumentForm();

  // Set by the caller: the document's Id; server-side state only.
  web::TUniEdit DocId{this, "DocId"};
  web::TUniScrollBox ScrollBox{this, "ScrollBox"};
  web::TUniLabel Text_LongInfo{&ScrollBox, "Text_LongInfo"};  // the view's field label
  web::TUniURLFrame LongInfo{&ScrollBox, "LongInfo"};         // converted RTF: shown without scripts
  web::TUniLabel Text_Files{&ScrollBox, "Text_Files"};
  web::TUniListBox FilesList{&ScrollBox, "FilesList"};
  web::TUniLabel Text_Reports{&ScrollBox, "Text_Reports"};
  web::TUniListBox ReportsList{&ScrollBox, "ReportsList"};
  web::TUniButton Button_Close{this, "Button_Close"};
  web::TUniTimer LoadTimer{this, "LoadTimer"};

  // The TLiteDocumentFiles Id behind each item of FilesList, and the template Id behind each of ReportsList.
  std::vector<int> FilesListIds;
  std::vector<int> ReportsListIds;

  void UniFormCreate();
  void UniFormShow();
  void UniFormScreenResize(int AWidth, int AHeight);
  void LoadTimerTimer();
  void FilesListDblClick();
  void ReportsListDblClick();
  void Button_CloseClick();
};

TDocumentForm& DocumentForm();

// Opens the card of that document modally over the current pages (the documents tab's double click).
void OpenDocumentCard(int docId);
