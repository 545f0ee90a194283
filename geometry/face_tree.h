// Bounding-volume hierarchy over the faces of a solid: finds the faces whose
// boxes meet a box, or that a ray may hit, without visiting every face. The
// solid booleans use it for the candidate face pairs of the splitting and for
// the rays of the classification. The tree refers to Faces it does not own
// and is valid as long as the face list it was built from is not changed.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/bounds.h"

struct Face;
struct Line;
struct List;

// The plane of a triangle (corners a, b, c) for side tests in doubles: the
// orientation of a point p against it is (p - a) . normal with normal = (b -
// a) x (c - a), worked out as the exact orientation's filter does, and
// `weight` holds the absolute values of each of normal's components' two
// products, so that |p - a| . weight is the permanent bounding its rounding.
struct RoughPlane {
  Vector origin;
  double normal[3], weight[3];
};
RoughPlane kwRoughPlane(const Vector& a, const Vector& b, const Vector& c);

class FaceTree {
 public:
  // Builds the tree over the faces of the list, in list order; each face
  // keeps its position in that order, so that queries can answer in list order.
  void build(const List* faces);
  // The same over faces known by their boxes alone (by list position), as
  // the booleans read them: face() then has no Face to give.
  void build(std::vector<Bounds> boxes);
  // Appends to `out` the list positions of the faces whose boxes meet the box
  // (touching within kwEpsilon counts), sorted ascending.
  void overlapping(const Bounds* box, std::vector<uint32_t>& out) const;
  // As overlapping, but leaving out the faces whose boxes (widened by
  // kwEpsilon) lie strictly on one side of the plane, beyond what the
  // rounding of the side test could account for: whole subtrees whose box
  // the plane misses are passed over.
  void overlappingAcross(const Bounds* box, const RoughPlane& plane, std::vector<uint32_t>& out) const;
  // Appends to `out` the list positions, sorted ascending, of the faces whose
  // boxes (widened by kwEpsilon) the ray from line.point along line.direction
  // meets at or ahead of its start (within kwEpsilon behind it too).
  void alongRay(const Line* ray, std::vector<uint32_t>& out) const;
  // Lets go of the tree's memory; build makes it again.
  void release();
  const Face* face(uint32_t position) const { return faces_[position]; }
  uint32_t size() const { return static_cast<uint32_t>(faces_.size()); }

 private:
  struct Node {
    Bounds box;
    uint32_t first = 0;  // a leaf's first entry in order_, or an inner node's left child
    uint32_t count = 0;  // a leaf's number of entries; 0 for an inner node
    uint32_t right = 0;  // an inner node's right child
  };
  template <typename Test>
  void collect(const Test& passes, std::vector<uint32_t>& out) const;
  uint32_t buildRange(uint32_t begin, uint32_t end, std::vector<Vector>& centres, int depth);
  std::vector<const Face*> faces_;  // by list position
  std::vector<Bounds> boxes_;       // each face's box (Face::bounds), by list position
  std::vector<uint32_t> order_;     // list positions, grouped by leaf
  std::vector<Node> nodes_;
};
