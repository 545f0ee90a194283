// The ray tracer. See geometry/ray_tracer.h.
//
// Notation: the eye sFromPos looks at sAtPos; sCenterDir (scaled by the focal
// factor f), sRightDir and sUpDir span the screen, so the ray of the pixel at
// screen coordinates (u, v) has the direction sCenterDir + u sRightDir +
// v sUpDir. The picture has iHeight = height + 1 rows; row r of the picture is
// the screen row Y = iHalfHeight - r.
#include "geometry/ray_tracer.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <new>
#include <vector>

#include <unistd.h>

#include "app/bridge.h"
#include "geometry/face_index.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/noise.h"
#include "geometry/octree.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/light.h"
#include "model/material.h"
#include "model/palette.h"
#include "model/settings.h"

unsigned int iWidth = 0, iHeight = 0, iHalfWidth = 0, iHalfHeight = 0, iSize = 0;
double AspectRatio = 1.0, UInc = 0, VInc = 0;
int X = 0, Y = 0;
double u = 0, v = 0;
Vector sFromPos, sAtPos, Up{0, 0, 1, 1}, sCenterDir, sRightDir, sUpDir, sSolarDirection;
double VuAngle = 0;
double Foreground[4] = {128 / 255.0, 183 / 255.0, 156 / 255.0, 1};
double Background[4] = {195 / 255.0, 234 / 255.0, 253 / 255.0, 1};
Light* psLight = nullptr;
double dLightRed = 1, dLightGreen = 1, dLightBlue = 1;
int* piObjectBuffer = nullptr;
Vector* psPositionBuffer = nullptr;
double* pdDepthBuffer = nullptr;
OctreeNode* psGlobalOct = nullptr;
List* psOctreeLst = nullptr;
const unsigned char* pucRenderPicture = nullptr;
RenderObject* Objects = nullptr;

// The smallest ray parameter that counts as a hit, and the value that
// replaces a direction component of exactly 0 (both the kernel's tolerance).
static const double kHitMinimum = 1e-10;
static const double kZeroComponent = kwEpsilon;
// The octree's fixed depth over the box of all solids.
static const int kOctreeDepth = 3;

// The scene's triangles in a bounding-volume hierarchy: primary and shadow
// rays are answered through it. The octree above is still built with the
// scene (it is the tracer's published structure), but a fixed depth of 3
// leaves hundreds of triangles per box on a real building, so the hierarchy
// does the searching: the same nearest hit, in logarithmic time. Face k of
// the hierarchy is object k + 1.
static FaceIndex sceneIndex;

// ---- Small vector helpers (x, y, z only) -----------------------------------

static double dot3(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static double length3(const Vector& a) { return std::sqrt(dot3(a, a)); }
static Vector make(double x, double y, double z) {
  Vector r;
  r.x = x, r.y = y, r.z = z, r.w = 1;
  return r;
}
static Vector add3(const Vector& a, const Vector& b) { return make(a.x + b.x, a.y + b.y, a.z + b.z); }
static Vector sub3(const Vector& a, const Vector& b) { return make(a.x - b.x, a.y - b.y, a.z - b.z); }
static Vector scale3(const Vector& a, double s) { return make(a.x * s, a.y * s, a.z * s); }
static Vector unit3(const Vector& a) {
  const double l = length3(a);
  return l > 0 ? scale3(a, 1 / l) : a;
}
static Vector cross3(const Vector& a, const Vector& b) {
  return make(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A channel value in 0..1 (beyond: clamped) as a byte; NaN gives 0.
static unsigned char channelByte(double value) {
  if (value > 1) return 255;
  if (!(value > 0)) return 0;
  return static_cast<unsigned char>(255 * value);
}

// A byte multiplied by a factor, truncated and kept within 0..255.
static unsigned char scaleByte(unsigned char byte, double factor) {
  const double value = byte * factor;
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<unsigned char>(value);
}

// ---- Scene ------------------------------------------------------------------

static void freeScene() {
  sceneIndex.clear();
  kwFreeOctree(psGlobalOct);
  psGlobalOct = nullptr;
  mmFreeList(psOctreeLst);
  psOctreeLst = nullptr;
}

void kwFreeRenderState() {
  freeScene();
  free(piObjectBuffer);
  free(psPositionBuffer);
  free(pdDepthBuffer);
  piObjectBuffer = nullptr;
  psPositionBuffer = nullptr;
  pdDepthBuffer = nullptr;
}

static size_t countFaces(const Document* d) {
  size_t faces = 0;
  if (!d || !d->solids) return 0;
  for (ListNode* n = d->solids->first; n; n = n->next) {
    const Solid* s = static_cast<const Solid*>(n->item);
    if (s && s->faces) faces += s->faces->count;
  }
  return faces;
}

// The colour and coefficients of a solid's faces: its material's when it has
// one, else its own colour with the default coefficients.
static void surfaceOf(const Solid* solid, RenderObject* object) {
  if (solid->material) {
    const Material* m = solid->material;
    unsigned char r = 255, g = 255, b = 255;
    const double index = std::isfinite(m->colour) ? std::round(m->colour) : 0;
    vlPaletteColour(index >= 0 && index < 250 ? static_cast<int>(index) : 0, &r, &g, &b);
    object->colour[0] = r / 255.0;
    object->colour[1] = g / 255.0;
    object->colour[2] = b / 255.0;
    object->ambient = std::isfinite(m->alpha) ? m->alpha : 0;
    object->diffuse = std::isfinite(m->delta) ? m->delta : 0;
    object->specular = std::isfinite(m->xi) ? m->xi : 0;
  } else {
    for (int c = 0; c < 3; c++) object->colour[c] = solid->colour[c];
    object->ambient = 0.5;
    object->diffuse = 0.6;
    object->specular = 0.2;
  }
  object->colour[3] = 1;
}

// Builds the octree over the box of all solids and the object table: the
// ground plane, then every face in list order. Returns false when memory ran
// out (nothing of the scene is then kept).
static bool buildScene(const Document* d, double groundLevel) {
  freeScene();
  psGlobalOct = kwNewOctree();
  psOctreeLst = mmNewList(mmCompareAddresses, nullptr);
  const size_t faces = countFaces(d);
  Objects = static_cast<RenderObject*>(calloc(faces + 1, sizeof(RenderObject)));
  if (!psGlobalOct || !psOctreeLst || !Objects) {
    free(Objects);
    Objects = nullptr;
    freeScene();
    return false;
  }
  psGlobalOct->bounds.minimum = make(0, 0, 0);
  psGlobalOct->bounds.maximum = make(0, 0, 0);
  bool first = true;
  if (d && d->solids)
    for (ListNode* n = d->solids->first; n; n = n->next) {
      const Solid* s = static_cast<const Solid*>(n->item);
      if (!s || !s->faces || !s->faces->count) continue;
      if (first) {
        psGlobalOct->bounds.minimum = s->bounds.minimum;
        psGlobalOct->bounds.maximum = s->bounds.maximum;
        first = false;
      } else {
        kwGrowBounds(&psGlobalOct->bounds, &s->bounds.minimum);
        kwGrowBounds(&psGlobalOct->bounds, &s->bounds.maximum);
      }
    }
  if (!kwSubdivideOctree(psGlobalOct, kOctreeDepth)) {
    free(Objects);
    Objects = nullptr;
    freeScene();
    return false;
  }

  RenderObject* ground = &Objects[0];
  *ground = RenderObject();
  ground->ambient = 0.6;
  ground->diffuse = 0.6;
  ground->specular = 0;
  for (int c = 0; c < 4; c++) ground->colour[c] = Foreground[c];
  ground->d = -groundLevel;

  size_t k = 1;
  const Vector origin = make(0, 0, 0);
  std::vector<Face*> indexed;
  if (d && d->solids)
    for (ListNode* n = d->solids->first; n; n = n->next) {
      Solid* s = static_cast<Solid*>(n->item);
      if (!s || !s->faces) continue;
      RenderObject surface;
      surfaceOf(s, &surface);
      for (ListNode* f = s->faces->first; f; f = f->next) {
        Face* face = static_cast<Face*>(f->item);
        RenderObject* object = &Objects[k];
        *object = surface;
        object->index = static_cast<int32_t>(k);
        object->flag = 1;
        object->power = 4;
        object->normal[0] = face->normal.x;
        object->normal[1] = face->normal.y;
        object->normal[2] = face->normal.z;
        object->d = kwFacePlaneDistance(face, &origin);
        object->face = face;
        const Vector toFace = sub3(face->vertices[0]->position, sFromPos);
        face->facing = dot3(face->normal, toFace) < 0 ? 1 : 0;
        const Bounds faceBox = face->bounds();
        OctreeNode* leaf = kwFindOctreeLeaf(psGlobalOct, &faceBox);
        if (!mmAppendItem(leaf->objects, object)) {
          free(Objects);
          Objects = nullptr;
          freeScene();
          return false;
        }
        try {
          indexed.push_back(face);
        } catch (const std::bad_alloc&) {
          free(Objects);
          Objects = nullptr;
          freeScene();
          return false;
        }
        k++;
      }
    }
  if (!sceneIndex.build(indexed)) {
    free(Objects);
    Objects = nullptr;
    freeScene();
    return false;
  }
  return true;
}

double kwRayPlaneParameter(const RenderObject* object, const Line* line) {
  const double nd = object->normal[0] * line->direction.x + object->normal[1] * line->direction.y +
                    object->normal[2] * line->direction.z;
  if (nd == 0) return -1;
  const double np = object->normal[0] * line->point.x + object->normal[1] * line->point.y +
                    object->normal[2] * line->point.z;
  return -(np + object->d) / nd;
}

int kwInShadow(const Line* segment) {
  if (!psGlobalOct) return 0;
  return sceneIndex.any(segment, kHitMinimum, 1) ? 1 : 0;
}

// The nearest object along a primary ray (faces turned away are skipped),
// then the ground; -1 for none. *nearest receives its parameter.
static int traceRay(const Line* ray, double* nearest) {
  double best = DBL_MAX;
  double t = DBL_MAX;
  const int face = sceneIndex.nearest(ray, kHitMinimum, DBL_MAX, true, &t);
  int found = -1;
  if (face >= 0) {
    found = face + 1;
    best = t;
  }
  t = kwRayPlaneParameter(&Objects[0], ray);
  if (t > kHitMinimum && t < best) {
    best = t;
    found = 0;
  }
  *nearest = best;
  return found;
}

// ---- Shading ------------------------------------------------------------------

static double noiseAt(const Vector& p, double factor) {
  return kwSimplexNoise(p.x * factor, p.y * factor, p.z * factor);
}

// Texture factor of a solid's procedural texture at the world point w.
static double textureFactor(const Solid* solid, const Vector& w) {
  if (!solid || solid->texture < 1 || solid->texture > 7) return 1;
  Vector q = w;
  q.w = 1;
  kwTransformVector(&q, &solid->inverse);
  const double scale = std::isfinite(solid->textureScale) ? solid->textureScale : 1;
  q = scale3(q, scale);
  switch (solid->texture) {
    case 1: {
      const double t = std::fabs(noiseAt(q, 1)) + 0.5 * std::fabs(noiseAt(q, 2)) +
                       0.25 * std::fabs(noiseAt(q, 4));
      return 0.5 * (1 + std::sin(kwPi * (0.5 + std::round(t) - t)));
    }
    case 2:
      return 1 + noiseAt(q, 1) + 0.5 * noiseAt(q, 2) + 0.25 * noiseAt(q, 4);
    case 3:
      return 1 + 0.5 * std::sin(q.x + noiseAt(q, 1));
    case 4: {
      const double s = 0.5 * noiseAt(q, 2) + 0.25 * noiseAt(q, 4) + 0.125 * noiseAt(q, 8) +
                       0.0625 * noiseAt(q, 16);
      const double r = 1 + std::sin(q.x + 1 / s) / 5;
      return std::isfinite(r) ? r : 1;
    }
    case 5: {
      const double s = 0.5 * noiseAt(q, 2) + 0.25 * noiseAt(w, 4) + 0.125 * noiseAt(w, 8) +
                       0.0625 * noiseAt(w, 16);
      const double r = 1 + std::sin(q.x + 0.5 / s);
      return std::isfinite(r) ? r : 1;
    }
    case 6:
      return 1 + std::sin(kwPi * (2 * (w.x + std::fabs(noiseAt(w, 1)) + 0.5 * std::fabs(noiseAt(w, 2)) +
                                       0.25 * std::fabs(noiseAt(w, 4))) +
                                  0.5));
    default:
      return std::fabs(noiseAt(w, 1)) + 0.5 * std::fabs(noiseAt(w, 2)) + 0.25 * std::fabs(noiseAt(w, 4));
  }
}

// Where the light comes from after sunset when the document has no lamp: a
// white lamp at the default lamp position.
static const Vector kDefaultLamp{0, 0, 3, 1};

// The light vector from a point: towards the sun while it is up, else to the
// lamp.
static Vector lightVector(const Vector& p, bool sunUp) {
  if (sunUp) return sSolarDirection;
  return sub3(psLight ? psLight->position : kDefaultLamp, p);
}

static void shade(const RenderObject* object, const Vector& p, const Line* ray, bool sunUp,
                  unsigned char* pixel) {
  const Vector n = make(object->normal[0], object->normal[1], object->normal[2]);
  const double tau = object->face ? textureFactor(object->face->solid, p) : 1;
  double colour[3];
  for (int c = 0; c < 3; c++) colour[c] = object->ambient * tau * object->colour[c];
  const Vector l = lightVector(p, sunUp);
  Line segment;
  segment.point = p;
  segment.direction = l;
  if (!kwInShadow(&segment)) {
    const double light[3] = {dLightRed, dLightGreen, dLightBlue};
    const double dist = length3(l) / 12;
    const double attenuation = sunUp ? 1 : std::sqrt(dist);
    const Vector lu = unit3(l);
    const double nl = dot3(n, lu);
    if (nl > 0 && attenuation > 0)
      for (int c = 0; c < 3; c++)
        colour[c] += object->diffuse * tau * object->colour[c] * light[c] * nl / attenuation;
    const Vector r = sub3(scale3(n, 2 * nl), lu);
    const double s = -dot3(r, ray->direction);
    if (s > 0 && dist > 0)
      for (int c = 0; c < 3; c++) colour[c] += object->specular * light[c] * std::pow(s, object->power) / dist;
  }
  for (int c = 0; c < 3; c++) pixel[c] = channelByte(colour[c]);
}

// ---- Camera and light ------------------------------------------------------

// The sun vector of a zenith and azimuth in degrees (azimuth from the north
// towards the east), 10000 long.
static Vector sunVector(double zenith, double azimuth) {
  const double z = zenith * kwPi / 180, a = azimuth * kwPi / 180;
  return make(10000 * std::sin(z) * std::sin(a), 10000 * std::sin(z) * std::cos(a), 10000 * std::cos(z));
}

// A field of view outside (0, pi) would make the focal factor infinite,
// zero or negative: such a value is held just inside the range.
static double usableFieldOfView(double angle) {
  if (!std::isfinite(angle) || angle <= 0) return 60 * kwPi / 180;
  if (angle >= kwPi - 1e-6) return kwPi - 1e-6;
  if (angle < 1e-6) return 1e-6;
  return angle;
}

// Places the eye and builds the screen basis and the projection matrix of
// the occlusion pass.
static void placeCamera(const Camera* camera, Matrix* projection) {
  const Vector target = camera ? camera->target : make(0, 0, 1);
  const Vector viewer = camera ? camera->viewer : make(5, 0, 2);
  const double zoom = std::isfinite(dCameraZoom) && dCameraZoom > 0 ? dCameraZoom : 1;
  const Vector dv = scale3(sub3(viewer, target), zoom);
  double r = length3(dv);
  double zenith = kwPi / 2, azimuth = 0;
  if (r > 0 && std::isfinite(r)) {
    zenith = std::acos(std::fmax(-1.0, std::fmin(1.0, dv.z / r)));
    azimuth = std::atan2(dv.y, dv.x);
  } else {
    // The eye on the target: look from a unit distance along +x.
    r = 1;
  }
  const double rx = std::isfinite(dCameraRotationX) ? dCameraRotationX : 0;
  const double ry = std::isfinite(dCameraRotationY) ? dCameraRotationY : 0;
  const double zeta = zenith + rx, alpha = azimuth + ry;
  sAtPos = target;
  sAtPos.w = 1;
  sFromPos = add3(target, make(r * std::sin(zeta) * std::cos(alpha), r * std::sin(zeta) * std::sin(alpha),
                               r * std::cos(zeta)));
  VuAngle = usableFieldOfView(camera ? camera->fieldOfView : 0);

  sCenterDir = unit3(sub3(sAtPos, sFromPos));
  Vector right = cross3(sCenterDir, Up);
  // Looking straight up or down: the right vector comes from the azimuth,
  // so the picture still has a horizontal axis.
  if (length3(right) < 1e-12) right = make(-std::sin(alpha), std::cos(alpha), 0);
  sRightDir = unit3(right);
  sUpDir = unit3(cross3(sRightDir, sCenterDir));

  const double f = 1 / std::tan(VuAngle / 2) / AspectRatio;
  Matrix view;
  const Vector axes[3] = {sRightDir, sUpDir, scale3(sCenterDir, -1)};
  for (int c = 0; c < 3; c++) {
    view.m[0][c] = axes[c].x;
    view.m[1][c] = axes[c].y;
    view.m[2][c] = axes[c].z;
    view.m[3][c] = -dot3(axes[c], sFromPos);
  }
  view.m[0][3] = view.m[1][3] = view.m[2][3] = 0;
  view.m[3][3] = 1;
  Matrix perspective;
  kwPerspectiveMatrix(&perspective, f);
  kwMultiplyMatrices(projection, &view, &perspective);
  sCenterDir = scale3(sCenterDir, f);
}

static void placeLight(const Document* d) {
  psLight = d && d->lights && d->lights->first ? static_cast<Light*>(d->lights->first->item) : nullptr;
  dLightRed = dLightGreen = dLightBlue = 1;
  if (psLight) {
    int index = psLight->colour == 0 ? 1 : psLight->colour;
    if (index < 0 || index >= 250) index = 1;
    unsigned char r = 255, g = 255, b = 255;
    vlPaletteColour(index, &r, &g, &b);
    dLightRed = r / 255.0;
    dLightGreen = g / 255.0;
    dLightBlue = b / 255.0;
  }
  sSolarDirection = sunVector(vlDefaultSolar.zenith, vlDefaultSolar.azimuth);
}

// ---- Passes -------------------------------------------------------------------

static Line pixelRay() {
  Line ray;
  ray.point = sFromPos;
  ray.direction = add3(add3(sCenterDir, scale3(sRightDir, u)), scale3(sUpDir, v));
  ray.direction.w = 1;
  double* components[3] = {&ray.direction.x, &ray.direction.y, &ray.direction.z};
  for (double* c : components)
    if (*c == 0) *c = kZeroComponent;
  return ray;
}

static void primaryPass(unsigned char* picture, bool sunUp) {
  const double step = vlDefaultSequence == 0 && iHeight > 1 ? 100.0 / (iHeight - 1) : 0;
  double progress = 0;
  const int halfW = static_cast<int>(iHalfWidth), halfH = static_cast<int>(iHalfHeight);
  for (Y = halfH; Y > -halfH; Y--) {
    if (kvIsKeyDown(1)) break;
    v = Y * VInc;
    for (X = -halfW; X < halfW; X++) {
      u = X * UInc;
      const size_t p = static_cast<size_t>(halfH - Y) * iWidth + static_cast<size_t>(halfW + X);
      const Line ray = pixelRay();
      double t = DBL_MAX;
      const int found = traceRay(&ray, &t);
      if (found < 0) continue;  // the picture and buffers already say "nothing"
      piObjectBuffer[p] = found;
      const Vector offset = scale3(ray.direction, t);
      pdDepthBuffer[p] = length3(offset);
      psPositionBuffer[p] = add3(sFromPos, offset);
      shade(&Objects[found], psPositionBuffer[p], &ray, sunUp, picture + 3 * p);
    }
    if (step > 0) {
      progress += step;
      kvSetProgress(static_cast<int>(std::fmin(progress, 100)));
    }
  }
  if (vlDefaultSequence == 0) kvSetProgress(0);
}

// The 32 sign patterns of the occlusion samples: octant (i mod 4) + i / 4 of
// the table, where that index lies past the table's eight octants (samples
// 23, 26, 27, 29, 30 and 31) the octant (i mod 4) + 4 of the same quadrant
// below the plane, so every sample has a defined pattern.
static void samplePattern(int i, double sign[3]) {
  static const double octants[8][3] = {{1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},
                                       {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
  int index = i % 4 + i / 4;
  if (index > 7) index = i % 4 + 4;
  for (int c = 0; c < 3; c++) sign[c] = octants[index][c];
}

static double randomUnit() { return static_cast<double>(rand()) / 2147483647.0; }

static void occlusionPass(unsigned char* picture, const Matrix* projection) {
  static Vector samples[16][32];
  const double influence = vlDefaultAmbientOcclusionInfluence;
  for (int set = 0; set < 16; set++)
    for (int i = 0; i < 32; i++) {
      double sign[3];
      samplePattern(i, sign);
      const double rx = randomUnit(), ry = randomUnit(), rz = randomUnit();
      samples[set][i] = scale3(make(sign[0] * rx, sign[1] * ry, sign[2] * rz), influence);
    }
  if (!(influence > 0) || vlDefaultAmbientOcclusionIntensity == 0) return;
  const int intensity = vlDefaultAmbientOcclusionIntensity;
  for (unsigned int row = 0; row < iHeight; row++)
    for (unsigned int column = 0; column < iWidth; column++) {
      const size_t p = static_cast<size_t>(row) * iWidth + column;
      const int object = piObjectBuffer[p];
      if (object < 0) continue;
      const Vector n = Objects[object].face ? Objects[object].face->normal : Up;
      const Vector& point = psPositionBuffer[p];
      int set = static_cast<int>(16 * randomUnit());
      if (set > 15) set = 15;
      double occlusion = 0;
      for (const Vector& s : samples[set]) {
        const Vector su = unit3(s);
        const double facing = dot3(su, n);
        if (!(facing >= 0.5)) continue;
        const Vector q = add3(point, s);
        Vector projected = q;
        kwTransformVector(&projected, projection);
        if (!(projected.w != 0)) continue;
        const double x = projected.x / projected.w, y = projected.y / projected.w * AspectRatio;
        const double columnValue = std::floor((x + 1) * iHalfWidth);
        const double rowValue = std::floor(iHeight - (y + 1) * iHalfHeight);
        if (!(columnValue > 0 && columnValue < iWidth && rowValue > 0 && rowValue < iHeight)) continue;
        const size_t sampleIndex = static_cast<size_t>(rowValue) * iWidth + static_cast<size_t>(columnValue);
        const double distance = length3(sub3(q, sFromPos));
        if (!(distance > pdDepthBuffer[sampleIndex])) continue;
        const double offset = length3(sub3(q, point));
        if (offset > influence) continue;
        occlusion += facing / (1 + offset);
      }
      if (occlusion > 0) {
        const double factor = std::pow(1 - occlusion / 16, intensity);
        for (int c = 0; c < 3; c++) picture[3 * p + c] = scaleByte(picture[3 * p + c], factor);
      }
    }
}

// The day's hourly shadows: every daylight hour but noon darkens the pixels
// whose point is in shadow from that hour's sun.
static void hourlyPass(unsigned char* picture, const Document* d) {
  const SolarRecord* day = d->solarTable.records[kSolarTableDays - 1];
  const double sunrise = day[12].sunrise, sunset = day[12].sunset;
  if (!std::isfinite(sunrise) || !std::isfinite(sunset) || sunset <= sunrise) return;
  const int noon = 12;
  const double hours = std::floor(sunset - sunrise);
  const double step = hours >= 1 ? 100 / hours : 0;
  double progress = 0;
  const int first = static_cast<int>(std::fmax(std::floor(sunrise) + 1, 0));
  const int last = static_cast<int>(std::fmin(std::floor(sunset), 23));
  const int halfW = static_cast<int>(iHalfWidth), halfH = static_cast<int>(iHalfHeight);
  for (int h = first; h <= last; h++) {
    if (h == noon) continue;
    const double shadeFactor = std::fmin(0.75 + 0.03 * std::abs(noon - h), 0.9);
    sSolarDirection = sunVector(day[h].zenith, day[h].azimuth);
    for (Y = halfH; Y > -halfH; Y--) {
      if (kvIsKeyDown(1)) break;
      for (X = -halfW; X < halfW; X++) {
        const size_t p = static_cast<size_t>(halfH - Y) * iWidth + static_cast<size_t>(halfW + X);
        if (piObjectBuffer[p] < 0) continue;
        Line segment;
        segment.point = psPositionBuffer[p];
        segment.direction = sSolarDirection;
        if (kwInShadow(&segment))
          for (int c = 0; c < 3; c++) picture[3 * p + c] = scaleByte(picture[3 * p + c], shadeFactor);
      }
    }
    progress += step;
    kvSetProgress(static_cast<int>(std::fmin(progress, 100)));
  }
  kvSetProgress(0);
}

bool kwRenderBuffersFit(uint64_t pixels) {
  const uint64_t perPixel = 3 + sizeof(int) + sizeof(Vector) + sizeof(double);
  if (pixels > SIZE_MAX / perPixel) return false;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return true;  // unknown: the allocation decides
  return pixels * perPixel <= static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

unsigned char* kwRenderScene(unsigned int width, unsigned int height) {
  Document* d = vlVelor;
  if (width == 0 || height == 0 || width > 65536 || height > 65536) return nullptr;
  // The pixel count in 64 bits: 65536 x 65537 does not fit iSize, and the
  // buffers of a count that fits may still be more than the machine holds;
  // both are refused before anything is allocated or written.
  const uint64_t pixels = static_cast<uint64_t>(width) * (static_cast<uint64_t>(height) + 1);
  if (pixels > UINT_MAX || !kwRenderBuffersFit(pixels)) return nullptr;
  iWidth = width;
  iHeight = height + 1;
  iHalfWidth = iWidth / 2;
  iHalfHeight = iHeight / 2;
  iSize = static_cast<unsigned int>(pixels);
  AspectRatio = static_cast<double>(iWidth) / iHeight;
  UInc = iWidth > 1 ? 2.0 / (iWidth - 1) : 0;
  VInc = 2.0 / (iHeight - 1) / AspectRatio;

  unsigned char* picture = static_cast<unsigned char*>(malloc(static_cast<size_t>(iSize) * 3));
  free(piObjectBuffer);
  free(psPositionBuffer);
  free(pdDepthBuffer);
  piObjectBuffer = static_cast<int*>(malloc(sizeof(int) * iSize));
  psPositionBuffer = static_cast<Vector*>(malloc(sizeof(Vector) * iSize));
  pdDepthBuffer = static_cast<double*>(malloc(sizeof(double) * iSize));
  if (!picture || !piObjectBuffer || !psPositionBuffer || !pdDepthBuffer) {
    free(picture);
    kwFreeRenderState();
    return nullptr;
  }
  // Every pixel starts as "nothing seen": pixels the scan never reaches
  // (the extra row, the last column of an odd width, rows after Escape)
  // keep the background.
  unsigned char background[3];
  for (int c = 0; c < 3; c++) background[c] = channelByte(Background[c]);
  const Vector none = make(DBL_MAX, DBL_MAX, DBL_MAX);
  for (size_t p = 0; p < iSize; p++) {
    memcpy(picture + 3 * p, background, 3);
    piObjectBuffer[p] = -1;
    psPositionBuffer[p] = none;
    pdDepthBuffer[p] = DBL_MAX;
  }

  // Shown as it fills in, until the render returns it (or gives up).
  struct Showing {
    explicit Showing(const unsigned char* picture) { pucRenderPicture = picture; }
    ~Showing() { pucRenderPicture = nullptr; }
  } showing(picture);

  const Camera* camera = vlDefaultWalk != 0 ? &vlDefaultCamera : (d ? d->currentCamera : nullptr);
  Matrix projection;
  placeCamera(camera, &projection);

  // The ground lies at the level of the first floor; a document without a
  // floor renders its ground at 0.
  double groundLevel = 0;
  if (d && d->floors && d->floors->first) {
    const Floor* floor = static_cast<const Floor*>(d->floors->first->item);
    if (floor && std::isfinite(floor->level)) groundLevel = floor->level;
  }
  if (!buildScene(d, groundLevel)) {
    free(picture);
    kwFreeRenderState();
    return nullptr;
  }
  placeLight(d);
  const bool sunUp = vlDefaultSolar.zenith <= 90;

  primaryPass(picture, sunUp);
  occlusionPass(picture, &projection);
  if (vlDefaultSequence == 1 && d) hourlyPass(picture, d);

  free(Objects);
  Objects = nullptr;
  return picture;
}
