// Every caption of the main page, from the session's interface texts.
#include "core/session/MainModule.h"
#include "core/texts/UploadDialogTexts.h"
#include "pages/Main.h"

// Sets every visible label of the page from the current session module's Lng_ texts. It reads no
// data and changes nothing but captions, titles, labels and messages.
void TMainForm::ApplyCaptions() {
  const TUniMainModule& m = CurrentMainModule();
  Text_UserName.SetCaption(m.Lng_User);
  PortalUserName.SetFieldLabel(m.Lng_User);
  Text_UserWorkerLink.SetCaption(m.Lng_UserWorkerLink);
  Text_UserPostLink.SetCaption(m.Lng_UserPostLink);
  Button_TriggersBig.SetCaption(m.Lng_Reminders);
  Button_MessagesBig.SetCaption(m.Lng_Messages);
  // The two small counter buttons start at "0"; no count is read in this method.
  Button_TriggersSmall.SetCaption("0");
  Button_MessagesSmall.SetCaption("0");
  Button_Close.SetCaption(m.Lng_Exit);
  Button_Help.SetCaption(m.Lng_Manual);
  PanelLeft.SetTitle(m.Lng_Menu);
  // The upload dialog's messages come from the same module as every other text here.
  FileUpload.Messages = UploadDialogTexts(m);

  // Each tab is paired with a pointer to its text in the module, and the loop below dereferences
  // it. A new tab needs only one more entry.
  const std::pair<web::TUniTabSheet*, const std::string*> tabs[] = {
      {&Tab_Personal, &m.Lng_Personal},       {&Tab_Assignments, &m.Lng_Assignments},
      {&Tab_MyFunctions, &m.Lng_MyFunctions}, {&Tab_MyDocuments, &m.Lng_MyDocuments},
      {&Tab_Reports, &m.Lng_ReportsTab}};
  for (const auto& [tab, text] : tabs) tab->SetCaption(*text);

  // Buttons that open a dialog carry "..." after their text, e.g. "Change..." on the password
  // button.
  Button_ChangePhoto.SetCaption(m.Lng_ChangePhoto + "...");
  UserPassword.SetFieldLabel(m.Lng_Password);
  Button_ChangePassword.SetCaption(m.Lng_Change + "...");
  Button_SelectWorker.SetCaption(m.Lng_Select + "...");
  WorkerName.SetFieldLabel(m.Lng_ShortWorkerName);
  Button_Save.SetCaption(m.Lng_Save);
  Text_NotSaved.SetCaption(m.Lng_NotSaved);
  Text_Saved.SetCaption(m.Lng_Saved);
  Text_ContactsInfo.SetCaption(m.Lng_ContactsInfo);
  Text_ContactsWarning.SetCaption(m.Lng_ContactsWarning);
  Button_AddContact.SetCaption(m.Lng_Add);
  Button_DeleteContact.SetCaption(m.Lng_Delete);

  // All nine re-read buttons, on this tab and on the others, share the single Lng_ReRead text.
  for (web::TUniButton* b : {&Button_ReReadMyAssignments, &Button_ReReadMyFunctions, &Button_ReReadMyDocuments,
                             &Button_ReReadReferences, &Button_ReReadDocuments, &Button_ReReadFunctions,
                             &Button_ReReadOrgCharts, &Button_ReReadPosts, &Button_ReReadProcessesTree})
    b->SetCaption(m.Lng_ReRead);
  // The CheckBox_ and the Checkbox_ control both get the same search-in-functions text.
  CheckBox_SearchInFunctions2.SetCaption(m.Lng_SearchInFunctions);
  Checkbox_SearchInFunctions.SetCaption(m.Lng_SearchInFunctions);

  // Every panel of the reports tab is paired with its title text here, and the loop below sets all
  // of the titles at once.
  const std::pair<web::TUniPanel*, const std::string*> panels[] = {
      {&Panel_Companies, &m.Lng_Companies},
      {&Panel_Competencies, &m.Lng_Competencies},
      {&Panel_Documents, &m.Lng_Documents},
      {&Panel_Environments, &m.Lng_Environments},
      {&Panel_Functions, &m.Lng_Functions},
      {&Panel_Infos, &m.Lng_Infos},
      {&Panel_Interactions, &m.Lng_Interactions},
      {&Panel_Movements, &m.Lng_Movements},
      {&Panel_NoLink, &m.Lng_NoLink},
      {&Panel_OrgCharts, &m.Lng_OrgCharts},
      {&Panel_PersonalQualities, &m.Lng_PersonalQualities},
      {&Panel_Posts, &m.Lng_Posts},
      {&Panel_ProcessesTree, &m.Lng_ProcessesList},
      {&Panel_Professions, &m.Lng_Professions},
      {&Panel_Resources, &m.Lng_Resources},
      {&Panel_ResponsibleGroups, &m.Lng_ResponsiblesGroups},
      {&Panel_Roles, &m.Lng_Roles},
      {&Panel_Soft, &m.Lng_SoftDB},
      {&Panel_Subdivisions, &m.Lng_Subdivisions},
      {&Panel_Subjects, &m.Lng_Subjects},
      {&Panel_UserReference, &m.Lng_UserReference},
      {&Panel_Workers, &m.Lng_Workers}};
  for (const auto& [panel, text] : panels) panel->SetTitle(*text);

  // Only columns from 1 onward get titles. The grids are filled with the id text in column 0,
  // followed by name and company, so these titles match that row layout.
  CompaniesList.SetColumnTitle(1, m.Lng_Company);
  NoLinkList.SetColumnTitle(1, m.Lng_Report);
  SubdivisionsList.SetColumnTitle(1, m.Lng_Subdivision);
  SubdivisionsList.SetColumnTitle(2, m.Lng_Company);
  WorkersList.SetColumnTitle(1, m.Lng_ShortWorkerName);
  WorkersList.SetColumnTitle(2, m.Lng_Post);
  WorkersList.SetColumnTitle(3, m.Lng_Subdivision);
  WorkersList.SetColumnTitle(4, m.Lng_Company);

  // Every search bar gets the same three texts: a placeholder such as "Search..." in the edit, the
  // plain word on the button and the strict-match caption on its checkbox.
  for (TSearchBar* bar : {&SearchFunctionsBar, &SearchDocumentsBar, &SearchDocuments2Bar, &SearchFunctions2Bar,
                          &SearchOrgChartsBar, &SearchPostBar, &SearchProcessesBar}) {
    bar->Edit.SetEmptyText(m.Lng_Search2 + "...");
    bar->Button.SetCaption(m.Lng_Search2);
    bar->Strict.SetCaption(m.Lng_Strict);
  }
  // The upload dialog's title is set last, separately from the messages assigned above.
  FileUpload.SetTitle(m.Lng_LoadFile);
}
