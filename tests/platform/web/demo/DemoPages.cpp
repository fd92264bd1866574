/*
 * Gives the demo pages their behaviour: a per-session module, a login form that checks one fixed
 * password, a dialog, and a main form that exercises every control. Each form constructor only
 * attaches callbacks, and the layout and captions are set later in its OnCreate handler. The login
 * form stores the user name in the module, and the main form shows it when it is shown. Handlers
 * write their outcomes into labels and counters that tests read. DemoClasses passes the module and
 * both forms to the application as factories.
 */
#include "tests/platform/web/demo/DemoPages.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/web/Session.h"

int TDemoModule::Alive = 0;

TDemoModule::TDemoModule() {
  // Paired with the decrement in the destructor, so a module that is never destroyed leaves Alive
  // above zero.
  ++Alive;
  BackButtonAction = web::bbaWarnUser;
  BrowserOptions.DisableMouseRightClick = true;
  BrowserOptions.DisableChromeRefresh = true;
}

TDemoModule::~TDemoModule() { --Alive; }

TDemoModule& DemoModule() { return web::CurrentModuleAs<TDemoModule>(); }

TDemoDialog& DemoDialog() { return web::FormInstance<TDemoDialog>(); }

// Login
TDemoLoginForm::TDemoLoginForm() {
  OnCreate = [this] { UniLoginFormCreate(); };
  Button_Login.OnClick = [this] { Button_LoginClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };
}

void TDemoLoginForm::UniLoginFormCreate() {
  SetCaption("Sign in");
  Edit_User.SetFieldLabel("User");
  Password.SetFieldLabel("Password");
  Password.SetPasswordChar('*');
  Bottom_Panel.SetAlign(web::alBottom);
  Button_Login.SetCaption("Login");
  Button_Close.SetCaption("Close");
  SetDefaultButton(&Button_Login);
  SetCloseBox(false);
}

void TDemoLoginForm::Button_LoginClick() {
  // A wrong password shows a message with the user name and leaves the form open, because only the
  // success path sets a modal result.
  if (Password.Text() != "secret") {
    web::ShowMessage("Wrong password for <" + Edit_User.Text() + ">");
    return;
  }
  // Stored before the modal result is set, so that the main form's UniFormShow can read it.
  DemoModule().CurrentUserName = Edit_User.Text();
  SetModalResult(web::mrOk);
}

void TDemoLoginForm::Button_CloseClick() { Close(); }

// Dialog
TDemoDialog::TDemoDialog() {
  OnCreate = [this] { UniFormCreate(); };
  Button_OK.OnClick = [this] { SetModalResult(web::mrOk); };
  Button_Cancel.OnClick = [this] { SetModalResult(web::mrCancel); };
}

void TDemoDialog::UniFormCreate() {
  // Counts each run of OnCreate, that is, each creation of the dialog in this session.
  ++DemoModule().DialogOpenings;
  SetCaption("Enter a value");
  Edit_Value.SetFieldLabel("Value");
  // The hidden edit never appears on the page, yet the main form's dialog callback reads its text
  // back on OK.
  Edit_Secret.SetVisible(false);
  Edit_Secret.SetText("secret-id-42");
  Button_OK.SetCaption("OK");
  Button_Cancel.SetCaption("Cancel");
  SetDefaultButton(&Button_OK);
  SetWidth(360);
}

// Main page
TDemoMainForm::TDemoMainForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  // ClosedResult stays -1 until the form closes.
  OnClose = [this] { ClosedResult = ModalResult(); };
  OnScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };
  Button_Dialog.OnClick = [this] { Button_DialogClick(); };
  Button_Question.OnClick = [this] { Button_QuestionClick(); };
  Button_Upload.OnClick = [this] { FileUpload.Execute(); };
  // Nothing catches this here, so the exception leaves the handler to whatever calls OnClick.
  Button_Fail.OnClick = [] { throw std::runtime_error("The <load> failed"); };
  // The button is disabled in UniFormCreate, so DisabledClicks counts only clicks that reach the
  // handler anyway.
  Button_Disabled.OnClick = [this] { ++DisabledClicks; };
  Button_Close.OnClick = [this] { SetModalResult(web::mrCancel); };
  Tree.OnClick = [this] { TreeClick(); };
  Tree.OnDblClick = [this] { TreeDblClick(); };
  SearchTree.OnKeyUp = [this](int k, web::TShiftState s) { SearchTreeKeyUp(k, s); };
  Tab_Grid.OnBeforeFirstActivate = [this] { Tab_GridBeforeFirstActivate(); };
  Tab_Load.OnBeforeFirstActivate = [this] { Tab_LoadBeforeFirstActivate(); };
  LoadTimer.OnTimer = [this] { LoadTimerTimer(); };
  Grid.OnDrawCell = [this](int c, int r, web::TUniCellAttribs& a) { GridDrawCell(c, r, a); };
  Grid.OnDblClick = [this] { GridDblClick(); };
  FileUpload.OnCompleted = [this](web::TUniFileUpload* s, const web::TUploadedFile& f) { FileUploadCompleted(s, f); };
}

void TDemoMainForm::UniFormCreate() {
  Panel_Top.SetAlign(web::alTop);
  Panel_Top.SetColor(web::RGB(0xDF, 0xE8, 0xF6));
  PageControl.SetAlign(web::alClient);
  Text_UserName.SetFont({.Bold = true, .Size = 13});
  Button_Dialog.SetCaption("Dialog...");
  Button_Question.SetCaption("Question");
  Button_Upload.SetCaption("Upload...");
  Button_Fail.SetCaption("Fail");
  Button_Disabled.SetCaption("Disabled");
  Button_Disabled.SetEnabled(false);
  Button_Close.SetCaption("Exit");
  Tab_Tree.SetCaption("Tree");
  Tab_Grid.SetCaption("Grid");
  Tab_Load.SetCaption("Load");
  SearchTree.SetEmptyText("Search...");
  LoadTimer.SetInterval(50);
  LoadTimer.SetEnabled(false);
  FileUpload.SetTitle("Load file");
  FileUpload.SetMaxFileSize(1024 * 1024);
  // A small SVG icon per node kind.
  TreeImages.Add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><rect width=\"16\" height=\"16\" fill=\"#3a7\"/></svg>");
  TreeImages.Add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><circle cx=\"8\" cy=\"8\" r=\"7\" fill=\"#37a\"/></svg>");
  Tree.SetImages(&TreeImages);
  Grid.SetColCount(3);
  Grid.SetColWidths(0, 0);  // the record's id stays on the server
  Grid.SetColWidths(1, 160);
  Grid.SetColWidths(2, 80);
  Grid.SetColumnTitle(1, "Metric");
  Grid.SetColumnTitle(2, "Value");
  PageControl.SetActivePage(&Tab_Tree);
  // An empty filter keeps every company.
  FillTree({});
}

void TDemoMainForm::UniFormShow() { Text_UserName.SetCaption(DemoModule().CurrentUserName); }

void TDemoMainForm::UniFormScreenResize(int AWidth, int AHeight) {
  Text_Size.SetCaption(std::to_string(AWidth) + " x " + std::to_string(AHeight));
}

void TDemoMainForm::FillTree(const std::string& filter) {
  Tree.Items.Clear();
  // The angle brackets carry markup characters into tree captions, as other strings here do into
  // labels and grid cells.
  const struct { const char* name; int id; } companies[] = {{"Korvel <Holding>", 101}, {"Northwind", 102}};
  for (const auto& c : companies) {
    // Case-sensitive substring match on the company name only, and departments follow their
    // company; "North" keeps Northwind with both departments.
    if (!filter.empty() && std::string(c.name).find(filter) == std::string::npos) continue;
    auto* company = Tree.Items.Add(nullptr, c.name);
    company->SetImageIndex(0);
    // SelectedIndex holds a record number, not an image: the company's id (101), and for a
    // department id*10+k, so Northwind's second department is 1022.
    company->SetSelectedIndex(c.id);
    for (int k = 1; k <= 2; ++k) {
      auto* sub = Tree.Items.AddChild(company, std::string(c.name) + " / Department " + std::to_string(k));
      sub->SetImageIndex(1);
      sub->SetSelectedIndex(c.id * 10 + k);
      // Only department 1 of each company is enabled.
      sub->SetEnabled(k == 1);
    }
    company->SetExpanded(true);
  }
}

void TDemoMainForm::TreeClick() {
  if (auto* n = Tree.Selected()) Text_Node.SetCaption("Selected " + n->Text() + " #" + std::to_string(n->SelectedIndex()));
}

void TDemoMainForm::TreeDblClick() {
  if (auto* n = Tree.Selected()) Text_Node.SetCaption("Opened #" + std::to_string(n->SelectedIndex()));
}

void TDemoMainForm::SearchTreeKeyUp(int Key, web::TShiftState) {
  // Enter (13) applies the filter, and emptying the box refills the full tree on any key release.
  if (Key == 13 || SearchTree.Text().empty()) FillTree(SearchTree.Text());
}

void TDemoMainForm::Tab_GridBeforeFirstActivate() {
  ++GridFills;
  Grid.BeginUpdate();
  Grid.SetRowCount(4);
  for (int r = 0; r < 4; ++r) {
    // Column 0 has width 0 and holds ids 500 to 503; GridDblClick reads it back.
    Grid.SetCells(0, r, std::to_string(500 + r));
    Grid.SetCells(1, r, "Metric " + std::to_string(r + 1) + (r == 3 ? " <b>" : ""));
    Grid.SetCells(2, r, std::to_string((r + 1) * 10));
  }
  Grid.EndUpdate();
}

void TDemoMainForm::GridDrawCell(int ACol, int ARow, web::TUniCellAttribs& Attribs) {
  // Rows 1 and 3 are tinted, and cell (2,0), holding "10", is bold.
  if (ARow % 2 == 1) Attribs.Color = web::RGB(0xC8, 0xF0, 0xC8);
  if (ACol == 2 && ARow == 0) Attribs.Font.Bold = true;
}

void TDemoMainForm::GridDblClick() {
  const int r = Grid.Row();
  // Row() is the selected row, so a double-click on row 2 shows "Row 2 id 502".
  Text_Row.SetCaption("Row " + std::to_string(r) + " id " + Grid.Cells(0, r));
}

void TDemoMainForm::Tab_LoadBeforeFirstActivate() {
  // The mask stays until LoadTimerTimer runs, after the 50 ms interval set in UniFormCreate.
  ShowMask("Loading...");
  LoadTimer.SetEnabled(true);
}

void TDemoMainForm::LoadTimerTimer() {
  // Disabling the timer first makes it fire once, so each call of Tab_LoadBeforeFirstActivate adds
  // one to Loads.
  LoadTimer.SetEnabled(false);
  ++Loads;
  Text_Loaded.SetCaption("Loaded " + std::to_string(Loads));
  HideMask();
}

void TDemoMainForm::Button_DialogClick() {
  // Sender is the dialog and is cast back to read its edits; any result other than mrOk is shown
  // as its number.
  DemoDialog().ShowModal([this](web::TUniForm* Sender, web::TModalResult AResult) {
    auto* dialog = static_cast<TDemoDialog*>(Sender);
    Text_Result.SetCaption(AResult == web::mrOk ? "OK " + dialog->Edit_Value.Text() + " " + dialog->Edit_Secret.Text()
                                                : "Result " + std::to_string(AResult));
  });
}

void TDemoMainForm::Button_QuestionClick() {
  // Any answer other than mrYes is reported as No.
  web::MessageDlg("Delete the <record>?", web::mtConfirmation, web::mbYes | web::mbNo, [this](web::TModalResult r) {
    Text_Result.SetCaption(r == web::mrYes ? "Answer Yes" : "Answer No");
  });
}

void TDemoMainForm::FileUploadCompleted(web::TUniFileUpload*, const web::TUploadedFile& AStream) {
  // Reads the whole uploaded file from its server path. The sum multiplies by 31 and adds each
  // unsigned byte, wrapping on overflow; for "ab" that is 97*31+98 = 3105.
  std::ifstream in(AStream.Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  unsigned sum = 0;
  for (unsigned char c : bytes) sum = sum * 31 + c;
  Text_Result.SetCaption("Uploaded " + AStream.FileName + " " + std::to_string(bytes.size()) + " bytes sum " +
                         std::to_string(sum));
}

web::AppClasses DemoClasses() {
  web::AppClasses c;
  // A new module is made on every call, while both forms come from the session passed in.
  c.MainModule = [] { return std::unique_ptr<web::TUniGUIMainModule>(new TDemoModule()); };
  c.LoginForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TDemoLoginForm>(); };
  c.MainForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TDemoMainForm>(); };
  return c;
}
