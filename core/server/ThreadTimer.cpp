#include "core/server/ThreadTimer.h"

#include <exception>

namespace {
std::chrono::milliseconds EffectiveInterval(int ms) { return std::chrono::milliseconds(ms <= 0 ? 1 : ms); }
}  // namespace

ThreadTimer::ThreadTimer(std::string name) : name_(std::move(name)) {}

ThreadTimer::~ThreadTimer() {
  Stop();
  // Only a timer destroyed by its own run gets here with the thread still joinable.
  if (thread_.joinable()) thread_.detach();
}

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
  due_ = std::chrono::steady_clock::now() + (runAtOnce ? std::chrono::milliseconds(0) : EffectiveInterval(interval_));
  if (!loopAlive_) {
    // A loop that ended (stopped) has released the lock before it could be taken here.
    if (thread_.joinable()) thread_.join();
    loopAlive_ = true;
    thread_ = std::thread([this] { Loop(); });
  }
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
  // From the timer's own run there is nothing to wait for: the loop ends once the run returns.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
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
    if (!failure.empty()) {
      // Reported before the timer shows itself off, so whoever sees it off also finds the failure logged.
      const ErrorHandler onError = [this] {
        std::lock_guard<std::mutex> g(m_);
        return onError_;
      }();
      if (onError) onError("TUniThreadTimer.OnTimer (" + name_ + "): " + failure);
    }
    lk.lock();
    ++runs_;
    if (!failure.empty() && generation == generation_) enabled_ = false;
    // The next run counts from the end of this one, unless the timer was started again meanwhile.
    if (generation == generation_) due_ = std::chrono::steady_clock::now() + EffectiveInterval(interval_);
  }
  loopAlive_ = false;
}
