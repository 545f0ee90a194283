// The lines the elevation view draws for a solid: its crease and border edges
// on the side turned against the viewing direction, found through a map from
// each edge to the faces that use it. The map is made once per solid and kept
// while the solid keeps the same faces, so a paint costs one pass over the
// faces instead of a scan of every face for every vertex pair.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/vector.h"

struct Solid;
struct Face;

// True when the face lies in the section plane of horizontal normal
// `direction` through a point whose d-offset is `offset` (direction . P0):
// its centroid is within 1e-10 (single precision) of the plane. These are
// the faces the cut at the elevation made.
bool kvFaceInSection(const Face *face, const Vector &direction, double offset);

// Two faces meeting at an edge are drawn apart when their normals differ by
// more than this (radians).
inline constexpr double kvCreaseAngle = 0.017;

// Appends to `out` two points per line: the edges whose two vertices both
// touch a face turned against `direction` (angle from it to the face's normal
// at least pi/2 + 1e-10) and that are used by one face only or by two faces
// whose normals differ by more than kvCreaseAngle (with more than two faces,
// the first two in list order count). Each edge once. Every point is moved by
// `shift` (added to x and y), which keeps the lines in front of the faces.
void kvSectionEdgeLines(const Solid *solid, const Vector &direction, const Vector &shift, std::vector<Vector> *out);

// Forgets the kept maps of every solid not named since the last call (the
// elevation paint calls it once per paint), so freed solids leave nothing.
void kvTrimSectionEdgeMaps();

// How many maps were made since start (a measure for the tests: a second paint
// of unchanged solids makes none).
size_t kvSectionEdgeMapsMade();
