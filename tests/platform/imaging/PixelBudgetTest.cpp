#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/imaging/Picture.h"

namespace {
using namespace imaging;

// Waits (at most ten seconds, as a guard against a hang) until `budget` has `n` takers blocked.
void AwaitWaiting(const PixelBudget& budget, int n) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (budget.Waiting() != n && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_EQ(budget.Waiting(), n);
}

TEST(PixelBudget, RefusesMoreThanItsLimitAndTakesWhatFits) {
  PixelBudget budget(1000);
  EXPECT_THROW(budget.Take(1001), ImageError);
  EXPECT_EQ(budget.Held(), 0u);
  budget.Take(600);
  budget.Take(400);
  EXPECT_EQ(budget.Held(), 1000u);
  budget.Give(1000);
  {
    // 10 x 10 pixels of 4 bytes each.
    const PixelReservation r(10, 10, budget);
    EXPECT_EQ(budget.Held(), 400u);
  }
  EXPECT_EQ(budget.Held(), 0u);
}

TEST(PixelBudget, ATakerBeyondWhatIsFreeWaitsUntilItIsGiven) {
  PixelBudget budget(1000);
  budget.Take(600);
  std::atomic<bool> took{false};
  std::thread second([&] {
    const PixelReservation r(10, 15, budget);  // 600 bytes: room only once the first are given back
    took = true;
  });
  AwaitWaiting(budget, 1);
  EXPECT_FALSE(took);
  EXPECT_EQ(budget.Held(), 600u);
  budget.Give(600);
  second.join();
  EXPECT_TRUE(took);
  EXPECT_EQ(budget.Held(), 0u);
  EXPECT_EQ(budget.Waiting(), 0);
}

}  // namespace
