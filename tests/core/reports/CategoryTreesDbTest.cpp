// The category-tree loader on the PostgreSQL and MariaDB test servers: folders and items come in the database's
// own order (its collation), ties by Id, and a user whose module level is 0 sees what the access rows allow.
#include <gtest/gtest.h>

#include "core/entities/Entities.h"
#include "core/reports/CategoryTrees.h"
#include "tests/support/ServerOrgFixture.h"

namespace {

class CategoryTreesDb : public org_test::ServerOrgTest {
 protected:
  CategoryTreesDb() : ServerOrgTest("kr_category_trees_test") {}
  TTreeNodes Load(TCategoryTreeKind kind, int level) {
    TCategoryTreeRequest r;
    r.Kind = kind;
    TModuleAccessLevels levels;
    levels.ResourcesAccess = level;
    const TAccessRights rights(TSessionDatabase(c_, dialect_), {7, 0}, levels);
    r.NoCategoryText = "none";
    return LoadCategoryTree(rights, r);
  }
};

TEST_P(CategoryTreesDb, OrdersAreTheDatabasesAndRowsDecideAtLevelZero) {
  std::vector<int> categories;
  for (const char* name : {"beta", "Alpha", "alpha", "Beta", "Alpha"})
    categories.push_back(Put(TLiteResourceCategories{0, -1, name, 0}));
  std::vector<int> items;
  for (const char* name : {"b item", "A item", "a item", "B item"}) {
    TLiteResources r{};
    r.ResourceName = name;
    items.push_back(Put(r));
    Put(TLiteResourcesCategory{0, items.back(), categories[0]});
  }
  Put(TLiteResourcesAccess{0, items[1], 7, 0});
  Put(TLiteResourcesAccess{0, items[2], 7, -1});

  // The database's own order of the same names, ties by Id.
  auto m = Manager();
  std::vector<int> folderOrder, itemOrder;
  for (const auto& c : m.Find<TLiteResourceCategories>().OrderBy("CategoryName").OrderBy("Id").List())
    folderOrder.push_back(c.Id);
  for (const auto& i : m.Find<TLiteResources>().OrderBy("ResourceName").OrderBy("Id").List()) itemOrder.push_back(i.Id);

  const auto all = Load(TCategoryTreeKind::Resources, 4);
  std::vector<int> folders, placed;
  for (const auto& n : all) {
    if (n.ImageIndex == Code(TReportObjectCode::NoCategoryImage)) continue;
    (n.ImageIndex == Code(TReportObjectCode::CategoryFolderImage) ? folders : placed).push_back(n.SelectedIndex);
  }
  EXPECT_EQ(folders, folderOrder);
  EXPECT_EQ(placed, itemOrder);

  const auto restricted = Load(TCategoryTreeKind::Resources, 0);
  std::vector<int> seen;
  for (const auto& n : restricted)
    if (n.ImageIndex == 8) seen.push_back(n.SelectedIndex);
  EXPECT_EQ(seen, std::vector<int>{items[1]});
  EXPECT_EQ(restricted.size(), 1 + categories.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Db, CategoryTreesDb, testing::Values(db::Provider::PostgreSQL, db::Provider::MySQL),
                         org_test::ServerTestName);

}  // namespace
