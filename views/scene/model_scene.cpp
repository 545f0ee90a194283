// The 3-D view's scene as data (see model_scene.h).
#include "views/scene/model_scene.h"

#include <cmath>

#include "engineering/solar.h"
#include "model/camera.h"

// In the row-vector convention each new factor is multiplied on the right, so the translation to
// the target acts first and the move back from the eye last. `out` is both a factor and the result
// of each product, so kwMultiplyMatrices has to allow that.
void kvModelCameraMatrix(Matrix *out, const Camera &camera, double zoom, double rotationX, double rotationY) {
  Matrix step;
  kwTranslationMatrix(out, -camera.target.x, -camera.target.y, -camera.target.z);
  kwRotationMatrix(&step, 0, 0, -(camera.azimuth + M_PI / 2 + rotationY));
  kwMultiplyMatrices(out, out, &step);
  kwRotationMatrix(&step, -(camera.zenith + rotationX), 0, 0);
  kwMultiplyMatrices(out, out, &step);
  kwTranslationMatrix(&step, 0, 0, -camera.distance * zoom);
  kwMultiplyMatrices(out, out, &step);
}

kvModelProjection kvModelProjectionFor(int width, int height, double fieldOfView, double distance,
                                       double zoom, double visibility, bool orthographic) {
  kvModelProjection p;
  if (width <= 0 || height <= 0) return p;
  p.valid = true;
  p.orthographic = orthographic;
  p.aspect = double(width) / height;
  double angle = fieldOfView;
  if (!(angle >= kvMinFieldOfView)) angle = kvMinFieldOfView;  // also NaN
  if (angle > kvMaxFieldOfView) angle = kvMaxFieldOfView;
  p.fieldOfView = kwDegrees(angle);
  // The clamped angle keeps the tangent positive and finite, as half of 3.14 is still below pi/2.
  // For 800 x 400 pixels and an angle of pi/2 the aspect is 2, the tangent 1 and the near plane
  // 0.5.
  p.nearPlane = 1 / (p.aspect * std::tan(angle / 2));
  p.farPlane = visibility;
  // The negated comparison also catches a NaN visibility, and the second test an infinite one.
  if (!(p.farPlane > p.nearPlane) || !std::isfinite(p.farPlane)) p.farPlane = p.nearPlane * 1e4;
  double d = distance * zoom;
  if (!std::isfinite(d)) d = 1;
  p.halfWidth = d;
  p.halfHeight = d / p.aspect;
  return p;
}

static bool positiveStep(double step) { return std::isfinite(step) && step > 0; }

std::vector<Vector> kvGroundGridLines(double stepX, double stepY) {
  std::vector<Vector> lines;
  if (!positiveStep(stepX) || !positiveStep(stepY)) return lines;
  const double x0 = -5 * stepX, x1 = 5 * stepX, y0 = -5 * stepY, y1 = 5 * stepY;
  lines.reserve(44);
  // An integer index: adding the step again and again would drop the last
  // line through rounding (0.1 ten times is not 1).
  for (int i = 0; i <= 10; i++) {
    const double a = x0 + i * stepX, b = y0 + i * stepY;
    lines.push_back({x0, b, 0, 1});
    lines.push_back({x1, b, 0, 1});
    lines.push_back({a, y0, 0, 1});
    lines.push_back({a, y1, 0, 1});
  }
  return lines;
}

// rho grows linearly with the zenith while the height follows its cosine: at zenith 45 the point
// is r0 / 2 from the axis and 0.71 r0 high. Azimuth 90 falls on +x.
Vector kvHeliodonPoint(double r0, double zenith, double azimuth) {
  const double rho = r0 * zenith / 90, a = azimuth * M_PI / 180, z = zenith * M_PI / 180;
  return Vector{rho * std::sin(a), rho * std::cos(a), r0 * std::cos(z), 1};
}

// The hour of a rise or set time, or -1 when the day has none (polar day or
// night, a damaged table).
static int wholeHour(double time) {
  if (!std::isfinite(time) || time < 0 || time >= 24) return -1;
  return int(time);
}

kvHeliodon kvHeliodonLines(double step, const SolarTable &table, const SolarRecord *sun) {
  kvHeliodon h;
  if (!positiveStep(step)) return h;
  const double R = 5 * step, d = R / 40, radii[3] = {R - d, R, R + d}, r0 = radii[0];
  Vector previous[2] = {};
  // i = 72 comes back to the angle of i = 0, which closes the two circles.
  for (int i = 0; i <= 72; i++) {
    const double a = 5.0 * i * M_PI / 180, c = std::cos(a), s = std::sin(a);
    Vector p[3];
    for (int k = 0; k < 3; k++) p[k] = Vector{radii[k] * c, radii[k] * s, 0, 1};
    // 54 is also a multiple of 3, so its case stands before the general long tick. It lies at 270
    // degrees from +x, on -y, and its line starts at the centre.
    if (i % 3 != 0) {
      h.compass.push_back(p[0]), h.compass.push_back(p[1]);
    } else if (i == 54) {
      h.compass.push_back(Vector{0, 0, 0, 1}), h.compass.push_back(p[2]);
    } else {
      h.compass.push_back(p[0]), h.compass.push_back(p[2]);
    }
    if (i > 0) {
      h.compass.push_back(previous[0]), h.compass.push_back(p[0]);
      h.compass.push_back(previous[1]), h.compass.push_back(p[1]);
    }
    previous[0] = p[0], previous[1] = p[1];
  }
  for (int j = 0; j < 12; j++) {
    const SolarRecord *day = table.records[j];
    std::vector<Vector> path;
    // With sunrise 6.4 and sunset 17.7 the strip runs through record 24, the hours 7 to 17 and
    // record 26. A missing rise or set drops its end record and the hours between.
    const int rise = wholeHour(day[12].sunrise), set = wholeHour(day[12].sunset);
    if (rise >= 0) path.push_back(kvHeliodonPoint(r0, day[24].zenith, day[24].azimuth));
    if (rise >= 0 && set >= 0)
      for (int hour = rise + 1; hour <= set && hour < 24; hour++)
        path.push_back(kvHeliodonPoint(r0, day[hour].zenith, day[hour].azimuth));
    if (set >= 0) path.push_back(kvHeliodonPoint(r0, day[26].zenith, day[26].azimuth));
    // An empty path is added too, so that the index in `paths` stays the month's.
    h.paths.push_back(std::move(path));
  }
  if (sun) {
    const Vector p = kvHeliodonPoint(r0, sun->zenith, sun->azimuth);
    const double s = 0.2 * step;
    // Each row is joined to its opposite through the sun: three axes and the four space diagonals.
    const double ends[7][3] = {{s, 0, 0}, {0, s, 0}, {0, 0, s}, {s, s, s}, {s, s, -s}, {s, -s, s}, {s, -s, -s}};
    for (const auto &e : ends) {
      h.star.push_back(Vector{p.x + e[0], p.y + e[1], p.z + e[2], 1});
      h.star.push_back(Vector{p.x - e[0], p.y - e[1], p.z - e[2], 1});
    }
  }
  return h;
}

bool kvCurrentSun(SolarRecord *out) {
  SolarRecord r;
  vlInitSiteRecord(&r);
  r.year = vlDefaultSolar.year;
  r.month = vlDefaultSolar.month;
  r.day = vlDefaultSolar.day;
  r.hour = vlDefaultSolar.hour;
  r.minute = vlDefaultSolar.minute;
  r.second = vlDefaultSolar.second;
  // `out` is written only after success, so a failure leaves the caller's record as it was.
  if (vlSolarPosition(&r) != 0) return false;
  *out = r;
  return true;
}

bool kvDragTurn(double lastX, double lastY, double x, double y, int width, int height, double *turnX,
                double *turnY) {
  if (width < 4 || height < 4) return false;
  *turnX = (lastY - y) / (height / 4);
  *turnY = (lastX - x) / (width / 4);
  return true;
}

// Unsigned, so it wraps to 0 instead of overflowing; a reader compares it for difference, not for
// order.
static unsigned generation = 0;
unsigned kvSolidsGeneration() { return generation; }
void kvSolidsChanged() { generation++; }
