#pragma once
// Metrics (user fields) with their per-element settings, fill-in triggers and the four value tables,
// and the messages between users.
#include <optional>
#include <string>

#include "platform/datetime/DateTime.h"
#include "platform/orm/Mapping.h"

// UserFieldType: 48 real, 49 text, 50 yes/no, 51 file. UserFieldStrID: number mask of a real metric.
struct TLiteUserFields {
  int Id = 0;
  std::string UserFieldName;
  int UserFieldObject = 0;
  int UserFieldType = 0;
  std::optional<std::string> UserFieldStrID;
  int ElementOrder = 0;
};

// Unit, plan and limits of one metric for one element.
struct TLiteUserFieldMetric {
  int Id = 0;
  std::optional<std::string> MetricUnitName;
  bool PlannedValueAvailable = false;
  bool UpperValueAvailable = false;
  bool LowerValueAvailable = false;
  double PlannedValueData = 0;
  double UpperValueData = 0;
  double LowerValueData = 0;
  int UserFieldId = 0;
  int ElementId = 0;
};

// One schedule of one user for one metric and element.
// TriggerType: 0 daily, 1 every TriggerFrequencyDays days, 2 weekly (Mon..Sun), 3 monthly (n1..n31,
// LastDayOfMonth). The time of day of TriggerStartDate is the time of every slot.
struct TLiteUserFieldMetricTrigger {
  int Id = 0;
  int TriggerType = 0;
  datetime::TDateTime TriggerStartDate = 0;
  datetime::TDateTime TriggerEndDate = 0;
  int TriggerFrequencyDays = 0;
  bool TriggerIgnoreWeekends = false;
  bool Mon = false;
  bool Tue = false;
  bool Wed = false;
  bool Thu = false;
  bool Fri = false;
  bool Sat = false;
  bool Sun = false;
  bool n1 = false;
  bool n2 = false;
  bool n3 = false;
  bool n4 = false;
  bool n5 = false;
  bool n6 = false;
  bool n7 = false;
  bool n8 = false;
  bool n9 = false;
  bool n10 = false;
  bool n11 = false;
  bool n12 = false;
  bool n13 = false;
  bool n14 = false;
  bool n15 = false;
  bool n16 = false;
  bool n17 = false;
  bool n18 = false;
  bool n19 = false;
  bool n20 = false;
  bool n21 = false;
  bool n22 = false;
  bool n23 = false;
  bool n24 = false;
  bool n25 = false;
  bool n26 = false;
  bool n27 = false;
  bool n28 = false;
  bool n29 = false;
  bool n30 = false;
  bool n31 = false;
  bool LastDayOfMonth = false;
  int UserFieldId = 0;
  int UserFieldObject = 0;
  int ElementId = 0;
  int UserId = 0;
  int AllowedDelayDays = 0;  // negative: never enterable
};

// Value rows: DateData is the slot time the value belongs to.
struct TLiteUserFieldMetricDataReal {
  int Id = 0;
  datetime::TDateTime DateData = 0;
  int UserId = 0;
  double ValueData = 0;
  double PlannedValueData = 0;  // plan and limits as they were when the row was created
  double UpperValueData = 0;
  double LowerValueData = 0;
  int UserFieldId = 0;
  int UserFieldObject = 0;
  int ElementId = 0;
};

struct TLiteUserFieldMetricDataString {
  int Id = 0;
  datetime::TDateTime DateData = 0;
  int UserId = 0;
  std::optional<std::string> StringData;
  int UserFieldId = 0;
  int UserFieldObject = 0;
  int ElementId = 0;
};

struct TLiteUserFieldMetricDataBoolean {
  int Id = 0;
  datetime::TDateTime DateData = 0;
  int UserId = 0;
  bool BooleanData = false;
  int UserFieldId = 0;
  int UserFieldObject = 0;
  int ElementId = 0;
};

struct TLiteUserFieldMetricDataFile {
  int Id = 0;
  datetime::TDateTime DateData = 0;
  int UserId = 0;
  std::optional<std::string> FileName;  // without folder; ".url" or ".lnk" is a stored link
  orm::TBlob FileData;
  int UserFieldId = 0;
  int UserFieldObject = 0;
  int ElementId = 0;
};

// One message, or one piece of at most MessagePieceLength characters of a longer one.
struct TLiteMessages {
  int Id = 0;
  int FromUserId = 0;
  int ToUserId = 0;
  bool FromMessageRead = false;
  bool ToMessageRead = false;
  std::optional<std::string> MessageName;
  bool CorporateMessage = false;
  bool ImportantMessage = false;
  int ElementType = -1;
  int ElementId = -1;
  datetime::TDateTime ActionDateTime = 0;
};

// The longest text the messenger writes into one TLiteMessages row; MessageName is declared this wide.
inline constexpr int MessagePieceLength = 1000;

// Mapping tables (MetricEntities.cpp).
template <> const orm::Table<TLiteUserFields>& orm::MappingOf<TLiteUserFields>();
template <> const orm::Table<TLiteUserFieldMetric>& orm::MappingOf<TLiteUserFieldMetric>();
template <> const orm::Table<TLiteUserFieldMetricTrigger>& orm::MappingOf<TLiteUserFieldMetricTrigger>();
template <> const orm::Table<TLiteUserFieldMetricDataReal>& orm::MappingOf<TLiteUserFieldMetricDataReal>();
template <> const orm::Table<TLiteUserFieldMetricDataString>& orm::MappingOf<TLiteUserFieldMetricDataString>();
template <> const orm::Table<TLiteUserFieldMetricDataBoolean>& orm::MappingOf<TLiteUserFieldMetricDataBoolean>();
template <> const orm::Table<TLiteUserFieldMetricDataFile>& orm::MappingOf<TLiteUserFieldMetricDataFile>();
template <> const orm::Table<TLiteMessages>& orm::MappingOf<TLiteMessages>();
