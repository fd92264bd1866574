#pragma once
// A timer that runs its handler on a thread of its own. The interval counts from the end of the previous run, so
// runs never overlap; an interval of zero or less counts as 1 ms. A run holds RunLock() from its start to its
// end. An exception that escapes a run switches the timer off (until it is switched on again) and goes to the
// error handler.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class ThreadTimer {
 public:
  using Handler = std::function<void()>;
  using ErrorHandler = std::function<void(const std::string& message)>;

  explicit ThreadTimer(std::string name);
  ~ThreadTimer();  // Stop()
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;

  const std::string& Name() const { return name_; }
  void SetOnTimer(Handler handler);
  void SetOnError(ErrorHandler handler);
  void SetInterval(int milliseconds);
  int Interval() const;

  // Switches the timer on; the first run comes at once when `runAtOnce`, else one interval from now.
  void Start(bool runAtOnce);
  // Switches the timer off: no new run starts; a run in progress ends normally.
  void Disable();
  bool Enabled() const;
  // Switches off and waits until a run in progress has ended (not when called from the timer's own run).
  void Stop();

  std::mutex& RunLock() { return runLock_; }
  std::uint64_t RunCount() const;  // runs ended so far

 private:
  void Loop();

  const std::string name_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::mutex runLock_;
  Handler onTimer_;
  ErrorHandler onError_;
  int interval_ = 1000;
  bool enabled_ = false;
  bool quit_ = false;
  bool loopAlive_ = false;  // the thread's loop has not ended
  std::uint64_t runs_ = 0;
  std::uint64_t generation_ = 0;  // bumped by each Start, so a Start during a run sets the next due time
  std::chrono::steady_clock::time_point due_{};
  std::thread thread_;
};
