#include "platform/web/SessionRequest.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/crypto/Random.h"
#include "platform/web/Application.h"
#include "platform/web/FileUpload.h"
#include "platform/web/HttpService.h"
#include "platform/web/Multipart.h"

namespace web {
namespace {

// What an upload's body may carry beside its file: delimiters, part headers, small fields.
constexpr std::uintmax_t kUploadOverhead = 65536;

}  // namespace

std::unique_lock<std::mutex> LockForRequest(Session& session) {
  std::unique_lock running(session.Lock(), std::try_to_lock);
  if (!running.owns_lock()) {
    ServingWait waiting;
    running.lock();
  }
  return running;
}

SessionAnswer ServeInSession(Application& app, const std::shared_ptr<Session>& session,
                             const std::map<std::string, std::string>& cookies,
                             const std::function<void(Session&, SessionAnswer&)>& request) {
  SessionAnswer answer;
  bool ending;
  {
    auto running = LockForRequest(*session);
    session->Touch(app.Now());
    SessionScope scope(*session);
    session->SetRequestCookies(cookies);
    request(*session, answer);
    answer.Cookies = session->TakeOutgoingCookies();
    ending = session->Ending();
  }
  if (ending) app.Sessions().End(session);
  return answer;
}

void ReceiveUpload(Session& session, const UploadRequest& r, SessionAnswer& answer) {
  TUniForm* top = session.TopForm();
  auto* upload = top && top->Id() == r.Form ? dynamic_cast<TUniFileUpload*>(top->FindComponent(r.Control)) : nullptr;
  if (!upload || !upload->Awaiting()) {
    answer.Status = 403;
    answer.Body = "{\"error\":\"no upload asked\"}";
    return;
  }
  EventRequest e;
  e.Form = r.Form;
  e.Control = r.Control;
  e.Seq = r.Seq;
  TUploadedFile file;
  std::string refusal;
  const auto folder = session.EnsureFolder();
  const auto part = folder / (".upload-" + crypto::RandomHex(8));
  const std::uintmax_t maxBody = upload->MaxFileSize() + kUploadOverhead;
  try {
    if (r.ContentLength && *r.ContentLength > maxBody) {
      answer.CloseConnection = true;  // the body stays unread
      refusal = upload->MaxSizeText();
    } else {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      const MultipartResult m =
          ReadMultipart(r.Body, MultipartBoundary(r.ContentType), out, upload->MaxFileSize(), 65536, maxBody);
      out.close();
      if (m.BodyLeft) answer.CloseConnection = true;
      const auto name = SafeFileName(m.FileName);
      if (!m.HasFile) refusal = "No file was sent.";
      else if (m.TooLarge) refusal = upload->MaxSizeText();
      else if (!name) refusal = "The file name \"" + m.FileName + "\" cannot be used.";
      else if (!out) refusal = session.MainModule().FileNotStoredText();
      else {
        file = {*name, folder / *name, m.FileSize};
        std::filesystem::rename(part, file.Path);
      }
    }
  } catch (const std::exception& ex) {
    answer.CloseConnection = true;
    refusal = std::string("The upload failed: ") + ex.what();
  }
  std::error_code ec;
  std::filesystem::remove(part, ec);
  answer.Body = session.HandleUpload(e, file, refusal);
}

}  // namespace web
