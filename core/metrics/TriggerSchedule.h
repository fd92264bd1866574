#pragma once
// When metric values are due: the day rule of a fill-in trigger, slot times and texts, the due-slot
// list of a period, the delay window that makes recent slots enterable, and the state of each row.
// Pure rules: the triggers, the stored values and the database clock come from the caller.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/entities/MetricEntities.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/Format.h"

// The number of slots `trigger` has on the whole day of `day` (its time of day is ignored); 0 when
// none. Type 0 daily, 1 every TriggerFrequencyDays days from the start day (N = 0: the start day
// gets D + 6 slots, D the days from start to end; N < 0: the start day only), 2 the weekday flags,
// 3 the day-of-month flags plus one more on a month's last day with LastDayOfMonth; any other
// type none. The start and end bounds are inclusive and compare dates only. A day never has more than
// kMaxTriggerSlotsOnDay slots: a trigger that asks for more is a broken row, named once in the server's log.
inline constexpr int kMaxTriggerSlotsOnDay = 1000;
int TriggerSlotsOnDay(const TLiteUserFieldMetricTrigger& trigger, datetime::TDateTime day);

// The whole days of a trigger's start and end bounds as day numbers (whole days since the epoch of
// TDateTime): no day outside First..Last has a slot.
struct TTriggerDays {
  long long First = 0, Last = 0;
};
TTriggerDays TriggerDays(const TLiteUserFieldMetricTrigger& trigger);
long long DayNumberOf(datetime::TDateTime t);
datetime::TDateTime DayOfNumber(long long day);
// TriggerSlotsOnDay for a day number, with the bounds worked out once by the caller.
int TriggerSlotsOnDay(const TLiteUserFieldMetricTrigger& trigger, const TTriggerDays& days, long long day);

// The slot time on the whole day of `day`: that day plus the time of day of TriggerStartDate, to the
// whole second (as the slot text shows it, so a value stored under the text is found again).
datetime::TDateTime TriggerSlotTime(const TLiteUserFieldMetricTrigger& trigger, datetime::TDateTime day);

// "dd.mm.yyyy hh:nn:ss" with the given formats, the date alone at midnight.
std::string TriggerSlotText(datetime::TDateTime slotTime, const datetime::FormatSettings& formats);

// The arguments of the stored-value questions for one slot (TriggerValueEntered and
// TriggerValueToString of the session module).
struct TSlotKey {
  datetime::TDateTime SlotTime = 0;
  int UserId = 0;
  int UserFieldId = 0;
  int UserFieldObject = 0;
  int ElementId = 0;
  bool operator==(const TSlotKey&) const = default;
};

// The stored values as the due list sees them; the session module answers from the database.
class TSlotValueSource {
 public:
  virtual ~TSlotValueSource() = default;
  virtual bool ValueEntered(const TSlotKey& slot) const = 0;
  virtual std::string ValueToString(const TSlotKey& slot) const = 0;
};

enum class TSlotEntryState { Locked = -1, Enterable = -2 };
// "-1" or "-2", the text the metric filling page keeps in its grid.
std::string EntryStateText(TSlotEntryState state);

// One row of the due list: one slot of one trigger.
struct TDueSlotRow {
  bool Filled = false;
  std::string SlotText;
  std::string ValueText;
  int TriggerId = 0;
  datetime::TDateTime SlotTime = 0;
  TSlotEntryState EntryState = TSlotEntryState::Locked;
  bool operator==(const TDueSlotRow&) const = default;
};

// A period picker holds no date when it is empty or shows 0, -700000 or -693594.
bool IsNoPickerDate(const std::optional<datetime::TDateTime>& picker);

// The due slots of `userId` over the period: the days from the whole day of `dateStart`, as many
// days onward as lie between it and the whole day of `dateEnd`, both included (also when the end
// lies before the start: the count still runs forward from the start). Per day, the user's
// triggers in the order given (those of other users are skipped); per trigger, one row per slot,
// identical rows not merged. With `hideFilled` a filled slot gives no row. Every row starts locked.
// Empty when either picker holds no date. The caller checks that the database is open.
std::vector<TDueSlotRow> BuildDueSlotList(std::span<const TLiteUserFieldMetricTrigger> triggers, int userId,
                                          std::optional<datetime::TDateTime> dateStart,
                                          std::optional<datetime::TDateTime> dateEnd, bool hideFilled,
                                          const TSlotValueSource& values, const datetime::FormatSettings& formats);

// Marks enterable every row of a slot of today or of the AllowedDelayDays days before it (a trigger
// with a negative delay has none); the others stay as they are. Rows are matched by trigger Id and
// slot text. `databaseClock` is read once, so that a run across midnight sees one today.
void ApplyDelayWindow(std::vector<TDueSlotRow>& rows, std::span<const TLiteUserFieldMetricTrigger> triggers,
                      int userId, const datetime::Clock& databaseClock, const datetime::FormatSettings& formats);

// What the metric filling page does with a row. A locked unfilled slot is expired when today's
// midnight lies after its slot time and not yet due when it lies before; a slot at exactly today's
// midnight is neither (Locked).
enum class TSlotStatus { Enterable, ViewOnly, Expired, NotYetDue, Locked };
TSlotStatus ClassifySlot(const TDueSlotRow& row, datetime::TDateTime now);
