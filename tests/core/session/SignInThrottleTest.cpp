// The wrong-password throttle on a clock the test moves: the delays, what resets them, and what a guesser gets.
#include "core/session/SignInThrottle.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct ThrottleOnATestClock {
  TSignInThrottle::TimePoint now{};
  TSignInThrottle throttle{[this] { return now; }};

  // One try of a wrong password for `user` from `address`: false when it was refused unchecked.
  bool WrongTry(int user, const std::string& address) {
    if (throttle.SecondsToWait(user, address) > 0) return false;
    throttle.Failed(user, address);
    return true;
  }
};

}  // namespace

TEST(SignInThrottle, DelaysGrowFromTheThirdFailureUpToThirtySeconds) {
  ThrottleOnATestClock t;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.WrongTry(1, "10.0.0.1")) << i;
  std::vector<int> waits;
  for (int i = 0; i < 8; ++i) {
    const int wait = t.throttle.SecondsToWait(1, "10.0.0.1");
    waits.push_back(wait);
    t.now += std::chrono::seconds(wait) - 1ms;
    EXPECT_FALSE(t.WrongTry(1, "10.0.0.1")) << "checked before the delay ended";
    t.now += 1ms;
    EXPECT_TRUE(t.WrongTry(1, "10.0.0.1"));
  }
  EXPECT_EQ(waits, (std::vector<int>{1, 2, 4, 8, 16, 30, 30, 30}));
}

// 200 wrong passwords as fast as the throttle lets them through take far more than a minute, and those sent
// without waiting are refused unchecked; meanwhile the right user from another address is not held up.
TEST(SignInThrottle, TwoHundredGuessesTakeMinutesAndTheUserElsewhereSignsInAtOnce) {
  ThrottleOnATestClock t;
  const auto start = t.now;
  for (int i = 0; i < 200; ++i) {
    t.now += std::chrono::seconds(t.throttle.SecondsToWait(1, "203.0.113.9"));
    ASSERT_TRUE(t.WrongTry(1, "203.0.113.9"));
  }
  EXPECT_GT(t.now - start, 60s);
  EXPECT_GT(t.now - start, 90min);
  int checked = 0;
  for (int i = 0; i < 200; ++i) checked += t.WrongTry(1, "203.0.113.9");
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(t.throttle.SecondsToWait(1, "10.0.0.1"), 0);

  ThrottleOnATestClock fresh;
  for (int i = 0; i < 200; ++i) checked += fresh.WrongTry(1, "203.0.113.9");
  EXPECT_EQ(checked, 3);  // all at once: three are checked, the rest refused
}

TEST(SignInThrottle, ASuccessResetsThatUserOnThatAddressOnly) {
  ThrottleOnATestClock t;
  for (int i = 0; i < 3; ++i) t.WrongTry(1, "10.0.0.1");
  for (int i = 0; i < 3; ++i) t.WrongTry(2, "10.0.0.1");
  EXPECT_GT(t.throttle.SecondsToWait(1, "10.0.0.1"), 0);
  t.throttle.Succeeded(1, "10.0.0.1");
  EXPECT_EQ(t.throttle.SecondsToWait(1, "10.0.0.1"), 0);
  EXPECT_GT(t.throttle.SecondsToWait(2, "10.0.0.1"), 0);
  // A quiet quarter of an hour forgets the count.
  t.now += 15min;
  EXPECT_EQ(t.throttle.SecondsToWait(2, "10.0.0.1"), 0);
  EXPECT_TRUE(t.WrongTry(2, "10.0.0.1"));
  EXPECT_EQ(t.throttle.SecondsToWait(2, "10.0.0.1"), 0);
}

// Guessing across users from one address: past 20 failures there every user of that address waits, the users of
// other addresses do not.
TEST(SignInThrottle, OneAddressAcrossUsersHasAHigherThreshold) {
  ThrottleOnATestClock t;
  for (int user = 1; user <= 20; ++user) {
    EXPECT_EQ(t.throttle.SecondsToWait(100 + user, "192.0.2.1"), 0) << user;
    t.WrongTry(user, "192.0.2.1");
  }
  EXPECT_EQ(t.throttle.SecondsToWait(500, "192.0.2.1"), 1);
  EXPECT_EQ(t.throttle.SecondsToWait(500, "192.0.2.2"), 0);
}

TEST(SignInThrottle, CountsStayBoundedUnderManyAddresses) {
  ThrottleOnATestClock t;
  TSignInThrottle::Limits limits;
  limits.MostCounts = 100;
  TSignInThrottle small([&t] { return t.now; }, limits);
  for (int i = 0; i < 1000; ++i) {
    t.now += 1ms;
    small.Failed(1, "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256));
  }
  for (int i = 0; i < 3; ++i) small.Failed(1, "10.9.9.9");
  EXPECT_GT(small.SecondsToWait(1, "10.9.9.9"), 0);  // the newest counts are kept
}
