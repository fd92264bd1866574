/*
 * Builds, for each metric and message entity declared in MetricEntities.h, the orm::Table that
 * ties its members to stored columns. Each function is an explicit specialization of
 * orm::MappingOf declared in the header. It fills a block-scope static table on its first call and
 * returns a reference to that same object on every later call. Columns are chained in member
 * order; the TDateTime members go through DateTime instead of Column, and only the message text is
 * given a width. The default model lists all eight of these types and the server model seven of
 * them, so both reach the same static tables.
 */
#include "core/entities/MetricEntities.h"

// Members in declared order; the stored name is "F" + the public name.

template <>
const orm::Table<TLiteUserFields>& orm::MappingOf<TLiteUserFields>() {
  // C++ runs the initialisation of a block-scope static exactly once, even when several sessions
  // make the first call at the same moment. The whole chain therefore runs only on the first call
  // in a process, and every caller afterwards shares this one table.
  static const auto table = orm::Table<TLiteUserFields>("TLiteUserFields")
      .Column("FId", &TLiteUserFields::Id)
      .Column("FUserFieldName", &TLiteUserFields::UserFieldName)
      .Column("FUserFieldObject", &TLiteUserFields::UserFieldObject)
      .Column("FUserFieldType", &TLiteUserFields::UserFieldType)
      .Column("FUserFieldStrID", &TLiteUserFields::UserFieldStrID)
      .Column("FElementOrder", &TLiteUserFields::ElementOrder);
  // Returns a reference to the static, not a copy, so a caller may hold on to it for as long as
  // the process runs.
  return table;
}

// The header declares each of these specializations, so code that includes it uses these
// definitions instead of the primary template. A new entity needs both a declaration there and a
// definition here.
template <>
const orm::Table<TLiteUserFieldMetric>& orm::MappingOf<TLiteUserFieldMetric>() {
  // Unlike the trigger and value tables, this table has no FUserFieldObject column: a row names
  // its metric and its element only through FUserFieldId and FElementId. The three Available flags
  // precede the three Data values because the struct declares them in that order.
  static const auto table = orm::Table<TLiteUserFieldMetric>("TLiteUserFieldMetric")
      .Column("FId", &TLiteUserFieldMetric::Id)
      .Column("FMetricUnitName", &TLiteUserFieldMetric::MetricUnitName)
      .Column("FPlannedValueAvailable", &TLiteUserFieldMetric::PlannedValueAvailable)
      .Column("FUpperValueAvailable", &TLiteUserFieldMetric::UpperValueAvailable)
      .Column("FLowerValueAvailable", &TLiteUserFieldMetric::LowerValueAvailable)
      .Column("FPlannedValueData", &TLiteUserFieldMetric::PlannedValueData)
      .Column("FUpperValueData", &TLiteUserFieldMetric::UpperValueData)
      .Column("FLowerValueData", &TLiteUserFieldMetric::LowerValueData)
      .Column("FUserFieldId", &TLiteUserFieldMetric::UserFieldId)
      .Column("FElementId", &TLiteUserFieldMetric::ElementId);
  return table;
}

// Fifty columns, one for every member. They run as the schedule header, the seven weekday flags,
// the thirty-one day flags Fn1 to Fn31 (the lower-case n kept after the F), LastDayOfMonth, and
// then the owner keys and AllowedDelayDays.
template <>
const orm::Table<TLiteUserFieldMetricTrigger>& orm::MappingOf<TLiteUserFieldMetricTrigger>() {
  // TriggerStartDate and TriggerEndDate are the only DateTime columns here; every day flag is a
  // separate Column call. For example, a monthly schedule with n5 and LastDayOfMonth set is
  // written with true in Fn5 and FLastDayOfMonth and false in the other thirty-eight flag columns.
  static const auto table = orm::Table<TLiteUserFieldMetricTrigger>("TLiteUserFieldMetricTrigger")
      .Column("FId", &TLiteUserFieldMetricTrigger::Id)
      .Column("FTriggerType", &TLiteUserFieldMetricTrigger::TriggerType)
      .DateTime("FTriggerStartDate", &TLiteUserFieldMetricTrigger::TriggerStartDate)
      .DateTime("FTriggerEndDate", &TLiteUserFieldMetricTrigger::TriggerEndDate)
      .Column("FTriggerFrequencyDays", &TLiteUserFieldMetricTrigger::TriggerFrequencyDays)
      .Column("FTriggerIgnoreWeekends", &TLiteUserFieldMetricTrigger::TriggerIgnoreWeekends)
      .Column("FMon", &TLiteUserFieldMetricTrigger::Mon)
      .Column("FTue", &TLiteUserFieldMetricTrigger::Tue)
      .Column("FWed", &TLiteUserFieldMetricTrigger::Wed)
      .Column("FThu", &TLiteUserFieldMetricTrigger::Thu)
      .Column("FFri", &TLiteUserFieldMetricTrigger::Fri)
      .Column("FSat", &TLiteUserFieldMetricTrigger::Sat)
      .Column("FSun", &TLiteUserFieldMetricTrigger::Sun)
      .Column("Fn1", &TLiteUserFieldMetricTrigger::n1)
      .Column("Fn2", &TLiteUserFieldMetricTrigger::n2)
      .Column("Fn3", &TLiteUserFieldMetricTrigger::n3)
      .Column("Fn4", &TLiteUserFieldMetricTrigger::n4)
      .Column("Fn5", &TLiteUserFieldMetricTrigger::n5)
      .Column("Fn6", &TLiteUserFieldMetricTrigger::n6)
      .Column("Fn7", &TLiteUserFieldMetricTrigger::n7)
      .Column("Fn8", &TLiteUserFieldMetricTrigger::n8)
      .Column("Fn9", &TLiteUserFieldMetricTrigger::n9)
      .Column("Fn10", &TLiteUserFieldMetricTrigger::n10)
      .Column("Fn11", &TLiteUserFieldMetricTrigger::n11)
      .Column("Fn12", &TLiteUserFieldMetricTrigger::n12)
      .Column("Fn13", &TLiteUserFieldMetricTrigger::n13)
      .Column("Fn14", &TLiteUserFieldMetricTrigger::n14)
      .Column("Fn15", &TLiteUserFieldMetricTrigger::n15)
      .Column("Fn16", &TLiteUserFieldMetricTrigger::n16)
      .Column("Fn17", &TLiteUserFieldMetricTrigger::n17)
      .Column("Fn18", &TLiteUserFieldMetricTrigger::n18)
      .Column("Fn19", &TLiteUserFieldMetricTrigger::n19)
      .Column("Fn20", &TLiteUserFieldMetricTrigger::n20)
      .Column("Fn21", &TLiteUserFieldMetricTrigger::n21)
      .Column("Fn22", &TLiteUserFieldMetricTrigger::n22)
      .Column("Fn23", &TLiteUserFieldMetricTrigger::n23)
      .Column("Fn24", &TLiteUserFieldMetricTrigger::n24)
      .Column("Fn25", &TLiteUserFieldMetricTrigger::n25)
      .Column("Fn26", &TLiteUserFieldMetricTrigger::n26)
      .Column("Fn27", &TLiteUserFieldMetricTrigger::n27)
      .Column("Fn28", &TLiteUserFieldMetricTrigger::n28)
      .Column("Fn29", &TLiteUserFieldMetricTrigger::n29)
      .Column("Fn30", &TLiteUserFieldMetricTrigger::n30)
      .Column("Fn31", &TLiteUserFieldMetricTrigger::n31)
      .Column("FLastDayOfMonth", &TLiteUserFieldMetricTrigger::LastDayOfMonth)
      .Column("FUserFieldId", &TLiteUserFieldMetricTrigger::UserFieldId)
      .Column("FUserFieldObject", &TLiteUserFieldMetricTrigger::UserFieldObject)
      .Column("FElementId", &TLiteUserFieldMetricTrigger::ElementId)
      .Column("FUserId", &TLiteUserFieldMetricTrigger::UserId)
      .Column("FAllowedDelayDays", &TLiteUserFieldMetricTrigger::AllowedDelayDays);
  return table;
}

// This is the only value table with plan and limit columns. The string, boolean and file tables
// share the layout FId, FDateData, FUserId, their value column or columns, FUserFieldId,
// FUserFieldObject and FElementId.
template <>
const orm::Table<TLiteUserFieldMetricDataReal>& orm::MappingOf<TLiteUserFieldMetricDataReal>() {
  static const auto table = orm::Table<TLiteUserFieldMetricDataReal>("TLiteUserFieldMetricDataReal")
      .Column("FId", &TLiteUserFieldMetricDataReal::Id)
      .DateTime("FDateData", &TLiteUserFieldMetricDataReal::DateData)
      .Column("FUserId", &TLiteUserFieldMetricDataReal::UserId)
      .Column("FValueData", &TLiteUserFieldMetricDataReal::ValueData)
      .Column("FPlannedValueData", &TLiteUserFieldMetricDataReal::PlannedValueData)
      .Column("FUpperValueData", &TLiteUserFieldMetricDataReal::UpperValueData)
      .Column("FLowerValueData", &TLiteUserFieldMetricDataReal::LowerValueData)
      .Column("FUserFieldId", &TLiteUserFieldMetricDataReal::UserFieldId)
      .Column("FUserFieldObject", &TLiteUserFieldMetricDataReal::UserFieldObject)
      .Column("FElementId", &TLiteUserFieldMetricDataReal::ElementId);
  return table;
}

// StringData is a std::optional member and goes through the same Column call as the non-optional
// members.
template <>
const orm::Table<TLiteUserFieldMetricDataString>& orm::MappingOf<TLiteUserFieldMetricDataString>() {
  static const auto table = orm::Table<TLiteUserFieldMetricDataString>("TLiteUserFieldMetricDataString")
      .Column("FId", &TLiteUserFieldMetricDataString::Id)
      .DateTime("FDateData", &TLiteUserFieldMetricDataString::DateData)
      .Column("FUserId", &TLiteUserFieldMetricDataString::UserId)
      .Column("FStringData", &TLiteUserFieldMetricDataString::StringData)
      .Column("FUserFieldId", &TLiteUserFieldMetricDataString::UserFieldId)
      .Column("FUserFieldObject", &TLiteUserFieldMetricDataString::UserFieldObject)
      .Column("FElementId", &TLiteUserFieldMetricDataString::ElementId);
  return table;
}

template <>
const orm::Table<TLiteUserFieldMetricDataBoolean>& orm::MappingOf<TLiteUserFieldMetricDataBoolean>() {
  static const auto table = orm::Table<TLiteUserFieldMetricDataBoolean>("TLiteUserFieldMetricDataBoolean")
      .Column("FId", &TLiteUserFieldMetricDataBoolean::Id)
      .DateTime("FDateData", &TLiteUserFieldMetricDataBoolean::DateData)
      .Column("FUserId", &TLiteUserFieldMetricDataBoolean::UserId)
      .Column("FBooleanData", &TLiteUserFieldMetricDataBoolean::BooleanData)
      .Column("FUserFieldId", &TLiteUserFieldMetricDataBoolean::UserFieldId)
      .Column("FUserFieldObject", &TLiteUserFieldMetricDataBoolean::UserFieldObject)
      .Column("FElementId", &TLiteUserFieldMetricDataBoolean::ElementId);
  return table;
}

// FileName and FileData are two columns of the same row, so a stored file always sits beside its
// name. FileData is an orm::TBlob member.
template <>
const orm::Table<TLiteUserFieldMetricDataFile>& orm::MappingOf<TLiteUserFieldMetricDataFile>() {
  static const auto table = orm::Table<TLiteUserFieldMetricDataFile>("TLiteUserFieldMetricDataFile")
      .Column("FId", &TLiteUserFieldMetricDataFile::Id)
      .DateTime("FDateData", &TLiteUserFieldMetricDataFile::DateData)
      .Column("FUserId", &TLiteUserFieldMetricDataFile::UserId)
      .Column("FFileName", &TLiteUserFieldMetricDataFile::FileName)
      .Column("FFileData", &TLiteUserFieldMetricDataFile::FileData)
      .Column("FUserFieldId", &TLiteUserFieldMetricDataFile::UserFieldId)
      .Column("FUserFieldObject", &TLiteUserFieldMetricDataFile::UserFieldObject)
      .Column("FElementId", &TLiteUserFieldMetricDataFile::ElementId);
  return table;
}

// The width for FMessageName comes from the header constant rather than a literal, so the declared
// column width and the piece size stay equal. With 1000, a 2500-character text takes three rows of
// 1000, 1000 and 500 characters.
template <>
const orm::Table<TLiteMessages>& orm::MappingOf<TLiteMessages>() {
  // ElementType and ElementId default to -1 in the struct and are mapped as plain columns. A
  // message whose writer leaves them unset is therefore stored with -1 in both.
  static const auto table = orm::Table<TLiteMessages>("TLiteMessages")
      .Column("FId", &TLiteMessages::Id)
      .Column("FFromUserId", &TLiteMessages::FromUserId)
      .Column("FToUserId", &TLiteMessages::ToUserId)
      .Column("FFromMessageRead", &TLiteMessages::FromMessageRead)
      .Column("FToMessageRead", &TLiteMessages::ToMessageRead)
      .Column("FMessageName", &TLiteMessages::MessageName, MessagePieceLength)
      .Column("FCorporateMessage", &TLiteMessages::CorporateMessage)
      .Column("FImportantMessage", &TLiteMessages::ImportantMessage)
      .Column("FElementType", &TLiteMessages::ElementType)
      .Column("FElementId", &TLiteMessages::ElementId)
      .DateTime("FActionDateTime", &TLiteMessages::ActionDateTime);
  return table;
}
