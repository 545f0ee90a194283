// The distribution topic, headless: the size rows' bounds, the interval rule
// (valid texts get one label per interval, invalid ones none), the labels
// read back from every interval row, and the refresh after every change.
#include <gtest/gtest.h>

#include <string>

#include "model/settings.h"
#include "panels/topics/distribution_topic.h"
#include "panels/topics/topic.h"
#include "tests/editing/editing_fixture.h"

namespace {

class DistributionTopicTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    savedLanguage = vlDefaultLanguage;
    vlDefaultLanguage = 2;
  }
  void TearDown() override {
    vlDefaultLanguage = savedLanguage;
    EditingTest::TearDown();
  }
  kvTopic build() {
    doc()->currentAction = 11;
    return kvBuildTopic();
  }
  // An edit as the grid makes it after the distribution toggle showed the
  // topic and left another tool (the opening tool) current: every change
  // leaves action 11, so that the rebuild shows the topic again.
  kvEditResult edit(int row, const std::wstring &typed) {
    kvTopic topic = build();
    doc()->currentAction = 16;
    bridge().refreshes.clear();
    bool rebuild = false;
    const kvEditResult result = kvApplyTopicEdit(topic, row, typed, &rebuild);
    EXPECT_EQ(doc()->currentAction, 11);
    EXPECT_EQ(bridge().refreshes.size(), 1u);
    if (!bridge().refreshes.empty()) EXPECT_EQ(bridge().refreshes[0].mask, 0x201);
    return result;
  }
  int savedLanguage = 1;
};

TEST_F(DistributionTopicTest, SizeRowsKeepTheirBounds) {
  const struct {
    int row;
    const wchar_t *typed;
    bool accepted;
    int32_t *setting;
    int32_t expected;
  } cases[] = {{3, L"9", false, &vlDefaultDistributionWidth, 16},
               {3, L"101", false, &vlDefaultDistributionWidth, 16},
               {3, L"10", true, &vlDefaultDistributionWidth, 10},
               {3, L"100", true, &vlDefaultDistributionWidth, 100},
               {4, L"12.7", false, &vlDefaultDistributionHeight, 100},
               {4, L"999.9", true, &vlDefaultDistributionHeight, 999},
               {5, L"1001", false, &vlDefaultDistributionRadius, 50},
               {6, L"0", true, &vlDefaultDistributionOffset, 0},
               {6, L"99999999999999999999", false, &vlDefaultDistributionOffset, 0},
               {7, L"12", true, &vlDefaultDistributionStyle, 12}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(edit(c.row, c.typed), c.accepted ? kvEditApplied : kvEditRefused);
    EXPECT_EQ(*c.setting, c.expected);
  }
  vlDefaultDistributionWidth = 16, vlDefaultDistributionHeight = 100, vlDefaultDistributionStyle = 0;
  vlDefaultDistributionOffset = 1;

  EXPECT_EQ(edit(1, L"Population"), kvEditApplied);
  EXPECT_STREQ(vlDefaultDistributionTitle, "Population");
  EXPECT_EQ(build().rows[0].value, L"Population");
  EXPECT_EQ(build().rows[6].kind, kvCellKind::IconChoice);
  EXPECT_EQ(build().rows[6].choices->size(), 10u);
}

TEST_F(DistributionTopicTest, IntervalsMakeTheirLabelRows) {
  // (intervals, bounds or -1 for invalid)
  const struct {
    const wchar_t *text;
    int bounds;
  } rules[] = {{L"0-10-20-50", 4}, {L"10-5", -1}, {L"0-10-", -1}, {L"10", 1},
               {L"", -1},          {L"-5-10", -1}, {L"1 - 2.5", 2}, {L"1-inf", -1}};
  for (const auto &r : rules) EXPECT_EQ(kvDistributionBounds(r.text), r.bounds) << r.text;

  EXPECT_EQ(edit(8, L"0-10-20-50"), kvEditApplied);
  EXPECT_STREQ(vlDefaultDistributionIntervalTags, "\t\t\t");
  kvTopic topic = build();
  ASSERT_EQ(topic.rows.size(), 11u);
  EXPECT_EQ(topic.rows[8].label, L"[0-10[");
  EXPECT_EQ(topic.rows[10].label, L"[20-50[");
  EXPECT_EQ(topic.rows[9].value, L"");
  vlDefaultLanguage = 1;
  EXPECT_EQ(build().rows[8].label, L"]0-10]");
  vlDefaultLanguage = 2;

  // A label change keeps the others.
  EXPECT_EQ(edit(10, L" low "), kvEditApplied);
  EXPECT_EQ(edit(11, L"high"), kvEditApplied);
  EXPECT_STREQ(vlDefaultDistributionIntervalTags, "\tlow\thigh\t");
  EXPECT_EQ(build().rows[9].value, L"low");

  // Invalid: stored as typed, labels cleared, no interval rows.
  EXPECT_EQ(edit(8, L"10-5"), kvEditApplied);
  EXPECT_STREQ(vlDefaultDistributionIntervals, "10-5");
  EXPECT_STREQ(vlDefaultDistributionIntervalTags, "");
  EXPECT_EQ(build().rows.size(), 8u);
  EXPECT_EQ(edit(8, L"10"), kvEditApplied);
  EXPECT_EQ(build().rows.size(), 8u);
}

}  // namespace
