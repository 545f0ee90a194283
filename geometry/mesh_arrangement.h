// The surfaces of two closed solids cut along each other and combined into
// the surface of a boolean of them: the ground of the solid booleans.
//
// Every decision (does this edge cross that face, which side of that plane is
// this vertex on) is an exact orientation sign, with the second solid thought
// of as moved by an infinitely small distance so that no vertex of one solid
// lies exactly on the surface of the other (kwOrient3dPerturbed). Each crossing
// of an edge with a face is decided and computed once and shared by every face
// that uses it, so the cut curves close up whatever the rounding of the
// computed points, and the pieces of both surfaces meet edge to edge.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/vector.h"

struct Solid;

// Working buffers of the booleans are kept on their thread from operation to
// operation, so that chains of operations neither allocate them nor touch
// fresh memory again. A buffer past kKeptBufferBytes (an operation on a few
// hundred thousand faces) is let go instead as soon as its stage is done, so
// that a large operation does not hold every stage's buffers at once, nor
// keep them afterwards.
constexpr size_t kKeptBufferBytes = size_t{4} << 20;
template <typename T>
void kwLetGoIfLarge(std::vector<T>& buffer) {
  if (buffer.capacity() * sizeof(T) > kKeptBufferBytes) std::vector<T>().swap(buffer);
}

// The surface of a boolean combination of two closed solids, its topology
// decided once from exact signs and positions computed only afterwards.
//
// Each solid's winding number (how many times its surface wraps around a
// point) is wa or wb. The result bounds the region where
//   first * wa + second * wb + both * wa * wb
// is 1 (union 1, 1, -1; difference 1, 0, -1; intersection 0, 0, 1): every
// piece of a face of a is kept `first + both * wb` times (reversed where
// negative), of b `second + both * wa` times, and every segment where a face
// of a crosses a face of b is an edge of both pieces. Every decision (does
// this edge cross that face, which side of it is this vertex on) is an exact
// sign that is never 0 (b moved by an infinitely small motion, outwards
// across every face around each vertex where `grow` is +1 and inwards where
// it is -1, then the points' numbers deciding any tie: where the surfaces
// lie on each other, that decides which side a face is on, so that faces
// shared by the operands leave the result or stay in it once), made once
// and shared by every face that uses it; the winding numbers follow from
// one exact count per connected part, carried along the edges
// through the signed crossings. Before the pieces are triangulated, points
// within the rounding of one another become one position (the first solid's
// vertex, else the second's, else the first made point by position; 4 units
// in the last place of the largest coordinate of the points concerned), and
// each face's pieces see them as one point: edges of no length go, an edge
// the face runs along both ways goes both ways, and a piece pinched at such
// a point is two pieces there. So each face's pieces close into loops by
// their topology alone, and the loops are triangulated keeping every
// vertex and edge.
//
// Once the surface is assembled, these stages settle it, in this order,
// each keeping every edge used once each way (the tolerance each uses in
// brackets; "units" are units in the last place of the largest coordinate of
// the points concerned):
//  1. Faces with a corner twice (a piece triangulated through a point made
//     one) go (none).
//  2. Points at one position become one vertex, faces that repeat a vertex
//     go, opposite faces on the same three vertices cancel (none: exact
//     equality).
//  3. Needles (three corners exactly in line) split away, edges then used
//     more than once each way allowed (none: exact signs).
//  4. Faces along an edge used more than once each way are paired by part,
//     then by their order about the edge (faces within 1e-9 of a radian of
//     one another about it are taken as lying on each other); each fan of
//     faces about a vertex gets its own copy of it, and a part meeting
//     itself along an edge is slit there (none beyond that angle).
//  5. Closed parts of no volume go (volume within 8 units times the area).
//  6. Needles split away again, as in stage 3; where a group of them is cut
//     into a face that already has the edge made (two parts meeting along
//     it), the uses are paired and parted again as in stage 4. A group whose
//     border goes up and down its line more than once, or passes two copies
//     of one point, has the copies on its border made one and each face
//     beyond cut at every border point on its edge, the pairing then
//     ordering the uses about the line; a group with no border (needles
//     facing each other on the same points) goes whole. Where needles are
//     still left with two copies of one point among their corners, the
//     copies are one vertex again, faces through both go and opposite ones
//     cancel, the fans are parted as the uses were paired (two needles along
//     an edge from the point paired with each other) and the needles split
//     once more. A group left because a split beside it gave one of its
//     edges a second use across is split again once the shared edges are
//     slit, the uses then paired anew. All this is done again while each
//     round leaves fewer needles (four rounds at most): the last pairing of
//     a round can slit edges that a group it left needed slit (none: exact
//     signs and equal positions).
//  7. Made points that carry no shape are collapsed onto a neighbour (each
//     face about them stays within 2 units of its four points, widened by
//     their barycentric weights, at most 16 units of the operands' largest
//     coordinate; a bend is a turn of 1e-3 of a radian or 16 units off).
//  8. An edge between two copies of one point (two fans of a point where
//     parts met, joined again by a stage above), whose two faces are
//     needles, collapses: its two faces go and the copies are one vertex
//     (several copies joined by such edges, a chain of them, all become
//     the lowest);
//     where other points than the two faces' far corners are joined to
//     both, the fans about it are paired and parted again as in stage 4
//     (none: exact equality). Needles that stages 7 and 8 left side by
//     side (no turn below ends them) then go as in stage 6.
//  9. A face (not of the first solid's vertices alone, unless a needle:
//     a collapse onto three of them in line leaves one, a sliver the
//     triangulation of a cut face made of them, or a sliver whose normal
//     in doubles is zero) whose corner
//     opposite its longest edge lies within 4 units of that edge, needles
//     among them, has that edge turned into the one across (4 units, as
//     for the points made one before the triangulation; a needle even
//     where the face across is a sliver, as it cuts that face exactly in
//     two); a needle whose
//     turn would make an edge the surface has (it folds over itself there)
//     and the faces it lies under (on either side of the needle) are
//     triangulated again from their border (the volume moving by at most 8
//     units times their area). No sliver's turn
//     makes an edge an earlier turn took away, so two slivers cannot turn
//     one another back and forth.
// Crossings that do not pair up, crossings out of their order along an edge,
// pieces that do not close into loops and edge uses without a partner cannot
// happen for closed operands; where they do (an open operand), kwCombineSolids
// gives false and no surface, never an open one.
struct CombinedSolids {
  // The vertices of the first solid, then those of the second, then the
  // crossing points, then copies of points where parts of the result meet
  // (each part has its own); some are used by no triangle. Two points used
  // by triangles share a position only where parts of the result meet.
  std::vector<Vector> points;
  std::vector<std::array<uint32_t, 3>> triangles;  // counter-clockwise seen from outside
};
// False (and `out` empty) when an operand is missing or not closed.
bool kwCombineSolids(const Solid* a, const Solid* b, int grow, int first, int second, int both,
                     CombinedSolids* out);
