#include "platform/datetime/Clock.h"

#include <algorithm>
#include <ctime>

namespace datetime {

TDateTime SystemClock::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // A leap second shows as :60; the day number has no room for it.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        std::min(local.tm_sec, 59), static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Now() { return SystemClock().Now(); }

}  // namespace datetime
