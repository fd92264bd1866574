/*
 * Runs the shared access cases on SQLite, then checks without a database the level fold and how
 * module numbers and access kinds map to level fields.
 */
#include "tests/core/access/AccessCases.h"

INSTANTIATE_TEST_SUITE_P(Db, ServicesAccess, ::testing::Values(db::Provider::SQLite), ProviderTestName);

TEST(AccessFold, ModuleLevelsWithoutRows) {
  const struct {
    int level;
    std::optional<int> folded;
  } cases[] = {{4, 2}, {3, 1}, {2, 0}, {0, std::nullopt}, {1, -1}, {5, -1}, {-1, -1}, {100, -1}};
  for (const auto& c : cases) EXPECT_EQ(FoldLevelWithoutRows(c.level), c.folded) << c.level;
}

TEST(AccessFold, ModuleNumbersAndTheLevelsEachKindReads) {
  TModuleAccessLevels l;
  // Each field gets 100 plus its module number, so a read value names its module; 129 shows that
  // module 29 is CandidatesStatusesAccess.
  for (int module = 1; module <= 29; ++module) l.*ModuleLevelField(module) = 100 + module;
  EXPECT_EQ(ModuleLevelField(0), nullptr);
  EXPECT_EQ(ModuleLevelField(30), nullptr);
  EXPECT_EQ(l.CandidatesStatusesAccess, 129);
  const struct {
    TAccessKind kind;
    int module;
  } cases[] = {{TAccessKind::Org, 1},         {TAccessKind::Worker, 2},          {TAccessKind::Competence, 3},
               {TAccessKind::Info, 4},        {TAccessKind::Environment, 5},     {TAccessKind::Process, 6},
               {TAccessKind::Document, 7},    {TAccessKind::Role, 8},            {TAccessKind::ResponsibleGroup, 9},
               {TAccessKind::Subject, 10},    {TAccessKind::Soft, 11},           {TAccessKind::Resource, 12},
               {TAccessKind::Interaction, 13}, {TAccessKind::Template, 22},      {TAccessKind::Movement, 24},
               {TAccessKind::OrgChart, 25},   {TAccessKind::Profession, 27},     {TAccessKind::PersonalQuality, 28}};
  // Fails to compile when the count of access kinds changes without the table changing with it.
  static_assert(std::size(cases) == AccessKindCount);
  for (const auto& c : cases) EXPECT_EQ(ModuleLevelOf(l, c.kind), 100 + c.module) << c.module;
}
