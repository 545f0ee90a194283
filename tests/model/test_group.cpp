// Groups: records and the column statistic behind the plan's distribution
// legend (minimum, mean, maximum, sum of a column over the group's records).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "geometry/list.h"
#include "model/group.h"
#include "model/object.h"
#include "tests/model/document_fixture.h"

namespace {

TEST(Group, DefaultsAndOwnership) {
  Group *group = vlNewGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->name, "");
  EXPECT_EQ(group->visible, 1);
  EXPECT_STREQ(group->text, "");
  EXPECT_EQ(group->fieldNames->count, 0u);
  EXPECT_EQ(group->records->count, 0u);
  EXPECT_EQ(group->records->free, nullptr);

  // Field names are owned; records are not.
  for (const char *name : {"Name", "Area", "Cost"}) {
    char *field = static_cast<char *>(mmAllocate(std::strlen(name) + 1));
    std::strcpy(field, name);
    mmAppendItem(group->fieldNames, field);
  }
  int member = 5;  // an element stand-in the group must not free
  mmAppendItem(group->records, &member);
  std::strcpy(group->name, "Rooms");
  group->visible = 0;
  std::strcpy(group->text, "notes");
  vlInitGroup(group);
  EXPECT_STREQ(group->name, "");
  EXPECT_EQ(group->visible, 1);
  EXPECT_STREQ(group->text, "");
  EXPECT_EQ(group->fieldNames->count, 3u);
  vlFreeGroup(group);
  EXPECT_EQ(member, 5);
}

// A group of elements whose attribute rows are given as strings; a row
// shorter than a column lacks that column.
class GroupStatistic : public DocumentTest {
 protected:
  void addRecord(std::initializer_list<const char *> row) {
    link(newRegistered(vlTypeSign), group, row);
  }
  void SetUp() override {
    DocumentTest::SetUp();
    group = newGroup("Trees", {"Name", "Height"});
  }
  Group *group = nullptr;
};

TEST_F(GroupStatistic, KindsOverAColumn) {
  addRecord({"a", "3"});
  addRecord({"b", "x"});  // reads 0
  addRecord({"c", "1"});
  addRecord({"d"});       // lacks column 1: skipped, but counts in the mean
  struct Case {
    int column, kind;
    double value;
  } cases[] = {
      {1, 0, 0.0},        {1, 2, 3.0},      {1, 3, 4.0},  {1, 1, 1.0},
      {1, 4, 0.0},        {1, -1, 0.0},
      // Column 0 holds text: every value reads 0.
      {0, 0, 0.0},        {0, 3, 0.0},
      // No record has column 5 (nor column -1, an index beyond every row).
      {5, 0, DBL_MAX},    {5, 2, -DBL_MAX}, {5, 3, 0.0},  {5, 1, 0.0},
      {-1, 1, 0.0},       {-1, 0, DBL_MAX},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " kind " << c.kind);
    EXPECT_EQ(vlGroupStatistic(group, c.column, c.kind), c.value);
  }
}

TEST_F(GroupStatistic, NumbersAsTheyAreWritten) {
  addRecord({"a", "2.5"});
  addRecord({"b", "-4e1"});
  addRecord({"c", " 12 m2"});
  EXPECT_EQ(vlGroupStatistic(group, 1, 0), -40.0);
  EXPECT_EQ(vlGroupStatistic(group, 1, 2), 12.0);
  EXPECT_EQ(vlGroupStatistic(group, 1, 3), -25.5);
  EXPECT_EQ(vlGroupStatistic(group, 1, 1), -8.5);
}

TEST_F(GroupStatistic, MeanOfAGroupWithoutRecordsIsZero) {
  double mean = vlGroupStatistic(group, 0, 1);
  EXPECT_EQ(mean, 0.0);  // not 0 / 0
  EXPECT_EQ(vlGroupStatistic(group, 0, 3), 0.0);
  EXPECT_EQ(vlGroupStatistic(group, 0, 0), DBL_MAX);
  EXPECT_EQ(vlGroupStatistic(group, 0, 2), -DBL_MAX);
}

}  // namespace
