#pragma once
// A small page set that shows every part of the page framework: a login-like page, a main page with tabs, a
// tree, a coloured grid, a modal dialog with a result callback, a yes/no question, a one-shot 50 ms timer
// behind the loading mask, and an upload. Tests drive it in-process and in Chromium.

#include <string>

#include "platform/web/Application.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/FileUpload.h"
#include "platform/web/Form.h"
#include "platform/web/MainModule.h"
#include "platform/web/StdCtrls.h"
#include "platform/web/StringGrid.h"
#include "platform/web/TreeView.h"

class TDemoModule : public web::TUniGUIMainModule {
 public:
  TDemoModule();
  ~TDemoModule() override;
  std::string CurrentUserName;
  int DialogOpenings = 0;      // creations of TDemoDialog in this session
  static int Alive;            // modules not yet destroyed (all sessions)
};

TDemoModule& DemoModule();

class TDemoLoginForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "DemoLoginForm";
  TDemoLoginForm();
  web::TUniEdit Edit_User{this, "Edit_User"};
  web::TUniEdit Password{this, "Password"};
  web::TUniPanel Bottom_Panel{this, "Bottom_Panel"};
  web::TUniButton Button_Login{&Bottom_Panel, "Button_Login"};
  web::TUniButton Button_Close{&Bottom_Panel, "Button_Close"};

 private:
  void UniLoginFormCreate();
  void Button_LoginClick();
  void Button_CloseClick();
};

class TDemoDialog : public web::TUniForm {
 public:
  static constexpr const char* FormName = "DemoDialog";
  TDemoDialog();
  web::TUniEdit Edit_Value{this, "Edit_Value"};
  web::TUniEdit Edit_Secret{this, "Edit_Secret"};   // hidden: server state only
  web::TUniButton Button_OK{this, "Button_OK"};
  web::TUniButton Button_Cancel{this, "Button_Cancel"};

 private:
  void UniFormCreate();
};

TDemoDialog& DemoDialog();

class TDemoMainForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "DemoMainForm";
  TDemoMainForm();
  web::TUniPanel Panel_Top{this, "Panel_Top"};
  web::TUniLabel Text_UserName{&Panel_Top, "Text_UserName"};
  web::TUniLabel Text_Size{&Panel_Top, "Text_Size"};
  web::TUniButton Button_Dialog{&Panel_Top, "Button_Dialog"};
  web::TUniButton Button_Question{&Panel_Top, "Button_Question"};
  web::TUniButton Button_Upload{&Panel_Top, "Button_Upload"};
  web::TUniButton Button_Fail{&Panel_Top, "Button_Fail"};
  web::TUniButton Button_Disabled{&Panel_Top, "Button_Disabled"};
  web::TUniButton Button_Close{&Panel_Top, "Button_Close"};
  web::TUniLabel Text_Result{&Panel_Top, "Text_Result"};
  web::TUniPageControl PageControl{this, "PageControl"};
  web::TUniTabSheet Tab_Tree{&PageControl, "Tab_Tree"};
  web::TUniEdit SearchTree{&Tab_Tree, "SearchTree"};
  web::TUniTreeView Tree{&Tab_Tree, "Tree"};
  web::TUniLabel Text_Node{&Tab_Tree, "Text_Node"};
  web::TUniTabSheet Tab_Grid{&PageControl, "Tab_Grid"};
  web::TUniStringGrid Grid{&Tab_Grid, "Grid"};
  web::TUniLabel Text_Row{&Tab_Grid, "Text_Row"};
  web::TUniTabSheet Tab_Load{&PageControl, "Tab_Load"};
  web::TUniLabel Text_Loaded{&Tab_Load, "Text_Loaded"};
  web::TUniTimer LoadTimer{this, "LoadTimer"};
  web::TUniImageList TreeImages{this, "TreeImages"};
  web::TUniFileUpload FileUpload{this, "FileUpload"};

  int DisabledClicks = 0;
  int GridFills = 0;
  int Loads = 0;
  int ClosedResult = -1;

 private:
  void UniFormCreate();
  void UniFormShow();
  void UniFormScreenResize(int AWidth, int AHeight);
  void Button_DialogClick();
  void Button_QuestionClick();
  void TreeClick();
  void TreeDblClick();
  void SearchTreeKeyUp(int Key, web::TShiftState Shift);
  void Tab_GridBeforeFirstActivate();
  void Tab_LoadBeforeFirstActivate();
  void LoadTimerTimer();
  void GridDrawCell(int ACol, int ARow, web::TUniCellAttribs& Attribs);
  void GridDblClick();
  void FileUploadCompleted(web::TUniFileUpload* Sender, const web::TUploadedFile& AStream);
  void FillTree(const std::string& filter);
};

// The classes of the demonstration, for TestSession and the demo server.
web::AppClasses DemoClasses();
