/*
 * Slows repeated wrong passwords by counting failures for each user-and-address pair and for each
 * address, all under one mutex. CheckPasswordThrottled is the entry: it asks SecondsToWait first,
 * runs the check only when no wait is left, then records Succeeded or Failed. A count whose last
 * failure is at least the Forget span old is ignored when waits are computed, restarts at the next
 * failure and is erased when pruning runs.
 */
#include "core/session/SignInThrottle.h"

#include <Poco/Logger.h>

#include <algorithm>

#include "platform/datetime/Clock.h"
#include "platform/datetime/Format.h"

TSignInThrottle::TSignInThrottle(Clock clock) : TSignInThrottle(std::move(clock), Limits{}) {}

TSignInThrottle::TSignInThrottle(Clock clock, Limits limits) : clock_(std::move(clock)), limits_(limits) {}

TSignInThrottle::TimePoint TSignInThrottle::AllowedFrom(const Count& c, int threshold) const {
  // Below the threshold there is no wait; at it the wait is FirstDelay, and each further failure
  // doubles it up to LongestDelay. With threshold 3 and a 2 s first delay, the fifth failure waits
  // 2 × 4 = 8 s after Last.
  if (c.Failures < threshold) return TimePoint::min();
  // Capping the doublings at 30 keeps the shift bounded however many failures pile up.
  const int doublings = std::min(c.Failures - threshold, 30);
  const auto delay = std::min<std::chrono::seconds>(limits_.FirstDelay * (std::int64_t{1} << doublings),
                                                    limits_.LongestDelay);
  return c.Last + delay;
}

void TSignInThrottle::Prune(TimePoint now) {
  auto stale = [&](const auto& entry) { return now - entry.second.Last >= limits_.Forget; };
  std::erase_if(users_, stale);
  std::erase_if(addresses_, stale);
  // Still too many (many addresses at once): the oldest counts go.
  auto dropOldest = [&](auto& counts) {
    // Each pass removes the entry with the oldest Last until at most MostCounts remain.
    while (counts.size() > limits_.MostCounts)
      counts.erase(std::min_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second.Last < b.second.Last;
      }));
  };
  dropOldest(users_);
  dropOldest(addresses_);
}

int TSignInThrottle::SecondsToWait(int userId, const std::string& address) {
  const TimePoint now = clock_();
  std::lock_guard lock(mutex_);
  TimePoint from = TimePoint::min();
  if (const auto u = users_.find({userId, address}); u != users_.end() && now - u->second.Last < limits_.Forget)
    from = AllowedFrom(u->second, limits_.PerUser);
  // The longer of the two waits wins.
  if (const auto a = addresses_.find(address); a != addresses_.end() && now - a->second.Last < limits_.Forget)
    from = std::max(from, AllowedFrom(a->second, limits_.PerAddress));
  if (from <= now) return 0;
  const auto left = std::chrono::ceil<std::chrono::seconds>(from - now);
  // Rounded up and never below 1, so 0.2 s left reports 1 and only 0 lets the check run.
  return static_cast<int>(std::max<std::int64_t>(left.count(), 1));
}

void TSignInThrottle::Failed(int userId, const std::string& address) {
  const TimePoint now = clock_();
  std::lock_guard lock(mutex_);
  for (Count* c : {&users_[{userId, address}], &addresses_[address]}) {
    // A stale count starts over at 1 instead of adding to its old total.
    if (c->Failures > 0 && now - c->Last >= limits_.Forget) c->Failures = 0;
    ++c->Failures;
    c->Last = now;
  }
  // Pruning runs only when a map grows past MostCounts, not on every failure.
  if (users_.size() > limits_.MostCounts || addresses_.size() > limits_.MostCounts) Prune(now);
}

void TSignInThrottle::Succeeded(int userId, const std::string& address) {
  std::lock_guard lock(mutex_);
  // Only the pair's count is cleared; the address's count stays, so failures for other users from
  // that address still weigh.
  users_.erase({userId, address});
}

TSignInThrottle& SignInThrottle() {
  static TSignInThrottle throttle;
  return throttle;
}

TThrottledCheck CheckPasswordThrottled(TSignInThrottle& throttle, int userId, std::string_view userName,
                                       const std::string& address, const std::function<bool()>& check) {
  // A caller who must wait is refused without running the check, and no failure is recorded for
  // it.
  if (const int wait = throttle.SecondsToWait(userId, address); wait > 0) return {false, wait};
  if (check()) {
    throttle.Succeeded(userId, address);
    return {true, 0};
  }
  throttle.Failed(userId, address);
  std::string name(userName);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  Poco::Logger::get("web").warning("wrong password for user \"" + name + "\" (" + std::to_string(userId) +
                                   ") from " + address + " at " +
                                   datetime::FormatDateTime("yyyy-mm-dd hh:nn:ss", datetime::Now(),
                                                            datetime::DefaultFormatSettings()));
  return {false, 0};
}
