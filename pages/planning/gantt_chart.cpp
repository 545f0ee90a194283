// The Gantt schedule's scene (see gantt_chart.h).
//
// Notation: x0 is the window x of the start of day 0 (the chart's origin
// date), pd the pixels per day, g a whole day index (date = origin + g days),
// W x H the window. A line's x is always x0 + g * pd in double precision,
// computed from its integer index, so that no zoom level makes the walk stall
// or drift.
#include "pages/planning/gantt_chart.h"

#include "pages/planning/calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "model/dependency.h"
#include "engineering/planning.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/text_conversion.h"

// ---- Calendar -------------------------------------------------------------------

static bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

static int daysInMonth(int64_t year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

int64_t kvDaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void kvCivilFromDays(int64_t z, int64_t *y, int64_t *m, int64_t *d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp + (mp < 10 ? 3 : -9);
  *y = yoe + era * 400 + (*m <= 2);
}

int64_t kvGanttDayNumber(kvGanttDate date) {
  const int month = std::clamp(date.month, 1, 12);
  return kvDaysFromCivil(date.year, month, std::clamp(date.day, 1, daysInMonth(date.year, month)));
}

kvGanttDate kvGanttDateOf(int64_t z) {
  int64_t y, m, d;
  kvCivilFromDays(z, &y, &m, &d);
  return kvGanttDate{(int)y, (int)m, (int)d};
}

int kvGanttWeekday(int64_t n) { return (int)(n >= -4 ? (n + 4) % 7 : (n + 5) % 7 + 6); }

// ---- View -------------------------------------------------------------------------

bool kvGanttView::Project(const Vector &point, double *x, double *y) const {
  Vector v = point;
  v.w = 1;
  kwTransformVector(&v, &transform);
  if (width <= 0 || height <= 0) return false;
  *x = (v.x + 1) * width / 2;
  *y = v.y * width / 2 + height / 2.0;
  return std::isfinite(*x) && std::isfinite(*y);
}

// ---- Date grid --------------------------------------------------------------------

// Window coordinates are cut to integers within a range no zoom can overflow.
static int cut(double v) {
  if (!(v > -1e6)) return -1000000;
  if (!(v < 1e6)) return 1000000;
  return (int)v;
}

static const double grey = 0.75;

static std::wstring isoDate(kvGanttDate d) {
  wchar_t text[32];
  swprintf(text, 32, L"%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// The day indexes can reach about 2.7 million years either way of the origin:
// far beyond any plan and within the calendar's integer range.
static const double dayLimit = 1e9;

void kvGanttDateGrid(kvGanttScene &scene, const kvGanttGridInput &in) {
  const double x0 = in.x0, pd = in.pd;
  const int W = in.width, H = in.height, th = in.textHeight;
  if (!(pd > 0) || !std::isfinite(pd) || !std::isfinite(x0) || W <= 0) return;
  double first = x0 > 0 ? -std::floor(x0 / pd) : -std::ceil(x0 / pd);
  double last = std::ceil((W - x0) / pd);  // the last g with x0 + g * pd < W, or one more
  if (!(first <= last) || first > dayLimit || last < -dayLimit) return;
  first = std::max(first, -dayLimit);
  last = std::min(last, dayLimit);
  if (x0 + last * pd >= W) last -= 1;
  if (first > last) return;
  const int64_t g0 = (int64_t)first, g1 = (int64_t)last;
  const int64_t origin = kvGanttDayNumber(in.origin);
  const int64_t today = kvGanttDayNumber(in.today) - origin, solar = kvGanttDayNumber(in.solar) - origin;

  // The day indexes that get a line, in increasing order.
  std::vector<int64_t> days;
  if (pd >= 20) {
    for (int64_t g = g0; g <= g1; g++) days.push_back(g);
  } else if (pd >= 5) {
    int64_t g = g0 + (7 - kvGanttWeekday(origin + g0)) % 7;
    for (; g <= g1; g += 7) days.push_back(g);
    if (solar >= g0 && solar <= g1) days.push_back(solar);
  } else {
    // First of each month below 5 pixels per day, first of January below 1.
    const bool years = pd < 1;
    // Years closer than a pixel are thinned to every k-th year (k bounded:
    // the day range spans fewer years than that).
    const double k = years ? std::ceil(1 / (pd * 365)) : 1;
    const int64_t yearStep = k < 1e7 ? std::max<int64_t>(1, (int64_t)k) : 10000000;
    kvGanttDate d = kvGanttDateOf(origin + g0);
    int64_t y = d.year, m = years ? 1 : d.month;
    if (years) y = y - ((y % yearStep) + yearStep) % yearStep;
    for (;;) {
      const int64_t g = kvGanttDayNumber(kvGanttDate{(int)y, (int)m, 1}) - origin;
      if (g > g1) break;
      if (g >= g0) days.push_back(g);
      if (years) y += yearStep;
      else if (++m > 12) m = 1, y++;
    }
  }
  if (pd < 20 && today >= g0 && today <= g1) days.push_back(today);
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());

  // Below 20 pixels per day each line has its date written upright, a text
  // height wide: a date closer than that to one already written would lie
  // over it (today just after a Sunday), so it is left out, today's and then
  // the solar date's kept first.
  std::vector<int64_t> dated;
  if (pd < 20) {
    std::vector<int64_t> byRank;
    for (int64_t g : {today, solar})
      if (std::binary_search(days.begin(), days.end(), g)) byRank.push_back(g);
    for (int64_t g : days)
      if (g != today && g != solar) byRank.push_back(g);
    for (int64_t g : byRank)
      if (std::none_of(dated.begin(), dated.end(), [&](int64_t d) { return std::abs((double)(g - d)) * pd < th; }))
        dated.push_back(g);
  }

  for (int64_t g : days) {
    const double x = x0 + (double)g * pd;
    const kvGanttDate date = kvGanttDateOf(origin + g);
    const double c = g == today ? 0 : grey;
    scene.strokes.push_back({x, 0, x, (double)H, 1, c, c, c, true});
    if (pd >= 20) {
      const int weekday = kvGanttWeekday(origin + g);
      scene.labels.push_back({484 + weekday, L"", cut(x + 5), H - th - 10, 0, c, c, c});
      if (weekday == 6 || weekday == 0 || g == solar || g == today)
        scene.labels.push_back({-1, isoDate(date), cut(x), H - th - 20, -90, c, c, c});
    } else if (std::find(dated.begin(), dated.end(), g) != dated.end()) {
      scene.labels.push_back({-1, isoDate(date), cut(x), H - th, -90, c, c, c});
    }
  }

  if (pd >= 400) {
    const double step = pd / 24;
    double h = x0 > 0 ? -std::floor(24 * x0 / pd) : -std::ceil(24 * x0 / pd);
    for (; x0 + h * step < W; h += 1) {
      const double x = x0 + h * step;
      // The hour of the day the line stands in (the previous day's for lines
      // left of the origin's midnight).
      const double hour = h - 24 * std::floor(h / 24);
      wchar_t text[16];
      swprintf(text, 16, L"%.0f:00", hour);
      scene.strokes.push_back({x, 0, x, (double)H, 1, grey, grey, grey, true});
      scene.labels.push_back({-1, text, cut(x), H - th - 25, 90, grey, grey, grey});
    }
  }
}

// ---- Task figures -------------------------------------------------------------------

static bool hasChildren(const Task *t) { return t->children && t->children->count > 0; }

static const size_t numberLimit = 255;  // bytes, as vlTaskNumber's 256-byte buffer holds

std::unordered_map<const Task *, kvTaskFigures> kvComputeTaskFigures(const List *tasks) {
  std::unordered_map<const Task *, kvTaskFigures> figures;
  if (!tasks) return figures;
  figures.reserve(tasks->count * 2);
  // Pre-order from each task not reached yet (the list is in tree order, so
  // normally only the root starts a walk), then completions bottom-up over
  // the same order reversed.
  std::vector<const Task *> order;
  std::unordered_set<const Task *> seen;
  std::vector<const Task *> stack;
  for (ListNode *n = tasks->first; n; n = n->next) {
    const Task *start = static_cast<const Task *>(n->item);
    if (!start || seen.count(start)) continue;
    char buffer[256] = {0};
    figures[start].cut = vlTaskNumber(start, buffer, sizeof buffer) == 0;
    figures[start].number = buffer;
    seen.insert(start);
    stack.push_back(start);
    while (!stack.empty()) {
      const Task *t = stack.back();
      stack.pop_back();
      order.push_back(t);
      if (!hasChildren(t)) continue;
      const kvTaskFigures parent = figures[t];
      // Children are pushed last first so that they come out in order.
      std::vector<const Task *> children;
      int position = 0;
      for (ListNode *c = t->children->first; c; c = c->next) {
        position++;
        const Task *child = static_cast<const Task *>(c->item);
        if (!child || seen.count(child)) continue;  // a looping tree is cut here
        seen.insert(child);
        // A number that no longer fits keeps its whole parts, for the
        // whole subtree, as vlTaskNumber does.
        kvTaskFigures &f = figures[child];
        const std::string part = "." + std::to_string(position);
        f.cut = parent.cut || parent.number.size() + part.size() > numberLimit;
        f.number = f.cut ? parent.number : parent.number + part;
        children.push_back(child);
      }
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
  }
  std::unordered_map<const Task *, double> computed;  // vlTaskCompletion of each task
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Task *t = *it;
    double value = t->completion * t->weight / 100;
    if (hasChildren(t)) {
      double sum = 0;
      for (ListNode *c = t->children->first; c; c = c->next) {
        const Task *child = static_cast<const Task *>(c->item);
        if (!child) continue;
        auto found = computed.find(child);
        const bool parent = hasChildren(child) && found != computed.end();
        sum += parent ? found->second * 100 : child->completion * child->weight;
      }
      value = sum / (t->children->count * 100.0);
    }
    computed[t] = value;
    figures[t].completion = hasChildren(t) ? value : t->completion;
  }
  return figures;
}

// ---- Links and bars ---------------------------------------------------------------------

static const double cyan[3] = {0, 0.8, 0.8};
static const int labelGap = 4;  // pixels between a date line and a task's label

void kvGanttLinksAndBars(kvGanttScene &scene, const kvGanttView &view, const List *tasks,
                         const List *dependencies, int th) {
  const int W = view.width, H = view.height;
  if (dependencies) {
    for (ListNode *n = dependencies->first; n; n = n->next) {
      const Dependency *link = static_cast<const Dependency *>(n->item);
      if (!link || !link->predecessor || !link->successor || link->kind < 0 || link->kind > 3) continue;
      Vector a{}, b{};
      vlDependencyEndPoints(link, &a, &b);
      double x1, y1, x2, y2;
      if (!view.Project(a, &x1, &y1) || !view.Project(b, &x2, &y2)) continue;
      double r = 0, g = 0, bl = 0;
      if (link->selected) r = cyan[0], g = cyan[1], bl = cyan[2];
      else if (!vlIsDependencyMet(link)) r = 1;
      scene.strokes.push_back({x1, y1, x2, y2, 1, r, g, bl, false});
    }
  }
  if (!tasks) return;
  const auto figures = kvComputeTaskFigures(tasks);
  for (ListNode *n = tasks->first; n; n = n->next) {
    const Task *task = static_cast<const Task *>(n->item);
    if (!task) continue;
    double sx, sy, ex, ey;
    if (!view.Project(task->start, &sx, &sy) || !view.Project(task->end, &ex, &ey)) continue;
    // Off the window: below, above, right of it, or so far left that even the
    // name label cannot reach in.
    if (std::max(sy, ey) < -2 * th - 20 || std::min(sy, ey) > H + 2 * th + 20 || std::min(sx, ex) > W ||
        (std::max(sx, ex) < 0 && sx < -4000))
      continue;
    const auto found = figures.find(task);
    const double c = found != figures.end() ? found->second.completion : task->completion;
    const double L = ex - sx;
    const double F = c / 100 * L;
    const bool selected = task->selected != 0;
    const double ink = selected ? cyan[0] : 0, ink2 = selected ? cyan[1] : 0;
    scene.strokes.push_back({sx, sy, ex, ey, 8, ink, ink2, ink2, false});
    // The completed part: hollow (white) inside an unselected bar.
    const double core = selected ? cyan[0] : 1, core2 = selected ? cyan[1] : 1;
    scene.strokes.push_back({sx + 2, sy, sx + F - 2, ey, 4, core, core2, core2, false});

    // "[1.2] <5> name": number, whole days and the first attribute text.
    const double days = task->end.x - task->start.x;
    const long duration = std::isfinite(days) ? (long)std::clamp(days, -2e9, 2e9) : 0;
    std::string text = "[" + (found != figures.end() ? found->second.number : std::string()) + "] <" +
                       std::to_string(duration) + "> ";
    if (task->attributes && task->attributes->first && task->attributes->first->item) {
      const char *name = static_cast<const char *>(task->attributes->first->item);
      text.append(name, strnlen(name, 256));
    }
    std::wstring wide;
    if (!kvUtf8ToWide(text.c_str(), wide)) wide.assign(text.begin(), text.end());  // bytes as they are
    // Both labels begin a few pixels right of the point they belong to: a
    // bar starts on a day and so on the day's dashed line (today's too),
    // which would otherwise run through the label's first letter.
    scene.labels.push_back({-1, wide, cut(sx) + labelGap, cut(sy + 5), 0, ink, ink2, ink2});
    wchar_t percent[64];
    swprintf(percent, 64, L"%.2f%%", std::isfinite(c) ? c : 0.0);
    scene.labels.push_back({-1, percent, cut(cut(sx) + (double)cut(F)) + labelGap, cut((double)cut(sy) - th - 10), 0,
                            ink, ink2, ink2});
  }
}
