/*
 * Keeps the live sessions in a map from id to shared pointer guarded by lock_, and ends them on
 * replacement, time-out, request or shutdown. The methods hold lock_ only for the map work and end
 * sessions after releasing it, because End takes lock_ again and then waits for the session's own
 * request lock. Sweep records the ids it ends in timedOut_ and timedOutOrder_, which always hold
 * the same ids, so TakeTimedOut can report each once. ended_ is raised when sessions end and is
 * read back by TakeEnded.
 */
#include "platform/crypto/Random.h"
#include "platform/web/SessionManager.h"

#include <algorithm>

#include "platform/web/Application.h"
#include "platform/web/Session.h"
#include "platform/web/SessionRequest.h"

namespace web {

std::shared_ptr<Session> SessionManager::Find(const std::string& id) const {
  std::lock_guard g(lock_);
  auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second;
}

std::shared_ptr<Session> SessionManager::Create(const std::string& address, const std::string& browserId,
                                                bool secure, std::string& refusal) {
  const ServerOptions& o = app_.Options();
  // Replaced sessions are only taken out of the map under lock_ and ended after it is released,
  // since End locks lock_ again.
  std::vector<std::shared_ptr<Session>> replaced;
  std::shared_ptr<Session> created;
  {
    std::lock_guard g(lock_);
    auto replaces = [&](const Session& s) {
      // With restriction 2 a session is replaced only by one of the same non-empty browser id, so
      // a client without a browser id replaces nothing; every other non-zero value matches on the
      // remote address.
      if (o.SessionRestrictions == 2) return !browserId.empty() && s.BrowserId == browserId;
      return s.RemoteAddress() == address;
    };
    // Without a restriction nothing is replaced: the walks are skipped, so a creation costs the same with many
    // sessions open.
    const bool restricted = o.SessionRestrictions != 0;
    size_t freed = 0;
    if (restricted)
      for (const auto& [id, s] : sessions_)
        if (replaces(*s)) ++freed;
    // Sessions about to be replaced do not count against the limit: with MaxSessions 10, ten open
    // and one of them from the same address, 10 - 1 = 9 < 10 and the creation goes ahead. The
    // check comes before any erasure, so a refused creation leaves the older sessions running.
    if (o.MaxSessions > 0 && sessions_.size() - freed >= static_cast<size_t>(o.MaxSessions)) {
      refusal = "The server has reached its limit of " + std::to_string(o.MaxSessions) +
                " sessions. Please try again later.";
      return nullptr;
    }
    for (auto it = sessions_.begin(); restricted && it != sessions_.end();) {
      if (replaces(*it->second)) {
        replaced.push_back(it->second);
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
    // The id is 16 random bytes as hex, the same form RenewId gives.
    created = std::make_shared<Session>(app_, crypto::RandomHex(16), address, secure);
    created->BrowserId = browserId;
    sessions_[created->Id()] = created;
  }
  // The newer session replaces the older one of the same address or browser.
  for (auto& s : replaced) End(s);
  return created;
}

void SessionManager::RenewId(Session& s) {
  std::lock_guard g(lock_);
  std::string fresh = crypto::RandomHex(16);
  auto it = sessions_.find(s.id_);
  // The map entry moves only if it still holds this very session; the session's id changes either
  // way, so its old id finds nothing.
  if (it != sessions_.end() && it->second.get() == &s) {
    auto self = std::move(it->second);
    sessions_.erase(it);
    sessions_[fresh] = std::move(self);
  }
  s.id_ = std::move(fresh);
}

void SessionManager::End(const std::shared_ptr<Session>& s) {
  if (!s) return;
  {
    std::lock_guard g(lock_);
    auto it = sessions_.find(s->Id());
    // Only an entry that still points at s is removed, so ending a session whose id another
    // session now holds leaves the other one in the map.
    if (it != sessions_.end() && it->second == s) sessions_.erase(it);
  }
  // Waits for a request running in the session to finish before its resources go; SessionScope
  // marks the thread with the session while it ends.
  auto running = LockForRequest(*s);
  SessionScope scope(*s);
  s->End();
  ended_ = true;
}

void SessionManager::EndAll() {
  std::map<std::string, std::shared_ptr<Session>> all;
  {
    std::lock_guard g(lock_);
    // Swapping the map out under lock_ empties it at once, so no lookup finds a session while they
    // are being ended one by one.
    all.swap(sessions_);
  }
  for (auto& [id, s] : all) {
    std::lock_guard running(s->Lock());
    SessionScope scope(*s);
    s->End();
  }
  if (!all.empty()) ended_ = true;
}

void SessionManager::Sweep() {
  const auto now = app_.Now();
  // The timeout is at least 1 ms even when SessionTimeoutMs is zero or negative, and a session is
  // idle only when strictly longer than that.
  const auto timeout = std::chrono::milliseconds(std::max(1, app_.Options().SessionTimeoutMs));
  std::vector<std::shared_ptr<Session>> idle;
  {
    std::lock_guard g(lock_);
    for (const auto& [id, s] : sessions_)
      if (now - s->LastAccess() > timeout) {
        idle.push_back(s);
        // An id is queued only when first inserted, so the set and the queue hold the same ids;
        // the loop below drops the oldest until at most kTimedOutKept remain.
        if (timedOut_.insert(id).second) timedOutOrder_.push_back(id);
      }
    while (timedOutOrder_.size() > kTimedOutKept) {
      timedOut_.erase(timedOutOrder_.front());
      timedOutOrder_.pop_front();
    }
  }
  for (auto& s : idle) End(s);
}

bool SessionManager::TakeTimedOut(const std::string& id) {
  std::lock_guard g(lock_);
  if (timedOut_.erase(id) == 0) return false;
  // The find cannot come back empty here, because every id in timedOut_ is also in timedOutOrder_.
  timedOutOrder_.erase(std::find(timedOutOrder_.begin(), timedOutOrder_.end(), id));
  return true;
}

std::size_t SessionManager::Count() const {
  std::lock_guard g(lock_);
  return sessions_.size();
}

std::vector<SessionManager::Info> SessionManager::Snapshot() const {
  std::vector<std::shared_ptr<Session>> all;
  {
    std::lock_guard g(lock_);
    for (const auto& [id, s] : sessions_) all.push_back(s);
  }
  std::vector<Info> out;
  const auto now = app_.Now();
  for (const auto& s : all) {
    Info i{s->RemoteAddress(), now - s->LastAccess(), "(busy)"};
    // try_to_lock keeps the snapshot from waiting on a session that is running a request; such a
    // session shows the page "(busy)", and one without a window on top shows an empty page.
    std::unique_lock l(s->Lock(), std::try_to_lock);
    if (l.owns_lock()) {
      TUniForm* top = s->TopForm();
      i.Page = top ? top->ClassName() : "";
    }
    out.push_back(std::move(i));
  }
  return out;
}

}  // namespace web
