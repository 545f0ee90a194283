// The schedule's date labels as the page writes them: each date stands
// upright beside its line, a text height wide, so two dates must stay at
// least that far apart or one is written over the other. Today falls next to
// a Sunday's line on a narrow page (the schedule at 1024 x 700 draws about
// eight pixels per day), and to the first of a month when zoomed out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pages/planning/gantt_chart.h"

namespace {

std::vector<const kvGanttLabel *> dateLabels(const kvGanttScene &scene) {
  std::vector<const kvGanttLabel *> out;
  for (const kvGanttLabel &l : scene.labels)
    if (l.textNumber < 0 && l.angle == -90) out.push_back(&l);
  return out;
}

}  // namespace

TEST(ScheduleDates, NoDateIsWrittenOverAnother) {
  const struct {
    const char *name;
    double pd;
    kvGanttDate today, solar;
  } cases[] = {
      {"today a Monday, one day after a Sunday", 8, {2026, 12, 14}, {2026, 12, 30}},
      {"today a Saturday, one day before a Sunday", 8, {2026, 12, 19}, {2026, 12, 30}},
      {"the solar date a Monday, today days before", 6, {2026, 12, 4}, {2026, 12, 14}},
      {"today and the solar date on one day", 6, {2026, 12, 14}, {2026, 12, 14}},
      {"today the second of a month, months drawn", 3, {2026, 12, 2}, {2026, 12, 30}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    kvGanttGridInput in;
    in.pd = c.pd;
    in.width = 320;
    in.height = 280;
    in.textHeight = 13;
    in.origin = {2026, 12, 1};
    in.x0 = 40;
    in.today = c.today;
    in.solar = c.solar;
    kvGanttScene scene;
    kvGanttDateGrid(scene, in);
    const std::vector<const kvGanttLabel *> dates = dateLabels(scene);
    ASSERT_GE(dates.size(), 2u);
    for (const kvGanttLabel *a : dates)
      for (const kvGanttLabel *b : dates)
        if (a != b) {
          EXPECT_GE(std::abs(a->x - b->x), in.textHeight)
              << std::string(a->text.begin(), a->text.end()) << " over " << std::string(b->text.begin(), b->text.end());
        }
    // Today's date is the one kept (it is drawn black, the others grey).
    int black = 0;
    for (const kvGanttLabel *l : dates) black += l->r == 0;
    EXPECT_EQ(black, 1);
  }
}
