// Helpers shared by the solid, builder and boolean tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"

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

// What a later operation, an export or the display reads of a solid, as
// bytes to compare bit for bit: kind, box, inverse (unless left out),
// coordinates in order, each face's corners (by place in that order) and
// normal.
template <class T>
void AddBytes(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
inline std::string SolidBytes(const Solid* s, bool withInverse = true) {
  std::string out;
  AddBytes(out, s->kind);
  AddBytes(out, s->bounds);
  if (withInverse) AddBytes(out, s->inverse);
  std::vector<const Coordinate*> order;
  for (ListNode* n = s->coordinates->first; n; n = n->next) {
    order.push_back(static_cast<const Coordinate*>(n->item));
    AddBytes(out, order.back()->position);
  }
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    for (const Coordinate* c : f->vertices) {
      uint32_t place = 0;
      while (place < order.size() && order[place] != c) ++place;
      AddBytes(out, place);
    }
    AddBytes(out, f->normal);
  }
  return out;
}
// The same of a read form: box, the tolerance it was simplified at (unless
// left out), points, faces.
inline std::string ReadBytes(const SolidMesh& m, bool withTolerance = true) {
  std::string out;
  AddBytes(out, m.bounds);
  if (withTolerance) AddBytes(out, m.simplifiedAt);
  for (const Vector& p : m.points) AddBytes(out, p);
  for (const auto& f : m.faces) AddBytes(out, f);
  return out;
}
