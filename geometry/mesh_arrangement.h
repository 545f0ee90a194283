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

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "geometry/bounds.h"
#include "geometry/vector.h"

struct Solid;

// Working buffers of the booleans are kept on their thread from operation to
// operation, so that chains of operations neither allocate them nor touch
// fresh memory again. A buffer past kKeptBufferBytes (an operation on a few
// hundred thousand faces) is let go instead as soon as its stage is done, so
// that a large operation does not hold every stage's buffers at once, nor
// keep them afterwards.
constexpr size_t kKeptBufferBytes = size_t{1} << 20;
template <typename T>
void kwLetGoIfLarge(std::vector<T>& buffer) {
  if (buffer.capacity() * sizeof(T) > kKeptBufferBytes) std::vector<T>().swap(buffer);
}

// Lets go of the large ones among a stage's buffers when the stage ends.
template <typename... T>
class LargeBuffers {
 public:
  explicit LargeBuffers(std::vector<T>&... buffers) : buffers_(buffers...) {}
  ~LargeBuffers() {
    std::apply([](auto&... buffer) { (kwLetGoIfLarge(buffer), ...); }, buffers_);
  }

 private:
  std::tuple<std::vector<T>&...> buffers_;
};

// Sets of the numbers 0 .. n - 1 joined one pair at a time, kept in a
// vector of the caller's: each number's entry leads to its set's least one.
struct Joined {
  std::vector<uint32_t>& parent;
  Joined(std::vector<uint32_t>& storage, size_t n) : parent(storage) {
    parent.resize(n);
    for (uint32_t i = 0; i < n; ++i) parent[i] = i;
  }
  uint32_t root(uint32_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  void join(uint32_t x, uint32_t y) {
    x = root(x), y = root(y);
    if (x != y) parent[std::max(x, y)] = std::min(x, y);
  }
};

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
// a point is two pieces there, as is a piece whose loop touches its own
// edge at such a point (the edge is cut there). So each face's pieces close
// into loops by their topology alone, and the loops are triangulated
// keeping every vertex and edge.
//
// The table in docs/booleans.md numbers the stages of kwCombineSolids (what
// holds before and after each, and its tolerance): 1 the crossings decided,
// 2 the winding numbers counted, 3 flat faces joined, 4 points a rounding
// apart made one, 5 the pieces linked and triangulated (closed by record
// whatever the positions); 6 the one simplification stage
// (kwSimplifyCombined, mesh_simplify.h) makes the surface a manifold by
// record and by position, and 7 takes out the made points that carry no
// shape (kwMergeCoplanarPieces, coplanar_merge.h). Positions are final after
// 6; 7 only removes points.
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
  // The tolerance the surface was simplified at, where it has no two points
  // at one position; else 0 (see SolidMesh).
  double simplifiedAt = 0;
  // Per point, where some faces of the first solid passed through the
  // operation as they were: 1 for the corners of the faces the cut reached
  // (the others, and the faces that share a corner with one); points past
  // its end were made since. A face with no such corner is out of the cut's
  // reach (kwOutOfReach).
  std::vector<uint8_t> reached;
  // How many of the first triangles are known to be out of the cut's reach
  // (kwOutOfReach): an operation simplified only about its cut lists the
  // faces it passed by first, so reading the result asks only about the
  // others.
  size_t outOfReachFirst = 0;
};
// True where `reached` is given and no corner of `t` is marked in it. The
// read form of a result (SolidMesh) lists such faces first, in their order,
// and the others after them in theirs: whether the operation simplified
// every face or only about the cut, the faces come in one order, so a chain
// of cuts on a solid and the same chain on its read form give the same
// solids.
inline bool kwOutOfReach(const std::array<uint32_t, 3>& t, const std::vector<uint8_t>& reached) {
  if (reached.empty()) return false;
  for (uint32_t v : t)
    if (v >= reached.size() || reached[v]) return false;
  return true;
}
// False (and `out` empty) when an operand is missing or not closed.
bool kwCombineSolids(const Solid* a, const Solid* b, int grow, int first, int second, int both,
                     CombinedSolids* out);

// A solid as the combination reads it: the positions of its coordinates in
// list order, then those of corners outside the list in their order of first
// use; its faces, in list order, by their corners' places there; and its box.
// A solid kept in this form (a wall's body between two cuts) is read again
// without a walk over its records, and the combination reads it exactly as it
// reads the solid it stands for.
//
// `simplifiedAt` is the tolerance of the simplification the surface came
// out of (CombinedSolids::simplifiedAt), 0 where that is not known (a solid
// read with kwReadSolidMesh). An operation on such a first operand whose own
// tolerance is no larger (a cut inside its box) simplifies only about what
// the cut reached: the faces it cut or made and those that share a corner
// with them, the corners only the latter have staying as they are. The
// faces the cut passed by hold nothing the simplification would change:
// they lie far beyond the tolerance from the other operand, and a surface
// simplified at that tolerance has no thin face, no point within it of
// another and no edge used more than once each way. So a cut into a wall
// of many openings costs little more than a cut into a wall of a few.
struct SolidMesh {
  std::vector<Vector> points;
  std::vector<std::array<uint32_t, 3>> faces;
  Bounds bounds;
  double simplifiedAt = 0;
};
// The solid as the combination reads it.
void kwReadSolidMesh(const Solid* s, SolidMesh* out);
// For tests: whether operations on this thread may simplify only about the
// cut (on unless switched off), and whether the last one did.
void kwSimplifyOnlyAboutTheCut(bool allowed);
bool kwLastSimplifiedOnlyAboutTheCut();
// Whether operations on this thread leave as they are the first operand's
// corners far from the second operand and the points made (beyond 1,024
// tolerances of the simplification) even where the cut reached a face about
// them, not giving the simplification their faces that passed through (off
// unless switched on). Results differ from those with it off; with it on,
// an operation simplified about its cut and one simplified everywhere give
// the same read form. For chains of cuts into one long body, as a wall's
// holes: a corner at the body's end gathers faces to every hole.
void kwFreezeFarCorners(bool on);
bool kwFreezesFarCorners();
// kwCombineSolids with the first operand given as read.
bool kwCombineSolids(const SolidMesh& a, const Solid* b, int grow, int first, int second, int both,
                     CombinedSolids* out);

