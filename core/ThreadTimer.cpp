/*
 * Runs a handler over and over on one background thread, with each run spaced by an interval
 * counted from the end of the run before. All settings and state sit under m_. Start enables the
 * timer, sets the next due time and creates the thread only once; Disable pauses it; Stop ends the
 * loop and joins the thread. Handlers run outside m_ but under runLock_. If a handler throws, the
 * timer is disabled and the message goes to the error handler.
 */
#include "core/ThreadTimer.h"

#include <exception>

namespace {
// A zero or negative interval becomes 1 ms, so the next due time always lies after now.
std::chrono::milliseconds EffectiveInterval(int ms) { return std::chrono::milliseconds(ms <= 0 ? 1 : ms); }
}  // namespace

ThreadTimer::ThreadTimer(std::string name) : name_(std::move(name)) {}

ThreadTimer::~ThreadTimer() { Stop(); }

void ThreadTimer::SetOnTimer(Handler handler) {
  std::lock_guard<std::mutex> lk(m_);
  onTimer_ = std::move(handler);
}

void ThreadTimer::SetOnError(ErrorHandler handler) {
  std::lock_guard<std::mutex> lk(m_);
  onError_ = std::move(handler);
}

void ThreadTimer::SetInterval(int milliseconds) {
  std::lock_guard<std::mutex> lk(m_);
  interval_ = milliseconds;
}

int ThreadTimer::Interval() const {
  std::lock_guard<std::mutex> lk(m_);
  return interval_;
}

void ThreadTimer::Start(bool runAtOnce) {
  std::lock_guard<std::mutex> lk(m_);
  enabled_ = true;
  quit_ = false;
  ++generation_;
  // The generation bump tells Loop that Start was called during a run, so Loop keeps this due time
  // instead of computing its own.
  due_ = std::chrono::steady_clock::now() + (runAtOnce ? std::chrono::milliseconds(0) : EffectiveInterval(interval_));
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  cv_.notify_all();
}

void ThreadTimer::Disable() {
  std::lock_guard<std::mutex> lk(m_);
  enabled_ = false;
  cv_.notify_all();
}

bool ThreadTimer::Enabled() const {
  std::lock_guard<std::mutex> lk(m_);
  return enabled_;
}

std::uint64_t ThreadTimer::RunCount() const {
  std::lock_guard<std::mutex> lk(m_);
  return runs_;
}

void ThreadTimer::Stop() {
  {
    std::lock_guard<std::mutex> lk(m_);
    enabled_ = false;
    quit_ = true;
    cv_.notify_all();
  }
  // Stop called from inside the handler runs on the timer thread, which cannot join itself, so the
  // thread is detached there instead.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) thread_.detach();
}

void ThreadTimer::Loop() {
  std::unique_lock<std::mutex> lk(m_);
  while (!quit_) {
    if (!enabled_) {
      cv_.wait(lk, [this] { return quit_ || enabled_; });
      continue;
    }
    if (std::chrono::steady_clock::now() < due_) {
      cv_.wait_until(lk, due_);
      continue;
    }
    // The handler and the generation are copied under the lock, so a SetOnTimer or Start made
    // during the run does not change them.
    const Handler handler = onTimer_;
    const std::uint64_t generation = generation_;
    lk.unlock();
    std::string failure;
    {
      std::lock_guard<std::mutex> run(runLock_);
      try {
        if (handler) handler();
      } catch (const std::exception& e) {
        failure = e.what();
        if (failure.empty()) failure = "unknown error";
      } catch (...) {
        failure = "unknown error";
      }
    }
    lk.lock();
    ++runs_;
    if (!failure.empty()) {
      enabled_ = false;
      const ErrorHandler onError = onError_;
      lk.unlock();
      if (onError) onError(name_ + ".OnTimer: " + failure);
      lk.lock();
    }
    // The next run counts from the end of this one, unless the timer was started again meanwhile.
    if (generation == generation_) due_ = std::chrono::steady_clock::now() + EffectiveInterval(interval_);
  }
}
