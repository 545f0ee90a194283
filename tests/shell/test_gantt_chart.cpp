// The Gantt schedule's scene: the calendar, the date grid at every zoom (the
// lines a user sees, and that no zoom makes the walk stall), the bars with
// their labels and the links' colours, and the one-walk task figures against
// the one-task functions.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engineering/planning.h"
#include "pages/planning/gantt_chart.h"
#include "tests/editing/editing_fixture.h"
#include "tests/shell/task_plan.h"

namespace {

TEST(GanttCalendar, DayNumbersWeekdaysAndRollOver) {
  struct Case {
    kvGanttDate date;
    int64_t number;
    int weekday;
  } cases[] = {
      {{1970, 1, 1}, 0, 4},        {{2024, 1, 1}, 19723, 1},   {{2024, 2, 29}, 19782, 4},
      {{2000, 3, 1}, 11017, 3},    {{1969, 12, 31}, -1, 3},    {{1600, 1, 1}, -135140, 6},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(kvGanttDayNumber(c.date), c.number) << c.date.year << "-" << c.date.month;
    EXPECT_EQ(kvGanttWeekday(c.number), c.weekday) << c.number;
    EXPECT_EQ(kvGanttDateOf(c.number), c.date);
  }
  EXPECT_EQ(kvGanttDateOf(kvGanttDayNumber({2023, 12, 31}) + 1), (kvGanttDate{2024, 1, 1}));
  EXPECT_EQ(kvGanttDayNumber({2023, 2, 31}), kvGanttDayNumber({2023, 2, 28})) << "a day past the month is held";
}

// The grid of an 800 x 600 window whose day 0 (Monday 2024-01-01) is at x0.
kvGanttScene grid(double pd, double x0 = 0) {
  kvGanttGridInput in;
  in.x0 = x0;
  in.pd = pd;
  in.width = 800;
  in.height = 600;
  in.textHeight = 12;
  in.origin = {2024, 1, 1};
  in.today = {2024, 1, 10};  // a Wednesday, g = 9
  in.solar = {2024, 1, 17};  // a Wednesday, g = 16
  kvGanttScene scene;
  kvGanttDateGrid(scene, in);
  return scene;
}

std::vector<std::wstring> dateLabels(const kvGanttScene &s) {
  std::vector<std::wstring> out;
  for (const kvGanttLabel &l : s.labels)
    if (l.textNumber < 0 && l.text.find(L'-') != std::wstring::npos) out.push_back(l.text);
  return out;
}

TEST(GanttGrid, LinesAndLabelsPerZoom) {
  struct Case {
    double pd;
    size_t lines;
    std::vector<std::wstring> dates;  // the date labels, left to right
  } cases[] = {
      // Every day; dates on weekends, today and the solar date.
      {40, 20, {L"2024-01-06", L"2024-01-07", L"2024-01-10", L"2024-01-13", L"2024-01-14", L"2024-01-17",
                L"2024-01-20"}},
      // Sundays, today and the solar date.
      {10, 13, {L"2024-01-07", L"2024-01-10", L"2024-01-14", L"2024-01-17", L"2024-01-21", L"2024-01-28",
                L"2024-02-04", L"2024-02-11", L"2024-02-18", L"2024-02-25", L"2024-03-03", L"2024-03-10",
                L"2024-03-17"}},
      // The first of each month (400 days) and today.
      {2, 15, {L"2024-01-01", L"2024-01-10", L"2024-02-01", L"2024-03-01", L"2024-04-01", L"2024-05-01",
               L"2024-06-01", L"2024-07-01", L"2024-08-01", L"2024-09-01", L"2024-10-01", L"2024-11-01",
               L"2024-12-01", L"2025-01-01", L"2025-02-01"}},
      // The first of January (1600 days) and today; 2024-01-01, under five
      // pixels from today's date, is not written over it.
      {0.5, 6, {L"2024-01-10", L"2025-01-01", L"2026-01-01", L"2027-01-01", L"2028-01-01"}},
  };
  for (const Case &c : cases) {
    kvGanttScene s = grid(c.pd);
    EXPECT_EQ(s.strokes.size(), c.lines) << c.pd;
    EXPECT_EQ(dateLabels(s), c.dates) << c.pd;
    for (const kvGanttStroke &line : s.strokes) {
      EXPECT_TRUE(line.dashed);
      EXPECT_EQ(line.y1, 0);
      EXPECT_EQ(line.y2, 600);
      const double g = line.x1 / c.pd;
      EXPECT_DOUBLE_EQ(g, std::round(g)) << "a line stands at the start of a day";
      // Today (g = 9) is black, every other line grey.
      EXPECT_EQ(line.r, std::round(g) == 9 ? 0 : 0.75) << c.pd << " " << g;
    }
  }
}

TEST(GanttGrid, DayZoomLabelsWeekdaysAndZoomedInAddsHours) {
  kvGanttScene days = grid(40);
  std::vector<int> initials;
  for (const kvGanttLabel &l : days.labels)
    if (l.textNumber >= 0) {
      initials.push_back(l.textNumber);
      EXPECT_EQ(l.y, 600 - 12 - 10);
    }
  ASSERT_EQ(initials.size(), 20u);
  EXPECT_EQ(initials[0], 485) << "Monday";
  EXPECT_EQ(initials[6], 484) << "Sunday";
  EXPECT_EQ(days.labels[0].x, 5);

  kvGanttScene hours = grid(480, 100);  // 20 pixels an hour, midnight of day 0 at x = 100
  std::vector<std::wstring> hourLabels;
  std::vector<double> hourX;
  for (const kvGanttLabel &l : hours.labels)
    if (l.angle == 90) hourLabels.push_back(l.text), hourX.push_back(l.x);
  ASSERT_EQ(hourLabels.size(), 40u);  // x = 0, 20, ... 780
  EXPECT_EQ(hourX[0], 0);
  EXPECT_EQ(hourLabels[0], L"19:00") << "left of midnight: the previous day's hours";
  EXPECT_EQ(hourLabels[5], L"0:00");
  EXPECT_EQ(hourX[5], 100);
  EXPECT_EQ(hourLabels[28], L"23:00");
  EXPECT_EQ(hourLabels[29], L"0:00");
}

TEST(GanttGrid, HostileZoomsFinishWithBoundedLines) {
  // Far zoomed out (a float would stall adding pd to x), no zoom at all, not
  // a number, far zoomed in and far panned: each finishes with few lines.
  struct Case {
    double pd, x0;
    size_t most;
  } cases[] = {
      {800 * std::ldexp(1.0, -24), 0, 802}, {1e-12, 400, 802}, {1e-300, 0, 802}, {0, 0, 0},
      {-3, 0, 0},  {NAN, 0, 0},  {40, NAN, 0},  {1e15, -5e14, 2},  {40, -1e300, 0},  {40, 1e12, 0},
      {2, -1e10, 402}, {1e-15, 0, 802}, {3e-17, -1e-3, 802},
  };
  for (const Case &c : cases) {
    kvGanttScene s = grid(c.pd, c.x0);
    EXPECT_LE(s.strokes.size(), c.most) << c.pd << " " << c.x0;
    for (const kvGanttStroke &line : s.strokes) EXPECT_TRUE(std::isfinite(line.x1));
  }
}

class GanttBarsTest : public EditingTest {
 protected:
  Task *root() { return static_cast<Task *>(doc()->tasks->first->item); }
  // The scene of an 800 x 600 window under the document's Gantt transform.
  kvGanttScene scene() {
    kvGanttView view;
    view.transform = doc()->viewTransforms[vlScheduleTransform][0];
    view.width = 800;
    view.height = 600;
    kvGanttScene s;
    kvGanttLinksAndBars(s, view, doc()->tasks, doc()->dependencies, 12);
    return s;
  }
  static const kvGanttLabel *label(const kvGanttScene &s, const std::wstring &text) {
    for (const kvGanttLabel &l : s.labels)
      if (l.text == text) return &l;
    return nullptr;
  }
};

TEST_F(GanttBarsTest, BarWithCompletionAndLabelsUnderTheNewDocumentsView) {
  // A new document shows days -2..18: 40 pixels a day, day 0 at x = 80, row 0 at y = 180.
  Task *t = kvPlanTask(root(), 2, 7);
  t->completion = 40;
  vlAppendAttribute(t, "Dig");
  Task *unnamed = kvPlanTask(root(), 3, 3);
  kvGanttScene s = scene();
  ASSERT_EQ(s.strokes.size(), 6u);  // root, task and unnamed: bar and completed part each
  const kvGanttStroke &bar = s.strokes[2], &done = s.strokes[3];
  EXPECT_DOUBLE_EQ(bar.x1, 160);
  EXPECT_DOUBLE_EQ(bar.x2, 360);
  EXPECT_DOUBLE_EQ(bar.y1, 180);
  EXPECT_EQ(bar.width, 8);
  EXPECT_EQ(bar.r, 0);
  EXPECT_DOUBLE_EQ(done.x1, 162);
  EXPECT_DOUBLE_EQ(done.x2, 238) << "2 of the 5 days done";
  EXPECT_EQ(done.width, 4);
  EXPECT_EQ(done.r, 1) << "hollow";
  // The labels stand at the bar's start and under the end of its completed
  // part, clear of the day lines that run through those points (the date
  // grid of the same view: 40 pixels a day from x = 80).
  kvGanttGridInput days;
  days.x0 = 80, days.pd = 40, days.width = 800, days.height = 600, days.textHeight = 12;
  days.today = days.origin;
  kvGanttScene lines;
  kvGanttDateGrid(lines, days);
  ASSERT_FALSE(lines.strokes.empty());
  const struct {
    const wchar_t *text;
    int x, y;
  } labels[] = {{L"[1.1] <5> Dig", 160, 185}, {L"40.00%", 240, 180 - 12 - 10}};
  for (const auto &expected : labels) {
    const kvGanttLabel *l = label(s, expected.text);
    ASSERT_TRUE(l);
    EXPECT_GE(l->x, expected.x) << l->x;
    EXPECT_LE(l->x, expected.x + 6) << l->x;
    EXPECT_EQ(l->y, expected.y);
    for (const kvGanttStroke &line : lines.strokes)
      EXPECT_FALSE(line.x1 > l->x - 3 && line.x1 < l->x + 3) << "a day line at " << line.x1 << " runs through "
                                                              << l->x;
  }
  EXPECT_TRUE(label(s, L"[1.2] <0> ")) << "no name";
  // A task with completion 0 shows its 4-pixel mark running backwards.
  EXPECT_DOUBLE_EQ(s.strokes[5].x1, 202);
  EXPECT_DOUBLE_EQ(s.strokes[5].x2, 198);

  unnamed->selected = 1;
  s = scene();
  EXPECT_EQ(s.strokes[4].g, 0.8) << "a selected bar is cyan";
  EXPECT_EQ(s.strokes[5].g, 0.8) << "and so is its completed part";
  EXPECT_EQ(label(s, L"[1.2] <0> ")->g, 0.8);
}

TEST_F(GanttBarsTest, LinkColourFollowsMetAndSelected) {
  Task *a = kvPlanTask(root(), 0, 5);
  Task *b = kvPlanTask(root(), 3, 6);
  Dependency *link = kvPlanLink(a, b);
  auto linkStroke = [&] { return scene().strokes.front(); };
  EXPECT_EQ(linkStroke().r, 1) << "the predecessor ends after the successor starts";
  EXPECT_DOUBLE_EQ(linkStroke().x1, 80 + 5 * 40) << "finish to start: from the predecessor's end";
  EXPECT_DOUBLE_EQ(linkStroke().x2, 80 + 3 * 40);
  b->start.x = 5;
  EXPECT_EQ(linkStroke().r, 0) << "met";
  EXPECT_EQ(linkStroke().g, 0);
  link->selected = 1;
  EXPECT_EQ(linkStroke().g, 0.8);
  link->kind = 9;  // a damaged kind draws nothing
  EXPECT_EQ(scene().strokes.size(), 6u);
}

TEST_F(GanttBarsTest, ParentShowsComputedCompletionAndFiguresMatchOneTaskFunctions) {
  Task *p = kvPlanTask(root(), 0, 10);
  Task *c1 = kvPlanTask(p, 0, 4);
  Task *c2 = kvPlanTask(p, 4, 10);
  Task *g = kvPlanTask(c2, 4, 6);
  c1->completion = 50;
  g->completion = 100;
  g->weight = 50;
  p->completion = 99;  // not shown: p has sub-tasks
  kvPlanTask(root(), 0, 1);
  auto figures = kvComputeTaskFigures(doc()->tasks);
  ASSERT_EQ(figures.size(), doc()->tasks->count);
  for (ListNode *n = doc()->tasks->first; n; n = n->next) {
    const Task *t = static_cast<const Task *>(n->item);
    char number[256];
    vlTaskNumber(t, number, sizeof number);
    EXPECT_EQ(figures[t].number, number);
    const bool parent = t->children->count > 0;
    EXPECT_DOUBLE_EQ(figures[t].completion, parent ? vlTaskCompletion(t) : t->completion) << number;
  }
  EXPECT_EQ(figures[g].number, "1.1.2.1");
  EXPECT_TRUE(label(scene(), L"50.00%")) << "p: (50 + 50) / 2";
}

TEST_F(GanttBarsTest, DeepAndLoopingTreesFinish) {
  // A chain of 20,000 tasks: numbers are cut at a whole part within 255 bytes.
  Task *t = root();
  std::vector<Task *> chain;
  for (int i = 0; i < 20000; i++) chain.push_back(t = kvPlanTask(t, 0, 1));
  auto figures = kvComputeTaskFigures(doc()->tasks);
  EXPECT_LE(figures[chain.back()].number.size(), 255u);
  char number[256];
  vlTaskNumber(chain[200], number, sizeof number);
  EXPECT_EQ(figures[chain[200]].number, number);
  // A child list that leads back to an ancestor (a damaged file) is cut.
  mmAppendItem(chain[10]->children, chain[2]);
  figures = kvComputeTaskFigures(doc()->tasks);
  EXPECT_EQ(figures.size(), doc()->tasks->count);
  mmRemoveLast(chain[10]->children);
}

}  // namespace
