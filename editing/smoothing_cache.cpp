// Smoothed outlines kept between pointer events. See editing/smoothing_cache.h.
#include "editing/smoothing_cache.h"

#include <cstring>
#include <unordered_map>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"

namespace {

struct Entry {
  int32_t steps = 0;
  uint64_t digest = 0;
  Region *smoothed = nullptr;
};

// Keyed by the source region's address; the digest tells a changed or a
// different region at a reused address apart. The results are freed with it.
struct Cache : std::unordered_map<const Region *, Entry> {
  // The map holds raw pointers, so each result must be freed before clear() drops the last
  // reference to it.
  void clearAll() {
    for (auto &entry : *this) kwFreeRegion(entry.second.smoothed);
    clear();
  }
  ~Cache() { clearAll(); }
} cache;
constexpr size_t kMaxEntries = 256;

// Folds the step count, then each polyline's vertex count and coordinates, into one 64-bit
// FNV-style hash. It compares bytes, so 0.0 and -0.0 differ, which costs only a new smoothing.
uint64_t digestOf(const Region *region, int32_t steps) {
  uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(steps);
  auto mix = [&h](const void *bytes, size_t size) {
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < size; i++) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (ListNode *n = region->polylines ? region->polylines->first : nullptr; n; n = n->next) {
    const Polyline *polyline = static_cast<const Polyline *>(n->item);
    const uint32_t count = polyline && polyline->coordinates ? polyline->coordinates->count : 0;
    // The count marks where a polyline ends: the same eight vertices split 3 and 5 or 4 and 4 hash
    // differently.
    mix(&count, sizeof count);
    for (ListNode *c = count ? polyline->coordinates->first : nullptr; c; c = c->next) {
      const Vector &v = static_cast<const Coordinate *>(c->item)->position;
      mix(&v.x, sizeof v.x);
      mix(&v.y, sizeof v.y);
      mix(&v.z, sizeof v.z);
    }
  }
  return h;
}

}  // namespace

const Region *vlCachedSmoothRegion(const Region *region, int32_t steps) {
  if (!region) return nullptr;
  const uint64_t digest = digestOf(region, steps);
  auto found = cache.find(region);
  if (found != cache.end()) {
    if (found->second.steps == steps && found->second.digest == digest && found->second.smoothed)
      return found->second.smoothed;
    // A region has one entry, so asking for another step count also lands here and replaces the
    // old result.
    kwFreeRegion(found->second.smoothed);
    cache.erase(found);
  }
  // Runs after the stale entry is erased: replacing one of 256 leaves 255 and clears nothing,
  // while a new 257th region empties the cache.
  if (cache.size() >= kMaxEntries) cache.clearAll();
  Region *smoothed = kwSmoothRegion(region, steps);
  // A failure is not stored, so the next call tries again.
  if (!smoothed) return nullptr;
  cache[region] = Entry{steps, digest, smoothed};
  return smoothed;
}
