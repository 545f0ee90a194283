// Bounding-volume hierarchy over faces. See geometry/face_index.h.
//
// Build: the boxes of the triangles' centroids are split recursively at the
// best of 12 bins per axis by the surface-area heuristic (cost of a split =
// area(left) * count(left) + area(right) * count(right)); at most four
// triangles per leaf. Query: a stack walk with the slab test on each box,
// the child on the ray's side of the split first.
#include "geometry/face_index.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "geometry/face.h"

namespace {

constexpr int kLeafSize = 4;
// Deeper than this a node becomes a leaf whatever it holds, so that a query's
// stack (two entries per level) never overflows.
constexpr int kMaxDepth = 60;
constexpr int kBins = 12;
// A hit on a border (barycentric coordinate 0 or 1) counts, within this margin.
constexpr double kBorder = 1e-9;

struct Box {
  double minimum[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
  double maximum[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  void grow(const double p[3]) {
    for (int a = 0; a < 3; a++) {
      minimum[a] = std::min(minimum[a], p[a]);
      maximum[a] = std::max(maximum[a], p[a]);
    }
  }
  void grow(const Box& b) {
    if (b.minimum[0] > b.maximum[0]) return;  // an empty box adds nothing
    grow(b.minimum);
    grow(b.maximum);
  }
  double area() const {
    const double x = maximum[0] - minimum[0], y = maximum[1] - minimum[1], z = maximum[2] - minimum[2];
    return x < 0 ? 0 : 2 * (x * y + y * z + z * x);
  }
};

struct Item {
  Box box;
  double centre[3];
  int32_t triangle;
};

}  // namespace

void FaceIndex::clear() {
  triangles_.clear();
  nodes_.clear();
}

bool FaceIndex::build(const std::vector<Face*>& faces) {
  clear();
  try {
    triangles_.reserve(faces.size());
    std::vector<Item> items;
    items.reserve(faces.size());
    for (size_t i = 0; i < faces.size(); i++) {
      const Face* f = faces[i];
      if (!f || !f->vertices[0] || !f->vertices[1] || !f->vertices[2]) continue;
      const Vector& a = f->vertices[0]->position;
      const Vector& b = f->vertices[1]->position;
      const Vector& c = f->vertices[2]->position;
      Triangle t;
      const double corners[3][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
      for (int k = 0; k < 3; k++) {
        t.origin[k] = corners[0][k];
        t.edge1[k] = corners[1][k] - corners[0][k];
        t.edge2[k] = corners[2][k] - corners[0][k];
      }
      t.index = static_cast<int32_t>(i);
      t.front = f->facing;
      Item item;
      for (const auto& corner : corners) item.box.grow(corner);
      for (int k = 0; k < 3; k++) item.centre[k] = (item.box.minimum[k] + item.box.maximum[k]) / 2;
      item.triangle = static_cast<int32_t>(triangles_.size());
      triangles_.push_back(t);
      items.push_back(item);
    }
    if (items.empty()) return true;
    nodes_.reserve(2 * items.size() / kLeafSize + 2);
    nodes_.push_back(Node());
    // Work list of (node, first item, item count).
    struct Task {
      int32_t node, first, count, depth;
    };
    std::vector<Task> tasks{{0, 0, static_cast<int32_t>(items.size()), 0}};
    while (!tasks.empty()) {
      const Task task = tasks.back();
      tasks.pop_back();
      Box box, centres;
      for (int32_t i = task.first; i < task.first + task.count; i++) {
        box.grow(items[i].box);
        centres.grow(items[i].centre);
      }
      Node& node = nodes_[task.node];
      for (int k = 0; k < 3; k++) {
        node.minimum[k] = box.minimum[k];
        node.maximum[k] = box.maximum[k];
      }
      int bestAxis = -1, bestBin = 0;
      double bestCost = DBL_MAX;
      if (task.count > kLeafSize && task.depth < kMaxDepth) {
        for (int axis = 0; axis < 3; axis++) {
          const double lo = centres.minimum[axis], extent = centres.maximum[axis] - lo;
          if (!(extent > 0)) continue;
          Box bins[kBins];
          int counts[kBins] = {};
          for (int32_t i = task.first; i < task.first + task.count; i++) {
            int b = static_cast<int>(kBins * (items[i].centre[axis] - lo) / extent);
            b = std::clamp(b, 0, kBins - 1);
            bins[b].grow(items[i].box);
            counts[b]++;
          }
          double rightArea[kBins];
          int rightCount[kBins];
          Box right;
          int count = 0;
          for (int b = kBins - 1; b > 0; b--) {
            right.grow(bins[b]);
            count += counts[b];
            rightArea[b] = right.area();
            rightCount[b] = count;
          }
          Box left;
          count = 0;
          for (int b = 0; b < kBins - 1; b++) {
            left.grow(bins[b]);
            count += counts[b];
            if (count == 0 || rightCount[b + 1] == 0) continue;
            const double cost = left.area() * count + rightArea[b + 1] * rightCount[b + 1];
            if (cost < bestCost) {
              bestCost = cost;
              bestAxis = axis;
              bestBin = b;
            }
          }
        }
      }
      if (bestAxis < 0) {
        // A leaf: its items' triangles are contiguous after the final reorder.
        node.first = task.first;
        node.count = task.count;
        node.axis = 0;
        continue;
      }
      const double lo = centres.minimum[bestAxis], extent = centres.maximum[bestAxis] - lo;
      Item* middle = std::partition(items.data() + task.first, items.data() + task.first + task.count,
                                    [&](const Item& item) {
                                      int b = static_cast<int>(kBins * (item.centre[bestAxis] - lo) / extent);
                                      return std::clamp(b, 0, kBins - 1) <= bestBin;
                                    });
      const int32_t leftCount = static_cast<int32_t>(middle - (items.data() + task.first));
      const int32_t children = static_cast<int32_t>(nodes_.size());
      node.first = children;
      node.count = 0;
      node.axis = bestAxis;
      nodes_.push_back(Node());
      nodes_.push_back(Node());
      tasks.push_back({children, task.first, leftCount, task.depth + 1});
      tasks.push_back({children + 1, task.first + leftCount, task.count - leftCount, task.depth + 1});
    }
    // Put the triangles in item order, so that every leaf is one run.
    std::vector<Triangle> ordered;
    ordered.reserve(items.size());
    for (const Item& item : items) ordered.push_back(triangles_[item.triangle]);
    triangles_.swap(ordered);
    return true;
  } catch (const std::bad_alloc&) {
    clear();
    return false;
  }
}

bool FaceIndex::hit(const Triangle& tr, const double o[3], const double d[3], double tMin, double tMax,
                    double* t) const {
  const double p[3] = {d[1] * tr.edge2[2] - d[2] * tr.edge2[1], d[2] * tr.edge2[0] - d[0] * tr.edge2[2],
                       d[0] * tr.edge2[1] - d[1] * tr.edge2[0]};
  const double det = tr.edge1[0] * p[0] + tr.edge1[1] * p[1] + tr.edge1[2] * p[2];
  if (det == 0 || !std::isfinite(det)) return false;
  const double inverse = 1 / det;
  const double s[3] = {o[0] - tr.origin[0], o[1] - tr.origin[1], o[2] - tr.origin[2]};
  const double a = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inverse;
  if (a < -kBorder || a > 1 + kBorder) return false;
  const double q[3] = {s[1] * tr.edge1[2] - s[2] * tr.edge1[1], s[2] * tr.edge1[0] - s[0] * tr.edge1[2],
                       s[0] * tr.edge1[1] - s[1] * tr.edge1[0]};
  const double b = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inverse;
  if (b < -kBorder || a + b > 1 + kBorder) return false;
  const double along = (tr.edge2[0] * q[0] + tr.edge2[1] * q[1] + tr.edge2[2] * q[2]) * inverse;
  if (!(along > tMin && along < tMax)) return false;
  *t = along;
  return true;
}

template <bool kAny>
int FaceIndex::walk(const Line* ray, double tMin, double tMax, bool frontOnly, double* t) const {
  if (nodes_.empty()) return -1;
  const double o[3] = {ray->point.x, ray->point.y, ray->point.z};
  const double d[3] = {ray->direction.x, ray->direction.y, ray->direction.z};
  double inverse[3];
  for (int k = 0; k < 3; k++) inverse[k] = d[k] != 0 ? 1 / d[k] : (std::signbit(d[k]) ? -DBL_MAX : DBL_MAX);
  int found = -1;
  double best = tMax;
  int32_t stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[stack[--top]];
    // Slab test against the box, within (tMin, best).
    double near = tMin, far = best;
    bool miss = false;
    for (int k = 0; k < 3 && !miss; k++) {
      double t0 = (node.minimum[k] - o[k]) * inverse[k], t1 = (node.maximum[k] - o[k]) * inverse[k];
      if (t0 > t1) std::swap(t0, t1);
      if (std::isnan(t0) || std::isnan(t1)) {
        // The ray runs in the box's plane on this axis: inside or out.
        if (o[k] < node.minimum[k] || o[k] > node.maximum[k]) miss = true;
        continue;
      }
      near = std::max(near, t0);
      far = std::min(far, t1 * (1 + 4 * DBL_EPSILON));
      if (near > far) miss = true;
    }
    if (miss) continue;
    if (node.count > 0) {
      for (int32_t i = node.first; i < node.first + node.count; i++) {
        const Triangle& tr = triangles_[i];
        if (frontOnly && tr.front != 1) continue;
        double along;
        if (!hit(tr, o, d, tMin, best, &along)) continue;
        if (kAny) return tr.index;
        // The nearer hit wins; on an exact tie the face built first.
        if (along < best || (along == best && tr.index < found)) {
          best = along;
          found = tr.index;
        }
      }
      continue;
    }
    if (top + 2 > 128) continue;  // cannot happen for a tree built above
    // Nearer child last on the stack, so it is visited first.
    if (d[node.axis] >= 0) {
      stack[top++] = node.first + 1;
      stack[top++] = node.first;
    } else {
      stack[top++] = node.first;
      stack[top++] = node.first + 1;
    }
  }
  if (found >= 0) *t = best;
  return found;
}

int FaceIndex::nearest(const Line* ray, double tMin, double tMax, bool frontOnly, double* t) const {
  return walk<false>(ray, tMin, tMax, frontOnly, t);
}

bool FaceIndex::any(const Line* segment, double tMin, double tMax) const {
  double t;
  return walk<true>(segment, tMin, tMax, false, &t) >= 0;
}
