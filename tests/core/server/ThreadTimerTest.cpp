/*
 * Tests for ThreadTimer, each driving real timer threads and polling with WaitFor instead of fixed
 * sleeps. They check when the first run happens, that an escaping exception switches the timer off
 * until Start is called again, that each run holds RunLock and Stop waits for it, and that Stop
 * called inside a run neither deadlocks nor prevents a restart.
 */
#include "core/server/ThreadTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>

using namespace std::chrono_literals;

namespace {
// Checks pred about every millisecond and returns false once the limit has passed, so an ASSERT
// fails instead of the test hanging.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}
}  // namespace

TEST(ThreadTimer, FirstRunAtOnceOrAfterOneInterval) {
  using Clock = std::chrono::steady_clock;
  // These are atomics because the timer threads write them while the test thread reads them.
  std::atomic<Clock::time_point> nowRan{}, laterRan{};
  ThreadTimer now("now"), later("later");
  now.SetOnTimer([&] { nowRan = Clock::now(); });
  later.SetOnTimer([&] { laterRan = Clock::now(); });
  now.SetInterval(60000);
  later.SetInterval(200);
  const auto started = Clock::now();
  now.Start(/*runAtOnce=*/true);
  later.Start(/*runAtOnce=*/false);
  ASSERT_TRUE(WaitFor([&] { return now.RunCount() == 1; }));
  EXPECT_LT(nowRan.load() - started, 60000ms);
  ASSERT_TRUE(WaitFor([&] { return later.RunCount() == 1; }));
  EXPECT_GE(laterRan.load() - started, 200ms);  // not before its interval
  // With a 60000 ms interval, a second run within this short wait would mean the immediate run was
  // not counted as the first interval.
  EXPECT_EQ(now.RunCount(), 1u);                // the next one is a minute away
}

TEST(ThreadTimer, AnEscapingExceptionSwitchesOffUntilStartedAgain) {
  std::atomic<int> runs{0};
  std::string error;
  std::mutex lk;
  ThreadTimer t("Reminders");
  // With interval 0 the timer would fire again at once, so a run count of exactly 1 while disabled
  // shows the throw stopped it.
  t.SetInterval(0);
  t.SetOnTimer([&] {
    ++runs;
    throw std::runtime_error("no connection");
  });
  t.SetOnError([&](const std::string& m) {
    std::lock_guard<std::mutex> g(lk);
    error = m;
  });
  t.Start(true);
  ASSERT_TRUE(WaitFor([&] { return !t.Enabled() && t.RunCount() == 1; }));
  {
    std::lock_guard<std::mutex> g(lk);
    EXPECT_EQ(error, "TUniThreadTimer.OnTimer (Reminders): no connection");
  }
  t.Start(true);
  ASSERT_TRUE(WaitFor([&] { return t.RunCount() == 2; }));
  EXPECT_EQ(runs.load(), 2);
}

TEST(ThreadTimer, RunsHoldTheLockAndStopWaitsForTheRunningOne) {
  ThreadTimer t("t");
  std::atomic<bool> inRun{false}, done{false};
  // The latch keeps the run blocked until count_down, so Stop is tested against a run still in
  // progress.
  std::latch release(1);
  t.SetOnTimer([&] {
    inRun = true;
    release.wait();
    done = true;
  });
  t.Start(true);
  ASSERT_TRUE(WaitFor([&] { return inRun.load(); }));
  EXPECT_FALSE(t.RunLock().try_lock());  // held for the whole run
  auto stopped = std::async(std::launch::async, [&] { t.Stop(); });
  EXPECT_EQ(stopped.wait_for(20ms), std::future_status::timeout);  // Stop waits while the run goes on
  release.count_down();
  stopped.get();
  EXPECT_TRUE(done);
  // This try_lock takes the lock, so it must be released again.
  ASSERT_TRUE(t.RunLock().try_lock());
  t.RunLock().unlock();
}

TEST(ThreadTimer, StopFromItsOwnRunDoesNotDeadlock) {
  ThreadTimer t("t");
  // Stop is called on the timer's own thread, inside the run that holds RunLock.
  t.SetOnTimer([&] { t.Stop(); });
  t.Start(true);
  ASSERT_TRUE(WaitFor([&] { return t.RunCount() == 1; }));
  EXPECT_FALSE(t.Enabled());
  t.SetOnTimer([] {});
  t.Start(true);  // and it can be started again
  ASSERT_TRUE(WaitFor([&] { return t.RunCount() == 2; }));
}
