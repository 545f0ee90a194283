// The plan's heliodon, markers and distribution overlay written as drawing
// operations (see plan_overlays.h). Sizes are in window pixels and do not
// follow the zoom; every number that comes from the document or a setting is
// checked before it sizes a figure or bounds a loop.
#include "views/scene/plan_overlays.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engineering/layout.h"
#include "engineering/solar.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/light.h"
#include "model/object.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text_conversion.h"
#include "model/user.h"
#include "panels/topics/distribution_topic.h"
#include "views/scene/distribution.h"
#include "views/scene/elevation_overlays.h"
#include "views/scene/overlays.h"
#include "views/scene/rulers.h"
#include "views/scene/traced_frames.h"

int32_t vlDefaultDistributionColumn = 1;
std::vector<bool> kvDistributionLayers;

bool kvDistributionLayerSelected(int layer) {
  return layer >= 0 && (size_t)layer < kvDistributionLayers.size() && kvDistributionLayers[layer];
}

namespace {

const double kGrey[3] = {0.75, 0.75, 0.75};
const double kSelection[3] = {0, 0.8, 0.8};
const double kBlack[3] = {0, 0, 0};
const double kWhite[3] = {1, 1, 1};

std::string textOf(int n) { return kvWideToUtf8String(vlGetText(n)); }

std::string degrees(int d) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d\xC2\xB0", d);
  return buffer;
}

// Visits the items in list order. A null list gives no visits and a null item is passed over, so a
// counter kept inside `f` counts only real items. The node's link is read after `f` returns, so
// `f` must not free the node.
template <class T, class F>
void each(const List *list, F f) {
  for (const ListNode *n = list ? list->first : nullptr; n; n = n->next)
    if (n->item) f(static_cast<const T *>(n->item));
}

void markerColour(kvOverlayRecorder &out, const ObjectHeader *element) {
  out.colour(element->selected ? kSelection : kBlack);
}

}  // namespace

// ---- Recorder -------------------------------------------------------------------------

void kvOverlayRecorder::colour(double r, double g, double b, double a) {
  // Each recorder method appends one operation, so the order of the calls is the order in `ops`.
  // The colour, fill and stipple operations set a state for the shapes recorded after them.
  kvDrawOp &op = ops.emplace_back();
  op.kind = kvDrawOp::Colour;
  op.rgba[0] = r, op.rgba[1] = g, op.rgba[2] = b, op.rgba[3] = a;
}

void kvOverlayRecorder::palette(int index, double alpha) {
  unsigned char r = 0, g = 0, b = 0;
  vlPaletteColour(kvDistributionNextColour(index, 0), &r, &g, &b);
  colour(r / 255.0, g / 255.0, b / 255.0, alpha);
}

// `mode` holds one flag with a meaning per kind: filled here and for ellipses and arcs, dashed for
// a stipple operation.
void kvOverlayRecorder::fill(bool filled) {
  kvDrawOp &op = ops.emplace_back();
  op.kind = kvDrawOp::Fill;
  op.mode = filled;
}

void kvOverlayRecorder::stipple(bool dashed) {
  kvDrawOp &op = ops.emplace_back();
  op.kind = kvDrawOp::Stipple;
  op.mode = dashed;
}

// `xy` is a flat list of x, y pairs grouped by kind: four numbers make a segment of Lines, six a
// triangle of Triangles.
void kvOverlayRecorder::shape(kvDrawOp::Kind kind, std::vector<double> xy) {
  kvDrawOp &op = ops.emplace_back();
  op.kind = kind;
  op.xy = std::move(xy);
}

void kvOverlayRecorder::ellipse(int cx, int cy, int rx, int ry, int steps, bool filled) {
  kvDrawOp &op = ops.emplace_back();
  op.kind = kvDrawOp::Ellipse;
  op.cx = cx, op.cy = cy, op.rx = rx, op.ry = ry, op.steps = steps, op.mode = filled;
}

void kvOverlayRecorder::arc(int cx, int cy, int rx, int ry, double from, double to, int steps, bool filled) {
  kvDrawOp &op = ops.emplace_back();
  op.kind = kvDrawOp::Arc;
  op.cx = cx, op.cy = cy, op.rx = rx, op.ry = ry, op.steps = steps, op.mode = filled;
  op.from = from, op.to = to;
}

void kvOverlayRecorder::text(const std::string &utf8, int x, int y, int angle, int points,
                             const kvTextExtent &measured) {
  kvDrawOp &op = ops.emplace_back();
  op.kind = kvDrawOp::Text;
  op.text = utf8;
  op.x = x, op.y = y, op.angle = angle, op.points = points;
  op.measured = measured;
}

// Only the pointer is stored, so the element has to live until the operations have been played.
void kvOverlayRecorder::element(const ObjectHeader *element, int colourIndex) {
  kvDrawOp &op = ops.emplace_back();
  op.kind = kvDrawOp::Element;
  op.element = element;
  op.colourIndex = colourIndex;
}

// ---- Heliodon ---------------------------------------------------------------------------

kvHeliodonFrame kvHeliodonGeometry(int width, int height) {
  kvHeliodonFrame f;
  f.cx = width / 2, f.cy = height / 2;
  // In a window of 400 x 300 r is 150, giving radii 115, 120, 125 and 130: two circles, the ends
  // of the long ticks and the line of the labels, with 20 pixels left for the texts.
  const int r = width <= height ? width / 2 : height / 2;
  f.r0 = r - 35, f.r1 = f.r0 + 5, f.r2 = f.r1 + 5, f.r3 = f.r2 + 5;
  return f;
}

// Works in a window whose y points up: north (azimuth 0) is above the centre and east to its
// right. With r0 = 90, azimuth 90 and zenith 45 give theta -180 degrees and rho 45, so x = cx + 45
// and y = cy. The offset is truncated before the centre is added, so both sides round towards the
// centre. On false, `x` and `y` are not written.
bool kvHeliodonSkyPoint(const kvHeliodonFrame &frame, double azimuth, double zenith, int *x, int *y) {
  if (!std::isfinite(azimuth) || !std::isfinite(zenith)) return false;
  const double theta = -(azimuth + 90) * M_PI / 180, rho = zenith / 90 * frame.r0;
  *x = frame.cx + kvWindowCoordinate(std::cos(theta) * -rho);
  *y = frame.cy + kvWindowCoordinate(std::sin(theta) * -rho);
  return true;
}

std::vector<int> kvHeliodonPathRecords(const SolarTable &table, int day) {
  std::vector<int> records{24};
  if (day < 0 || day >= kSolarTableDays) return {};
  const SolarRecord &noon = table.records[day][12];
  // A day without sunrise or sunset stores no usable times: only the two
  // end records remain, and no hour outside 0..23 is read.
  if (std::isfinite(noon.sunrise) && std::isfinite(noon.sunset)) {
    // Sunrise 5.6 and sunset 18.3 give the hours 6 to 18 between the records 24 and 26. The clamp
    // to 0..23 keeps a stored time outside the day from indexing beyond the hourly records.
    const double first = std::max(std::trunc(noon.sunrise) + 1, 0.0), last = std::min(std::trunc(noon.sunset), 23.0);
    for (double t = first; t <= last; t++) records.push_back((int)t);
  }
  records.push_back(26);
  return records;
}

// Draws in an order the labels depend on: the compass and the altitude figures first fill `taken`,
// then the paths are drawn while their labels are only collected, and the labels are placed when
// the texts to avoid are known. The sun's line and circle come last and take no account of the
// texts.
void kvDrawHeliodon(kvOverlayRecorder &out, int width, int height, const SolarTable &table,
                    const kvTextMeasure &measure) {
  const kvHeliodonFrame f = kvHeliodonGeometry(width, height);
  const int cx = f.cx, cy = f.cy;
  out.circle(cx, cy, f.r0, 64, false);
  out.circle(cx, cy, f.r1, 64, false);

  // The boxes of the texts written so far, each grown by a pixel all round
  // so that no two texts touch: the sun paths' labels keep clear of the
  // compass, of the altitude figures and of one another.
  constexpr int margin = 1;
  std::vector<kvLabelBox> taken;
  auto figure = [&](const std::string &text, int x, int y, const kvTextExtent &e) {
    out.text(text, x, y, 0, 8, e);
    taken.push_back({x - margin, y - margin, x + e.w + margin, y + e.h + margin});
  };

  // Compass: a tick every 5 degrees, a long one and a label every 15.
  std::vector<double> ticks;
  // i starts at 18 so that 5 i begins at 90 degrees, straight up; d = 5 (i - 18) is the bearing.
  // Negating the cosine makes the bearing run clockwise: i = 36 gives 180 degrees, d = 90 and a
  // point to the right, east.
  for (int i = 18; i <= 89; i++) {
    const double a = 5 * i * M_PI / 180;
    const int d = 5 * (i - 18);
    const double r[4] = {(double)f.r0, (double)f.r1, (double)f.r2, (double)f.r3};
    double px[4], py[4];
    for (int k = 0; k < 4; k++) px[k] = -r[k] * std::cos(a), py[k] = r[k] * std::sin(a);
    const int end = i % 3 == 0 ? 2 : 1;
    ticks.insert(ticks.end(), {double(cx + kvWindowCoordinate(px[0])), double(cy - kvWindowCoordinate(py[0])), double(cx + kvWindowCoordinate(px[end])),
                               double(cy - kvWindowCoordinate(py[end]))});
    if (i % 3) continue;
    const std::string label = (i - 18) % 9 == 0 ? textOf(491 + (i - 18) / 9) : degrees(d);
    const kvTextExtent e = measure(label, 8);
    // Keeps the label outside the ring: centred at the top and the bottom, starting at its point
    // on the right half and ending there on the left half.
    const int o = i == 18 || i == 54 ? e.w / 2 : i < 54 ? 0 : e.w;
    figure(label, cx + kvWindowCoordinate(px[3]) - o, cy + kvWindowCoordinate(py[3]) - e.h, e);
  }
  out.shape(kvDrawOp::Lines, std::move(ticks));

  // Altitude scale towards the south: 90 at the centre, 10 near the horizon.
  std::vector<double> scale{double(cx), double(cy), double(cx), double(cy - f.r0)};
  const int figuresLeft = cx + 10;
  int figuresRight = figuresLeft;
  for (int j = 0; j <= 8; j++) {
    // The figures follow the linear zenith scale of kvHeliodonSkyPoint: altitude 90 - 10 j is
    // zenith 10 j, at j / 9 of r0. With r0 = 90, j = 3 writes 60 degrees at 30 pixels below the
    // centre.
    const int s = kvWindowCoordinate((double)j * f.r0 / 9);
    const std::string label = degrees(90 - 10 * j);
    const kvTextExtent e = measure(label, 8);
    figure(label, figuresLeft, cy - s - e.h, e);
    figuresRight = std::max(figuresRight, figuresLeft + e.w);
    scale.insert(scale.end(), {double(cx - 5), double(cy - s), double(cx + 5), double(cy - s)});
  }
  out.shape(kvDrawOp::Lines, std::move(scale));

  // The sun's paths on the 21st of each month. A label goes beside its
  // path's end, towards the centre; where it would meet a text written
  // before (the equinoxes share one path, whose two labels meet in a small
  // view; a long label reaches the altitude figures, which stand just below
  // the centre's line), it goes a line above, then a line below, then two
  // lines above or below, then the same lines moved along to just short of
  // the altitude figures (over its path's end: a long label in a small view
  // reaches across the figures at every height near its end), and is left
  // out when none is clear. The named days (equinoxes, solstices) are placed
  // first, so that a month's number gives way to them.
  struct PathLabel {
    std::string text;
    kvTextExtent e;
    int x, y;
    bool named, rightward;
  };
  std::vector<PathLabel> pathLabels;
  auto label = [&](const std::string &text, const kvTextExtent &e, int x, int y, bool rightward) {
    // rfind from position 0 tests the start only, so a text that does not begin with 21/ counts as
    // a named day.
    pathLabels.push_back({text, e, x, y, text.rfind("21/", 0) != 0, rightward});
  };
  for (int k = 0; k < 12; k++) {
    std::string name;
    if (k == 2) name = textOf(854);
    else if (k == 5) name = textOf(856);
    else if (k == 8) name = textOf(853);
    else if (k == 11) name = textOf(857);
    else name = "21/" + std::to_string(k + 1);
    const kvTextExtent e = measure(name, 8);
    int px = 0, py = 0;
    bool first = true;
    for (int record : kvHeliodonPathRecords(table, k)) {
      const SolarRecord &r = table.records[k][record];
      int x, y;
      // An unusable record is skipped without touching `px` and `py`, so the next segment joins
      // the usable points on either side, and `first` stays true until a point has been drawn.
      if (!kvHeliodonSkyPoint(f, r.azimuth, r.zenith, &x, &y)) continue;
      if (first && k <= 5) label(name, e, x - e.w - 10, y - e.h / 2, false);
      if (!first) out.shape(kvDrawOp::Lines, {double(px), double(py), double(x), double(y)});
      out.circle(x, y, 2, 8, false);
      px = x, py = y, first = false;
    }
    if (!first && k >= 6) label(name, e, px + 10, py - e.h / 2, true);
  }
  // The stable form keeps month order inside both groups; the order matters because an earlier
  // label has the first choice of spots.
  std::stable_partition(pathLabels.begin(), pathLabels.end(), [](const PathLabel &l) { return l.named; });
  for (const PathLabel &l : pathLabels) {
    const int line = l.e.h + 2 * margin;
    // y points up, so a positive row is above. A line includes both margins: for a text 12 high it
    // is 14, and the grown boxes of two neighbouring rows meet without overlapping.
    const int rows[] = {0, line, -line, 2 * line, -2 * line};
    std::vector<kvDialCorner> spots;  // the grown boxes' corners
    for (int row : rows) spots.push_back({l.x - margin, l.y + row - margin});
    // For figures starting at 210 and a label 40 wide, `along` is 168: the label ends at 208 and
    // its grown box at 209, just where the grown boxes of the figures begin.
    const int along = l.rightward ? figuresLeft - 2 * margin - l.e.w : figuresRight + 2 * margin;
    if (along >= 0 && along + l.e.w <= width)
      for (int row : rows) spots.push_back({along - margin, l.y + row - margin});
    // `spots` holds the corners in order of preference, and a negative result means no spot is
    // clear. The margin is added back because the corner is the grown box's, not the text's.
    const int spot = kvFirstClearSpot(spots, l.e.w + 2 * margin, l.e.h + 2 * margin, taken);
    if (spot >= 0) out.text(l.text, spots[spot].x + margin, spots[spot].y + margin, 0, 8, l.e);
  }

  // The sun now.
  SolarRecord now;
  now.year = vlDefaultSolar.year, now.month = vlDefaultSolar.month, now.day = vlDefaultSolar.day;
  now.hour = vlDefaultSolar.hour, now.minute = vlDefaultSolar.minute, now.second = vlDefaultSolar.second;
  vlInitSiteRecord(&now);
  int sx, sy;
  // There is no test for the horizon: at zenith 99 the sun is drawn 1.1 r0 from the centre,
  // outside the inner circle.
  if (vlSolarPosition(&now) == 0 && kvHeliodonSkyPoint(f, now.azimuth, now.zenith, &sx, &sy)) {
    out.shape(kvDrawOp::Lines, {double(cx), double(cy), double(sx), double(sy)});
    out.circle(sx, sy, 5, 8, false);
  }
}

int kvTopRulerDepth(const std::vector<kvGraduation> &vertical, int precision, const kvTextMeasure &measure) {
  // -1 tells an empty ruler, whose depth is 0, from one whose figures have no width. The depth is
  // taken from the text widths, not their heights, plus the gap.
  int widest = -1;
  for (const kvGraduation &g : vertical) widest = std::max(widest, measure(kvFormatPlanNumber(g.value, precision), 8).w);
  return widest < 0 ? 0 : kvTopRulerGap + widest;
}

void kvDrawNorthArrow(kvOverlayRecorder &out, int width, int height, bool arabic, const kvTextMeasure &measure,
                      int rulerDepth) {
  out.stipple(false);
  const double x0 = arabic ? width - 80 : 80, y0 = height - 80;
  out.fill(true);
  // Each arm is split along its axis: these triangles fill one half of the four arms, and the set
  // below outlines the other half.
  out.shape(kvDrawOp::Triangles, {x0, y0, x0 + 7, y0 + 7, x0, y0 + 50,      //
                                  x0, y0, x0 - 7, y0 + 7, x0 - 50, y0,      //
                                  x0, y0, x0 - 7, y0 - 7, x0, y0 - 50,      //
                                  x0, y0, x0 + 7, y0 - 7, x0 + 50, y0});
  out.fill(false);
  out.shape(kvDrawOp::Triangles, {x0, y0, x0, y0 + 50, x0 - 7, y0 + 7,      //
                                  x0, y0, x0 - 50, y0, x0 - 7, y0 - 7,      //
                                  x0, y0, x0, y0 - 50, x0 + 7, y0 - 7,      //
                                  x0, y0, x0 + 50, y0, x0 + 7, y0 + 7});
  const std::string north = textOf(491);
  const kvTextExtent e = measure(north, 8);
  int x = (int)x0 - e.w / 2, y = (int)y0 + 55;
  // Over the north arm its top would lie among the top ruler's figures:
  // beside the arm (clear of its 7-pixel shoulder) just below them instead.
  if (rulerDepth > 0 && y + e.h > height - rulerDepth) {
    // With height 600 and a text 12 high, y is 575 and the text ends at 587. A ruler 30 deep
    // starts at 570, so the text moves to 600 - 30 - 3 - 12 = 555.
    x = arabic ? (int)x0 - 10 - e.w : (int)x0 + 10;
    y = height - rulerDepth - 3 - e.h;
  }
  out.text(north, x, y, 0, 8, e);
}

// ---- Markers -----------------------------------------------------------------------------

kvCameraIcon kvCameraIconPoints(double vx, double vy, double tx, double ty, double fov) {
  // The icon is laid out with the viewer at the origin looking along +x, then turned by the angle
  // b and moved to the viewer. The body lies at negative x, behind the viewer. When viewer and
  // target coincide, atan2(0, 0) is 0 and the icon faces right.
  kvCameraIcon icon;
  const double b = std::atan2(ty - vy, tx - vx);
  auto place = [&](double phi, double x, double y, double *ox, double *oy) {
    *ox = x * std::cos(phi) - y * std::sin(phi) + vx;
    *oy = x * std::sin(phi) + y * std::cos(phi) + vy;
  };
  static const int body[16] = {0, 5, -5, 2, -5, 5, -15, 5, -15, -5, -5, -5, -5, -2, 0, -5};
  for (int i = 0; i < 8; i++) {
    double x, y;
    place(b, body[2 * i], body[2 * i + 1], &x, &y);
    icon.icon[2 * i] = kvWindowCoordinate(x), icon.icon[2 * i + 1] = kvWindowCoordinate(y);
  }
  // An angle that is not finite becomes 0, and both edges then lie on the viewing axis. At 60
  // degrees they run 30 degrees to either side, from 20 to 80 pixels off the viewer.
  const double half = std::isfinite(fov) ? fov / 2 : 0;
  place(b + half, 20, 0, &icon.edges[0], &icon.edges[1]);
  place(b + half, 80, 0, &icon.edges[2], &icon.edges[3]);
  place(b - half, 20, 0, &icon.edges[4], &icon.edges[5]);
  place(b - half, 80, 0, &icon.edges[6], &icon.edges[7]);
  return icon;
}

namespace {

// A point `d` pixels from a towards b (a when they coincide).
void towards(double ax, double ay, double bx, double by, double d, double *x, double *y) {
  // A negative d goes away from b, which the elevation markers use: from (0, 0) towards (100, 0),
  // d = -12 gives (-12, 0). The length test avoids a division by zero.
  const double l = std::hypot(bx - ax, by - ay);
  *x = l > 0 ? ax + (bx - ax) / l * d : ax;
  *y = l > 0 ? ay + (by - ay) / l * d : ay;
}

void drawOrigins(kvOverlayRecorder &out, const Document *d, const kvProjector &project) {
  double x, y;
  out.stipple(false);
  out.colour(kGrey);
  if (project(Vector{0, 0, 0, 1}, &x, &y))
    out.shape(kvDrawOp::Lines, {x - 5, y, x + 15, y, x, y - 5, x, y + 15});

  const Vector o = d->currentUser ? d->currentUser->origin : Vector{};
  const double length = std::isfinite(vlDefaultOriginRubberLength) ? vlDefaultOriginRubberLength : 0;
  const double a = std::isfinite(vlDefaultOriginRubberAngle) ? vlDefaultOriginRubberAngle : 0;
  const double ca = std::cos(a), sa = std::sin(a);
  double ox, oy, ex, ey;
  if (!project(o, &ox, &oy)) return;
  out.colour(kBlack);
  auto turned = [&](double px, double py) { return std::vector<double>{ox + px * ca - py * sa, oy + px * sa + py * ca}; };
  std::vector<double> axes;
  for (const auto &p : {turned(-5, 0), turned(15, 0), turned(0, -5), turned(0, 15)}) axes.insert(axes.end(), p.begin(), p.end());
  out.shape(kvDrawOp::Lines, std::move(axes));
  if (project(Vector{o.x + length * ca, o.y + length * sa, o.z, 1}, &ex, &ey)) {
    out.stipple(true);
    out.shape(kvDrawOp::Lines, {ox, oy, ex, ey});
    out.stipple(false);
  }
  // A subdivision read from a file may be huge: past a few thousand the
  // snap circles only overlap, so their number is bounded.
  const long long n = std::min<long long>(vlDefaultOriginSubdivision, 4096);
  // Four subdivisions give t = 0.25, 0.5, 0.75 and 1, the last circle at the end of the line. For
  // n of 0 or less the loop does not start, so nothing is divided by zero.
  for (long long k = 1; k <= n; k++) {
    const double t = (double)k / n;
    if (project(Vector{o.x + length * t * ca, o.y + length * t * sa, o.z, 1}, &x, &y))
      out.circle(kvWindowCoordinate(x), kvWindowCoordinate(y), 3, 8, false);
  }
}

void drawElevations(kvOverlayRecorder &out, const Document *d, const kvProjector &project) {
  each<Elevation>(d->elevations, [&](const Elevation *elevation) {
    double sx, sy, ex, ey;
    if (!project(Vector{elevation->start.x, elevation->start.y, 0, 1}, &sx, &sy) ||
        !project(Vector{elevation->end.x, elevation->end.y, 0, 1}, &ex, &ey))
      return;
    Vector direction{};
    vlElevationDirection(&direction, elevation);
    const double qx = direction.x * 12, qy = direction.y * 12;
    // `a` and `b` are the triangles at the start and the end: two base points 12 pixels either way
    // along the line and a tip 12 times the direction off it. `t` holds a 16-pixel stroke through
    // each centre towards the tip, which becomes a diameter of the circle of radius 8.
    double a[6], b[6], t[8];
    towards(sx, sy, ex, ey, -12, &a[0], &a[1]);
    towards(sx, sy, ex, ey, 12, &a[2], &a[3]);
    a[4] = sx + qx, a[5] = sy + qy;
    towards(ex, ey, sx, sy, -12, &b[0], &b[1]);
    towards(ex, ey, sx, sy, 12, &b[2], &b[3]);
    b[4] = ex + qx, b[5] = ey + qy;
    towards(sx, sy, a[4], a[5], -8, &t[0], &t[1]);
    towards(sx, sy, a[4], a[5], 8, &t[2], &t[3]);
    towards(ex, ey, b[4], b[5], -8, &t[4], &t[5]);
    towards(ex, ey, b[4], b[5], 8, &t[6], &t[7]);
    markerColour(out, elevation);
    out.shape(kvDrawOp::Lines, {sx, sy, ex, ey});
    for (bool filled : {true, false}) {
      out.fill(filled);
      out.shape(kvDrawOp::Polygon, std::vector<double>(a, a + 6));
      out.shape(kvDrawOp::Polygon, std::vector<double>(b, b + 6));
    }
    // The filled circles cover the middle of the triangles and the line's ends, so their outlines
    // and the strokes are recorded afterwards.
    if (elevation == d->currentElevation) out.colour(0.8, 0.8, 0.8);
    else out.colour(kWhite);
    out.circle(kvWindowCoordinate(sx), kvWindowCoordinate(sy), 8, 16, true);
    out.circle(kvWindowCoordinate(ex), kvWindowCoordinate(ey), 8, 16, true);
    markerColour(out, elevation);
    out.circle(kvWindowCoordinate(sx), kvWindowCoordinate(sy), 8, 16, false);
    out.circle(kvWindowCoordinate(ex), kvWindowCoordinate(ey), 8, 16, false);
    out.shape(kvDrawOp::Lines, std::vector<double>(t, t + 8));
  });
}

void drawCameras(kvOverlayRecorder &out, const Document *d, const kvProjector &project) {
  Polyline *path = kwNewPolyline();
  each<Camera>(d->cameras, [&](const Camera *camera) {
    double vx, vy, tx, ty;
    if (!project(camera->viewer, &vx, &vy) || !project(camera->target, &tx, &ty)) return;
    const Vector at{vx, vy, 0, 1};
    if (path) kwAppendPolylinePoint(path, &at);
    const kvCameraIcon icon = kvCameraIconPoints(vx, vy, tx, ty, camera->fieldOfView);
    const double *fillColour = camera == d->currentCamera ? kGrey : kWhite;
    const std::vector<double> body(icon.icon, icon.icon + 16);
    out.colour(fillColour);
    out.fill(true);
    out.shape(kvDrawOp::Polygon, body);
    markerColour(out, camera);
    out.fill(false);
    out.shape(kvDrawOp::Polygon, body);
    std::vector<double> lines{vx, vy, tx, ty};
    lines.insert(lines.end(), icon.edges, icon.edges + 8);
    out.shape(kvDrawOp::Lines, std::move(lines));
    out.colour(fillColour);
    out.circle(kvWindowCoordinate(tx), kvWindowCoordinate(ty), 3, 8, true);
    markerColour(out, camera);
    out.circle(kvWindowCoordinate(tx), kvWindowCoordinate(ty), 3, 8, false);
  });
  const long long count = path && path->coordinates ? path->coordinates->count : 0;
  // The walkthrough curve needs two cameras. Its points are already window coordinates, so the
  // spline is recorded without projecting again; the count is bounded before it is narrowed to
  // int.
  if (count > 1) {
    Polyline *spline = kwOpenSpline(path, kvWalkthroughSteps(iFrameCount, (int)std::min<long long>(count, 1 << 20)));
    if (spline && spline->coordinates) {
      std::vector<double> strip;
      for (const ListNode *n = spline->coordinates->first; n; n = n->next) {
        const Coordinate *c = static_cast<const Coordinate *>(n->item);
        strip.push_back(c->position.x), strip.push_back(c->position.y);
      }
      out.stipple(true);
      out.shape(kvDrawOp::LineStrip, std::move(strip));
      out.stipple(false);
    }
    kwFreePolyline(spline);
  }
  kwFreePolyline(path);
}

void drawLamps(kvOverlayRecorder &out, const Document *d, const kvProjector &project) {
  each<Light>(d->lights, [&](const Light *light) {
    double x, y;
    if (!project(light->position, &x, &y)) return;
    markerColour(out, light);
    out.shape(kvDrawOp::Lines, {x - 8, y - 8, x + 8, y + 8, x - 8, y + 8, x + 8, y - 8,  //
                                x, y - 10, x, y + 10, x - 10, y, x + 10, y});
    out.circle(kvWindowCoordinate(x), kvWindowCoordinate(y), 5, 8, false);
    // Colour 0 takes no palette entry: the disc is still recorded, but with alpha 0.
    if (light->colour != 0) out.palette(light->colour);
    else out.colour(1, 1, 1, 0);
    out.circle(kvWindowCoordinate(x), kvWindowCoordinate(y), 4, 8, true);
  });
}

void drawLayout(kvOverlayRecorder &out, const Document *d, const kvProjector &project) {
  const Chromosome *best = d->bestChromosome;
  if (!best || !best->genes || !d->spaces) return;
  double area = 0;
  int32_t stepsX = 0, stepsY = 0;
  Bounds box{};
  vlLayoutDomain(&area, &stepsX, &stepsY, &box);
  if (stepsY == 0) return;
  const double u = vlDefaultSpaceUnitLength, x0 = box.minimum.x, y0 = box.minimum.y;
  out.fill(true);
  long long i = 0;
  // Spaces added after the optimisation have no genes: only the spaces the
  // chromosome covers are drawn.
  each<Space>(d->spaces, [&](const Space *space) {
    // The counter moves on for a space that is not drawn too, so genes and spaces stay paired.
    // With a length of 8 the third space has g = 8, and 11 is past the end.
    const long long g = 4 * i++;
    if (g + 3 >= best->length) return;
    // Four genes describe a space: x, y, width and height in units of u from the corner of the
    // domain. With u = 0.5 and x0 = 10, gx = 4 lies at 12.
    const double gx = best->genes[g], gy = best->genes[g + 1], gw = best->genes[g + 2], gh = best->genes[g + 3];
    double px, py, qx, qy;
    if (!project(Vector{gx * u + x0, gy * u + y0, 0, 1}, &px, &py) ||
        !project(Vector{(gx + gw) * u + x0, (gy + gh) * u + y0, 0, 1}, &qx, &qy))
      return;
    out.palette(space->colour, 0.5);
    out.shape(kvDrawOp::Quads, {px, py, qx, py, qx, qy, px, qy});
  });
}

}  // namespace

// The order is the stacking: the layout comes last and is half transparent, so the markers under
// it show through.
void kvDrawPlanMarkers(kvOverlayRecorder &out, const Document *d, const kvProjector &project) {
  if (!d) return;
  drawOrigins(out, d, project);
  drawElevations(out, d, project);
  drawCameras(out, d, project);
  drawLamps(out, d, project);
  drawLayout(out, d, project);
}

void kvDrawPickMarker(kvOverlayRecorder &out, const Document *d, const kvProjector &project) {
  if (!d || d->phase != 1 || !d->picked || (d->currentAction >= 50 && d->currentAction <= 53)) return;
  double x, y;
  if (!project(d->pointer, &x, &y)) return;
  out.colour(1, 0.5, 0.1);
  switch (d->hitKind) {
    case 0:
      out.circle(kvWindowCoordinate(x), kvWindowCoordinate(y), 4, 8, false);
      out.shape(kvDrawOp::Lines, {x - 6, y - 6, x + 6, y + 6, x - 6, y + 6, x + 6, y - 6});
      break;
    case 1:
      out.shape(kvDrawOp::LineLoop, {x - 6, y - 6, x + 6, y - 6, x + 6, y + 6, x - 6, y + 6});
      break;
    case 2:
      // The corner order crosses the two diagonals, so the loop draws an hourglass, not a
      // rectangle.
      out.shape(kvDrawOp::LineLoop, {x - 4, y - 6, x + 4, y + 6, x - 4, y + 6, x + 4, y - 6});
      break;
    case 5:
      out.shape(kvDrawOp::Lines, {x - 8, y, x + 8, y, x, y - 8, x, y + 8});
      out.shape(kvDrawOp::LineLoop, {x - 4, y - 4, x + 4, y - 4, x + 4, y + 4, x - 4, y + 4});
      break;
    default:
      break;
  }
}
