#pragma once
// The read-only card of one function block: its name, short and long description, picture and file (opened in
// the browser), and the function reports.
#include <vector>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TFunctionForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "FunctionForm";
  TFunctionForm();

  // Set by the caller: the block's Id; server-side state only, as are PictureId and FileId.
  web::TUniEdit FunctionId{this, "FunctionId"};
  web::TUniScrollBox ScrollBox{this, "ScrollBox"};
  web::TUniLabel Text_FunctionName{&ScrollBox, "Text_FunctionName"};
  web::TUniMemo FunctionName{&ScrollBox, "FunctionName"};
  web::TUniLabel Text_ShortInfo{&ScrollBox, "Text_ShortInfo"};
  web::TUniMemo ShortInfo{&ScrollBox, "ShortInfo"};
  web::TUniLabel Text_LongInfo{&ScrollBox, "Text_LongInfo"};  // the view's field label
  web::TUniURLFrame LongInfo{&ScrollBox, "LongInfo"};  // converted RTF: shown without scripts
  web::TUniLabel Text_Reports{&ScrollBox, "Text_Reports"};
  web::TUniListBox ReportsList{&ScrollBox, "ReportsList"};
  web::TUniLabel Text_Picture{&ScrollBox, "Text_Picture"};
  web::TUniEdit PictureName{&ScrollBox, "PictureName"};
  web::TUniButton Button_OpenPicture{&ScrollBox, "Button_OpenPicture"};
  web::TUniEdit PictureId{this, "PictureId"};
  web::TUniLabel Text_File{&ScrollBox, "Text_File"};
  web::TUniEdit FileName{&ScrollBox, "FileName"};
  web::TUniButton Button_OpenFile{&ScrollBox, "Button_OpenFile"};
  web::TUniEdit FileId{this, "FileId"};
  web::TUniButton Button_Close{this, "Button_Close"};
  web::TUniTimer LoadTimer{this, "LoadTimer"};

  // The template Id behind each item of ReportsList.
  std::vector<int> ReportsListIds;

  void UniFormCreate();
  void UniFormShow();
  void UniFormScreenResize(int AWidth, int AHeight);
  void LoadTimerTimer();
  void Button_OpenPictureClick();
  void Button_OpenFileClick();
  void ReportsListDblClick();
  void Button_CloseClick();
};

TFunctionForm& FunctionForm();
