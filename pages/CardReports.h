#pragma once
// The reports list of a record card: the template names shown, their Ids kept on the server; a double click
// runs the selected one in the report viewer over the card.
#include <string>
#include <vector>

#include "core/reports/ReportTemplates.h"
#include "pages/ReportUnit.h"
#include "platform/web/StdCtrls.h"

inline void FillReportsList(web::TUniListBox& list, std::vector<int>& ids, const std::vector<TReportTemplate>& found) {
  std::vector<std::string> names;
  ids.clear();
  for (const TReportTemplate& t : found) {
    names.push_back(t.TemplateName);
    ids.push_back(t.Id);
  }
  list.Items.Assign(std::move(names));
}

inline void RunSelectedReport(const web::TUniListBox& list, const std::vector<int>& ids,
                              const std::string& templateObject, const std::string& elementId) {
  const int index = list.ItemIndex();
  if (index < 0 || index >= static_cast<int>(ids.size())) return;
  OpenReport(list.Items[index], templateObject, elementId, std::to_string(ids[index]));
}
