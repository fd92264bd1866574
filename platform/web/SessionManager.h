#pragma once
// The sessions of the server: creation under [Restrictions] MaxSessions and SessionRestrictions, lookup by the
// session cookie, the end of a session (time-out, replacement, close).

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace web {

class Application;
class Session;

class SessionManager {
 public:
  explicit SessionManager(Application& app) : app_(app) {}

  std::shared_ptr<Session> Find(const std::string& id) const;
  // A new session for a client. With SessionRestrictions 2 an older session of the same browser id ends, with any
  // value but 0 and 2 an older session of the same address. Null with `refusal` set when MaxSessions are running.
  std::shared_ptr<Session> Create(const std::string& address, const std::string& browserId, bool secure,
                                  std::string& refusal);
  // Gives the session a new id; the old one finds nothing any more. Called with the session locked.
  void RenewId(Session& s);
  // Ends the session: waits for its running request, frees its pages, module, folder and pictures.
  void End(const std::shared_ptr<Session>& s);
  void EndAll();
  // Ends the sessions idle for longer than SessionTimeout.
  void Sweep();
  // Whether `id` named a session that Sweep ended (true once per id; the latest kTimedOutKept are kept), so that
  // the browser's next session can say why it starts anew.
  bool TakeTimedOut(const std::string& id);
  static constexpr std::size_t kTimedOutKept = 4096;
  std::size_t Count() const;
  // True once after sessions ended since the last call.
  bool TakeEnded() { return ended_.exchange(false); }

  struct Info { std::string Address; std::chrono::steady_clock::duration Idle; std::string Page; };
  std::vector<Info> Snapshot() const;

 private:
  Application& app_;
  mutable std::mutex lock_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
  std::atomic<bool> ended_{false};
  std::set<std::string> timedOut_;
  std::deque<std::string> timedOutOrder_;  // oldest first
};

}  // namespace web
