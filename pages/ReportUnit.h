#pragma once
// The report viewer: asks the outside report generator for a report through a job file in the queue folder,
// waits until the result has been written into the session's language folder, and shows it in a frame without
// scripts. A result that already exists is shown again without a new job until the user regenerates it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/web/ExtCtrls.h"
#include "platform/web/Form.h"
#include "platform/web/StdCtrls.h"

class TReportForm : public web::TUniForm {
 public:
  static constexpr const char* FormName = "ReportForm";
  TReportForm();

  web::TUniPanel Panel_ToolBar{this, "Panel_ToolBar"};
  web::TUniButton Button_ReGenerateReport{&Panel_ToolBar, "Button_ReGenerateReport"};
  // Holds the report view: the loading mask covers it alone, so Close and the close box stay usable.
  web::TUniPanel Panel_Report{this, "Panel_Report"};
  web::TUniURLFrame HTMLReport{&Panel_Report, "HTMLReport"};
  web::TUniPanel WaitPanel{this, "WaitPanel"};
  web::TUniLabel Text_Queue{&WaitPanel, "Text_Queue"};
  web::TUniButton Button_Close{this, "Button_Close"};
  // Set by the caller (FunctionId by the viewer); server-side state only.
  web::TUniEdit TemplateObject{this, "TemplateObject"};  // "0", or a ReportObjectCode
  web::TUniEdit ElementId{this, "ElementId"};            // "-1" without element; for "20" a function block's Id
  web::TUniEdit TemplateId{this, "TemplateId"};
  web::TUniEdit FunctionId{this, "FunctionId"};          // for "20": the function block's Id
  web::TUniTimer ReportTimer{this, "ReportTimer"};
  web::TUniTimer ReportWaitTimer{this, "ReportWaitTimer"};

  // src=" + "temp/" + the language file's name + "/images/", set at creation.
  std::string ImagesPath;
  // Draws the number (0 to 32766) of each showing's picture suffix; seeded from the clock.
  std::function<int()> RandomNumber;

  void UniFormCreate();
  void UniFormClose();
  void UniFormScreenResize(int AWidth, int AHeight);
  void ReportTimerTimer();
  void Button_ReGenerateReportClick();
  void ReportWaitTimerTimer();
  void Button_CloseClick();

 private:
  struct TTarget {
    std::string Name;                // the report name
    std::string FunctionID;          // the block's FunctionID for "20", else empty
    int Kind = 0, ObjectId = -1, Template = 0;
  };
  // The report the inputs name now; nullopt for "20" when the block in FunctionId is missing or has no
  // FunctionID. Throws std::invalid_argument for an input that is not an integer.
  std::optional<TTarget> Target();
  std::filesystem::path ResultFile(const TTarget& t) const;
  void Request();
  void ShowReport(const std::filesystem::path& result);
};

TReportForm& ReportForm();

// Opens the viewer modally over the current pages for one report.
void OpenReport(const std::string& caption, const std::string& templateObject, const std::string& elementId,
                const std::string& templateId);
