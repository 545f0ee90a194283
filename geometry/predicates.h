// Exact orientation of four points, with ties broken by a symbolic
// perturbation. The solid booleans decide every crossing of an edge with a
// face from these signs, so two decisions about the same points never
// disagree, whatever the rounding of the positions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/vector.h"

// Sign of the determinant [q - p, r - p, s - p]: +1 when s lies on the side
// of the plane through p, q, r that (q - p) x (r - p) points to, -1 on the
// other side, 0 when the four points lie in one plane. Computed exactly: a
// floating-point filter first, exact expansion arithmetic when the filter
// cannot tell.
int kwOrient3d(const Vector* p, const Vector* q, const Vector* r, const Vector* s);

// The same sign for points of two solids, the second solid thought of as
// moved by an infinitely small distance along (1, d, d^2), d itself
// infinitely small: a point of one solid never lies exactly in a plane of
// the other. `moved` holds one flag per point (bit 0 p, bit 1 q, bit 2 r,
// bit 3 s) for the points of the moved solid. 0 only when the sign stays
// undecided whatever the motion (points of one solid alone in a plane, or
// two parallel edges).
int kwOrient3dPerturbed(const Vector* p, const Vector* q, const Vector* r, const Vector* s, int moved);

// The same with each moved point first moved by an infinitely small
// multiple of its own direction (dp .. ds, null for a point that stays), and
// only then, for what that leaves undecided, by the motion above.
int kwOrient3dMoved(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const Vector* dp,
                    const Vector* dq, const Vector* dr, const Vector* ds, int moved);

// The same sign, never 0: where the motions above leave it undecided (four
// points of which those of one solid lie in a plane whatever the motion, as
// the corners of a face of no area, or edges running side by side), each
// point is moved once more by its own infinitely small amount, smaller for a
// higher `index` and different on each axis (simulation of simplicity), and
// that decides. Indices are the points' numbers in one numbering shared by
// every call of one operation, all four different.
int kwOrient3dDecided(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const Vector* dp,
                      const Vector* dq, const Vector* dr, const Vector* ds, int moved, const uint64_t index[4]);

// Only the last step of kwOrient3dDecided: the sign of the orientation with
// each point moved by its own amount by index; never 0 for four different
// indices.
int kwOrient3dSimulated(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const uint64_t index[4]);

// The term of that moved orientation which decides its sign: `order` 0 for
// the determinant itself, 1 .. 3 for the powers of the points' own motion,
// then 4 + 3 k + j for the translation along axis k (x, y, z) times the j-th
// power of the own motion; -1 when every term is zero. Returns the term's
// value rounded to a double (0 when there is none). Lower orders are
// infinitely larger than higher ones: where a segment crosses a plane only
// by the motion, the crossing lies at the end whose term has the lower
// order, or between the ends by the ratio of their terms of equal order.
double kwOrient3dMovedTerm(const Vector* p, const Vector* q, const Vector* r, const Vector* s, const Vector* dp,
                           const Vector* dq, const Vector* dr, const Vector* ds, int moved, int* order);

// Which of two faces (of the moved solid when `edgeMoved` is 0, else of the
// other one) the segment u-w crosses first, going from u: -1 the first face,
// +1 the second, 0 undecided. Both crossings must exist. `first` and
// `second` hold each face's three corners; `signFirst` and `signSecond` are
// the perturbed signs of u against each face's plane.
// The directions are those of kwOrient3dMoved (null for points that stay).
int kwCompareCrossings(const Vector* u, const Vector* w, int edgeMoved, const Vector* const first[3],
                       const Vector* const second[3], int signFirst, int signSecond, const Vector* const edgeDirections[2],
                       const Vector* const firstDirections[3], const Vector* const secondDirections[3]);

// The crossings of the segment u-w with faces, compared two at a time as
// kwCompareCrossings compares them, each face's orientations against u and w
// worked out once (in doubles, and exactly only where the doubles cannot
// tell) however often it is compared: sorting k crossings along one edge
// then needs at most 2 k exact orientations instead of four per comparison.
class CrossingsAlongSegment {
 public:
  CrossingsAlongSegment();
  ~CrossingsAlongSegment();
  CrossingsAlongSegment(const CrossingsAlongSegment&) = delete;
  CrossingsAlongSegment& operator=(const CrossingsAlongSegment&) = delete;
  // Forgets the faces added so far and takes the segment u-w (the arguments
  // as for kwCompareCrossings; the pointers must stay valid while in use).
  void start(const Vector* u, const Vector* w, int edgeMoved, const Vector* const edgeDirections[2]);
  // A face the segment crosses, numbered from 0 in the order added; `sign`
  // is the perturbed sign of u against its plane.
  void add(const Vector* const corners[3], const Vector* const directions[3], int sign);
  // kwCompareCrossings of the faces numbered x and y.
  int compare(uint32_t x, uint32_t y);
  // Lets go of the memory kept for the next segment where it is large.
  void letGoIfLarge();

 private:
  struct Face;
  struct Exact;
  const Vector* u_ = nullptr;
  const Vector* w_ = nullptr;
  int moved_ = 7;
  const Vector* edgeDirections_[2] = {nullptr, nullptr};
  std::vector<Face> faces_;
  std::vector<std::unique_ptr<Exact>> exact_;
  size_t exactUsed_ = 0;
};

// The point where the segment u-w meets the plane through a, b and c, each
// coordinate the exact value rounded (within a unit in the last place, and
// the exact value itself whenever it is a double: a crossing with a plane of
// constant z has that z). False when the segment is parallel to the plane.
bool kwCrossingPoint(const Vector* u, const Vector* w, const Vector* a, const Vector* b, const Vector* c,
                     Vector* out);

