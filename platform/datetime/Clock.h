#pragma once
// A source of the current time, so that code which asks "what time is it" can be tested with a set clock.
#include <atomic>

#include "platform/datetime/DateTime.h"

namespace datetime {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TDateTime Now() const = 0;
};

// The local time of this machine, to the millisecond.
class SystemClock final : public Clock {
 public:
  TDateTime Now() const override;
};

// A clock that shows what it was set to; safe to set from one thread while others read it.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(TDateTime now = 0) : now_(now) {}
  TDateTime Now() const override { return now_.load(); }
  void Set(TDateTime now) { now_.store(now); }
  void Advance(TDateTime days) { now_.store(now_.load() + days); }

 private:
  std::atomic<double> now_;
};

// The local time of this machine (the same as SystemClock().Now()).
TDateTime Now();

}  // namespace datetime
