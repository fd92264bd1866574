// The naming rule and mapping tables. The two entities below also show how an entity and its mapping are
// declared.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/orm/Criteria.h"
#include "platform/orm/Mapping.h"

namespace {

// Only optional members become nullable columns.
struct TLiteSampleContact {
  int Id = 0;
  int WorkerId = 0;
  std::optional<std::string> Contact;
};

// Two double members are mapped as a date-time and a date instead of as floats, and the last blob
// is stored under a different name from its member.
struct TLiteSampleWorker {
  int Id = 0;
  std::string WorkerName;
  std::int64_t Counter = 0;
  double Rate = 0;
  bool KeyStaff = false;
  double ActionDateTime = 0;                 // datetime::TDateTime
  std::optional<double> WorkerBirthDate;     // an optional date
  std::optional<int> Level;
  orm::TBlob WorkerPhotoData128;
  orm::TBlob WorkerInfoData;                 // stored as FWorkerInfo
};

}  // namespace

// MappingOf is specialised per entity; the static table is built once on first call and returned
// by reference.
template <>
const orm::Table<TLiteSampleContact>& orm::MappingOf<TLiteSampleContact>() {
  // The contact's string column gets no width, so it follows the global default tested below.
  static const auto table = orm::Table<TLiteSampleContact>("TLiteSampleContact")
                                .Column("FId", &TLiteSampleContact::Id)
                                .Column("FWorkerId", &TLiteSampleContact::WorkerId)
                                .Column("FContact", &TLiteSampleContact::Contact);
  return table;
}

template <>
const orm::Table<TLiteSampleWorker>& orm::MappingOf<TLiteSampleWorker>() {
  // The type name goes through the naming rule, giving LITE_SAMPLE_WORKER; each Column call adds
  // the next column in order.
  static const auto table = orm::Table<TLiteSampleWorker>("TLiteSampleWorker")
                                .Column("FId", &TLiteSampleWorker::Id)
                                .Column("FWorkerName", &TLiteSampleWorker::WorkerName, 100)
                                .Column("FCounter", &TLiteSampleWorker::Counter)
                                .Column("FRate", &TLiteSampleWorker::Rate)
                                .Column("FKeyStaff", &TLiteSampleWorker::KeyStaff)
                                .DateTime("FActionDateTime", &TLiteSampleWorker::ActionDateTime)
                                .Date("FWorkerBirthDate", &TLiteSampleWorker::WorkerBirthDate)
                                .Column("FLevel", &TLiteSampleWorker::Level)
                                .Column("FWorkerPhotoData128", &TLiteSampleWorker::WorkerPhotoData128)
                                .Column("FWorkerInfo", &TLiteSampleWorker::WorkerInfoData)
                                .PublicName("WorkerInfoData");
  return table;
}

// MapName drops the prefix letter and joins the words in upper case with "_". An upper-case run is
// kept with the word after it ("IDFunction" gives "IDFUNCTION"), while a digit starts a new word
// ("Fn31" gives "N_31").
TEST(NamingRule, EveryExampleOfTheMapping) {
  const struct {
    const char* in;
    char prefix;
    const char* out;
  } cases[] = {
      {"TLiteWorker", 'T', "LITE_WORKER"},
      {"TLiteDocCategories", 'T', "LITE_DOC_CATEGORIES"},
      {"TLiteDocumentCategory", 'T', "LITE_DOCUMENT_CATEGORY"},
      {"TLiteUserFieldMetricDataReal", 'T', "LITE_USER_FIELD_METRIC_DATA_REAL"},
      {"TLiteProcessPostIDFunctionIDBlocks", 'T', "LITE_PROCESS_POST_IDFUNCTION_IDBLOCKS"},
      {"TLiteProcessResponsibleGroupIDFunctionIDBlocks", 'T', "LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS"},
      {"TLiteUsersList", 'T', "LITE_USERS_LIST"},
      {"TLiteResourcesCategory", 'T', "LITE_RESOURCES_CATEGORY"},
      {"TLiteResourceCategories", 'T', "LITE_RESOURCE_CATEGORIES"},
      {"FId", 'F', "ID"},
      {"FElementParentID", 'F', "ELEMENT_PARENT_ID"},
      {"FUserFieldStrID", 'F', "USER_FIELD_STR_ID"},
      {"FWorkerIdCode", 'F', "WORKER_ID_CODE"},
      {"FWorkerPhotoData64", 'F', "WORKER_PHOTO_DATA_64"},
      {"FWorkerPhotoData128", 'F', "WORKER_PHOTO_DATA_128"},
      {"Fn1", 'F', "N_1"},
      {"Fn31", 'F', "N_31"},
      {"FStr9", 'F', "STR_9"},
      {"FWorkerInfo", 'F', "WORKER_INFO"},
      {"FProcessResposponsible", 'F', "PROCESS_RESPOSPONSIBLE"},
      {"FModuleID", 'F', "MODULE_ID"},
      {"FKeyStaff", 'F', "KEY_STAFF"},
      {"FLastDayOfMonth", 'F', "LAST_DAY_OF_MONTH"},
      // no "_" next to an existing "_"; a name without the prefix keeps its first character
      {"FA_b", 'F', "A_B"},
      {"LiteWorker", 'T', "LITE_WORKER"},
      {"T", 'T', ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(orm::MapName(c.in, c.prefix), c.out);
  }
  // The sequence name is SEQ_ followed by the table name.
  EXPECT_EQ(orm::SequenceNameOf(orm::TableNameOf("TLiteWorker")), "SEQ_LITE_WORKER");
}

TEST(Mapping, ColumnsInDeclaredOrderWithKinds) {
  const auto& t = orm::MappingOf<TLiteSampleWorker>();
  EXPECT_EQ(t.TableName(), "LITE_SAMPLE_WORKER");
  EXPECT_EQ(t.SequenceName(), "SEQ_LITE_SAMPLE_WORKER");
  const struct {
    const char* column;
    orm::ColumnKind kind;
    bool nullable;
  } expected[] = {
      {"ID", orm::ColumnKind::Integer, false},
      {"WORKER_NAME", orm::ColumnKind::String, false},
      {"COUNTER", orm::ColumnKind::Int64, false},
      {"RATE", orm::ColumnKind::Float, false},
      {"KEY_STAFF", orm::ColumnKind::Boolean, false},
      {"ACTION_DATE_TIME", orm::ColumnKind::DateTime, false},
      {"WORKER_BIRTH_DATE", orm::ColumnKind::Date, true},
      {"LEVEL", orm::ColumnKind::Integer, true},
      {"WORKER_PHOTO_DATA_128", orm::ColumnKind::Blob, false},
      {"WORKER_INFO", orm::ColumnKind::Blob, false},
  };
  // One column per Column, Date or DateTime call, in the order of the calls.
  ASSERT_EQ(t.Columns().size(), std::size(expected));
  for (size_t i = 0; i < t.Columns().size(); ++i) {
    SCOPED_TRACE(expected[i].column);
    EXPECT_EQ(t.Columns()[i].ColumnName, expected[i].column);
    EXPECT_EQ(t.Columns()[i].Kind, expected[i].kind);
    // Only the optional members are nullable.
    EXPECT_EQ(t.Columns()[i].Nullable, expected[i].nullable);
  }
  EXPECT_TRUE(t.Key().IsKey());
  EXPECT_EQ(t.Key().ColumnName, "ID");
  // Criteria use public names, without regard to letter case; the column follows the stored name.
  EXPECT_EQ(t.ColumnByName("workerinfodata").ColumnName, "WORKER_INFO");
  EXPECT_EQ(t.ColumnOf(&TLiteSampleWorker::WorkerInfoData).PublicName, "WorkerInfoData");
  EXPECT_EQ(t.FindColumn("WorkerInfo"), nullptr);
  EXPECT_THROW(t.ColumnByName("NoSuchMember"), orm::EMappingError);
}

TEST(Mapping, StringWidthFollowsTheDefaultUnlessDeclared) {
  const auto& t = orm::MappingOf<TLiteSampleContact>();
  // The width is read at call time, so changing the global default changes columns already mapped
  // without a width.
  EXPECT_EQ(t.ColumnByName("Contact").Width(), 255);
  orm::SetDefaultStringColWidth(400);
  EXPECT_EQ(t.ColumnByName("Contact").Width(), 400);
  // A declared width does not follow the default.
  EXPECT_EQ(orm::MappingOf<TLiteSampleWorker>().ColumnByName("WorkerName").Width(), 100);
  // Zero restores the default of 255, so later tests see it unchanged; the EXPECTs above do not
  // abort, so this line always runs.
  orm::SetDefaultStringColWidth(0);
  EXPECT_EQ(orm::DefaultStringColWidth(), 255);
}

TEST(Mapping, GetAndSetThroughTheTable) {
  const auto& t = orm::MappingOf<TLiteSampleWorker>();
  TLiteSampleWorker w;
  w.WorkerName = "Иванов";
  w.ActionDateTime = 45000.25;
  w.WorkerInfoData.Data = std::string("\0\xff", 2);
  EXPECT_EQ(t.ColumnByName("WorkerName").Get(&w), orm::Value(std::string("Иванов")));
  // The date-time member is wrapped as TDateTimeValue, not as a plain double.
  EXPECT_EQ(t.ColumnByName("ActionDateTime").Get(&w), orm::Value(orm::TDateTimeValue{45000.25}));
  EXPECT_TRUE(orm::IsNullValue(t.ColumnByName("Level").Get(&w)));
  EXPECT_EQ(std::get<orm::TBlob>(t.ColumnByName("WorkerInfoData").Get(&w)).Data.size(), 2u);

  // NULL in a member that cannot hold it reads as the type's empty value.
  TLiteSampleWorker r;
  r.WorkerName = "x";
  r.Rate = 3;
  // An empty Value is NULL: non-optional members take their type's empty value, optionals become
  // unset.
  for (const auto& c : t.Columns()) c.Set(&r, orm::Value{});
  EXPECT_EQ(r.WorkerName, "");
  EXPECT_EQ(r.Rate, 0);
  EXPECT_FALSE(r.Level.has_value());
  EXPECT_TRUE(r.WorkerInfoData.Data.empty());
  // An int64 value fits into the optional<int> member.
  t.ColumnByName("Level").Set(&r, orm::Value(std::int64_t{7}));
  EXPECT_EQ(r.Level, 7);
}

TEST(Criteria, MemberPointersNameTheirColumns) {
  // Member pointers become the members' names; ! wraps its operand in a Not node.
  const auto c = orm::Eq(&TLiteSampleContact::WorkerId, 5) && !orm::IsNull(&TLiteSampleContact::Contact);
  ASSERT_EQ(c.Kind(), orm::TCondition::Node::And);
  EXPECT_EQ(c.Children()[0].Member(), "WorkerId");
  EXPECT_EQ(c.Children()[1].Kind(), orm::TCondition::Node::Not);
  EXPECT_EQ(orm::In("Id", std::vector<int>{1, 2, 3}).Values().size(), 3u);
}
