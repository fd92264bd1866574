#include "core/messenger/MessageWindow.h"

#include <cmath>
#include <cstdint>

namespace {

// Date-times compared to the millisecond, whatever form SQLite holds them in.
std::int64_t Milliseconds(datetime::TDateTime t) { return static_cast<std::int64_t>(std::llround(t * 86400000.0)); }

}  // namespace

bool TMessageWindow::Contains(datetime::TDateTime t) const {
  const std::int64_t at = Milliseconds(t);
  return at >= Milliseconds(From) && at <= Milliseconds(To);
}

TMessageWindow MessageWindowOf(datetime::TDateTime day) {
  const datetime::TDateTime midnight = datetime::DateOf(day);
  return {datetime::IncDay(midnight, -30), datetime::IncDay(midnight, 2)};
}
