#pragma once
// The rows of the metric filling grid for one load: the due slots of the user's triggers over the period, each
// with its metric, element name, value, entry state and the row's colour. Everything is read within the load,
// in a fixed number of queries (the user's triggers, their metrics, the values of the period, one name read per
// kind of element), and nothing is kept after it.
#include <optional>
#include <string>
#include <vector>

#include "core/entities/MetricEntities.h"
#include "core/lookups/NameLookups.h"
#include "core/metrics/MetricValues.h"
#include "core/metrics/TriggerSchedule.h"
#include "core/session/SessionDatabase.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/Format.h"

// The grid's columns.
enum TParametersColumn {
  colFilled = 0, colValueDate, colParameter, colObject, colElementValue, colId, colOverlayStateIndex, colOverlayIndex,
  ParametersColumnCount
};

// The filled mark of column 0: a heavy check mark.
inline constexpr const char* FilledMark = "\u2714";

struct TParameterRow {
  std::string Cells[ParametersColumnCount];
  datetime::TDateTime SlotTime = 0;
};

struct TParameterRows {
  std::vector<TParameterRow> Rows;
  std::vector<std::string> SelectedRows;  // row numbers of the enterable rows (drawn bold)
  std::vector<std::string> RowsColors;    // per row: "0" none, "1" green, "2" orange, "3" red
};

// The element name of column 3 by the trigger's UserFieldObject: 0-2 org tree, 3 worker, 4 document, 5 subject,
// 6 software, 7 resource, 8 role, 9 process, 10 competence, 11 information, 12 environment, 13 responsible group,
// 14 interaction, 15 movement, 16 org chart, 18 profession, 19 personal quality, above 19 a reference element;
// 17 and below 0 none.
std::optional<TNameKind> ElementNameKind(int userFieldObject);

// The background colour of a RowsColors entry; web::clNone (-1) for "0" or anything else.
int RowColorValue(const std::string& entry);

// The load: rows of `userId`'s triggers from `dateStart` over the period.
// `databaseClock` is the session's current date-time (the delay window); `referenceDay` the day whose slots are
// green (the day the page was made).
TParameterRows LoadParameterRows(const TSessionDatabase& db, int userId, std::optional<datetime::TDateTime> dateStart,
                                 std::optional<datetime::TDateTime> dateEnd, bool hideFilled,
                                 const datetime::Clock& databaseClock, datetime::TDateTime referenceDay,
                                 const datetime::FormatSettings& formats, const TYesNoTexts& yesNo = {});
