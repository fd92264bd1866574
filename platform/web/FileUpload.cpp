#include "platform/web/FileUpload.h"

#include "platform/web/Form.h"
#include "platform/web/Json.h"

namespace web {

void TUniFileUpload::Execute() {
  awaiting_ = true;
  const TUniUploadMessages& m = Messages;
  const std::string texts = JsonObject()
                                .Add("uploading", m.Uploading).Add("wait", m.PleaseWait).Add("cancel", m.Cancel)
                                .Add("processing", m.Processing).Add("failed", m.UploadError).Add("upload", m.Upload)
                                .Add("noFile", m.NoFileSelected).Add("browse", m.BrowseText)
                                .Add("timeout", m.TimeoutMessage).Add("tooBig", m.MaxSizeText).Str();
  Form().GetSession().QueueCommand(JsonObject().Add("t", "upload").Add("f", Form().Id()).Add("c", Id())
                                       .Add("title", title_).Add("accept", filter_)
                                       .Add("max", static_cast<long long>(maxFileSize_)).AddRaw("texts", texts).Str());
}

bool TUniFileUpload::AcceptsEvent(const ControlEvent& e) const { return awaiting_ && e.Type == "uploadcancel"; }

void TUniFileUpload::HandleEvent(const ControlEvent&) { awaiting_ = false; }

void TUniFileUpload::Complete(const TUploadedFile& file) {
  if (!awaiting_) return;
  awaiting_ = false;
  if (OnCompleted) OnCompleted(this, file);
}

}  // namespace web
