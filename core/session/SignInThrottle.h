#pragma once
// Wrong passwords slowed down: failures are counted per user on each client address and per address across
// users (a higher threshold there, since users behind one gateway share an address). Past a threshold a further
// try is checked only once a growing delay since the last failure has passed (1 s, 2 s, 4 s ... up to 30 s); a try
// before then is answered at once with the time left, so no serving thread waits. A success resets that user's
// count on that address; a count with no failure for a while is forgotten.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

class TSignInThrottle {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;
  struct Limits {
    int PerUser = 3;      // failures of one user on one address before the delays start
    int PerAddress = 20;  // failures on one address across users
    std::chrono::seconds FirstDelay{1}, LongestDelay{30};
    std::chrono::seconds Forget{15 * 60};  // a count with no failure for this long starts again from 0
    std::size_t MostCounts = 10000;        // counts kept at most; beyond it the oldest go first
  };

  explicit TSignInThrottle(Clock clock = std::chrono::steady_clock::now);
  TSignInThrottle(Clock clock, Limits limits);

  // The whole seconds before a password of `userId` from `address` may be checked; 0 when it may be now.
  int SecondsToWait(int userId, const std::string& address);
  void Failed(int userId, const std::string& address);
  void Succeeded(int userId, const std::string& address);

 private:
  struct Count {
    int Failures = 0;
    TimePoint Last;
  };
  TimePoint AllowedFrom(const Count& c, int threshold) const;
  void Prune(TimePoint now);

  Clock clock_;
  Limits limits_;
  std::mutex mutex_;
  std::map<std::pair<int, std::string>, Count> users_;
  std::map<std::string, Count> addresses_;
};

// The server's one throttle, shared by every session's login page and change-password dialog.
TSignInThrottle& SignInThrottle();

// The password check of a sign-in or a password change, with the throttle around it: nullopt when `check` ran
// (its result in `accepted`), else the seconds to wait, and `check` did not run. A failure is logged with the
// user's name, the address and the time, never with what was typed.
struct TThrottledCheck {
  bool Accepted = false;
  int SecondsToWait = 0;  // > 0: refused unchecked
};
TThrottledCheck CheckPasswordThrottled(TSignInThrottle& throttle, int userId, std::string_view userName,
                                       const std::string& address, const std::function<bool()>& check);
