// Triangulation of planar faces given as loops of vertex indices: the one
// triangulator of the kernel, used by the booleans for the faces they cut and
// by the sweeps for the caps of extrusions. It works on the indices alone (no
// vertex is made, merged or dropped), so the topology the caller decided
// survives whatever the rounding did to the positions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/vector.h"

// Triangulates one planar face given as closed loops of vertex indices into `points`
// (outer boundaries counter-clockwise about `normal`, holes clockwise; the caller need
// not know which loop is which: nesting is decided here from the loops' signed areas
// and containment, and a loop whose rounded positions put it outside every boundary is
// still attached to the nearest one).
// Guarantees, whatever the positions (collinear runs, zero-area loops, loops that
// overlap or cross by rounding): every vertex of every loop is used, none is added,
// merged or dropped; every loop edge appears in exactly one output triangle with the
// loop's direction; every other edge of the output appears exactly twice, once each way.
// So the triangles' boundary is exactly the loops, and a closed surface built from
// such faces stays closed. Triangles are counter-clockwise about `normal` where the
// geometry allows. Returns false only when a loop has fewer than 3 vertices or an index
// is out of range (then `out` is unchanged).
//   points, pointCount: the positions the indices refer to.
//   loops: the face's loops, each a cycle of indices (the last joins the first).
//   normal: the face's normal; when zero or not finite, the loops' own normal is used.
//   out: OUT: the triangles are appended, each three indices in winding order.
// The triangles are near n log n to find on ordinary input (ear clipping over a
// tree of the corners, holes bridged to their boundary or joined at a shared vertex,
// the bridges of many holes found through a grid of the face);
// on degenerate input (loops crossing, needles, repeated positions) corners are
// cut by checks that forgive rounding, or else by least harm, which keeps the
// guarantees and costs up to n per such cut. A loop with no vertex inside any
// boundary is attached to the face as a triangulation of its own, turned over
// (its own area, not the boundary's, is covered twice); a loop through one
// vertex twice whose two sides both run counter-clockwise is cut there in two.
bool kwTriangulateLoops(const Vector* points, size_t pointCount,
                        const std::vector<std::vector<uint32_t>>& loops, const Vector& normal,
                        std::vector<std::array<uint32_t, 3>>* out);

// Removes the triangles whose three corners are exactly in line from a surface
// given as triangles of vertex indices into `points`, without moving, adding or
// merging a vertex. Such a triangle (a, b, c) with c between a and b has no
// area; the triangle on the other side of its long edge, (b, a, x), is cut at
// c instead: the two become (a, x, c) and (x, b, c), which cover exactly what
// (b, a, x) covered and use the needle's other two edges, so every edge keeps
// its uses each way and the volume is unchanged. Where a face already runs the
// other way round one of the two new ones (the surface folds over itself
// there), that pair cancels. Where the long edge's neighbour cannot be cut
// (a needle beside another) but c has only three faces about it, the needle,
// (c, b, w) and (a, c, w), the three become the one face (a, b, w), which
// they covered exactly (c lies on its edge a - b). A needle is left where
// neither can be done: its long edge has no single neighbour, the neighbour's
// third corner is in line too, two corners share a place, or c - x would be
// used more than once a way, and c has other faces about it.
// A group of needles side by side (four or more corners in line, or a fan
// about one corner) whose border runs along its line one way and back the
// other goes whole: each face beyond the border is cut at the points of the
// other side lying on its border edge, so the two sides meet edge to edge (a
// piece running exactly the other way round a face already there cancels
// with it). Without `mayShareEdges` (a strictly closed surface) only where
// every edge touched stays used once each way.
// With `mayShareEdges`, c - x, or an edge where the two sides of a group
// meet, may be an edge the surface already has (then used twice or more
// each way, as often one way as the other), and a needle is split even where
// its neighbour's other edges are shared with further faces (the split keeps
// their uses): for a caller that pairs the uses of such edges afterwards and
// gives the parts meeting there their own copies. There a group whose border
// goes up and down its line more than once, or passes two points at one
// place (the copies become the lowest of them, in every face about them),
// goes too: each face beyond is cut at every border point inside its border
// edge. A group with no border (needles on the same points facing each other)
// goes whole.
// With `withoutNormal`, a face whose corners are so nearly in line that it
// has no normal in doubles (kwTriangleNormal gives zero) counts as a needle
// too, and c is the corner between the others along the first axis on which
// they differ: the split moves the surface by that face's height alone.
// Returns how many needles remain.
size_t kwSplitNeedles(const Vector* points, std::vector<std::array<uint32_t, 3>>* triangles,
                      bool mayShareEdges = false, bool withoutNormal = false);
