// Helpers shared by the solid, builder and boolean tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/solid.h"

// The checker's verdict with its reason, for EXPECT_TRUE(...) << reason.
inline ::testing::AssertionResult SolidIsSound(const Solid* solid, int options = 0) {
  char why[256] = "";
  if (kwCheckSolid(solid, options, why, sizeof why)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

inline Coordinate* NthCoordinate(const Solid* s, uint32_t i) {
  return static_cast<Coordinate*>(mmNthItem(s->coordinates, i));
}
inline Face* NthFace(const Solid* s, uint32_t i) {
  return static_cast<Face*>(mmNthItem(s->faces, i));
}

// Owns a solid for the length of a test.
struct SolidPtr {
  Solid* s;
  explicit SolidPtr(Solid* solid) : s(solid) {}
  ~SolidPtr() { kwFreeSolid(s); }
  SolidPtr(const SolidPtr&) = delete;
  SolidPtr& operator=(const SolidPtr&) = delete;
  Solid* operator->() const { return s; }
  Solid* get() const { return s; }
};

// A copy of `s` turned by `angle` about an axis through the centre of its
// box, the axis at `longitude` about the vertical and at height `z` on the
// unit sphere.
inline Solid* TurnedAboutItsCentre(const Solid* s, double longitude, double z, double angle) {
  const double r = std::sqrt(std::fmax(0, 1 - z * z));
  const Bounds& b = s->bounds;
  const double cx = (b.minimum.x + b.maximum.x) / 2, cy = (b.minimum.y + b.maximum.y) / 2,
               cz = (b.minimum.z + b.maximum.z) / 2;
  Solid* t = kwCopySolid(s);
  Matrix m;
  kwAxisRotationMatrix(&m, cx, cy, cz, cx + r * std::cos(longitude), cy + r * std::sin(longitude), cz + z, angle);
  kwTransformSolid(t, &m);
  return t;
}
