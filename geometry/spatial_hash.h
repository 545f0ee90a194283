// Spatial hash of Coordinates by position: finds, without scanning a whole
// list, the first-inserted Coordinate whose position equals a point within
// kwEpsilon on every axis (the equality of kwCompareCoordinates). Used by the
// vertex de-duplication of solids and by the assembly of solid booleans.
// The hash refers to Coordinates it does not own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/vector.h"

class PositionHash {
 public:
  // Records the Coordinate under its current position with its insertion rank
  // (the rank decides between several equal positions: the lowest wins).
  void insert(Coordinate* coordinate, uint32_t rank);
  // The Coordinate of lowest rank at the point's position, or null.
  Coordinate* find(const Vector* point) const;
  // The rank of that Coordinate, or -1.
  int64_t findRank(const Vector* point) const;
  void clear();
  size_t size() const { return count_; }

 private:
  // Entries live in one array, chained per bucket through `next` (an index,
  // -1 at the end): no allocation per cell.
  struct Entry {
    Coordinate* coordinate;
    uint32_t rank;
    uint64_t key;
    int32_t next;
  };
  const Entry* lookup(const Vector* point) const;
  void grow();
  static int64_t cell(double value);
  static uint64_t key(int64_t x, int64_t y, int64_t z);
  std::vector<Entry> entries_;
  std::vector<int32_t> heads_;  // a power of two in size, or empty
  size_t count_ = 0;
};
