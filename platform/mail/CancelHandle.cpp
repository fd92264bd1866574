#include "platform/mail/CancelHandle.h"

#include <sys/socket.h>

#include <algorithm>

namespace mail {

void CancelHandle::Cancel() noexcept {
  std::lock_guard<std::mutex> lk(m_);
  cancelled_ = true;
  // A shut-down socket ends the receive or send that waits on it at once, with TLS as without.
  for (int s : sockets_) ::shutdown(s, SHUT_RDWR);
}

bool CancelHandle::Cancelled() const noexcept {
  std::lock_guard<std::mutex> lk(m_);
  return cancelled_;
}

void CancelHandle::Attach(int socket) {
  std::lock_guard<std::mutex> lk(m_);
  sockets_.push_back(socket);
  if (cancelled_) ::shutdown(socket, SHUT_RDWR);
}

void CancelHandle::Detach(int socket) noexcept {
  std::lock_guard<std::mutex> lk(m_);
  const auto it = std::find(sockets_.begin(), sockets_.end(), socket);
  if (it != sockets_.end()) sockets_.erase(it);
}

}  // namespace mail
