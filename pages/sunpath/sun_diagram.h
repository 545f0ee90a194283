// The computations behind the sun-mask page, free of any window: the mapping
// of the cylindrical and polar sun-path diagrams, the sun paths of the 21st of
// each month, the shading mask of the model seen from an observation point,
// the masked shares and the tint of an opening's view sector on RGB bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engineering/solar.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"

class FaceIndex;

// Inset of the cylindrical plot from every edge, in pixels.
constexpr int kSunPlotInset = 30;

// ---- Cylindrical form -------------------------------------------------------

// True when the plot has room for at least one pixel: w > 60 and h > 60.
// Below that only the frame and title are drawn and no pixel is mapped.
bool sunPlotUsable(int w, int h);
// X = 30 + a (w - 60) / 360 and Y = (h - 30) - e (h - 60) / 90.
double cylindricalX(double azimuth, int w);
double cylindricalY(double altitude, int h);
// The inverse: azimuth and altitude (degrees) under pixel (x, y). Only
// meaningful when sunPlotUsable(w, h).
double cylindricalAzimuth(double x, int w);
double cylindricalAltitude(double y, int h);

// The cylindrical mapping as a matrix pair for the document's view transforms
// (row vectors: (a, e, 0, 1) M = (X, Y, 0, 1)) and its inverse, built as
// translation (30 / sx, -(h - 30) / sy) x scale (sx, sy) x flip. False, and
// nothing written, when the plot is not usable (the scale would be 0 or less).
bool sunPathTransform(int w, int h, Matrix pair[2]);

// ---- Polar form ---------------------------------------------------------------

// R = min(w, h) / 2 - 70 (integer half); may be 0 or negative.
int polarRadius(int w, int h);
struct PixelPoint {
  int x = 0;
  int y = 0;
};
// The point of azimuth a (clockwise from north) and zenith angle z: r = R z / 90,
// (cx + r sin a, cy - r cos a) with each offset truncated toward zero.
PixelPoint polarPoint(double azimuth, double zenith, int w, int h);
// Azimuth and altitude under pixel (x, y); false outside the disc of radius R.
bool polarDirection(double x, double y, int w, int h, double* azimuth, double* altitude);

// ---- Sun paths ------------------------------------------------------------------

struct SunSite {
  int32_t year = 2000;
  double timeZone = 0;
  double longitude = 0;
  double latitude = 0;
  double altitude = 0;  // metres above sea level
};
// Standard-atmosphere pressure (hPa) at the site's altitude.
double sitePressure(double altitude);
// A record with the diagrams' fixed inputs (delta T 67, temperature 11,
// slope 30, azimuth rotation -10, refraction 0.5667, function 3) for the site
// at the given local time.
SolarRecord sunPathRecord(const SunSite& site, int month, int day, int hour, int minute, int second);

struct SunPosition {
  double azimuth = 0;   // degrees clockwise from north
  double altitude = 0;  // degrees above the horizon (90 - zenith)
  int hour = 0;
  int minute = 0;
};
struct MonthPath {
  std::vector<SunPosition> steps;  // every 5-minute step whose calculation succeeded
  bool hasSunrise = false;         // rise and set are valid (not a polar day or night)
  SunPosition sunrise;
  SunPosition sunset;
};
// The 21st of month index n (0 = January), in 5-minute steps from the whole
// hour of sunrise to the end of the hour of sunset (the whole day when the sun
// neither rises nor sets). The rise and set times are those of the day's
// noon record (12) and the rise and set positions its records 24 and 26, taken
// from the document's year table when `day` (the table's 27 records of that
// day) is given, and computed with the site's inputs otherwise.
MonthPath monthSunPath(const SunSite& site, int n, const SolarRecord* day = nullptr);

// ---- Observation point ------------------------------------------------------

// The middle of an opening's extent [start, end] along its host wall S..E,
// 1 cm to the right of the wall's direction. A wall of zero length has no
// direction: the view centre is returned instead.
Vector openingObservationPoint(const Vector& viewCentre, const Vector& wallStart, const Vector& wallEnd,
                               double openingStart, double openingEnd);

// The observation point without a chosen opening: the model point at the
// centre of the plan view, at the level given. It is read off the plan's
// model-to-view matrix (the origin of its view space), never off a window
// pixel, so that it is the same whatever the size of the plan's window, its
// last paint or the interface around it. Without an inverse, (0, 0, level).
Vector planViewCentre(const Matrix& planTransform, double level);

// ---- Shading mask ---------------------------------------------------------------

// One byte per pixel of a w x h drawing, 1 where the pixel's ray hits the model.
class SunMask {
 public:
  SunMask(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }
  // The mark of pixel (x, y); 0 outside 0 <= x < w, 0 <= y < h.
  bool at(int x, int y) const;
  void set(int x, int y);
  uint64_t masked() const { return masked_; }

 private:
  int w_;
  int h_;
  std::vector<uint8_t> map_;
  uint64_t masked_ = 0;
};

// Direction of azimuth a and altitude e (degrees): (cos e sin a, cos e cos a, sin e).
Vector sunDirection(double azimuth, double altitude);

// Called after each column with the percentage done (0..100); returning
// false stops the pass (the mask is then incomplete and is thrown away). The
// pass reads only the index and its arguments, so it may run on a thread of
// its own while the model changes.
using MaskProgress = std::function<bool(int)>;
// Casts one ray per pixel of the cylindrical plot (columns 30..w-31, rows
// 30..h-31) from the point against the index. An empty index masks nothing.
// Returns false when the progress callback stopped it.
bool cylindricalMask(const FaceIndex& index, const Vector& from, SunMask* mask, const MaskProgress& progress = {});
// The same for every pixel of the polar disc.
bool polarMask(const FaceIndex& index, const Vector& from, SunMask* mask, const MaskProgress& progress = {});

struct SunCount {
  uint64_t drawn = 0;
  uint64_t shaded = 0;
  double share() const { return drawn ? 100.0 * static_cast<double>(shaded) / static_cast<double>(drawn) : -1; }
};

// The figures of the cylindrical diagram's title, read off its mask: the sky
// share is 100 x masked pixels / ((w - 60) x (h - 60)); a sun position is
// drawn when its truncated pixel lies above the horizon line (y < h - 30) and
// shaded when the mask marks that pixel. An empty mask (no model) gives 0 and
// counts every drawn position as unshaded.
struct MaskShares {
  double sky = 0;  // percent
  SunCount suns;
};
MaskShares cylindricalShares(const SunMask& mask, const std::vector<MonthPath>& paths);

// ---- View sector tint -----------------------------------------------------------

struct RgbColour {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};
constexpr RgbColour kSectorTint{173, 234, 234};  // "turquoise"
// ANDs the colour into every pixel of the 3-byte RGB image (rows from the top)
// for which the predicate holds.
void tintPixels(uint8_t* rgb, int w, int h, RgbColour colour, const std::function<bool(int, int)>& inside);
// Cylindrical: tints the sky above 60 degrees and the azimuths outside
// wallAzimuth +- 60.
void tintCylindricalSector(uint8_t* rgb, int w, int h, double wallAzimuth);
// The outline of the polar view sector for one tilt (degrees): the plan view
// of the half circle of radius min(w, h) / 2 - 70 standing in front of the
// opening, hinged on the line across the azimuth and tilted above the
// horizontal, as 37 points from azimuth wallAzimuth - 90 to wallAzimuth + 90.
// Empty when the diagram has no room for the disc.
std::vector<PixelPoint> polarSectorOutline(int w, int h, double wallAzimuth, double tilt);
// Polar: tints the disc outside the azimuths wallAzimuth +- 60 and the half
// ellipse in front of the opening tilted 60 degrees.
void tintPolarSector(uint8_t* rgb, int w, int h, double wallAzimuth);
