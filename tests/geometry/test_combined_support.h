// Helpers shared by the tests that feed the simplification stage a hand-made
// triangle mesh.
#pragma once

#include <vector>

#include "geometry/bounds.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/solid.h"
#include "geometry/vector.h"

// The combined surface as a solid, every point and triangle as it stands (no
// vertex merged, no triangle dropped), as a chain of combinations hands each
// result on; null where no solid could be made.
inline Solid* SolidAsItStands(const CombinedSolids& c) {
  Solid* s = kwNewSolid();
  if (!s) return nullptr;
  std::vector<Coordinate*> at(c.points.size(), nullptr);
  for (const auto& t : c.triangles) {
    for (uint32_t i : t) {
      if (at[i]) continue;
      at[i] = kwNewCoordinate();
      at[i]->position = c.points[i];
      mmAppendItem(s->coordinates, at[i]);
    }
    mmAppendItem(s->faces, kwNewFace(s, at[t[0]], at[t[1]], at[t[2]]));
  }
  kwComputeBounds(&s->bounds, s->coordinates);
  return s;
}

// The signed volume the triangles enclose, taken about the first point so
// that a mesh far from the origin keeps its digits.
inline double CombinedVolume(const CombinedSolids& c) {
  double v = 0;
  const Vector& o = c.points[0];
  for (const auto& t : c.triangles) {
    Vector a, b, d, n;
    kwSubtractVectors(&a, &c.points[t[0]], &o);
    kwSubtractVectors(&b, &c.points[t[1]], &o);
    kwSubtractVectors(&d, &c.points[t[2]], &o);
    kwCrossVectors(&n, &b, &d);
    v += kwDotVectors(&a, &n) / 6;
  }
  return v;
}
