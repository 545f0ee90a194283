// A bounding-volume hierarchy over triangles (Faces) that answers the two
// questions a ray caster asks: the nearest triangle along a ray, and whether
// any triangle crosses a segment. Each query visits only the boxes the ray
// passes through, nearer box first, so its cost grows with the logarithm of
// the number of triangles. The index refers to Faces it does not own; it
// reads their corners when it is built and never again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Face;
struct Line;

class FaceIndex {
 public:
  // Indexes the faces (positions are copied). Returns false when memory ran
  // out; the index is then empty.
  bool build(const std::vector<Face*>& faces);
  void clear();
  size_t size() const { return triangles_.size(); }

  // The face (its position in the vector given to build) nearest along the
  // ray point + t direction with tMin < t < tMax, or -1; *t receives its
  // parameter. With frontOnly, faces whose `facing` mark was 0 when the index
  // was built are passed over. A hit on a triangle's border counts.
  int nearest(const Line* ray, double tMin, double tMax, bool frontOnly, double* t) const;
  // True when some face crosses the segment at tMin < t < tMax.
  bool any(const Line* segment, double tMin, double tMax) const;

 private:
  struct Triangle {
    double origin[3];  // first corner
    double edge1[3];   // second - first
    double edge2[3];   // third - first
    int32_t index;     // position in the build vector
    int32_t front;     // the face's facing mark at build time
  };
  struct Node {
    double minimum[3];
    double maximum[3];
    int32_t first;  // leaf: first triangle; inner node: the left child (right = first + 1)
    int32_t count;  // triangles of a leaf; 0 for an inner node
    int32_t axis;   // the split axis of an inner node
  };
  bool hit(const Triangle& triangle, const double origin[3], const double direction[3], double tMin,
           double tMax, double* t) const;
  template <bool kAny>
  int walk(const Line* ray, double tMin, double tMax, bool frontOnly, double* t) const;
  std::vector<Triangle> triangles_;
  std::vector<Node> nodes_;
};
