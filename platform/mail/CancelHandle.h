#pragma once
// Lets another thread end the waits of SMTP sessions: Cancel() shuts down the sockets of the sessions open on the
// handle, and every later step of a client that holds it fails with Cancelled at once. A cancel is for good.

#include <mutex>
#include <vector>

namespace mail {

class CancelHandle {
 public:
  CancelHandle() = default;
  CancelHandle(const CancelHandle&) = delete;
  CancelHandle& operator=(const CancelHandle&) = delete;

  void Cancel() noexcept;
  bool Cancelled() const noexcept;

  // For the client: a session's socket while it is open. A socket attached after the cancel is shut down at once;
  // a socket is detached before it is closed, so a cancel never reaches a descriptor used for something else.
  void Attach(int socket);
  void Detach(int socket) noexcept;

 private:
  mutable std::mutex m_;
  bool cancelled_ = false;
  std::vector<int> sockets_;
};

}  // namespace mail
