// What the 3-D view draws, as data: the camera matrix, the projection
// parameters, the ground grid and the heliodon as vertex lists. Nothing here
// calls OpenGL or wxWidgets; the 3-D canvas (views/model_canvas.cpp) sends
// these lists to GL and the tests check them headless.
#pragma once

#include <vector>

#include "geometry/matrix.h"
#include "geometry/vector.h"

struct Camera;
struct SolarTable;
struct SolarRecord;

// The view's camera matrix in the row-vector convention (p' = p M):
// T(-target) x Rz(-(azimuth + pi/2 + rotationY)) x Rx(-(zenith + rotationX))
// x T(0, 0, -distance * zoom). Its bytes, row after row, are the matrix
// OpenGL loads as the model-view.
void kvModelCameraMatrix(Matrix *out, const Camera &camera, double zoom, double rotationX, double rotationY);

// Projection of the 3-D view for a viewport of width x height.
struct kvModelProjection {
  bool valid = false;         // false: nothing to paint (an empty or collapsed view)
  bool orthographic = false;
  double aspect = 1;          // width / height
  double fieldOfView = 0;     // vertical angle in degrees (perspective)
  double nearPlane = 0, farPlane = 0;
  double halfWidth = 0, halfHeight = 0;  // of the orthographic box
};

// Field-of-view bounds (radians): an angle of 0 (or NaN) would put the near
// plane at infinity, an angle of pi or more turns the frustum inside out.
constexpr double kvMinFieldOfView = 1e-3;
constexpr double kvMaxFieldOfView = 3.14;

// near = 1 / (aspect * tan(fov / 2)), far = visibility, d = distance * zoom;
// orthographic box -d..d by -d/aspect..d/aspect. The angle is held within the
// bounds above; a far plane not beyond the near one is put beyond it. A
// viewport without height or width is not valid.
kvModelProjection kvModelProjectionFor(int width, int height, double fieldOfView, double distance,
                                       double zoom, double visibility, bool orthographic);

// Segments (pairs of points, z = 0) of the dashed ground grid: 11 lines each
// way from -5 to 5 steps about the origin. Empty for a step that is not a
// positive finite number in x or in y.
std::vector<Vector> kvGroundGridLines(double stepX, double stepY);

// A sun position of zenith z and azimuth a (degrees, eastward from north) on
// the heliodon dome of radius r0: (rho sin a, rho cos a, r0 cos z), with
// rho = r0 z / 90. North is +y, the horizon the circle of radius r0.
Vector kvHeliodonPoint(double r0, double zenith, double azimuth);

struct kvHeliodon {
  std::vector<Vector> compass;               // segments: ticks, the north line and two circles
  std::vector<std::vector<Vector>> paths;    // twelve line strips, one per month
  std::vector<Vector> star;                  // seven segments about the sun; empty without a sun
};

// The heliodon for a grid step x of `step` (R = 5 step, r0 = R - R/40): the
// compass, the sun paths of the table's days 0..11 and, when `sun` is not
// null, the star of half-size 0.2 step at its zenith and azimuth. Empty for a
// step that is not a positive finite number.
kvHeliodon kvHeliodonLines(double step, const SolarTable &table, const SolarRecord *sun);

// The sun of the chosen date (vlDefaultSolar, vlDefaultAltitude) with the
// site's atmosphere; false when its position cannot be computed.
bool kvCurrentSun(SolarRecord *out);

// The turn of one drag step of the pointer from (lastX, lastY) to (x, y)
// (window pixels, y downward) in a view of width x height: a quarter of the
// view (integer division) turns by one radian. OUT turnX is added to the
// zenith rotation, turnY to the azimuth rotation. False, nothing turned, for
// a view under 4 pixels either way, which has no quarter to divide by.
bool kvDragTurn(double lastX, double lastY, double x, double y, int width, int height, double *turnX,
                double *turnY);

// A counter that moves whenever the solids may have changed in place (a
// regeneration, the radiation classes): the 3-D view sends its solids to GL
// again when it moved or when the solid list itself differs.
unsigned kvSolidsGeneration();
void kvSolidsChanged();
