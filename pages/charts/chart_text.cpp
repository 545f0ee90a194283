// Chart texts that never cover one another (see chart_text.h).
#include "pages/charts/chart_text.h"

#include <algorithm>
#include <cmath>

kvTextBox kvTextBoxAt(int x, int y, int width, int height, double angle) {
  // Screen y runs down, so a counter-clockwise turn by a maps the offset
  // (dx, dy) to (dx cos a + dy sin a, -dx sin a + dy cos a).
  const double a = angle * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  const double corners[4][2] = {{0, 0}, {double(width), 0}, {0, double(height)}, {double(width), double(height)}};
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto &p : corners) {
    const double px = p[0] * c + p[1] * s, py = -p[0] * s + p[1] * c;
    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
  }
  return {x + kvChartTruncate(std::floor(x0 + 1e-9)), y + kvChartTruncate(std::floor(y0 + 1e-9)),
          x + kvChartTruncate(std::ceil(x1 - 1e-9)), y + kvChartTruncate(std::ceil(y1 - 1e-9))};
}

kvTextBox kvChartTextPlacer::Measure(const std::wstring &text, int x, int y, double angle) {
  int w = 0, h = 0;
  painter.TextSize(text, &w, &h);
  return kvTextBoxAt(x, y, w, h, angle);
}

bool kvChartTextPlacer::Free(const kvTextBox &box) const {
  for (const kvTextBox &b : boxes)
    if (b.overlaps(box)) return false;
  return true;
}

int kvChartTextPlacer::Covered(const kvTextBox &box) const {
  int covered = 0;
  for (const kvTextBox &b : boxes) covered += b.overlaps(box);
  return covered;
}

void kvChartTextPlacer::Draw(const std::wstring &text, int x, int y, double angle) {
  boxes.push_back(Measure(text, x, y, angle));
  painter.Text(text, x, y, angle);
}

bool kvChartTextPlacer::DrawIfFree(const std::wstring &text, int x, int y, double angle, const kvChartRect &area) {
  const kvTextBox box = Measure(text, x, y, angle);
  // Labels that merely touch read as one ("1015"): keep a few pixels apart.
  const kvTextBox spaced{box.left - 3, box.top - 1, box.right + 3, box.bottom + 1};
  if (!box.inside(area) || !Free(spaced)) return false;
  boxes.push_back(box);
  painter.Text(text, x, y, angle);
  return true;
}

std::vector<std::wstring> kvWrapChartText(kvChartPainter &painter, const std::wstring &text, int width) {
  std::vector<std::wstring> lines;
  std::wstring line;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L' ', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring word = text.substr(start, end - start);
    const std::wstring longer = line.empty() ? word : line + L' ' + word;
    int w = 0, h = 0;
    painter.TextSize(longer, &w, &h);
    if (w <= width || line.empty()) {
      line = longer;
    } else {
      lines.push_back(line);
      line = word;
    }
    start = end + 1;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

int kvChartLineHeight(kvChartPainter &painter) {
  int w = 0, h = 0;
  painter.TextSize(L"Ag", &w, &h);
  return h;
}

void kvDrawRightScaleTitle(kvChartTextPlacer &placer, kvChartPainter &painter, const std::wstring &title, int width,
                           int plotTop) {
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  const kvChartRect above{0, 0, width, plotTop};
  if (placer.DrawIfFree(title, width - 2 - tw, plotTop - th - 1, 0, above)) return;
  placer.Draw(title, width, plotTop, -90);
}

void kvDrawBottomScaleTitle(kvChartTextPlacer &placer, kvChartPainter &painter, const std::wstring &title,
                            int plotRight, int plotBottom, int width, int language) {
  if (language < 1 || language > 4) return;
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  const int x = std::min(plotRight - tw + (language <= 2 ? 25 : 35), width - 2 - tw);
  placer.Draw(title, x, plotBottom + th / 2, 0);
}
