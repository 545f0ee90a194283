// Helpers shared by the tests that feed the simplification stage a hand-made
// triangle mesh.
#pragma once

#include "geometry/mesh_arrangement.h"
#include "geometry/vector.h"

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
