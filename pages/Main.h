#pragma once
// The main page: the top bar with the signed-in user's card and the two counters, and the tab set. Every control
// of the page is declared here, tab by tab; each tab's logic lives in a file of its own (MainPersonal.cpp, ...).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/reports/CategoryTrees.h"
#include "core/trees/ViewCaches.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/FileUpload.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"
#include "platform/web/StringGrid.h"
#include "platform/web/TreeView.h"

class TPersonalAccount;

// One search tool bar: the edit, its button and the exact-match check box (on the bar, or on a panel of its own).
struct TSearchBar {
  TSearchBar(web::TUniContainer* parent, const std::string& edit, const std::string& button, const std::string& strict)
      : TSearchBar(parent, edit, button, parent, strict) {}
  TSearchBar(web::TUniContainer* parent, const std::string& edit, const std::string& button,
             web::TUniContainer* strictParent, const std::string& strict)
      : Edit(parent, edit), Button(parent, button), Strict(strictParent, strict) {}
  web::TUniEdit Edit;
  web::TUniButton Button;
  web::TUniCheckBox Strict;
};

class TMainForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "MainForm";
  TMainForm();

  // Top bar.
  web::TUniPanel Panel_Top{this, "Panel_Top"};
  web::TUniPanel Panel_User{&Panel_Top, "Panel_User"};
  web::TUniImage UserImage{&Panel_User, "UserImage"};
  web::TUniPanel Panel_UserText{&Panel_User, "Panel_UserText"};  // the three texts stacked right of the photo
  web::TUniLabel Text_UserName{&Panel_UserText, "Text_UserName"};
  web::TUniLabel Text_UserWorkerLink{&Panel_UserText, "Text_UserWorkerLink"};
  web::TUniLabel Text_UserPostLink{&Panel_UserText, "Text_UserPostLink"};
  web::TUniPanel Panel_SmallButtons{&Panel_Top, "Panel_SmallButtons"};
  web::TUniButton Button_TriggersSmall{&Panel_SmallButtons, "Button_TriggersSmall"};
  web::TUniButton Button_MessagesSmall{&Panel_SmallButtons, "Button_MessagesSmall"};
  web::TUniPanel Panel_BigButtons{&Panel_Top, "Panel_BigButtons"};
  web::TUniButton Button_TriggersBig{&Panel_BigButtons, "Button_TriggersBig"};
  web::TUniButton Button_MessagesBig{&Panel_BigButtons, "Button_MessagesBig"};
  web::TUniPanel Panel_Exit{&Panel_Top, "Panel_Exit"};
  web::TUniButton Button_Close{&Panel_Exit, "Button_Close"};
  web::TUniButton Button_Help{&Panel_Exit, "Button_Help"};

  web::TUniPageControl PageControl{this, "PageControl"};

  // Personal tab.
  web::TUniTabSheet Tab_Personal{&PageControl, "Tab_Personal"};
  web::TUniPanel Panel_Photo{&Tab_Personal, "Panel_Photo"};
  web::TUniImage BigUserImage{&Panel_Photo, "BigUserImage"};
  web::TUniButton Button_ChangePhoto{&Panel_Photo, "Button_ChangePhoto"};
  web::TUniPanel Panel_Account{&Tab_Personal, "Panel_Account"};
  web::TUniEdit PortalUserName{&Panel_Account, "PortalUserName"};
  web::TUniEdit UserPassword{&Panel_Account, "UserPassword"};
  web::TUniButton Button_ChangePassword{&Panel_Account, "Button_ChangePassword"};
  web::TUniEdit WorkerName{&Panel_Account, "WorkerName"};
  web::TUniButton Button_SelectWorker{&Panel_Account, "Button_SelectWorker"};
  web::TUniEdit WorkerId{&Panel_Account, "WorkerId"};  // hidden: the pending worker's Id, server state only
  web::TUniButton Button_Save{&Panel_Account, "Button_Save"};
  web::TUniLabel Text_NotSaved{&Panel_Account, "Text_NotSaved"};
  web::TUniLabel Text_Saved{&Panel_Account, "Text_Saved"};
  web::TUniPanel Panel_Contacts{&Tab_Personal, "Panel_Contacts"};
  web::TUniPanel Panel_ContactsToolBar{&Panel_Contacts, "Panel_ContactsToolBar"};
  web::TUniLabel Text_ContactsInfo{&Panel_ContactsToolBar, "Text_ContactsInfo"};
  web::TUniButton Button_AddContact{&Panel_ContactsToolBar, "Button_AddContact"};
  web::TUniButton Button_DeleteContact{&Panel_ContactsToolBar, "Button_DeleteContact"};
  web::TUniLabel Text_ContactsWarning{&Panel_ContactsToolBar, "Text_ContactsWarning"};
  web::TUniTreeView ContactsList{&Panel_Contacts, "ContactsList"};

  // Assignments tab.
  web::TUniTabSheet Tab_Assignments{&PageControl, "Tab_Assignments"};
  web::TUniPanel Panel_MyAssignmentsToolBar{&Tab_Assignments, "Panel_MyAssignmentsToolBar"};
  web::TUniButton Button_ReReadMyAssignments{&Panel_MyAssignmentsToolBar, "Button_ReReadMyAssignments"};
  web::TUniTreeView AssignmentsList{&Tab_Assignments, "AssignmentsList"};

  // Own processes and functions.
  web::TUniTabSheet Tab_MyFunctions{&PageControl, "Tab_MyFunctions"};
  web::TUniPanel Panel_MyFunctionsToolBar{&Tab_MyFunctions, "Panel_MyFunctionsToolBar"};
  web::TUniButton Button_ReReadMyFunctions{&Panel_MyFunctionsToolBar, "Button_ReReadMyFunctions"};
  web::TUniPanel Panel_SearchProcesses{&Tab_MyFunctions, "Panel_SearchProcesses"};  // shown while searching
  TSearchBar SearchFunctionsBar{&Panel_MyFunctionsToolBar, "SearchFunctions", "Button_SearchFunctions",
                                &Panel_SearchProcesses, "CheckBox_SearchFunctionsStrict"};
  web::TUniCheckBox CheckBox_SearchInFunctions2{&Panel_SearchProcesses, "CheckBox_SearchInFunctions2"};
  web::TUniCheckBox& CheckBox_SearchFunctionsStrict = SearchFunctionsBar.Strict;
  web::TUniTreeView MyFunctionsTree{&Tab_MyFunctions, "MyFunctionsTree"};

  // Own documents.
  web::TUniTabSheet Tab_MyDocuments{&PageControl, "Tab_MyDocuments"};
  web::TUniPanel Panel_MyDocumentsToolBar{&Tab_MyDocuments, "Panel_MyDocumentsToolBar"};
  web::TUniButton Button_ReReadMyDocuments{&Panel_MyDocumentsToolBar, "Button_ReReadMyDocuments"};
  web::TUniPanel Panel_SearchDocs{&Tab_MyDocuments, "Panel_SearchDocs"};  // shown while searching
  TSearchBar SearchDocumentsBar{&Panel_MyDocumentsToolBar, "SearchDocuments", "Button_SearchDocuments",
                                &Panel_SearchDocs, "CheckBox_SearchDocumentsStrict"};
  web::TUniCheckBox& CheckBox_SearchDocumentsStrict = SearchDocumentsBar.Strict;
  web::TUniTreeView MyDocumentsTree{&Tab_MyDocuments, "MyDocumentsTree"};

  // Reports navigator with its reference panels (MainReports.cpp, MainReferencePanels.cpp).
  web::TUniTabSheet Tab_Reports{&PageControl, "Tab_Reports"};
  web::TUniPanel PanelLeft{&Tab_Reports, "PanelLeft"};
  web::TUniPanel Panel_ReferencesToolBar{&PanelLeft, "Panel_ReferencesToolBar"};
  web::TUniButton Button_ReReadReferences{&Panel_ReferencesToolBar, "Button_ReReadReferences"};
  web::TUniTreeView TemplatesTree{&PanelLeft, "TemplatesTree"};
  web::TUniPanel PanelRight{&Tab_Reports, "PanelRight"};
  web::TUniPanel Panel_Companies{&PanelRight, "Panel_Companies"};
  web::TUniStringGrid CompaniesList{&Panel_Companies, "CompaniesList"};
  web::TUniPanel Panel_Competencies{&PanelRight, "Panel_Competencies"};
  web::TUniTreeView CompetenciesTree{&Panel_Competencies, "CompetenciesTree"};
  web::TUniPanel Panel_Documents{&PanelRight, "Panel_Documents"};
  web::TUniPanel Panel_DocumentsToolBar{&Panel_Documents, "Panel_DocumentsToolBar"};
  web::TUniButton Button_ReReadDocuments{&Panel_DocumentsToolBar, "Button_ReReadDocuments"};
  TSearchBar SearchDocuments2Bar{&Panel_DocumentsToolBar, "SearchDocuments2", "Button_SearchDocuments2",
                                 "CheckBox_SearchDocuments2Strict"};
  web::TUniTreeView DocumentsTree{&Panel_Documents, "DocumentsTree"};
  web::TUniPanel Panel_Environments{&PanelRight, "Panel_Environments"};
  web::TUniTreeView EnvironmentsTree{&Panel_Environments, "EnvironmentsTree"};
  web::TUniPanel Panel_Functions{&PanelRight, "Panel_Functions"};
  web::TUniPanel Panel_FunctionsToolBar{&Panel_Functions, "Panel_FunctionsToolBar"};
  web::TUniButton Button_ReReadFunctions{&Panel_FunctionsToolBar, "Button_ReReadFunctions"};
  TSearchBar SearchFunctions2Bar{&Panel_FunctionsToolBar, "SearchFunctions2", "Button_SearchFunctions2",
                                 "CheckBox_SearchFunctions2Strict"};
  web::TUniTreeView FunctionsTree{&Panel_Functions, "FunctionsTree"};
  web::TUniPanel Panel_Infos{&PanelRight, "Panel_Infos"};
  web::TUniTreeView InfosTree{&Panel_Infos, "InfosTree"};
  web::TUniPanel Panel_Interactions{&PanelRight, "Panel_Interactions"};
  web::TUniTreeView InteractionsTree{&Panel_Interactions, "InteractionsTree"};
  web::TUniPanel Panel_Movements{&PanelRight, "Panel_Movements"};
  web::TUniTreeView MovementsTree{&Panel_Movements, "MovementsTree"};
  web::TUniPanel Panel_NoLink{&PanelRight, "Panel_NoLink"};
  web::TUniStringGrid NoLinkList{&Panel_NoLink, "NoLinkList"};
  web::TUniPanel Panel_OrgCharts{&PanelRight, "Panel_OrgCharts"};
  web::TUniPanel Panel_OrgChartsToolBar{&Panel_OrgCharts, "Panel_OrgChartsToolBar"};
  web::TUniButton Button_ReReadOrgCharts{&Panel_OrgChartsToolBar, "Button_ReReadOrgCharts"};
  TSearchBar SearchOrgChartsBar{&Panel_OrgChartsToolBar, "SearchOrgCharts", "Button_SearchOrgCharts",
                                "CheckBox_SearchOrgChartsStrict"};
  web::TUniTreeView OrgChartsTree{&Panel_OrgCharts, "OrgChartsTree"};
  web::TUniPanel Panel_PersonalQualities{&PanelRight, "Panel_PersonalQualities"};
  web::TUniTreeView PersonalQualitiesTree{&Panel_PersonalQualities, "PersonalQualitiesTree"};
  web::TUniPanel Panel_Posts{&PanelRight, "Panel_Posts"};
  web::TUniPanel Panel_PostsToolBar{&Panel_Posts, "Panel_PostsToolBar"};
  web::TUniButton Button_ReReadPosts{&Panel_PostsToolBar, "Button_ReReadPosts"};
  TSearchBar SearchPostBar{&Panel_PostsToolBar, "SearchPost", "Button_SearchPost", "CheckBox_SearchPostStrict"};
  web::TUniTreeView PostsTree{&Panel_Posts, "PostsTree"};
  web::TUniPanel Panel_ProcessesTree{&PanelRight, "Panel_ProcessesTree"};
  web::TUniPanel Panel_ProcessesToolBar{&Panel_ProcessesTree, "Panel_ProcessesToolBar"};
  web::TUniButton Button_ReReadProcessesTree{&Panel_ProcessesToolBar, "Button_ReReadProcessesTree"};
  TSearchBar SearchProcessesBar{&Panel_ProcessesToolBar, "SearchProcesses", "Button_SearchProcesses",
                                "CheckBox_SearchProcessesStrict"};
  web::TUniCheckBox Checkbox_SearchInFunctions{&Panel_ProcessesToolBar, "Checkbox_SearchInFunctions"};
  web::TUniTreeView ProcessesTree{&Panel_ProcessesTree, "ProcessesTree"};
  web::TUniPanel Panel_Professions{&PanelRight, "Panel_Professions"};
  web::TUniTreeView ProfessionsTree{&Panel_Professions, "ProfessionsTree"};
  web::TUniPanel Panel_Resources{&PanelRight, "Panel_Resources"};
  web::TUniTreeView ResourcesTree{&Panel_Resources, "ResourcesTree"};
  web::TUniPanel Panel_ResponsibleGroups{&PanelRight, "Panel_ResponsibleGroups"};
  web::TUniTreeView ResponsibleGroupsTree{&Panel_ResponsibleGroups, "ResponsibleGroupsTree"};
  web::TUniPanel Panel_Roles{&PanelRight, "Panel_Roles"};
  web::TUniTreeView RolesTree{&Panel_Roles, "RolesTree"};
  web::TUniPanel Panel_Soft{&PanelRight, "Panel_Soft"};
  web::TUniTreeView SoftTree{&Panel_Soft, "SoftTree"};
  web::TUniPanel Panel_Subdivisions{&PanelRight, "Panel_Subdivisions"};
  web::TUniStringGrid SubdivisionsList{&Panel_Subdivisions, "SubdivisionsList"};
  web::TUniPanel Panel_Subjects{&PanelRight, "Panel_Subjects"};
  web::TUniTreeView SubjectsTree{&Panel_Subjects, "SubjectsTree"};
  web::TUniPanel Panel_UserReference{&PanelRight, "Panel_UserReference"};
  web::TUniTreeView UserReferenceTree{&Panel_UserReference, "UserReferenceTree"};
  web::TUniPanel Panel_Workers{&PanelRight, "Panel_Workers"};
  web::TUniPanel Panel_WorkersToolBar{&Panel_Workers, "Panel_WorkersToolBar"};
  web::TUniComboBox Box_Subdivisions{&Panel_WorkersToolBar, "Box_Subdivisions"};
  web::TUniStringGrid WorkersList{&Panel_Workers, "WorkersList"};

  // The search edits by their own names, as the page's handlers use them.
  web::TUniEdit& SearchFunctions = SearchFunctionsBar.Edit;
  web::TUniEdit& SearchDocuments = SearchDocumentsBar.Edit;
  web::TUniEdit& SearchProcesses = SearchProcessesBar.Edit;
  web::TUniEdit& SearchDocuments2 = SearchDocuments2Bar.Edit;
  web::TUniEdit& SearchOrgCharts = SearchOrgChartsBar.Edit;
  web::TUniEdit& SearchFunctions2 = SearchFunctions2Bar.Edit;
  web::TUniEdit& SearchPost = SearchPostBar.Edit;

  // Non-visual members.
  web::TUniTimer MessagesTimer{this, "MessagesTimer"};
  web::TUniTimer MetricRemindersTimer{this, "MetricRemindersTimer"};
  web::TUniTimer LoadPersonalTimer{this, "LoadPersonalTimer"};
  web::TUniTimer LoadAssignmentsTimer{this, "LoadAssignmentsTimer"};
  web::TUniTimer LoadFunctionsTimer{this, "LoadFunctionsTimer"};
  web::TUniTimer LoadDocumentsTimer{this, "LoadDocumentsTimer"};
  web::TUniImageList TemplatesTreeImages{this, "TemplatesTreeImages"};
  web::TUniImageList PostsImages{this, "PostsImages"};
  web::TUniImageList ContactsImagesList{this, "ContactsImagesList"};
  web::TUniFileUpload FileUpload{this, "FileUpload"};

  // Ids behind the worker panel's subdivision filter and the documents tab's collected categories.
  std::vector<std::string> SubdivisionsListFilter;
  std::vector<std::string> PrivateDocCategories;

  // The help page's address ([Settings] HelpURL), read at creation.
  const std::string& HelpUrl() const { return helpUrl_; }
  // The pending password in its stored form; empty means none. Never sent to the browser.
  const std::string& PendingPassword() const { return pendingPassword_; }

  // Page handlers (public so that the tab files and the tests reach them as the page declares them).
  void UniFormCreate();
  void UniFormShow();
  void UniFormClose();
  void UniFormScreenResize(int AWidth, int AHeight);
  void Tab_AssignmentsBeforeFirstActivate();
  void Tab_MyFunctionsBeforeFirstActivate();
  void Tab_MyDocumentsBeforeFirstActivate();
  void Tab_ReportsBeforeFirstActivate();
  void LoadPersonalTimerTimer();
  void LoadAssignmentsTimerTimer();
  void LoadFunctionsTimerTimer();
  void LoadDocumentsTimerTimer();
  void MessagesTimerTimer();
  void MetricRemindersTimerTimer();
  void Button_MessagesBigClick();
  void Button_TriggersBigClick();
  void Button_HelpClick();
  void Button_CloseClick();

  // Personal tab (MainPersonal.cpp).
  void LoadPersonalData();
  void PortalUserNameChange();
  void Button_SaveClick();
  void Button_ChangePasswordClick();
  void CallBack2(web::TUniForm* Sender, web::TModalResult Res);
  void Button_SelectWorkerClick();
  void CallBack3(web::TUniForm* Sender, web::TModalResult Res);
  void Button_ChangePhotoClick();
  void FileUploadCompleted(web::TUniFileUpload* Sender, const web::TUploadedFile& AStream);
  void LoadContacts();
  void ContactsListClick();
  void ContactsListDblClick();
  void Button_AddContactClick();
  void CallBack4(web::TUniForm* Sender, web::TModalResult Res);
  void Button_DeleteContactClick();
  void CallBack1(web::TModalResult Res);

  // Functions tab (MainFunctions.cpp).
  void LoadFunctionsData();
  void Button_ReReadMyFunctionsClick();
  void SearchFunctionsChange();
  void SearchFunctionsKeyUp(int Key, web::TShiftState Shift);
  void MyFunctionsTreeDblClick();
  // The card a node of MyFunctionsTree opens, if any.
  struct TFunctionsTreeCard {
    enum class TKind { Function, Process, Category } Kind;
    int Id;
  };
  std::optional<TFunctionsTreeCard> FunctionsTreeCardOf(const web::TUniTreeNode& node) const;

  // Assignments tab (MainAssignments.cpp).
  void LoadAssignmentsData();
  void Button_ReReadMyAssignmentsClick();
  void AssignmentsListDblClick();
  // What the reports menu is opened with for a node of AssignmentsList, if anything.
  struct TReportsMenuInputs {
    std::string ElementName, TemplateObject, ElementId;
  };
  std::optional<TReportsMenuInputs> ReportsMenuInputsOf(const web::TUniTreeNode& node) const;

  // Documents tab (MainDocuments.cpp).
  void LoadDocumentsData();
  void Button_ReReadMyDocumentsClick();
  void SearchDocumentsChange();
  void SearchDocumentsKeyUp(int Key, web::TShiftState Shift);
  void MyDocumentsTreeDblClick();
  // The document whose card a node of MyDocumentsTree opens: a document node the user may still see.
  std::optional<int> DocumentCardOf(const web::TUniTreeNode& node) const;
  // This user's view cache file of a tab, in this language (the functions tab uses it too).
  std::filesystem::path ViewCacheFileOf(TViewCacheKind kind) const;

  // Reports tab: the menu and the switch between the panels (MainReports.cpp), the category-tree panels
  // (MainReferencePanels.cpp), the org-structure, role, worker and no-element panels (MainOrgPanels.cpp), the
  // process panels (MainProcessPanels.cpp).
  void Button_ReReadReferencesClick();
  void TemplatesTreeClick();
  void FillSubdivisionsFilter();
  void Button_ReReadNoLinkListClick();
  void Button_ReReadPostsClick();
  void Button_ReReadSubdivisionsClick();
  void Button_ReReadCompaniesClick();
  void Button_ReReadWorkersClick();
  void Button_ReReadRolesClick();
  void Button_ReReadProcessesTreeClick();
  void Button_ReReadFunctionsClick();
  void Button_ReReadDocumentsClick();
  void Button_ReReadSubjectsClick();
  void Button_ReReadSoftClick();
  void Button_ReReadResourcesClick();
  void Button_ReReadCompetenciesClick();
  void Button_ReReadProfessionsClick();
  void Button_ReReadPersonalQualitiesClick();
  void Button_ReReadInfosClick();
  void Button_ReReadEnvironmentsClick();
  void Button_ReReadResponsibleGroupsClick();
  void Button_ReReadInteractionsClick();
  void Button_ReReadMovementsClick();
  void Button_ReReadOrgChartsClick();
  void Button_ReReadUserReferenceClick();
  void SearchDocuments2KeyUp(int Key, web::TShiftState Shift);
  void SearchOrgChartsKeyUp(int Key, web::TShiftState Shift);
  void SearchPostKeyUp(int Key, web::TShiftState Shift);
  void SearchProcessesKeyUp(int Key, web::TShiftState Shift);
  void SearchFunctions2KeyUp(int Key, web::TShiftState Shift);
  void Box_SubdivisionsChange();
  // Report launch from the panels (MainReportLaunch.cpp).
  void PostsTreeDblClick();
  void SubdivisionsListDblClick();
  void CompaniesListDblClick();
  void WorkersListDblClick();
  void DocumentsTreeClick();
  void SubjectsTreeClick();
  void SoftTreeClick();
  void ResourcesTreeClick();
  void RolesTreeDblClick();
  void ProcessesTreeDblClick();
  void CompetenciesTreeDblClick();
  void ProfessionsTreeDblClick();
  void PersonalQualitiesTreeDblClick();
  void InfosTreeDblClick();
  void EnvironmentsTreeDblClick();
  void ResponsibleGroupsTreeDblClick();
  void InteractionsTreeDblClick();
  void MovementsTreeDblClick();
  void OrgChartsTreeDblClick();
  void FunctionsTreeDblClick();
  void UserReferenceTreeDblClick();
  void NoLinkListDblClick();

 private:
  void ApplyCaptions();                 // MainCaptions.cpp
  void SetUpReportsTab();               // MainReports.cpp
  void LoadCategoryPanel(TCategoryTreeKind kind);  // MainReferencePanels.cpp
  void SetUpReportLaunches();           // MainReportLaunch.cpp
  void LaunchFromPanel(int row);
  void SetUpFunctionsTab();             // MainFunctions.cpp
  void SetUpAssignmentsTab();           // MainAssignments.cpp
  void SetUpDocumentsTab();             // MainDocuments.cpp
  void OpenFunctionsTreeCard(const TFunctionsTreeCard& card);
  void OpenReportsMenu(const TReportsMenuInputs& inputs);
  void ShowNotSaved();
  void ReloadPersonal();
  int PendingWorkerId() const;
  // The view caches hold the tree of the worker the user has stored: a pick not yet saved builds without them.
  bool BuildsForStoredWorker() const { return PendingWorkerId() == storedWorkerId_; }
  void ShowPersonalDefaults();
  void ShowLinkedWorkers(const TPersonalAccount& account);
  void SaveNameAndPassword(const TPersonalAccount& account);
  void LinkPendingWorker(const TPersonalAccount& account);

  std::string helpUrl_;
  std::string pendingPassword_;
  int storedWorkerId_ = -1;  // the worker the personal tab's last load showed as linked
};

TMainForm& MainForm();
