// Bounding-volume hierarchy over faces (see face_tree.h). Built top down by
// splitting the faces at the median of their box centres along the widest
// axis; leaves hold a few faces. Queries walk the tree with an explicit stack.
#include "geometry/face_tree.h"

#include <algorithm>
#include <cmath>

#include "geometry/face.h"
#include "geometry/list.h"

namespace {

constexpr uint32_t kLeafSize = 4;
// Boxes are widened by this much for the ray query, so that a hit on an edge
// or in the plane of a face is never lost to rounding.
constexpr double kRayMargin = 1e-8;

double axis(const Vector& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

bool meets(const Bounds& a, const Bounds& b) {
  for (int i = 0; i < 3; ++i)
    if (!(axis(a.minimum, i) <= axis(b.maximum, i) + kwEpsilon &&
          axis(b.minimum, i) - kwEpsilon <= axis(a.maximum, i)))
      return false;
  return true;
}

// Whether the plane may pass through the box widened by kwEpsilon: false
// only when the side test of every corner of it would be strictly of one
// sign, its least (or greatest) value past the largest error bound over the
// corners (twice the bound of the exact orientation's filter, which also
// covers the rounding of the per-axis extremes summed here).
bool reaches(const RoughPlane& plane, const Bounds& box) {
  double low = 0, high = 0, permanent = 0;
  for (int i = 0; i < 3; ++i) {
    const double o = axis(plane.origin, i), n = plane.normal[i];
    const double lo = axis(box.minimum, i) - kwEpsilon - o, hi = axis(box.maximum, i) + kwEpsilon - o;
    low += std::min(n * lo, n * hi);
    high += std::max(n * lo, n * hi);
    permanent += plane.weight[i] * std::max(std::fabs(lo), std::fabs(hi));
  }
  const double bound = 2e-15 * permanent;
  return !(low > bound || high < -bound);
}

// The slab test of a ray against a box widened by kRayMargin: true when the
// ray meets the box at a parameter of at least -kRayMargin.
bool rayMeets(const Line& ray, const Bounds& box) {
  double entry = -kRayMargin, exit = INFINITY;
  for (int i = 0; i < 3; ++i) {
    const double p = axis(ray.point, i), d = axis(ray.direction, i);
    const double lo = axis(box.minimum, i) - kRayMargin, hi = axis(box.maximum, i) + kRayMargin;
    if (d == 0) {
      if (p < lo || p > hi) return false;
      continue;
    }
    double t0 = (lo - p) / d, t1 = (hi - p) / d;
    if (t0 > t1) std::swap(t0, t1);
    entry = std::max(entry, t0);
    exit = std::min(exit, t1);
    if (entry > exit) return false;
  }
  return true;
}

}  // namespace

RoughPlane kwRoughPlane(const Vector& a, const Vector& b, const Vector& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  return {a,
          {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx},
          {std::fabs(uy * vz) + std::fabs(uz * vy), std::fabs(uz * vx) + std::fabs(ux * vz),
           std::fabs(ux * vy) + std::fabs(uy * vx)}};
}

void FaceTree::build(const List* faces) {
  std::vector<const Face*> listed;
  std::vector<Bounds> boxes;
  for (ListNode* n = faces->first; n; n = n->next) {
    listed.push_back(static_cast<const Face*>(n->item));
    boxes.push_back(listed.back()->bounds());
  }
  build(std::move(boxes));
  faces_ = std::move(listed);
}

void FaceTree::build(std::vector<Bounds> boxes) {
  faces_.clear();
  boxes_ = std::move(boxes);
  order_.clear();
  nodes_.clear();
  if (boxes_.empty()) return;
  std::vector<Vector> centres(boxes_.size());
  order_.resize(boxes_.size());
  for (uint32_t i = 0; i < boxes_.size(); ++i) {
    const Bounds& b = boxes_[i];
    centres[i] = Vector{(b.minimum.x + b.maximum.x) / 2, (b.minimum.y + b.maximum.y) / 2,
                        (b.minimum.z + b.maximum.z) / 2, 1};
    order_[i] = i;
  }
  nodes_.reserve(2 * boxes_.size() / kLeafSize + 2);
  buildRange(0, static_cast<uint32_t>(boxes_.size()), centres, 0);
}

void FaceTree::release() {
  std::vector<const Face*>().swap(faces_);
  std::vector<Bounds>().swap(boxes_);
  std::vector<uint32_t>().swap(order_);
  std::vector<Node>().swap(nodes_);
}

uint32_t FaceTree::buildRange(uint32_t begin, uint32_t end, std::vector<Vector>& centres, int depth) {
  const uint32_t index = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back(Node{});
  // Deep enough for any face count a solid can hold; the bound only guards
  // against a pathological split.
  if (end - begin <= kLeafSize || depth >= 48) {
    Bounds box = boxes_[order_[begin]];
    for (uint32_t i = begin + 1; i < end; ++i) kwUnionBounds(&box, &box, &boxes_[order_[i]]);
    nodes_[index].box = box;
    nodes_[index].first = begin;
    nodes_[index].count = end - begin;
    return index;
  }
  // An inner node's box is the union of its children's, found after them.
  Bounds spread{centres[order_[begin]], centres[order_[begin]]};
  for (uint32_t i = begin + 1; i < end; ++i) kwGrowBounds(&spread, &centres[order_[i]]);
  int widest = 0;
  double width = -1;
  for (int i = 0; i < 3; ++i) {
    double w = axis(spread.maximum, i) - axis(spread.minimum, i);
    if (w > width) {
      width = w;
      widest = i;
    }
  }
  const uint32_t middle = begin + (end - begin) / 2;
  std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                   [&](uint32_t x, uint32_t y) { return axis(centres[x], widest) < axis(centres[y], widest); });
  const uint32_t left = buildRange(begin, middle, centres, depth + 1);
  const uint32_t right = buildRange(middle, end, centres, depth + 1);
  kwUnionBounds(&nodes_[index].box, &nodes_[left].box, &nodes_[right].box);
  nodes_[index].first = left;
  nodes_[index].right = right;
  nodes_[index].count = 0;
  return index;
}

// Appends the list positions of the faces whose boxes pass the test, in
// ascending order; a subtree is entered only when its box passes.
template <typename Test>
void FaceTree::collect(const Test& passes, std::vector<uint32_t>& out) const {
  const size_t from = out.size();
  if (nodes_.empty()) return;
  uint32_t stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[stack[--top]];
    if (!passes(node.box)) continue;
    if (node.count > 0) {
      for (uint32_t i = node.first; i < node.first + node.count; ++i)
        if (passes(boxes_[order_[i]])) out.push_back(order_[i]);
    } else {
      stack[top++] = node.first;
      stack[top++] = node.right;
    }
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
}

void FaceTree::overlapping(const Bounds* box, std::vector<uint32_t>& out) const {
  collect([box](const Bounds& b) { return meets(b, *box); }, out);
}

void FaceTree::overlappingAcross(const Bounds* box, const RoughPlane& plane, std::vector<uint32_t>& out) const {
  collect([box, &plane](const Bounds& b) { return meets(b, *box) && reaches(plane, b); }, out);
}

void FaceTree::alongRay(const Line* ray, std::vector<uint32_t>& out) const {
  collect([ray](const Bounds& b) { return rayMeets(*ray, b); }, out);
}
