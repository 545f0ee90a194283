// Spatial hash of Coordinates by position (see spatial_hash.h).
// Space is cut into cubic cells much larger than the tolerance, so a point
// equal to the query lies in one of at most two cells per axis: the cells of
// the query's coordinate minus and plus kwEpsilon. Every candidate is then
// compared exactly, so hash collisions only cost time.
#include "geometry/spatial_hash.h"

#include <climits>
#include <cmath>

namespace {
// Cell edge: a power of two, so the division is exact scaling.
constexpr double kCellSize = 1.0 / 1024.0;
// Cells beyond this index (and non-finite values) share one clamped cell;
// there positions are compared exactly as everywhere else.
constexpr double kCellLimit = 4503599627370496.0;  // 2^52
}  // namespace

int64_t PositionHash::cell(double value) {
  double c = std::floor(value / kCellSize);
  if (std::isnan(c)) return INT64_MIN;
  if (c > kCellLimit) c = kCellLimit;
  if (c < -kCellLimit) c = -kCellLimit;
  return static_cast<int64_t>(c);
}

uint64_t PositionHash::key(int64_t x, int64_t y, int64_t z) {
  uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return h;
}

void PositionHash::grow() {
  size_t size = heads_.empty() ? 1024 : heads_.size() * 2;
  heads_.assign(size, -1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    int32_t& head = heads_[entries_[i].key & (size - 1)];
    entries_[i].next = head;
    head = static_cast<int32_t>(i);
  }
}

void PositionHash::insert(Coordinate* coordinate, uint32_t rank) {
  if (entries_.size() >= INT32_MAX) return;  // beyond any mesh the kernel builds
  const Vector& p = coordinate->position;
  entries_.push_back({coordinate, rank, key(cell(p.x), cell(p.y), cell(p.z)), -1});
  ++count_;
  if (entries_.size() * 2 > heads_.size()) {
    grow();
  } else {
    int32_t& head = heads_[entries_.back().key & (heads_.size() - 1)];
    entries_.back().next = head;
    head = static_cast<int32_t>(entries_.size() - 1);
  }
}

Coordinate* PositionHash::find(const Vector* point) const {
  const Entry* e = lookup(point);
  return e ? e->coordinate : nullptr;
}

int64_t PositionHash::findRank(const Vector* point) const {
  const Entry* e = lookup(point);
  return e ? static_cast<int64_t>(e->rank) : -1;
}

const PositionHash::Entry* PositionHash::lookup(const Vector* point) const {
  if (heads_.empty()) return nullptr;
  int64_t xs[2] = {cell(point->x - kwEpsilon), cell(point->x + kwEpsilon)};
  int64_t ys[2] = {cell(point->y - kwEpsilon), cell(point->y + kwEpsilon)};
  int64_t zs[2] = {cell(point->z - kwEpsilon), cell(point->z + kwEpsilon)};
  const Entry* best = nullptr;
  uint64_t seen[8];
  int seenCount = 0;
  for (int i = 0; i < 2; ++i) {
    if (i == 1 && xs[1] == xs[0]) break;
    for (int j = 0; j < 2; ++j) {
      if (j == 1 && ys[1] == ys[0]) break;
      for (int k = 0; k < 2; ++k) {
        if (k == 1 && zs[1] == zs[0]) break;
        uint64_t h = key(xs[i], ys[j], zs[k]);
        bool repeated = false;
        for (int s = 0; s < seenCount; ++s) repeated = repeated || seen[s] == h;
        if (repeated) continue;
        seen[seenCount++] = h;
        for (int32_t i = heads_[h & (heads_.size() - 1)]; i >= 0; i = entries_[i].next) {
          const Entry& e = entries_[i];
          if (e.key == h && (!best || e.rank < best->rank) &&
              kwCompareVectors(&e.coordinate->position, point) == 0)
            best = &e;
        }
      }
    }
  }
  return best;
}

void PositionHash::clear() {
  entries_.clear();
  heads_.clear();
  count_ = 0;
}
