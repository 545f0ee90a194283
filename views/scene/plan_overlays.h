// The plan's later overlays as data: the heliodon or north arrow, the origin,
// elevation, camera and lamp markers, the space layout, the distribution
// overlay with its legend and the pick marker. Each layer is written as a
// list of drawing operations in window pixels (origin lower-left, y up) that
// the plan paint replays in OpenGL; tests read the list. Model points reach
// the window through the caller's projector, texts are measured by the
// caller's measurer (the label cache of the paint).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/vector.h"
#include "views/scene/rulers.h"

struct Document;
struct ObjectHeader;
struct SolarTable;

// A text's size; the measurer may also give the label it measured (an
// opaque handle, valid while its holder's generation stays the same) so
// that the drawing need not look the text up again.
struct kvTextExtent {
  int w = 0, h = 0;
  const void *label = nullptr;
  unsigned generation = 0;
};

// One drawing operation. Vertices are (x, y) pairs in `xy`.
struct kvDrawOp {
  enum Kind {
    Colour,     // rgba
    Fill,       // polygon mode: mode 1 fill, 0 outline
    Stipple,    // mode 1 dashed lines (factor 3, 0xAAAA), 0 solid
    Lines,
    LineStrip,
    LineLoop,
    Quads,
    Triangles,
    Polygon,
    Ellipse,    // (cx, cy) radii (rx, ry), `steps` vertices, mode 1 fill
    Arc,        // the same from `from` to `to` radians in `steps` spans
    Text,       // `text` (UTF-8) at (x, y), angle, points, in the current colour
    Element,    // `element` drawn in model space in palette colour `colourIndex`
  };
  Kind kind = Lines;
  double rgba[4] = {0, 0, 0, 1};
  int mode = 0;
  std::vector<double> xy;
  int cx = 0, cy = 0, rx = 0, ry = 0, steps = 0;
  double from = 0, to = 0;
  std::string text;
  int x = 0, y = 0, angle = 0, points = 0;
  const ObjectHeader *element = nullptr;
  int colourIndex = 0;
  kvTextExtent measured;  // Text: the extent the text was measured with, if any
};

using kvTextMeasure = std::function<kvTextExtent(const std::string &utf8, int points)>;
// Window point of a model point; false when it has none (not finite).
using kvProjector = std::function<bool(const Vector &model, double *x, double *y)>;

// Collects the operations of one paint.
class kvOverlayRecorder {
 public:
  void colour(double r, double g, double b, double a = 1);
  void colour(const double rgb[3]) { colour(rgb[0], rgb[1], rgb[2]); }
  // Palette entry `index` (taken modulo 250), bytes / 255.
  void palette(int index, double alpha = 1);
  void fill(bool filled);
  void stipple(bool dashed);
  void shape(kvDrawOp::Kind kind, std::vector<double> xy);
  void circle(int cx, int cy, int r, int steps, bool filled) { ellipse(cx, cy, r, r, steps, filled); }
  void ellipse(int cx, int cy, int rx, int ry, int steps, bool filled);
  void arc(int cx, int cy, int rx, int ry, double from, double to, int steps, bool filled);
  // `measured`: the extent of this very text at this size, when known.
  void text(const std::string &utf8, int x, int y, int angle, int points, const kvTextExtent &measured = {});
  void element(const ObjectHeader *element, int colourIndex);

  std::vector<kvDrawOp> ops;
};

// ---- Heliodon ------------------------------------------------------------------

struct kvHeliodonFrame {
  int cx = 0, cy = 0;
  int r0 = 0, r1 = 0, r2 = 0, r3 = 0;
};
// Centre and rings of a width x height view.
kvHeliodonFrame kvHeliodonGeometry(int width, int height);
// The window point of a sky position (azimuth clockwise from north, zenith
// angle, degrees): north up, east right, the horizon on ring r0. False for a
// position that is not finite.
bool kvHeliodonSkyPoint(const kvHeliodonFrame &frame, double azimuth, double zenith, int *x, int *y);
// Record indexes of day `day` of the table that make its sun path: sunrise
// (24), the whole hours after sunrise up to sunset, sunset (26). Hours that
// are not finite or outside the day are left out.
std::vector<int> kvHeliodonPathRecords(const SolarTable &table, int day);

// The sun-path diagram over the view, with the sun at the date of
// vlDefaultSolar; grey and dashed from the state the paint set before.
void kvDrawHeliodon(kvOverlayRecorder &out, int width, int height, const SolarTable &table,
                    const kvTextMeasure &measure);
// How far the top ruler's figures reach down from the view's top edge: they
// stand upright and end kvTopRulerGap pixels below it, so that gap plus the
// widest figure; 0 when `vertical` is empty (no vertical ruler drawn).
int kvTopRulerDepth(const std::vector<kvGraduation> &vertical, int precision, const kvTextMeasure &measure);
// The north arrow in a top corner (right in Arabic); leaves the outline mode.
// Its "North" stands over the north arm, or, when that spot reaches into the
// top ruler's figures (`rulerDepth` pixels from the top edge, see
// kvTopRulerDepth), beside the arm just below them, on the side away from
// the near edge, so that the two texts never overlap.
void kvDrawNorthArrow(kvOverlayRecorder &out, int width, int height, bool arabic, const kvTextMeasure &measure,
                      int rulerDepth = 0);

// ---- Markers --------------------------------------------------------------------

// Model origin, user origin with its rubber line and snap points, elevation
// section lines, cameras with their fields of view and path, lamps and the
// space layout of the best chromosome.
void kvDrawPlanMarkers(kvOverlayRecorder &out, const Document *d, const kvProjector &project);
// The pick marker of a drag (orange, by Document.hitKind).
void kvDrawPickMarker(kvOverlayRecorder &out, const Document *d, const kvProjector &project);

// The eight points of a camera icon and its two field-of-view edges (20 to
// 80 pixels) for a viewer at window point v looking at t with field of view
// `fov` radians: icon[0..15], edges[0..7] as x, y pairs.
struct kvCameraIcon {
  int icon[16];
  double edges[8];
};
kvCameraIcon kvCameraIconPoints(double vx, double vy, double tx, double ty, double fov);

// ---- Distribution overlay ----------------------------------------------------------

// Column classified by styles 0 to 2 (0: none), set by the group page.
extern int32_t vlDefaultDistributionColumn;
// Layers (data columns from 0) selected in the group page; charted by the
// styles 3 to 9. The group page fills it; none at start.
extern std::vector<bool> kvDistributionLayers;
bool kvDistributionLayerSelected(int layer);

// The overlay of the current group with its legend for a width x height view.
// Draws nothing unless vlDefaultDistribution is 1 and the group has at least
// two field names.
void kvDrawDistribution(kvOverlayRecorder &out, const Document *d, int width, int height, const kvProjector &project,
                        const kvTextMeasure &measure);
