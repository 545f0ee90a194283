// What the Gantt schedule draws, as data: the date grid (day, week, month or
// year lines by zoom, hour lines when zoomed far in), the dependency links and
// the task bars with their labels, in window pixels with y upward. The
// schedule canvas turns the scene into OpenGL lines and texts; tests and
// benchmarks read it without a window.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/vector.h"

struct List;
struct Task;

// A calendar date (proleptic Gregorian).
struct kvGanttDate {
  int year = 1970, month = 1, day = 1;
  bool operator==(const kvGanttDate &o) const { return year == o.year && month == o.month && day == o.day; }
};
// Days since 1970-01-01 and back; month and day are brought into range first
// (month 1..12, day 1..days of the month).
int64_t kvGanttDayNumber(kvGanttDate date);
kvGanttDate kvGanttDateOf(int64_t dayNumber);
// Sunday 0 .. Saturday 6.
int kvGanttWeekday(int64_t dayNumber);

struct kvGanttStroke {
  double x1, y1, x2, y2;
  int width;
  double r, g, b;
  bool dashed;
};
// A text with its bottom-left corner at (x, y), turned by angle degrees:
// the interface text textNumber when it is not negative, else text.
struct kvGanttLabel {
  int textNumber;
  std::wstring text;
  int x, y, angle;
  double r, g, b;
};
struct kvGanttScene {
  std::vector<kvGanttStroke> strokes;
  std::vector<kvGanttLabel> labels;
};

// The view of the schedule plane: the Gantt transform (row vectors, p' = p M)
// under the orthographic volume x -1..1, y -h/w..h/w of a width x height
// viewport.
struct kvGanttView {
  Matrix transform;
  int width = 0, height = 0;
  // The window point (y upward) of a plane point; false when it is not finite.
  bool Project(const Vector &point, double *x, double *y) const;
};

// The grid inputs: the window x of day 0 (x0) and the pixels per day (pd),
// the window size, the text height, the chart's origin date, today and the
// solar date.
struct kvGanttGridInput {
  double x0 = 0, pd = 0;
  int width = 0, height = 0, textHeight = 0;
  kvGanttDate origin, today, solar;
};

// Appends the dashed date lines and their labels. Lines stand at
// x0 + g * pd for whole day indexes g (computed, never accumulated): every
// day from 20 pixels per day, Sundays below, the first of each month below 5,
// the first of January below 1 (years thinned so that lines stay a pixel
// apart); today (black) and, down to 5 pixels per day, the solar date always.
// Hour lines are added from 400 pixels per day. Nothing for pd <= 0 or a
// non-finite pd or x0.
void kvGanttDateGrid(kvGanttScene &scene, const kvGanttGridInput &input);

// The work-breakdown number and completion of each task of a list, found in
// one walk of the task tree (no recursion, each task visited once, a looping
// tree cut at the first repeat). The numbers agree with vlTaskNumber (cut to
// 255 bytes at a whole part) and the completions with vlTaskCompletion.
struct kvTaskFigures {
  std::string number;
  double completion = 0;  // of a task with sub-tasks: computed; else its own field
  bool cut = false;       // the number did not fit whole
};
std::unordered_map<const Task *, kvTaskFigures> kvComputeTaskFigures(const List *tasks);

// Appends the links (cyan when selected, black when met, red otherwise) and
// the bars with their name and completion labels. Bars entirely outside the
// window (labels included) are left out.
void kvGanttLinksAndBars(kvGanttScene &scene, const kvGanttView &view, const List *tasks,
                         const List *dependencies, int textHeight);
