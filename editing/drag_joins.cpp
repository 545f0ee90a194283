// See editing/drag_joins.h.
#include "editing/drag_joins.h"

#include <cmath>
#include <vector>

#include "editing/displacement.h"
#include "geometry/list.h"
#include "model/beam.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/object.h"
#include "model/wall.h"

namespace {

// Cells much larger than the tolerance: a point equal to a query (within
// kwEpsilon per axis) lies in one of at most two cells per axis.
constexpr double kCellSize = 1.0 / 1024.0;

int64_t cellOf(double value) {
  double c = std::floor(value / kCellSize);
  if (!(c > -4503599627370496.0)) c = -4503599627370496.0;  // also NaN
  if (c > 4503599627370496.0) c = 4503599627370496.0;
  return static_cast<int64_t>(c);
}

uint64_t keyOf(int64_t x, int64_t y) {
  return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
}

bool hasLength(const JunctionMember *m) { return kwCompareVectors(&m->start, &m->end) != 0; }

}  // namespace

// The ends of one floor list (walls or beams) by cell; each entry is a
// member's end with its rank, 2 x list position (+ 1 for the end). The
// member's current point is read at each query, so a stale entry (the member
// moved since) never matches; a moved member is inserted again under its new
// cells.
class DragJoins::Index {
 public:
  explicit Index(const List *list) {
    uint64_t position = 0;
    for (ListNode *n = list->first; n; n = n->next, position++) {
      JunctionMember *m = static_cast<JunctionMember *>(n->item);
      if (!m) continue;
      positions_[m] = position;
      insert(m);
    }
  }

  void insert(JunctionMember *m) {
    auto at = positions_.find(m);
    if (at == positions_.end()) return;
    for (int k = 0; k < 2; k++) {
      const Vector &p = k == 0 ? m->start : m->end;
      cells_[keyOf(cellOf(p.x), cellOf(p.y))].push_back(Entry{m, 2 * at->second + k});
    }
  }

  void remove(const JunctionMember *m) {
    for (int k = 0; k < 2; k++) {
      const Vector &p = k == 0 ? m->start : m->end;
      auto cell = cells_.find(keyOf(cellOf(p.x), cellOf(p.y)));
      if (cell == cells_.end()) continue;
      std::vector<Entry> &entries = cell->second;
      for (size_t i = entries.size(); i-- > 0;)
        if (entries[i].member == m) {
          entries[i] = entries.back();
          entries.pop_back();
        }
    }
  }

  // The lowest-ranked end of another member with a length at the point.
  bool find(const Vector *point, const JunctionMember *self, JunctionMember **other, bool *atStart,
            uint64_t *rank) {
    const int64_t xs[2] = {cellOf(point->x - kwEpsilon), cellOf(point->x + kwEpsilon)};
    const int64_t ys[2] = {cellOf(point->y - kwEpsilon), cellOf(point->y + kwEpsilon)};
    bool found = false;
    for (int i = 0; i < 2; i++) {
      if (i == 1 && xs[1] == xs[0]) break;
      for (int j = 0; j < 2; j++) {
        if (j == 1 && ys[1] == ys[0]) break;
        auto cell = cells_.find(keyOf(xs[i], ys[j]));
        if (cell == cells_.end()) continue;
        for (const Entry &e : cell->second) {
          if (e.member == self || (found && e.rank >= *rank)) continue;
          const bool start = e.rank % 2 == 0;
          if (kwCompareVectors(point, start ? &e.member->start : &e.member->end) != 0) continue;
          if (!hasLength(e.member)) continue;
          *other = e.member;
          *atStart = start;
          *rank = e.rank;
          found = true;
        }
      }
    }
    return found;
  }

 private:
  struct Entry {
    JunctionMember *member;
    uint64_t rank;
  };
  std::unordered_map<const JunctionMember *, uint64_t> positions_;
  std::unordered_map<uint64_t, std::vector<Entry>> cells_;
};

DragJoins::DragJoins() = default;
DragJoins::~DragJoins() = default;

void DragJoins::clear() { indexes_.clear(); }

DragJoins::Index *DragJoins::indexOf(JunctionMember *m) {
  if (!m->floor) return nullptr;
  const List *list = vlObjectType(m) == vlTypeWall ? m->floor->walls : m->floor->beams;
  if (!list) return nullptr;
  auto &slot = indexes_[list];
  if (!slot) slot = std::make_unique<Index>(list);
  return slot.get();
}

void DragJoins::move(void *element, const Vector *d) {
  const int32_t type = vlObjectType(vlHeader(element));
  if (type != vlTypeWall && type != vlTypeBeam) {
    vlMoveElement(element, d);
    return;
  }
  JunctionMember *m = static_cast<JunctionMember *>(element);
  Index *index = indexOf(m);
  if (!index) {
    vlMoveElement(element, d);
    return;
  }
  index->remove(m);
  Vector start = m->start, end = m->end;
  start.x += d->x;
  start.y += d->y;
  end.x += d->x;
  end.y += d->y;
  if (type == vlTypeWall) {
    vlDetachWall(static_cast<Wall *>(m));
    vlPlaceWall(static_cast<Wall *>(m), &start, &end);
  } else {
    vlDisconnectBeam(static_cast<Beam *>(m));
    vlPlaceBeam(static_cast<Beam *>(m), &start, &end);
  }
  index->insert(m);
  JunctionMember *startOther = nullptr, *endOther = nullptr;
  bool startAtStart = false, endAtStart = false;
  uint64_t startRank = 0, endRank = 0;
  index->find(&m->start, m, &startOther, &startAtStart, &startRank);
  index->find(&m->end, m, &endOther, &endAtStart, &endRank);
  vlJoinMemberTo(m, startOther, startAtStart, startRank, endOther, endAtStart, endRank);
}
