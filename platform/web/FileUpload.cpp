/*
 * Tracks one pending file request: Execute queues the browser's upload window and marks the
 * control as waiting. A cancel event or a completed file ends the wait.
 */
#include "platform/web/FileUpload.h"

#include "platform/web/Form.h"
#include "platform/web/Session.h"

namespace web {

void TUniFileUpload::Execute() {
  awaiting_ = true;
  Form().GetSession().QueueCommand(UploadCommand{Form().Id(), Id(), title_, filter_, maxFileSize_, Messages});
}

bool TUniFileUpload::AcceptsEvent(const ControlEvent& e) const { return awaiting_ && e.Type == "uploadcancel"; }

void TUniFileUpload::HandleEvent(const ControlEvent&) { awaiting_ = false; }

void TUniFileUpload::Complete(const TUploadedFile& file) {
  // A file arriving when no upload is pending is dropped.
  if (!awaiting_) return;
  awaiting_ = false;
  if (OnCompleted) OnCompleted(this, file);
}

}  // namespace web
