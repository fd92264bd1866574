#include "pages/Main.h"

#include "core/session/LoginFrm.h"
#include "core/session/MainModule.h"
#include "core/session/MainPageCounters.h"
#include "core/settings/ServerSettings.h"
#include "metrics/ParametersUnit.h"
#include "pages/MessagesUnit.h"
#include "platform/web/Application.h"

namespace {

constexpr web::TColor TopBarColor = web::RGB(0xDF, 0xE8, 0xF6);

// Pictures of the counter buttons.
constexpr const char* ReminderIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="28" height="28" viewBox="0 0 24 24" fill="none" )"
    R"(stroke="#2f5d8a" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="4" )"
    R"(width="18" height="18" rx="2"/><path d="M16 2v4M8 2v4M3 10h18M8 15l2.5 2.5L16 13"/></svg>)";
constexpr const char* MessageIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="28" height="28" viewBox="0 0 24 24" fill="none" )"
    R"(stroke="#2f5d8a" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="2" y="5" )"
    R"(width="20" height="14" rx="2"/><path d="M2 7l10 7 10-7"/></svg>)";

// Contact kinds by ContactType: mobile, phone, e-mail, messenger, social network.
std::string ContactIcon(const char* shape) {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24" )"
                     R"(fill="none" stroke="#2f5d8a" stroke-width="2" stroke-linecap="round">)") +
         shape + "</svg>";
}
constexpr const char* ContactShapes[] = {
    R"(<rect x="7" y="2" width="10" height="20" rx="2"/><path d="M11 18h2"/>)",
    R"(<path d="M5 3h4l2 5-3 2a11 11 0 0 0 6 6l2-3 5 2v4a2 2 0 0 1-2 2A17 17 0 0 1 3 5a2 2 0 0 1 2-2z"/>)",
    R"(<rect x="2" y="5" width="20" height="14" rx="2"/><path d="M2 7l10 7 10-7"/>)",
    R"(<path d="M21 12a8 8 0 0 1-12 7l-5 1 1-4a8 8 0 1 1 16-4z"/>)",
    R"(<circle cx="12" cy="8" r="4"/><path d="M4 21a8 8 0 0 1 16 0"/>)"};

}  // namespace

TMainForm& MainForm() { return SessionForm<TMainForm>(); }

TMainForm::TMainForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this] { UniFormClose(); };
  OnScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };

  Tab_Assignments.OnBeforeFirstActivate = [this] { Tab_AssignmentsBeforeFirstActivate(); };
  Tab_MyFunctions.OnBeforeFirstActivate = [this] { Tab_MyFunctionsBeforeFirstActivate(); };
  Tab_MyDocuments.OnBeforeFirstActivate = [this] { Tab_MyDocumentsBeforeFirstActivate(); };
  Tab_Reports.OnBeforeFirstActivate = [this] { Tab_ReportsBeforeFirstActivate(); };
  LoadPersonalTimer.OnTimer = [this] { LoadPersonalTimerTimer(); };
  LoadAssignmentsTimer.OnTimer = [this] { LoadAssignmentsTimerTimer(); };
  LoadFunctionsTimer.OnTimer = [this] { LoadFunctionsTimerTimer(); };
  LoadDocumentsTimer.OnTimer = [this] { LoadDocumentsTimerTimer(); };
  MessagesTimer.OnTimer = [this] { MessagesTimerTimer(); };
  MetricRemindersTimer.OnTimer = [this] { MetricRemindersTimerTimer(); };
  Button_MessagesBig.OnClick = [this] { Button_MessagesBigClick(); };
  Button_MessagesSmall.OnClick = [this] { Button_MessagesBigClick(); };
  Button_TriggersBig.OnClick = [this] { Button_TriggersBigClick(); };
  Button_TriggersSmall.OnClick = [this] { Button_TriggersBigClick(); };
  Button_Help.OnClick = [this] { Button_HelpClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };

  PortalUserName.OnChange = [this] { PortalUserNameChange(); };
  Button_Save.OnClick = [this] { Button_SaveClick(); };
  Button_ChangePassword.OnClick = [this] { Button_ChangePasswordClick(); };
  Button_SelectWorker.OnClick = [this] { Button_SelectWorkerClick(); };
  Button_ChangePhoto.OnClick = [this] { Button_ChangePhotoClick(); };
  FileUpload.OnCompleted = [this](web::TUniFileUpload* s, const web::TUploadedFile& f) { FileUploadCompleted(s, f); };
  ContactsList.OnClick = [this] { ContactsListClick(); };
  ContactsList.OnDblClick = [this] { ContactsListDblClick(); };
  Button_AddContact.OnClick = [this] { Button_AddContactClick(); };
  Button_DeleteContact.OnClick = [this] { Button_DeleteContactClick(); };
  SetUpFunctionsTab();
  SetUpAssignmentsTab();
  SetUpDocumentsTab();

  // Layout.
  Panel_Top.SetAlign(web::alTop);
  Panel_Top.SetHeight(70);
  Panel_Top.SetColor(TopBarColor);
  Panel_User.SetAlign(web::alClient);
  Panel_User.SetColor(web::clWhite);
  UserImage.SetWidth(64);
  UserImage.SetHeight(64);
  UserImage.SetAlign(web::alLeft);
  Panel_UserText.SetAlign(web::alClient);
  for (web::TUniLabel* l : {&Text_UserName, &Text_UserWorkerLink, &Text_UserPostLink}) l->SetAlign(web::alTop);
  web::TUniFont nameFont;
  nameFont.Bold = true;
  nameFont.Size = 13;
  Text_UserName.SetFont(nameFont);
  Panel_SmallButtons.SetAlign(web::alRight);
  Panel_SmallButtons.SetWidth(84);
  Panel_BigButtons.SetAlign(web::alRight);
  Panel_BigButtons.SetWidth(224);
  // The small buttons show only in the narrow layout, whose bar is 35 pixels high.
  for (web::TUniButton* b : {&Button_TriggersSmall, &Button_MessagesSmall}) {
    b->SetWidth(40);
    b->SetHeight(33);
    b->SetAlign(web::alLeft);
  }
  for (web::TUniButton* b : {&Button_TriggersBig, &Button_MessagesBig}) {
    b->SetWidth(110);
    b->SetHeight(66);
    b->SetAlign(web::alLeft);
  }
  auto smaller = [](std::string svg) {
    for (const char* size : {"width=\"28\"", "height=\"28\""}) {
      const auto at = svg.find(size);
      svg.replace(at + std::string(size).find('2'), 2, "16");
    }
    return svg;
  };
  Button_TriggersBig.SetPicture(ReminderIcon);
  Button_MessagesBig.SetPicture(MessageIcon);
  Button_TriggersSmall.SetPicture(smaller(ReminderIcon));
  Button_MessagesSmall.SetPicture(smaller(MessageIcon));
  Panel_Exit.SetAlign(web::alRight);
  Panel_Exit.SetWidth(97);
  for (web::TUniButton* b : {&Button_Close, &Button_Help}) {
    b->SetWidth(87);
    b->SetHeight(25);
  }
  // Until the browser reports its width neither button panel shows.
  for (web::TUniControl* c : std::initializer_list<web::TUniControl*>{
           &Panel_SmallButtons, &Panel_BigButtons, &Button_TriggersSmall, &Button_MessagesSmall,
           &Button_TriggersBig, &Button_MessagesBig})
    c->SetVisible(false);
  PageControl.SetAlign(web::alClient);

  Panel_Photo.SetAlign(web::alLeft);
  Panel_Photo.SetWidth(150);
  BigUserImage.SetWidth(128);
  BigUserImage.SetHeight(128);
  Panel_Account.SetAlign(web::alTop);
  Panel_Contacts.SetAlign(web::alClient);
  Panel_ContactsToolBar.SetAlign(web::alTop);
  ContactsList.SetAlign(web::alClient);
  for (const char* shape : ContactShapes) ContactsImagesList.Add(ContactIcon(shape));
  ContactsList.SetImages(&ContactsImagesList);
  UserPassword.SetPasswordChar('*');
  UserPassword.SetReadOnly(true);
  UserPassword.SetEnabled(false);
  WorkerName.SetReadOnly(true);
  WorkerId.SetVisible(false);
  Text_ContactsWarning.SetFont(web::TUniFont{.Bold = true, .Color = web::clRed});
  Text_NotSaved.SetFont(web::TUniFont{.Color = web::clRed});
  Text_Saved.SetFont(web::TUniFont{.Color = web::clGreen});
  FileUpload.SetFilter("image/*");

  PanelLeft.SetAlign(web::alLeft);
  PanelLeft.SetWidth(170);
  PanelLeft.SetCollapsible(true);
  for (web::TUniPanel* p : {&Panel_Companies, &Panel_Competencies, &Panel_Documents, &Panel_Environments,
                            &Panel_Functions, &Panel_Infos, &Panel_Interactions, &Panel_Movements, &Panel_NoLink,
                            &Panel_OrgCharts, &Panel_PersonalQualities, &Panel_Posts, &Panel_ProcessesTree,
                            &Panel_Professions, &Panel_Resources, &Panel_ResponsibleGroups, &Panel_Roles,
                            &Panel_Soft, &Panel_Subdivisions, &Panel_Subjects, &Panel_UserReference,
                            &Panel_Workers}) {
    p->SetAlign(web::alClient);
    p->SetVisible(false);
  }
  CompaniesList.SetColCount(2);
  NoLinkList.SetColCount(2);
  SubdivisionsList.SetColCount(3);
  WorkersList.SetColCount(5);
  for (web::TUniStringGrid* g : {&CompaniesList, &NoLinkList, &SubdivisionsList, &WorkersList}) g->SetColWidths(0, 0);
  SetUpReportsTab();

  MessagesTimer.SetInterval(30000);
  MetricRemindersTimer.SetInterval(60000);
  for (web::TUniTimer* t : {&LoadPersonalTimer, &LoadAssignmentsTimer, &LoadFunctionsTimer, &LoadDocumentsTimer})
    t->SetInterval(50);
}

void TMainForm::UniFormCreate() {
  TUniMainModule& m = CurrentMainModule();
  SetCaption(GetSession().App().Options().Title);
  SubdivisionsListFilter.clear();
  PrivateDocCategories.clear();
  PageControl.SetActivePage(&Tab_Personal);
  PortalUserName.SetText("");
  UserPassword.SetText("");
  WorkerName.SetText("");
  WorkerId.SetText("-1");
  helpUrl_ = ReadServerSettings(m.StartPath).Settings.HelpURL;
  ApplyCaptions();
}

void TMainForm::UniFormShow() {
  for (web::TUniEdit* e : {&SearchFunctions, &SearchDocuments, &SearchProcesses, &SearchDocuments2, &SearchOrgCharts,
                           &SearchFunctions2, &SearchPost})
    e->SetText("");
  Text_NotSaved.SetVisible(false);
  Text_Saved.SetVisible(false);
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadPersonalTimer.SetEnabled(true);
  MessagesTimer.SetEnabled(true);
  MetricRemindersTimer.SetEnabled(true);
  // The counters count once now, as a tick does: the first tick is 30 and 60 s away.
  MessagesTimerTimer();
  MetricRemindersTimerTimer();
}

void TMainForm::UniFormClose() {
  MessagesTimer.SetEnabled(false);
  MetricRemindersTimer.SetEnabled(false);
  SubdivisionsListFilter.clear();
  PrivateDocCategories.clear();
}

void TMainForm::UniFormScreenResize(int AWidth, int /*AHeight*/) {
  for (web::TUniControl* c : std::initializer_list<web::TUniControl*>{
           &Button_TriggersSmall, &Button_MessagesSmall, &Button_TriggersBig, &Button_MessagesBig,
           &Panel_BigButtons, &Panel_SmallButtons})
    c->SetVisible(false);
  const bool wide = AWidth >= 600;
  for (web::TUniControl* c :
       std::initializer_list<web::TUniControl*>{&UserImage, &Text_UserWorkerLink, &Text_UserPostLink, &Button_Help})
    c->SetVisible(wide);
  Panel_Exit.SetWidth(wide ? 97 : 80);
  Button_Close.SetWidth(wide ? 87 : 76);
  Panel_Top.SetHeight(wide ? 70 : 35);
  web::TUniPanel& buttons = wide ? Panel_BigButtons : Panel_SmallButtons;
  buttons.SetVisible(true);
  (wide ? Button_TriggersBig : Button_TriggersSmall).SetVisible(true);
  (wide ? Button_MessagesBig : Button_MessagesSmall).SetVisible(true);
  Panel_MyDocumentsToolBar.SetVisible(wide);
}

void TMainForm::Tab_AssignmentsBeforeFirstActivate() {
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadAssignmentsTimer.SetEnabled(true);
}

void TMainForm::Tab_MyFunctionsBeforeFirstActivate() {
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadFunctionsTimer.SetEnabled(true);
}

void TMainForm::Tab_MyDocumentsBeforeFirstActivate() {
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadDocumentsTimer.SetEnabled(true);
}

void TMainForm::Tab_ReportsBeforeFirstActivate() { Button_ReReadReferencesClick(); }

void TMainForm::LoadPersonalTimerTimer() {
  LoadPersonalTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  LoadPersonalData();
}

void TMainForm::LoadAssignmentsTimerTimer() {
  LoadAssignmentsTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  LoadAssignmentsData();
}

void TMainForm::LoadFunctionsTimerTimer() {
  LoadFunctionsTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  LoadFunctionsData();
}

void TMainForm::LoadDocumentsTimerTimer() {
  LoadDocumentsTimer.SetEnabled(false);
  web::MaskGuard guard(*this);
  LoadDocumentsData();
}

void TMainForm::MessagesTimerTimer() {
  TUniMainModule& m = CurrentMainModule();
  if (!m.UniConnection.IsOpen()) return;
  const TSessionDatabase db = m.Database();
  StampHeartbeat(db, m.CurrentUserId, m.GetCurrentDateTime());
  const int count = CountUnreadMessages(db, m.CurrentUserId, datetime::DateOf(m.MachineClock().Now()));
  Button_MessagesBig.SetCaption(m.Lng_Messages + " [" + std::to_string(count) + "]");
  Button_MessagesSmall.SetCaption(std::to_string(count));
}

void TMainForm::MetricRemindersTimerTimer() {
  TUniMainModule& m = CurrentMainModule();
  if (!m.UniConnection.IsOpen()) return;
  const int count = CountDueMetricValues(m.MetricValues(), m.CurrentUserId, m.GetCurrentDateTime());
  Button_TriggersBig.SetCaption(m.Lng_Reminders + " [" + std::to_string(count) + "]");
  Button_TriggersSmall.SetCaption(std::to_string(count));
}

void TMainForm::Button_MessagesBigClick() {
  MessagesForm().ShowModal();
}

void TMainForm::Button_TriggersBigClick() {
  ParametersForm().ShowModal();
}

void TMainForm::Button_HelpClick() { GetSession().OpenWindow(helpUrl_); }

void TMainForm::Button_CloseClick() {
  ForgetRememberedSignIn();
  SetModalResult(web::mrCancel);
}
