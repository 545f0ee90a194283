// Chart texts that never cover one another (see chart_text.h).
#include "pages/charts/chart_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Draws chart labels so that they keep clear of one another, and wraps or positions longer texts.
// The placer measures a text with the painter, asks its kvClearance about the box and keeps the
// box of what it places, so earlier texts take precedence over later ones. Draw writes without
// asking, while the other drawing methods may refuse or move a label. Obstacles therefore have to
// be added before the labels that must avoid them.
kvTextBox kvChartTextPlacer::Measure(const std::wstring &text, int x, int y, double angle) {
  int w = 0, h = 0;
  painter.TextSize(text, &w, &h);
  return kvTextBoxAt(x, y, w, h, angle);
}

bool kvChartTextPlacer::Free(const kvTextBox &box) const { return clearance.ClearOfTexts(box); }

int kvChartTextPlacer::Covered(const kvTextBox &box) const { return clearance.TextsMet(box); }

void kvChartTextPlacer::Draw(const std::wstring &text, int x, int y, double angle) {
  clearance.AddBox(Measure(text, x, y, angle));
  painter.Text(text, x, y, angle);
}

bool kvChartTextPlacer::DrawIfFree(const std::wstring &text, int x, int y, double angle, const kvChartRect &area) {
  const kvTextBox box = Measure(text, x, y, angle);
  // Labels that merely touch read as one ("1015"): keep a few pixels apart.
  const kvTextBox spaced{box.left - 3, box.top - 1, box.right + 3, box.bottom + 1};
  if (!box.inside(area) || !Free(spaced)) return false;
  // The bare box is kept, not the spaced one, so the gap between two labels counts once: 3 pixels,
  // not 6.
  clearance.AddBox(box);
  painter.Text(text, x, y, angle);
  return true;
}

bool kvChartTextPlacer::DrawNearest(const std::wstring &text, const kvLabelSpot &at, std::vector<kvLabelSpot> spots,
                                    const kvChartRect &area, int across, int down, kvTextBox *drawn) {
  kvLabelSpot spot;
  // PlaceNearest already keeps the box; adding it again here would make Covered count this text
  // twice.
  if (!PlaceNearest(text, at, std::move(spots), area, across, down, &spot)) return false;
  painter.Text(text, spot.x, spot.y, spot.angle);
  if (drawn) *drawn = Measure(text, spot.x, spot.y, spot.angle);
  return true;
}

bool kvChartTextPlacer::PlaceNearest(const std::wstring &text, const kvLabelSpot &at, std::vector<kvLabelSpot> spots,
                                     const kvChartRect &area, int across, int down, kvLabelSpot *spot) {
  int w = 0, h = 0;
  painter.TextSize(text, &w, &h);
  if (!kvNearestClearPlace(clearance, at, std::move(spots), w, h, area, across, down, spot)) return false;
  clearance.AddBox(kvTextBoxAt(spot->x, spot->y, w, h, spot->angle));
  return true;
}

std::vector<std::wstring> kvWrapChartText(kvChartPainter &painter, const std::wstring &text, int width) {
  std::vector<std::wstring> lines;
  std::wstring line;
  size_t start = 0;
  // Running up to and including the size lets an empty text pass once, with an empty word, and end
  // as one empty line.
  while (start <= text.size()) {
    size_t end = text.find(L' ', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring word = text.substr(start, end - start);
    const std::wstring longer = line.empty() ? word : line + L' ' + word;
    int w = 0, h = 0;
    painter.TextSize(longer, &w, &h);
    // A word that begins a line is taken whatever its width, so a word that is too wide still gets
    // placed.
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
  // Fails too when the title is taller than the space above the plot, since y is then negative and
  // outside the area.
  if (placer.DrawIfFree(title, width - 2 - tw, plotTop - th - 1, 0, above)) return;
  // Turned by -90 degrees about its corner, the text lies left of x = width and runs down from
  // plotTop for its own length.
  placer.Draw(title, width, plotTop, -90);
}

void kvDrawBottomScaleTitle(kvChartTextPlacer &placer, kvChartPainter &painter, const std::wstring &title,
                            int plotRight, int plotBottom, int width, int language) {
  if (language < 1 || language > 4) return;
  int tw = 0, th = 0;
  painter.TextSize(title, &tw, &th);
  // With plotRight 500, a title 100 wide, a drawing 520 wide and language 1, 425 would run over
  // the edge, so 418 is used.
  const int x = std::min(plotRight - tw + (language <= 2 ? 25 : 35), width - 2 - tw);
  placer.Draw(title, x, plotBottom + th / 2, 0);
}
