/*
 * Serves one request inside a session. PlaceInLine counts the session's requests that are running
 * or waiting, LockForRequest takes the session's lock, and ServeInSession runs the request with
 * the session marked as the thread's and carries out the cookies it set. A session the request
 * asked to end is ended only after its lock is released. ReceiveUpload runs as such a request: it
 * streams a multipart body into a hidden file in the session's folder, renames it to the file's
 * own name and hands the result or a refusal to the session.
 */
#include "platform/web/SessionRequest.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/crypto/Random.h"
#include "platform/text/OwnFile.h"
#include "platform/web/Application.h"
#include "platform/web/FileUpload.h"
#include "platform/web/HttpService.h"
#include "platform/web/Multipart.h"

namespace web {
namespace {

// What an upload's body may carry beside its file: delimiters, part headers, small fields.
constexpr std::uintmax_t kUploadOverhead = 65536;

// A place in the session's line of requests (the running one and those waiting for their turn), if one is free.
class PlaceInLine {
 public:
  // The counter is raised for every request, whether it gets a place or not; with
  // kMostWaitingRequests 4 the first five (one running, four waiting) get a place and a sixth at
  // the same time does not.
  explicit PlaceInLine(Session& s) : line_(s.RequestsInLine()) { taken_ = ++line_ <= 1 + kMostWaitingRequests; }
  // Lowers the counter in every case, matching the unconditional rise in the constructor.
  ~PlaceInLine() { --line_; }
  PlaceInLine(const PlaceInLine&) = delete;
  PlaceInLine& operator=(const PlaceInLine&) = delete;
  bool Taken() const { return taken_; }

 private:
  std::atomic<int>& line_;
  bool taken_;
};

}  // namespace

std::unique_lock<std::mutex> LockForRequest(Session& session) {
  // A free lock is taken at once; only a busy one makes the thread wait, with ServingWait and
  // DeadlinePause in force for just that wait.
  std::unique_lock running(session.Lock(), std::try_to_lock);
  if (!running.owns_lock()) {
    ServingWait waiting;
    DeadlinePause paused;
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
    PlaceInLine place(*session);
    if (!place.Taken()) {
      answer.Status = 429;
      answer.ContentType = "text/plain; charset=utf-8";
      answer.Body = "Too many requests of this session at once: try again in a moment.";
      return answer;
    }
    // Locals end in reverse order, so the scope, then the lock, then the place are given up when
    // this block closes.
    auto running = LockForRequest(*session);
    session->Touch(app.Now());
    SessionScope scope(*session);
    session->SetRequestCookies(cookies);
    request(*session, answer);
    answer.Cookies = session->TakeOutgoingCookies();
    ending = session->Ending();
  }
  // End takes the session's lock through LockForRequest, so it must come after the block has let
  // that lock go; the answer already holds the cookies.
  if (ending) app.Sessions().End(session);
  return answer;
}

void ReceiveUpload(Session& session, const UploadRequest& r, SessionAnswer& answer) {
  TUniForm* top = session.TopForm();
  // Only a file upload control of the top window, named by the request and awaiting a file, may
  // receive one; any other request gets 403.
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
  // The body is written to a randomly named file starting with ".upload-" in the session's folder,
  // and renamed to the file's name only when every check passes.
  const auto part = folder / (".upload-" + crypto::RandomHex(8));
  // The body may exceed the file limit by the overhead: a 10 MiB limit allows a body of 10485760 +
  // 65536 = 10551296 bytes.
  const std::uintmax_t maxBody = upload->MaxFileSize() + kUploadOverhead;
  try {
    // A declared length over the limit is refused before anything is read; a chunked body has no
    // length and is only limited while it is read.
    if (r.ContentLength && *r.ContentLength > maxBody) {
      answer.CloseConnection = true;  // the body stays unread
      refusal = upload->MaxSizeText();
    } else {
      text::OwnFileStream out(part);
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
  // Deletes what is left of the part file after a refusal or failure; after a successful rename
  // nothing is there, and the error code keeps either case from throwing.
  std::filesystem::remove(part, ec);
  // The session's handler gets the refusal text, empty on success, with the file left default when
  // nothing was stored.
  answer.Body = session.HandleUpload(e, file, refusal);
}

}  // namespace web
