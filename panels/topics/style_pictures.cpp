// The style pictures of the property grid, drawn once into small character
// rasters and kept as XPM text. See panels/topics/style_pictures.h.
#include "panels/topics/style_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "views/scene/sign_symbols.h"

namespace {

typedef std::vector<std::pair<double, double>> Points;

// A picture being drawn: one character per pixel, ' ' transparent. Shapes
// are sampled at pixel centres, so a shape is the same whatever its place.
class Raster {
 public:
  Raster(int width, int height) : w(width), h(height), rows(height, std::string(width, ' ')) {}

  void set(int x, int y, char c) {
    if (x >= 0 && y >= 0 && x < w && y < h) rows[y][x] = c;
  }
  // Fills the pixels whose centre is inside with `fill`, and those of them
  // with a neighbour outside with `edge` (an outline one pixel wide).
  void shape(const std::function<bool(double, double)> &inside, char fill, char edge = '#') {
    auto in = [&](int x, int y) { return inside(x + 0.5, y + 0.5); };
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        if (!in(x, y)) continue;
        const bool border = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
        rows[y][x] = border ? edge : fill;
      }
  }
  // A line from pixel (x0, y0) to pixel (x1, y1), ends included.
  void line(double x0, double y0, double x1, double y1, char c = '#') {
    const int steps = (int)std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
    for (int k = 0; k <= steps; k++) {
      const double t = steps ? (double)k / steps : 0;
      set((int)std::lround(x0 + t * (x1 - x0)), (int)std::lround(y0 + t * (y1 - y0)), c);
    }
  }
  // The XPM text: the size line, one line per colour ("c None" for ' '), the rows.
  std::vector<std::string> xpm(const std::vector<std::pair<char, const char *>> &colours) const {
    std::vector<std::string> out{std::to_string(w) + " " + std::to_string(h) + " " +
                                 std::to_string(colours.size() + 1) + " 1",
                                 "  c None"};
    for (const auto &[key, colour] : colours) out.push_back(std::string(1, key) + " c " + colour);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
  }

 private:
  int w, h;
  std::vector<std::string> rows;
};

// Even-odd inside test of a closed polygon.
bool insidePolygon(const Points &p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    const auto [xi, yi] = p[i];
    const auto [xj, yj] = p[j];
    if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) in = !in;
  }
  return in;
}

std::function<bool(double, double)> rectangle(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

std::function<bool(double, double)> ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1; };
}

std::function<bool(double, double)> polygon(Points p) {
  return [p = std::move(p)](double x, double y) { return insidePolygon(p, x, y); };
}

// The pictures of one table, with their XPM line pointers taken once all
// lines are in place (short strings move with their vector).
struct Pictures {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::vector<const char *>> pointers;
  explicit Pictures(std::vector<std::vector<std::string>> made) : lines(std::move(made)) {
    for (const auto &picture : lines) {
      std::vector<const char *> p;
      for (const std::string &line : picture) p.push_back(line.c_str());
      pointers.push_back(std::move(p));
    }
  }
  const char *const *at(int index) const {
    return index >= 0 && (size_t)index < pointers.size() ? pointers[(size_t)index].data() : nullptr;
  }
};

// ---- Symbols ------------------------------------------------------------------------------

// The plan's symbol fitted into 24 x 24 (y turned down), filled light grey,
// outlined and stroked in black.
std::vector<std::string> symbolPicture(const kvSignSymbol &s) {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  auto extend = [&](double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (int k = 0; k < s.count; k++) extend(s.outline[k][0], s.outline[k][1]);
  for (int k = 0; k < s.strokeCount; k++) extend(s.strokes[k][0], s.strokes[k][1]), extend(s.strokes[k][2], s.strokes[k][3]);
  const double scale = 22.0 / std::max(x1 - x0, y1 - y0);
  const double left = (24 - (x1 - x0) * scale) / 2, top = (24 - (y1 - y0) * scale) / 2;
  auto px = [&](double x) { return left + (x - x0) * scale; };
  auto py = [&](double y) { return top + (y1 - y) * scale; };
  Raster r(24, 24);
  Points outline;
  for (int k = 0; k < s.count; k++) outline.push_back({px(s.outline[k][0]) + 0.5, py(s.outline[k][1]) + 0.5});
  r.shape(polygon(outline), '+', '+');
  for (int k = 0; k < s.count; k++) {
    const int n = (k + 1) % s.count;
    r.line(px(s.outline[k][0]), py(s.outline[k][1]), px(s.outline[n][0]), py(s.outline[n][1]));
  }
  for (int k = 0; k < s.strokeCount; k++)
    r.line(px(s.strokes[k][0]), py(s.strokes[k][1]), px(s.strokes[k][2]), py(s.strokes[k][3]));
  return r.xpm({{'#', "#000000"}, {'+', "#DFDFDF"}});
}

// ---- Openings -----------------------------------------------------------------------------

// A window of 64 x 64: a black frame three pixels thick around light-blue
// glazing crossed by two glazing bars.
std::vector<std::string> windowPicture(int style) {
  std::function<bool(double, double)> outer, inner;
  switch (style) {
    case 0:
      outer = rectangle(12, 4, 52, 60), inner = rectangle(15, 7, 49, 57);
      break;
    case 1:
      outer = ellipse(32, 32, 21, 28), inner = ellipse(32, 32, 18, 25);
      break;
    default: {
      // A rectangle under a half disc of the same width.
      auto arch = [](double d) {
        const auto box = rectangle(12 + d, 24, 52 - d, 60 - d);
        const auto head = ellipse(32, 24, 20 - d, 20 - d);
        return [=](double x, double y) { return box(x, y) || (y <= 24 && head(x, y)); };
      };
      outer = arch(0), inner = arch(3);
      break;
    }
  }
  Raster r(64, 64);
  r.shape(outer, '#');
  r.shape(inner, 'g', 'g');
  r.shape([&](double x, double y) { return inner(x, y) && (std::fabs(x - 32) < 1 || std::fabs(y - 34) < 1); }, '#');
  return r.xpm({{'#', "#000000"}, {'g', "#BCD8F0"}});
}

// ---- Distribution charts ------------------------------------------------------------------

// Colours of the classes in the chart pictures.
const char kClasses[3] = {'r', 'g', 'b'};

// A cylinder of width w standing on (x, base) with height t: its side and
// its elliptical top.
void cylinder(Raster &r, double x, double base, double w, double t, char c) {
  const double ry = w / 5;
  r.shape([=](double px, double py) {
    return (px >= x && px <= x + w && py <= base && py >= base - t) ||
           ellipse(x + w / 2, base, w / 2, ry)(px, py);
  }, c);
  r.shape(ellipse(x + w / 2, base - t, w / 2, ry), c);
}

// A box of width w standing on (x, base) with height t, seen from the front
// and a little from above and the right.
void box(Raster &r, double x, double base, double w, double t, char c) {
  const double d = w / 3;
  r.shape(polygon({{x, base - t}, {x + d, base - t - d}, {x + w + d, base - t - d}, {x + w, base - t}}), c);
  r.shape(polygon({{x + w, base}, {x + w, base - t}, {x + w + d, base - t - d}, {x + w + d, base - d}}), c);
  r.shape(rectangle(x, base - t, x + w, base), c);
}

// A pyramid of base w standing on (x, base) with height t.
void pyramid(Raster &r, double x, double base, double w, double t, char c) {
  r.shape(polygon({{x, base}, {x + w, base}, {x + w / 2, base - t}}), c);
}

// The three classes drawn as `piece`s of width w on the line `base`: side by
// side from x at `pitch`, or stacked on one another (at half height) at x.
void pieces(Raster &r, void (*piece)(Raster &, double, double, double, double, char), bool stacked, double x,
            double base, double w, double pitch) {
  const double heights[3] = {16, 30, 22};
  for (int k = 0; k < 3; k++) {
    const double t = stacked ? heights[k] / 2.2 : heights[k];
    piece(r, stacked ? x : x + pitch * k, base, w, t, kClasses[k]);
    if (stacked) base -= t;
  }
}

std::vector<std::string> chartPicture(int style) {
  Raster r(48, 48);
  switch (style) {
    case 0:  // the members themselves, coloured by class
      r.shape(rectangle(3, 4, 22, 22), 'r');
      r.shape(rectangle(25, 4, 44, 22), 'g');
      r.shape(rectangle(3, 25, 44, 43), 'b');
      break;
    case 1:  // squares sized by the value
      r.shape(rectangle(3, 30, 13, 40), 'y');
      r.shape(rectangle(17, 24, 33, 40), 'y');
      r.shape(rectangle(30, 4, 45, 19), 'y');
      break;
    case 2:  // discs sized by the value
      r.shape(ellipse(9, 36, 6, 6), 'y');
      r.shape(ellipse(27, 31, 10, 10), 'y');
      r.shape(ellipse(36, 11, 8, 8), 'y');
      break;
    case 3: pieces(r, cylinder, false, 4, 42, 11, 14); break;
    case 4: pieces(r, cylinder, true, 15, 42, 18, 0); break;
    case 5: pieces(r, box, false, 3, 44, 9, 13); break;
    case 6: pieces(r, box, true, 12, 44, 18, 0); break;
    case 7: pieces(r, pyramid, false, 2, 44, 14, 15); break;
    case 8:  // circles standing on the member's point, largest behind
      for (int k = 0; k < 3; k++) {
        const double radius = 21 - 6.5 * k;
        r.shape(ellipse(24, 45 - radius, radius, radius), kClasses[k]);
      }
      break;
    default: {  // a rose of sectors, one per column
      const double radii[4] = {20, 13, 17, 10};
      const char colours[4] = {'r', 'g', 'b', 'y'};
      for (int k = 0; k < 4; k++)
        r.shape([&, k](double x, double y) {
          const double dx = x - 24, dy = 24 - y;
          double a = std::atan2(dy, dx);
          if (a < 0) a += 2 * M_PI;
          return dx * dx + dy * dy <= radii[k] * radii[k] && a >= k * M_PI / 2 && a <= (k + 1) * M_PI / 2;
        }, colours[k]);
      break;
    }
  }
  return r.xpm({{'#', "#000000"}, {'r', "#E04838"}, {'g', "#48A048"}, {'b', "#4868D0"}, {'y', "#F0C028"}});
}

template <class Draw>
Pictures make(int count, Draw draw) {
  std::vector<std::vector<std::string>> made;
  for (int i = 0; i < count; i++) made.push_back(draw(i));
  return Pictures(std::move(made));
}

}  // namespace

static_assert(kvSymbolStyleCount == kvSignSymbolCount, "one picture per plan symbol");

const char *const *kvSymbolStyleIcons(int style) {
  static const Pictures pictures =
      make(kvSymbolStyleCount, [](int i) { return symbolPicture(*kvSignSymbolOf(i)); });
  return pictures.at(style);
}

const char *const *kvOpeningStylePicture(int style) {
  static const Pictures pictures = make(kvOpeningStyleCount, windowPicture);
  return pictures.at(style);
}

const char *const *kvDistributionStylePicture(int style) {
  static const Pictures pictures = make(kvDistributionStyleCount, chartPicture);
  return pictures.at(style);
}
