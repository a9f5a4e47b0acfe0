// The person the user had is found again after a run: by key when still
// there, else the nearest neighbour still listed (at the same distance the
// following one first).
#include <gtest/gtest.h>

#include "storage/data_box.h"
#include "storage/db_maintenance.h"
#include "support/temp_database.h"
#include "workspace/person_anchor.h"
#include "workspace/person_list.h"

namespace {

using Workspace::TPersonAnchor;
using Workspace::TPersonList;

struct TAnchorCase {
  const char* name;
  int anchorRow;               // of the list of 8 (ФАМИЛИЯ1..8)
  std::vector<int> deleted;    // persons (UNIQNUM) deleted by the run
  bool pack;                   // the run packed the table (records renumbered)
  qint64 expected;             // UNIQNUM of the row gone back to
};

class PersonAnchor : public ::testing::TestWithParam<TAnchorCase> {};

TEST_P(PersonAnchor, FindsThePersonOrItsNearestNeighbour) {
  const TAnchorCase& c = GetParam();
  TTempDatabase db(8);
  TPersonList list(db.Box());
  list.Rebuild();
  const TPersonAnchor anchor(list, c.anchorRow);
  TDbTable& pers = db.T("Dbf_PersInfo");
  for (int uniq : c.deleted) {
    ASSERT_TRUE(pers.Locate(QStringLiteral("UNIQNUM"), QVariant(uniq)));
    db.Box().DeletePersonCascade();
  }
  // A run leaves the cursor anywhere.
  pers.Last();
  if (c.pack) {
    list.CloseViews();
    TDbMaintenance(db.Box()).PackTables();
  }
  list.Rebuild();
  const int row = anchor.RowIn(db.Box(), list);
  ASSERT_GE(row, 0);
  EXPECT_EQ(list.Row(row).uniqNum, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PersonAnchor,
    ::testing::Values(TAnchorCase{"Untouched", 2, {}, false, 3}, TAnchorCase{"OthersDeletedAndPacked", 5, {1, 2, 3}, true, 6},
                      TAnchorCase{"GoneTakesTheNextOne", 2, {3}, false, 4},
                      TAnchorCase{"GoneWithTheNextOnesTakesTheNearestLeft", 2, {3, 4, 5}, true, 2},
                      TAnchorCase{"GoneWithTheNearOnesTakesTheNextLeft", 3, {2, 3, 4, 5}, true, 6},
                      TAnchorCase{"LastGoneTakesThePrecedingOne", 7, {8}, false, 7}),
    [](const ::testing::TestParamInfo<TAnchorCase>& i) { return std::string(i.param.name); });

}  // namespace
