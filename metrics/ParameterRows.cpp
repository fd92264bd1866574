/*
 * Builds the filling grid's rows in one pass. The user's triggers become due slots over the period
 * with their values and are narrowed by the delay window. They are then named through lookups
 * batched by element kind. Each slot becomes a row of text cells with its slot time, a possible
 * selection entry and a colour code. An unopened database, a missing picker date, no triggers or
 * no due slots each give empty results.
 */
#include "metrics/ParameterRows.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "core/metrics/MetricReads.h"
#include "core/metrics/MetricValues.h"

std::optional<TNameKind> ElementNameKind(int o) {
  // Indexes 0 to 16 map straight into this table of 17 kinds.
  static const TNameKind kinds[] = {
      TNameKind::Org,         TNameKind::Org,          TNameKind::Org,        TNameKind::Worker,
      TNameKind::Document,    TNameKind::Subject,      TNameKind::Soft,       TNameKind::Resource,
      TNameKind::Role,        TNameKind::Process,      TNameKind::Competence, TNameKind::Info,
      TNameKind::Environment, TNameKind::ResponsibleGroup, TNameKind::Interaction, TNameKind::Movement,
      TNameKind::OrgChart};
  // 17 is the only gap inside the range. 18, 19 and everything above are tested after the table.
  if (o < 0 || o == 17) return std::nullopt;
  if (o <= 16) return kinds[o];
  if (o == 18) return TNameKind::Profession;
  if (o == 19) return TNameKind::PersonalQuality;
  return TNameKind::Element;
}

int RowColorValue(const std::string& entry) {
  if (entry == "1") return 65280;    // green
  if (entry == "2") return 42495;    // orange
  if (entry == "3") return 4678655;  // red (tomato)
  return -1;
}

TParameterRows LoadParameterRows(const TSessionDatabase& db, int userId, std::optional<datetime::TDateTime> dateStart,
                                 std::optional<datetime::TDateTime> dateEnd, bool hideFilled,
                                 const datetime::Clock& databaseClock, datetime::TDateTime referenceDay,
                                 const datetime::FormatSettings& formats, const TYesNoTexts& yesNo) {
  TParameterRows out;
  if (!db.IsOpen() || IsNoPickerDate(dateStart) || IsNoPickerDate(dateEnd)) return out;

  // One read of the triggers stands for a read per day and the delay window's read: within one load
  // they all give the same rows.
  const auto triggers = ReadUserTriggers(db, userId);
  if (triggers.empty()) return out;

  const datetime::TDateTime first = datetime::DateOf(*dateStart);
  // The span is in whole days: a start and an end one week apart give a span of 7, so the value
  // read ends at first plus 7 days.
  const long long span = datetime::DaysBetween(first, datetime::DateOf(*dateEnd));
  const TMetricValues single(db, yesNo);
  const TPeriodValues values(single, triggers, first, datetime::IncDay(first, static_cast<int>(span)));
  auto due = BuildDueSlotList(triggers, userId, dateStart, dateEnd, hideFilled, values, formats);
  if (due.empty()) return out;
  ApplyDelayWindow(due, triggers, userId, databaseClock, formats);

  // The naming pass: triggers by Id, their metrics and the element names, each read once.
  std::unordered_map<int, const TLiteUserFieldMetricTrigger*> byId;
  std::set<int> fieldIds;
  std::map<TNameKind, std::vector<int>> idsOfKind;
  for (const auto& t : triggers) {
    byId.emplace(t.Id, &t);
    fieldIds.insert(t.UserFieldId);
    // Element ids are grouped by name kind, so each kind costs one TNameSnapshot read; a trigger
    // with no kind adds none.
    if (auto kind = ElementNameKind(t.UserFieldObject)) idsOfKind[*kind].push_back(t.ElementId);
  }
  // The set makes the field ids unique and sorted before the single metric read.
  const auto metrics = ReadMetricNames(db, std::vector<int>(fieldIds.begin(), fieldIds.end()));
  const TNameLookups lookups(db);
  std::map<TNameKind, TNameSnapshot> names;
  for (const auto& [kind, ids] : idsOfKind) names.emplace(kind, TNameSnapshot(lookups, kind, ids));

  const datetime::TDateTime today = datetime::DateOf(referenceDay);
  out.Rows.reserve(due.size());
  for (std::size_t i = 0; i < due.size(); ++i) {
    const TDueSlotRow& d = due[i];
    TParameterRow row;
    row.SlotTime = d.SlotTime;
    row.Cells[colFilled] = d.Filled ? FilledMark : "";
    row.Cells[colValueDate] = d.SlotText;
    row.Cells[colElementValue] = d.ValueText;
    row.Cells[colId] = std::to_string(d.TriggerId);
    row.Cells[colOverlayStateIndex] = EntryStateText(d.EntryState);
    const auto* t = byId.at(d.TriggerId);
    // A trigger with no name kind leaves the object cell empty.
    if (auto kind = ElementNameKind(t->UserFieldObject)) row.Cells[colObject] = names.at(*kind).Name(t->ElementId);
    if (auto f = metrics.find(t->UserFieldId); f != metrics.end()) {
      row.Cells[colParameter] = f->second.UserFieldName;
      // The overlay index is "-" followed by the metric's type, so type 48 gives "-48"; the grid's
      // double click reads this cell to pick a dialog.
      row.Cells[colOverlayIndex] = "-" + std::to_string(f->second.UserFieldType);
    }

    const bool enterable = d.EntryState == TSlotEntryState::Enterable;
    // Selected rows are kept as row numbers in text, which is the form the draw handler searches
    // for.
    if (enterable) out.SelectedRows.push_back(std::to_string(i));
    const datetime::TDateTime slotDay = datetime::DateOf(d.SlotTime);
    // Only unfilled rows are coloured. Enterable today gives "1", enterable on an earlier day "2",
    // and not enterable on an earlier day "3". A filled row or a later day stays "0".
    std::string color = "0";
    if (!d.Filled) {
      if (enterable) {
        if (slotDay == today) color = "1";
        else if (slotDay < today) color = "2";
      } else if (slotDay < today) {
        color = "3";
      }
    }
    out.RowsColors.push_back(color);
    out.Rows.push_back(std::move(row));
  }
  return out;
}
