/*
 * Shows one generated report. OpenReport fills the hidden inputs and shows the form modally, and a
 * 100 ms one-shot tick then checks the inputs. The tick either shows an existing result file,
 * waits for one still being written, or asks for a new one through Request. Request writes a job
 * file into the queue folder and starts a 5-second wait timer, whose ticks show the queue length
 * until the result exists and is no longer in use. Target is rebuilt from the inputs at each step,
 * so each step names the same result file while the inputs stay unchanged.
 */
#include "pages/ReportUnit.h"

#include <chrono>
#include <random>

#include "core/entities/Entities.h"
#include "core/reports/ReportJob.h"
#include "core/reports/ReportKinds.h"
#include "core/session/MainModule.h"
#include "pages/WindowFit.h"
#include "platform/os/FileInUse.h"
#include "platform/web/Session.h"

namespace fs = std::filesystem;

TReportForm& ReportForm() { return SessionForm<TReportForm>(); }

// The inputs are set before ShowModal, so they are in place before the form is shown.
void OpenReport(const std::string& caption, const std::string& templateObject, const std::string& elementId,
                const std::string& templateId) {
  TReportForm& viewer = ReportForm();
  viewer.SetCaption(caption);
  viewer.TemplateObject.SetText(templateObject);
  viewer.ElementId.SetText(elementId);
  viewer.TemplateId.SetText(templateId);
  viewer.ShowModal();
}

TReportForm::TReportForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnClose = [this] { UniFormClose(); };
  OnScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };
  ReportTimer.OnTimer = [this] { ReportTimerTimer(); };
  ReportWaitTimer.OnTimer = [this] { ReportWaitTimerTimer(); };
  Button_ReGenerateReport.OnClick = [this] { Button_ReGenerateReportClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };

  SetWidth(620);
  SetHeight(580);
  Panel_ToolBar.SetAlign(web::alTop);
  Button_ReGenerateReport.SetAlign(web::alLeft);
  Button_ReGenerateReport.SetEventMask(CurrentMainModule().Lng_Loading);
  Panel_Report.SetAlign(web::alClient);
  HTMLReport.SetAlign(web::alClient);
  SetMaskControl(&Panel_Report);
  WaitPanel.SetAlign(web::alBottom);
  Text_Queue.SetAlign(web::alClient);
  Button_Close.SetAlign(web::alBottom);
  for (web::TUniEdit* e : {&TemplateObject, &ElementId, &TemplateId, &FunctionId}) e->SetVisible(false);
  ReportTimer.SetInterval(100);
  ReportWaitTimer.SetInterval(5000);

  // The engine sits behind a shared_ptr so std::function can copy the lambda while every copy
  // draws from one sequence; each call is uniform over 0 to 32766.
  auto engine = std::make_shared<std::mt19937>(
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  RandomNumber = [engine] { return std::uniform_int_distribution<int>(0, 32766)(*engine); };
}

void TReportForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  // For a language file named en this gives src="temp/en/images/, the prefix passed to
  // RewriteReportHtml.
  ImagesPath = "src=\"temp/" + m.CurrentLanguage + "/images/";
  Button_ReGenerateReport.SetCaption(m.Lng_ReGenerateReport);
  Button_Close.SetCaption(m.Lng_Close);
  HTMLReport.SetHTML("");
  WaitPanel.SetVisible(false);
  ReportTimer.SetEnabled(true);
  ReportWaitTimer.SetEnabled(false);
}

void TReportForm::UniFormClose() { ReportWaitTimer.SetEnabled(false); }

void TReportForm::UniFormScreenResize(int AWidth, int AHeight) { FitWindow(*this, 620, 580, AWidth, AHeight); }

// For a function report ReportTimerTimer has already put the block's process Id in ElementId and
// the block's own Id in FunctionId. The name then also carries GetFunctionOrderId for that process
// and the block's FunctionID.
std::optional<TReportForm::TTarget> TReportForm::Target() {
  TTarget t;
  t.Kind = ParseReportInput("TemplateObject", TemplateObject.Text());
  t.ObjectId = ParseReportInput("ElementId", ElementId.Text());
  t.Template = ParseReportInput("TemplateId", TemplateId.Text());
  if (t.Kind != FunctionReportKind) {
    t.Name = ReportName(t.Kind, t.ObjectId, t.Template);
    return t;
  }
  // An empty FunctionId (no block found at the first tick) is a missing block.
  if (FunctionId.Text().empty()) return std::nullopt;
  TUniMainModule& m = CurrentMainModule();
  const auto block = m.Lookups().GetBlockFunction(ParseReportInput("FunctionId", FunctionId.Text()));
  if (!block) return std::nullopt;
  t.FunctionID = block->FunctionID;
  t.Name = ReportName(t.Kind, t.ObjectId, t.Template, m.GetFunctionOrderId(t.ObjectId, t.FunctionID));
  return t;
}

fs::path TReportForm::ResultFile(const TTarget& t) const {
  // A report named R1 gives LocalizedPath/R1.html.
  return fs::path(CurrentMainModule().LocalizedPath) / (t.Name + ".html");
}

void TReportForm::ReportTimerTimer() {
  ReportTimer.SetEnabled(false);
  HTMLReport.SetHTML("");
  // Every input is checked before the block is looked up or any file is touched.
  const int kind = ParseReportInput("TemplateObject", TemplateObject.Text());
  const int element = ParseReportInput("ElementId", ElementId.Text());
  ParseReportInput("TemplateId", TemplateId.Text());
  if (kind == FunctionReportKind) {
    const auto block = CurrentMainModule().Lookups().GetBlockFunction(element);
    // A missing block ends the tick with the report left blank and no mask shown.
    if (!block) return;
    // Example: kind 20 with ElementId 15, whose block has ProcessId 3, leaves FunctionId "15" and
    // ElementId "3". Target and later requests therefore see the process as the element.
    FunctionId.SetText(ElementId.Text());
    ElementId.SetText(std::to_string(block->ProcessId));
  }
  const std::optional<TTarget> target = Target();
  if (!target) return;
  const fs::path result = ResultFile(*target);
  std::error_code ec;
  // The error_code form treats a path that cannot be checked as missing instead of throwing. A
  // missing result is requested, and an idle one is shown at once.
  if (!fs::exists(result, ec)) return Request();
  if (!os::IsFileInUse(result)) return ShowReport(result);
  // Still being written (another session's request): wait for it as after a request, without a job.
  ShowMask(CurrentMainModule().Lng_Loading);
  ReportWaitTimer.SetEnabled(true);
}

void TReportForm::Button_ReGenerateReportClick() { Request(); }

void TReportForm::Request() {
  HTMLReport.SetHTML("");
  ShowMask(CurrentMainModule().Lng_Loading);
  // Any throw from reading inputs, deleting the old result or writing the job hides the mask and
  // is passed on, and the wait timer is not started.
  try {
    const std::optional<TTarget> target = Target();
    if (!target) {
      HideMask();
      return;
    }
    TUniMainModule& m = CurrentMainModule();
    TReportJob job;
    job.DB = ReportJobDatabase(m.StartPath);  // Server.ini as it is now; before the old result goes
    job.ConnectionPath = m.StartPath + "Connection.ini";
    job.SilentUserId = m.CurrentUserId;
    job.SilentReportId = target->Template;
    job.SilentReportObjectType = target->Kind;
    job.SilentReportObjectId = target->ObjectId;
    job.SilentReportFunctionId = target->FunctionID;
    job.Language = m.StartPath + "Languages/" + m.CurrentLanguage;
    const fs::path result = ResultFile(*target);
    job.OutputFile = result.string();
    // A result still being written is a new one on its way (another request's): it is waited for, not lost.
    if (!os::IsFileInUse(result)) {
      fs::remove(result);  // throws naming the file when it cannot be deleted
      WriteReportJob(fs::path(m.QueuePath) / (target->Name + ".ini"), job);
    }
  } catch (...) {
    HideMask();
    throw;
  }
  ReportWaitTimer.SetEnabled(true);
}

void TReportForm::ReportWaitTimerTimer() {
  TUniMainModule& m = CurrentMainModule();
  WaitPanel.SetVisible(true);
  Text_Queue.SetCaption(m.Lng_Queue + ": " + std::to_string(CountQueuedJobs(m.QueuePath)));
  const std::optional<TTarget> target = Target();
  if (!target) return;
  const fs::path result = ResultFile(*target);
  std::error_code ec;
  // Keeps waiting, with the timer on, while the file is absent or still open for writing.
  if (!fs::exists(result, ec) || os::IsFileInUse(result)) return;
  ShowReport(result);
  ReportWaitTimer.SetEnabled(false);
  WaitPanel.SetVisible(false);
  HideMask();
}

void TReportForm::ShowReport(const fs::path& result) {
  TUniMainModule& m = CurrentMainModule();
  // The timestamp and a fresh random number go into the rewritten HTML. The result file and every
  // picture it names are shared with this session before the frame loads them.
  const std::string stamp = datetime::FormatDateTime(m.GetCurrentDateTime(), m.FormatSettings);
  const std::string html = ReadReportHtml(result);
  // The result and its pictures are served to the sessions that were shown them, not by their guessable names.
  web::Session& session = GetSession();
  session.ShareTempFile(m.CurrentLanguage, result.filename().string());
  for (const std::string& picture : ReportPictureNames(html))
    session.ShareTempFile(m.CurrentLanguage, "images/" + picture);
  HTMLReport.SetHTML(RewriteReportHtml(html, ImagesPath, stamp, RandomNumber()));
}

void TReportForm::Button_CloseClick() { Close(); }
