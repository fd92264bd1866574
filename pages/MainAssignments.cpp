// The assignments tab: the posts, subdivisions and roles of the user's worker, in one flat list.
#include "core/lookups/Assignments.h"
#include "core/reports/ReportObjectCodes.h"
#include "core/session/MainModule.h"
#include "pages/Main.h"
#include "pages/ReportsMenuUnit.h"

namespace {

using C = TReportObjectCode;

}  // namespace

// Wires the tab's events and lays it out, with the toolbar docked on top and the list filling the
// rest. The list draws its icons from TemplatesTreeImages, because LoadAssignmentsData stores
// report object codes as image indexes.
void TMainForm::SetUpAssignmentsTab() {
  Button_ReReadMyAssignments.OnClick = [this] { Button_ReReadMyAssignmentsClick(); };
  AssignmentsList.OnDblClick = [this] { AssignmentsListDblClick(); };
  Panel_MyAssignmentsToolBar.SetAlign(web::alTop);
  AssignmentsList.SetAlign(web::alClient);
  AssignmentsList.SetImages(&TemplatesTreeImages);
}

// Clears the list and refills it with one top-level node per assignment of the page's pending
// worker. That worker may be -1 when none is linked. BeginUpdate and EndUpdate keep the control
// from redrawing once per added node.
void TMainForm::LoadAssignmentsData() {
  TUniMainModule& m = CurrentMainModule();
  web::TUniTreeNodes& items = AssignmentsList.Items;
  items.BeginUpdate();
  items.Clear();
  for (const TAssignment& a : ReadAssignments(m.Database(), PendingWorkerId())) {
    using K = TAssignment::TKind;
    // Post, Head and Member each have their own status text, and any other kind gets
    // Lng_WorkerStatus4.
    const std::string& status = a.Kind == K::Post     ? m.Lng_WorkerStatus1
                                : a.Kind == K::Head   ? m.Lng_WorkerStatus2
                                : a.Kind == K::Member ? m.Lng_WorkerStatus3
                                                      : m.Lng_WorkerStatus4;
    // A post named "Sales" with the status text "Post" becomes the node "Sales [Post]".
    web::TUniTreeNode* node = items.AddChild(nullptr, a.Name + " [" + status + "]");
    // Only Post and Role keep their own codes, so Head, Member and any other kind all show as
    // Subdivision. ReportsMenuInputsOf reads the code back to decide which name lookup to use.
    node->SetImageIndex(Code(a.Kind == K::Post ? C::Post : a.Kind == K::Role ? C::Role : C::Subdivision));
    // SelectedIndex holds the assignment's database id here, not an image.
    node->SetSelectedIndex(a.Id);
  }
  items.EndUpdate();
}

// Shows the loading mask and enables LoadAssignmentsTimer, and touches the list no further here.
void TMainForm::Button_ReReadMyAssignmentsClick() {
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadAssignmentsTimer.SetEnabled(true);
}

// Turns a node back into report menu inputs from its image code and stored id. Posts and
// subdivisions take their names from GetOrgNameByID, and roles from GetRoleNameByID. For a node
// with id 7 and the Role code, the inputs are the role's name, the Role code text and "7". Any
// other code gives nullopt.
std::optional<TMainForm::TReportsMenuInputs> TMainForm::ReportsMenuInputsOf(const web::TUniTreeNode& node) const {
  TUniMainModule& m = CurrentMainModule();
  const int id = node.SelectedIndex();
  switch (node.ImageIndex()) {
    case Code(C::Post): return TReportsMenuInputs{m.GetOrgNameByID(id), CodeText(C::Post), std::to_string(id)};
    case Code(C::Role): return TReportsMenuInputs{m.GetRoleNameByID(id), CodeText(C::Role), std::to_string(id)};
    case Code(C::Subdivision):
      return TReportsMenuInputs{m.GetOrgNameByID(id), CodeText(C::Subdivision), std::to_string(id)};
  }
  return std::nullopt;
}

// Does nothing when no node is selected or the node's code has no menu inputs.
void TMainForm::AssignmentsListDblClick() {
  if (const web::TUniTreeNode* node = AssignmentsList.Selected())
    if (auto inputs = ReportsMenuInputsOf(*node)) OpenReportsMenu(*inputs);
}

// The three text fields are filled before ShowModal, so the menu form opens on this element.
void TMainForm::OpenReportsMenu(const TReportsMenuInputs& inputs) {
  TReportsMenuForm& menu = ReportsMenuForm();
  menu.ElementName.SetText(inputs.ElementName);
  menu.TemplateObject.SetText(inputs.TemplateObject);
  menu.ElementId.SetText(inputs.ElementId);
  menu.ShowModal();
}
