// Junctions: records, and the placing, joining, detaching and mitring that
// walls and beams share.
//
// Notation of this file: a member's "end at the junction" is its start when
// its start junction is the junction, else its end. Its away direction u is
// the unit plan vector from that end towards its other end. Seen along u, its
// left corner is corner 3 at the start and corner 1 at the end, its right
// corner corner 0 at the start and corner 2 at the end. "Eligible" members
// are the ones whose corners are moved by mitring.
#include "model/junction.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/face.h"
#include "geometry/flat_multimap.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/floor.h"
#include "model/membership.h"
#include "model/solid_generation.h"
#include "model/wall.h"

static constexpr double twoPi = 6.283185307179586;
// Beyond this angle two away directions count as a straight continuation.
static constexpr double straightAngle = 3.141592653489793;

Junction *vlNewJunction() {
  Junction *junction = mmNew<Junction>();
  if (!junction) return nullptr;
  junction->members = mmNewList(mmCompareAddresses, nullptr);
  junction->outline = kwNewPolyline();
  if (!junction->members || !junction->outline) {
    vlFreeJunction(junction);
    return nullptr;
  }
  junction->point = Vector{0, 0, 0, 1};
  junction->size = 0;
  static std::atomic<uint64_t> serials{0};
  junction->serial = ++serials;
  return junction;
}

void vlFreeJunction(void *item) {
  Junction *junction = static_cast<Junction *>(item);
  if (!junction) return;
  mmFreeList(junction->members);
  kwFreePolyline(junction->outline);
  mmDelete(junction);
}

// ---- What depends on the member's kind ---------------------------------------------

static bool isWall(const JunctionMember *member) { return member->type == vlTypeWall; }

static int32_t justificationOf(const JunctionMember *member) {
  return isWall(member) ? static_cast<const Wall *>(member)->justification
                        : static_cast<const Beam *>(member)->alignment;
}

static bool isEligible(const JunctionMember *member) {
  return justificationOf(member) == (isWall(member) ? 0 : 1);
}

static double heightOf(const JunctionMember *member) {
  return isWall(member) ? static_cast<const Wall *>(member)->height
                        : static_cast<const Beam *>(member)->height;
}

// The floor list in which the member finds its partners.
static List *partnersOf(const JunctionMember *member) {
  if (!member->floor) return nullptr;
  return isWall(member) ? member->floor->walls : member->floor->beams;
}

void vlInitJunctionMember(JunctionMember *member) {
  member->selected = 0;
  member->group = nullptr;
  member->task = nullptr;
  member->floor = nullptr;
  member->composite = nullptr;
  member->start = Vector{};
  member->startMitre = 0;
  member->startJunction = nullptr;
  member->end = Vector{};
  member->endMitre = 0;
  member->endJunction = nullptr;
  for (Vector &corner : member->corners) corner = Vector{};
}

void vlCopyJunctionMember(JunctionMember *copy, const JunctionMember *source) {
  copy->task = source->task;
  copy->floor = source->floor;
  copy->composite = source->composite;
  copy->start = source->start;
  copy->startMitre = 0;
  copy->startJunction = nullptr;
  copy->end = source->end;
  copy->endMitre = 0;
  copy->endJunction = nullptr;
  for (int i = 0; i < 4; i++) copy->corners[i] = source->corners[i];
}

// ---- Placing ----------------------------------------------------------------------------

void vlPlacedCorners(const JunctionMember *member, Vector corners[4]) {
  double dx = member->end.x - member->start.x;
  double dy = member->end.y - member->start.y;
  double angle = atan2(dy, dx);
  double length = sqrt(dx * dx + dy * dy);
  double thickness = vlCompositeThickness(member->composite);
  double right = 0, left = thickness;  // justification 0 (and unknown values)
  switch (justificationOf(member)) {
    case 1:
      right = -thickness / 2;
      left = thickness / 2;
      break;
    case 2:
      right = 0;
      left = -thickness;
      break;
  }
  // The local corner (along, across) rotated by the angle, then moved to the start.
  double c = cos(angle), s = sin(angle);
  const double local[4][2] = {{0, right}, {length, right}, {length, left}, {0, left}};
  for (int i = 0; i < 4; i++)
    corners[i] = Vector{member->start.x + local[i][0] * c - local[i][1] * s,
                        member->start.y + local[i][0] * s + local[i][1] * c, 0, 1};
}

void vlPlaceMember(JunctionMember *member, const Vector *start, const Vector *end) {
  member->start.x = start->x;
  member->start.y = start->y;
  member->end.x = end->x;
  member->end.y = end->y;
  member->startMitre = 0;
  member->endMitre = 0;
  vlPlacedCorners(member, member->corners);
}

// ---- A member's end at a junction ----------------------------------------------------------

namespace {
// The member's end at the junction and what hangs on it.
struct MemberEnd {
  JunctionMember *member = nullptr;
  bool atStart = false;  // else at its end
  bool eligible = false;
  Vector away;           // unit plan direction away from the junction

  int32_t &mitre() const { return atStart ? member->startMitre : member->endMitre; }
  Vector &leftCorner() const { return member->corners[atStart ? 3 : 1]; }
  Vector &rightCorner() const { return member->corners[atStart ? 0 : 2]; }
};

// A member's corners and mitre states, kept so that a join that cannot be
// completed gives the member back the shape it had.
struct Shape {
  Vector corners[4];
  int32_t startMitre, endMitre;

  explicit Shape(const JunctionMember *member)
      : startMitre(member->startMitre), endMitre(member->endMitre) {
    for (int i = 0; i < 4; i++) corners[i] = member->corners[i];
  }
  void restore(JunctionMember *member) const {
    for (int i = 0; i < 4; i++) member->corners[i] = corners[i];
    member->startMitre = startMitre;
    member->endMitre = endMitre;
  }
};
}  // namespace

static Vector awayDirection(const JunctionMember *member, bool atStart) {
  const Vector &from = atStart ? member->start : member->end;
  const Vector &to = atStart ? member->end : member->start;
  Vector d{to.x - from.x, to.y - from.y, 0, 0};
  Vector u;
  kwNormaliseVector(&u, &d);
  return u;
}

// 0 to 2 pi, counter-clockwise from +x.
static double awayAngle(const JunctionMember *member, bool atStart) {
  const Vector &from = atStart ? member->start : member->end;
  const Vector &to = atStart ? member->end : member->start;
  double angle = atan2(to.y - from.y, to.x - from.x);
  return angle < 0 ? angle + twoPi : angle;
}

static MemberEnd endAt(JunctionMember *member, const Junction *junction) {
  MemberEnd end;
  end.member = member;
  end.atStart = member->startJunction == junction;
  end.eligible = isEligible(member);
  end.away = awayDirection(member, end.atStart);
  return end;
}

// ---- Joining and detaching -------------------------------------------------------------------

int vlAddMemberToJunction(JunctionMember *member, Junction *junction) {
  bool atStart;
  if (!kwCompareVectors(&member->start, &junction->point)) atStart = true;
  else if (!kwCompareVectors(&member->end, &junction->point)) atStart = false;
  else return 0;
  double theta = awayAngle(member, atStart);
  uint32_t index = 0;
  for (ListNode *node = junction->members->first; node; node = node->next, index++) {
    const JunctionMember *other = static_cast<const JunctionMember *>(node->item);
    if (awayAngle(other, other->startJunction == junction) > theta) break;
  }
  // Only a member that is really in the list points to the junction.
  ListNode *node = mmInsertItem(junction->members, member, index);
  if (!node) return 0;
  Shape shape(member);
  Junction *&end = atStart ? member->startJunction : member->endJunction;
  end = junction;
  vlResetJunctionMembers(junction);
  if (vlMitreJunctionMembers(junction)) return 1;
  // The outline could not be completed: the member leaves again and the
  // others get back the corners they had without it.
  end = nullptr;
  mmRemoveNode(junction->members, node);
  shape.restore(member);
  vlResetJunctionMembers(junction);
  vlMitreJunctionMembers(junction);
  return 0;
}

// Takes the member out of the junction and re-mitres the rest; frees the
// junction (and clears the last member's pointer to it) when fewer than two
// members remain.
static void leaveJunction(JunctionMember *member, Junction *junction) {
  if (member->startJunction == junction) member->startJunction = nullptr;
  if (member->endJunction == junction) member->endJunction = nullptr;
  mmRemoveItem(junction->members, member);
  vlResetJunctionMembers(junction);
  vlMitreJunctionMembers(junction);
  if (junction->members->count >= 2) return;
  if (junction->members->first) {
    JunctionMember *last = static_cast<JunctionMember *>(junction->members->first->item);
    if (last->startJunction == junction) last->startJunction = nullptr;
    if (last->endJunction == junction) last->endJunction = nullptr;
  }
  if (member->floor) vlLeaveList(member->floor->junctions, junction);
  vlFreeJunction(junction);
}

void vlDetachMember(JunctionMember *member) {
  if (member->startJunction) leaveJunction(member, member->startJunction);
  if (member->endJunction) leaveJunction(member, member->endJunction);
}

// Joins the member at the other member's start (atOtherStart) or end: to the
// junction already there, or to a new one made with the other member. Returns
// 1, or 0 when an allocation failed: nothing is then left behind (no new
// junction, no member pointing to one it is not in).
static int joinAt(JunctionMember *member, JunctionMember *other, bool atOtherStart) {
  Junction *junction = atOtherStart ? other->startJunction : other->endJunction;
  if (junction) {
    // Ends chained within the tolerance (a at 0, b at 0.6 tolerance, c at 1.2)
    // can meet the other member's end but not the junction's point: the end
    // stays as placed, which is no failure.
    if (kwCompareVectors(&member->start, &junction->point) &&
        kwCompareVectors(&member->end, &junction->point))
      return 1;
    return vlAddMemberToJunction(member, junction);
  }
  junction = vlNewJunction();
  if (!junction) return 0;
  junction->point = atOtherStart ? other->start : other->end;
  // The floor takes the junction first, so that a failure leaves nothing behind.
  if (!mmAppendItem(member->floor->junctions, junction)) {
    vlFreeJunction(junction);
    return 0;
  }
  vlAddMemberToJunction(other, junction);
  vlAddMemberToJunction(member, junction);
  if (junction->members->count >= 2) return 1;
  // An allocation failed on the way.
  if (junction->members->first)
    leaveJunction(static_cast<JunctionMember *>(junction->members->first->item), junction);
  else {
    mmRemoveItem(member->floor->junctions, junction);
    vlFreeJunction(junction);
  }
  return 0;
}

static bool hasLength(const JunctionMember *member) {
  return kwCompareVectors(&member->start, &member->end) != 0;
}

namespace {
// The end of another member that one end of the joining member meets: the
// first in the partner list's order, its start before its end. `rank` is
// 2 x list position, plus 1 for an end.
struct Partner {
  JunctionMember *other = nullptr;
  bool atOtherStart = false;
  uint64_t rank = 0;
};
}  // namespace

// Joins the member's unjoined ends to their partners, in partner-list order
// (the start first at the same partner). All or nothing: 0 when an
// allocation failed, the member then in no junction it was not in before.
static int joinPartners(JunctionMember *member, const Partner &start, const Partner &end) {
  Junction *startBefore = member->startJunction, *endBefore = member->endJunction;
  Shape shape(member);
  const Partner *order[2] = {&start, &end};
  if (end.other && (!start.other || end.rank < start.rank)) std::swap(order[0], order[1]);
  int made = 1;
  for (const Partner *p : order)
    if (made && p->other) made = joinAt(member, p->other, p->atOtherStart);
  if (made) return 1;
  // Leave the junctions joined by this call (the failed one has already been
  // undone).
  if (member->startJunction && member->startJunction != startBefore)
    leaveJunction(member, member->startJunction);
  if (member->endJunction && member->endJunction != endBefore)
    leaveJunction(member, member->endJunction);
  shape.restore(member);
  return 0;
}

// ---- The ends of a floor list, by place -------------------------------------------------
//
// vlJoinMember finds the member ends an end meets in the member's floor list.
// Walking the list costs what the floor holds; instead each list is indexed
// by plan cell: every member linked into it, joined or re-joined (its ends as
// they are then) is recorded under the cells of its two ends, and leaves when
// it is unlinked or freed. A member's ends only change between a detachment
// and a join, so a member whose end lies at a point is recorded under that
// point's cell; a record whose member has moved since is told by comparing
// its present ends. The index gives the same partners as the walk: among
// several candidates at one point the first in list order is taken, which
// needs their positions only when they are not all in one junction.
//
// A list is indexed by vlIndexFloorEnds (the reader, once the floor's lists
// are filled), or else at its first search, from a walk of it. The records
// live in flat tables (no allocation per member), so indexing a read model
// costs little beside reading it. A list whose table cannot grow loses its
// index; a search that cannot index its list walks it.

namespace {

struct EndRecord {
  JunctionMember *member = nullptr;
  bool atStart = false;
  bool operator==(const EndRecord &) const = default;
};

// An end record as the index stores it, in one word: the member's address
// (aligned, so its lowest bit is free) with that bit set for its start.
struct StoredEnd {
  uintptr_t bits = 0;
  bool operator==(const StoredEnd &) const = default;

  static StoredEnd of(const JunctionMember *member, bool atStart) {
    return {reinterpret_cast<uintptr_t>(member) | (atStart ? 1u : 0u)};
  }
  EndRecord record() const {
    return {reinterpret_cast<JunctionMember *>(bits & ~uintptr_t{1}), (bits & 1) != 0};
  }
};

constexpr double kEndCell = 1.0 / 64;

int64_t endCell(double v) { return static_cast<int64_t>(std::floor(v / kEndCell)); }

uint64_t cellKey(int64_t x, int64_t y) {
  return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y);
}

uint64_t cellOf(const Vector &p) { return cellKey(endCell(p.x), endCell(p.y)); }

// The tables' hash of a cell key or a member's address: 64 bits whose high
// ones (the ones a table takes) mix every bit of the key. Ends on a regular
// grid, and members made one after another, give keys in arithmetic
// progression, which crowd a table under a multiplicative hash alone; the
// shifts first fold the high bits in.
uint64_t mixedBits(uint64_t key) {
  key ^= key >> 32;
  key *= 0xD6E8FEB86659FD93ull;
  key ^= key >> 32;
  return key * 0x9E3779B97F4A7C15ull;
}

uint64_t memberBits(const JunctionMember *member) { return mixedBits(reinterpret_cast<uintptr_t>(member)); }

// The list a member is recorded for and the cells of its start and end then.
struct RecordedMember {
  const List *list = nullptr;
  uint64_t cells[2] = {0, 0};
  bool operator==(const RecordedMember &) const = default;
};

using EndCells = FlatMultimap<uint64_t, StoredEnd, mixedBits>;

struct EndIndex {
  std::unordered_map<const List *, EndCells> lists;
  FlatMultimap<const JunctionMember *, RecordedMember, memberBits> recorded;

  void forget(const JunctionMember *member) {
    const RecordedMember *found = recorded.find(member);
    if (!found) return;
    const RecordedMember r = *found;
    auto list = lists.find(r.list);
    if (list != lists.end()) {
      list->second.erase(r.cells[0], StoredEnd::of(member, true));
      list->second.erase(r.cells[1], StoredEnd::of(member, false));
    }
    recorded.erase(member, r);
  }
  // The list's index and the records of its members dropped.
  void drop(const List *list) {
    auto found = lists.find(list);
    if (found == lists.end()) return;
    found->second.all([&](uint64_t, StoredEnd end) {
      const EndRecord e = end.record();
      if (!e.atStart) return;
      if (const RecordedMember *r = recorded.find(e.member); r && r->list == list) {
        const RecordedMember copy = *r;
        recorded.erase(e.member, copy);
      }
    });
    lists.erase(found);
  }
  void record(JunctionMember *member, const List *list) {
    forget(member);
    auto cells = lists.find(list);
    if (cells == lists.end()) return;
    const RecordedMember r{list, {cellOf(member->start), cellOf(member->end)}};
    EndCells &table = cells->second;
    if (!table.add(r.cells[0], StoredEnd::of(member, true))) return drop(list);
    if (!table.add(r.cells[1], StoredEnd::of(member, false)) || !recorded.add(member, r)) drop(list);
  }
  // The index of the list, made from a walk of it when it has none yet; null
  // when there is no memory for it. `more` members of other lists are about
  // to be indexed too (the record table is sized for them at once).
  EndCells *cellsOf(List *list, size_t more = 0) {
    auto found = lists.find(list);
    if (found != lists.end()) return &found->second;
    EndCells &cells = lists[list];
    // Sized once for the whole list: no record below grows a table.
    if (!cells.reserve(2 * size_t{list->count}) || !recorded.reserve(recorded.size() + list->count + more)) {
      lists.erase(list);
      return nullptr;
    }
    for (ListNode *n = list->first; n; n = n->next)
      if (n->item) record(static_cast<JunctionMember *>(n->item), list);
    found = lists.find(list);
    return found == lists.end() ? nullptr : &found->second;
  }
};

// Never destroyed: members and floors leave it as they are freed.
EndIndex &endIndex = *new EndIndex;

}  // namespace

void vlRecordMemberEnds(JunctionMember *member) {
  if (List *list = partnersOf(member)) endIndex.record(member, list);
}

void vlForgetMemberEnds(const JunctionMember *member) { endIndex.forget(member); }

void vlForgetFloorEnds(const Floor *floor) {
  for (const List *list : {floor->walls, floor->beams}) endIndex.drop(list);
}

void vlIndexFloorEnds(const List *floors) {
  size_t members = 0;
  std::vector<List *> lists;
  for (const ListNode *n = floors->first; n; n = n->next)
    if (const Floor *floor = static_cast<const Floor *>(n->item))
      for (List *list : {floor->walls, floor->beams})
        if (list && !endIndex.lists.count(list)) {
          lists.push_back(list);
          members += list->count;
        }
  for (List *list : lists) {
    members -= list->count;
    endIndex.cellsOf(list, members);
  }
}

namespace {

// The ends of other members of `list` that meet `point`, each once.
std::vector<EndRecord> endsAt(List *list, const Vector &point, const JunctionMember *member) {
  std::vector<EndRecord> out;
  auto meet = [&](StoredEnd end) {
    const EndRecord r = end.record();
    JunctionMember *other = r.member;
    if (other == member || !hasLength(other) || partnersOf(other) != list) return;
    if (kwCompareVectors(&point, r.atStart ? &other->start : &other->end)) return;
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  };
  const EndCells *cells = endIndex.cellsOf(list);
  if (!cells) {
    for (ListNode *n = list->first; n; n = n->next)
      if (n->item)
        for (bool atStart : {true, false}) meet(StoredEnd::of(static_cast<JunctionMember *>(n->item), atStart));
    return out;
  }
  const int64_t x0 = endCell(point.x - kwEpsilon), x1 = endCell(point.x + kwEpsilon);
  const int64_t y0 = endCell(point.y - kwEpsilon), y1 = endCell(point.y + kwEpsilon);
  std::vector<uint64_t> keys;
  for (int64_t x = x0; x <= x1; x++)
    for (int64_t y = y0; y <= y1; y++) {
      const uint64_t key = cellKey(x, y);
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
      keys.push_back(key);
      cells->each(key, meet);
    }
  return out;
}

Junction *junctionAt(const EndRecord &r) { return r.atStart ? r.member->startJunction : r.member->endJunction; }

// Numbers for the members that follow their order in the list (the rare case
// of ends that meet in no one junction). The first wanted member found is the
// origin; every other is looked for from it in both directions at once, so
// the cost is the members' distance in the list, not the list's length: the
// members meeting at one point were mostly made near each other. A member
// that is not in the list gets no number.
std::unordered_map<const JunctionMember *, uint64_t> positionsOf(List *list,
                                                                std::vector<const JunctionMember *> wanted) {
  std::unordered_map<const JunctionMember *, uint64_t> at;
  const ListNode *origin = nullptr;
  const uint64_t middle = static_cast<uint64_t>(list->count) + 1;  // keeps the numbers above 0
  for (const JunctionMember *m : wanted) {
    if (at.count(m)) continue;
    const ListNode *node = mmFindNode(list, m);
    if (!node || node->item != m) continue;
    if (!origin) {
      origin = node;
      at.emplace(m, middle);
      continue;
    }
    const ListNode *ahead = origin, *behind = origin;
    for (uint64_t step = 1; ahead || behind; step++) {
      ahead = ahead ? ahead->next : nullptr;
      behind = behind ? behind->previous : nullptr;
      if (ahead == node) {
        at.emplace(m, middle + step);
        break;
      }
      if (behind == node) {
        at.emplace(m, middle - step);
        break;
      }
    }
  }
  return at;
}

// The partner vlJoinMember joins an end to among the ends that meet it: the
// first in list order (a start before an end of the same member). When all
// lie in one junction any of them joins the same; the rank is then left 0,
// which only orders the two joins when both make a junction (see below).
Partner firstPartner(List *list, const std::vector<EndRecord> &ends) {
  if (ends.empty()) return Partner{};
  bool oneJunction = junctionAt(ends[0]) != nullptr;
  for (const EndRecord &r : ends) oneJunction = oneJunction && junctionAt(r) == junctionAt(ends[0]);
  if (ends.size() == 1 || oneJunction) return Partner{ends[0].member, ends[0].atStart, 0};
  std::vector<const JunctionMember *> wanted;
  for (const EndRecord &r : ends) wanted.push_back(r.member);
  auto at = positionsOf(list, wanted);
  Partner best;
  bool found = false;
  for (const EndRecord &r : ends) {
    auto p = at.find(r.member);
    if (p == at.end()) continue;
    const uint64_t rank = 2 * p->second + (r.atStart ? 0 : 1);
    if (!found || rank < best.rank) best = Partner{r.member, r.atStart, rank};
    found = true;
  }
  return best;
}

}  // namespace

int vlJoinMember(JunctionMember *member) {
  // A member of length 0 has no direction to sort or mitre by: it joins
  // nothing, and nothing joins it.
  if (!hasLength(member)) return 1;
  List *partners = partnersOf(member);
  if (!partners || !member->floor->junctions) return 1;
  Partner start, end;
  if (!member->startJunction) start = firstPartner(partners, endsAt(partners, member->start, member));
  if (!member->endJunction) end = firstPartner(partners, endsAt(partners, member->end, member));
  // The two joins are made in list order of their partners; that order
  // decides only which of two new junctions the floor lists first.
  if (start.other && end.other && !junctionAt({start.other, start.atOtherStart}) &&
      !junctionAt({end.other, end.atOtherStart})) {
    auto at = positionsOf(partners, {start.other, end.other});
    start.rank = 2 * at[start.other] + (start.atOtherStart ? 0 : 1);
    end.rank = 2 * at[end.other] + (end.atOtherStart ? 0 : 1);
  }
#ifndef NDEBUG
  // Debug builds check the index against the walk it replaces.
  {
    Partner walked[2];
    bool joined[2] = {member->startJunction != nullptr, member->endJunction != nullptr};
    uint64_t position = 0;
    for (ListNode *node = partners->first; node && !(joined[0] && joined[1]); node = node->next, position++) {
      JunctionMember *other = static_cast<JunctionMember *>(node->item);
      if (!other || other == member || !hasLength(other)) continue;
      for (int k = 0; k < 2; k++) {
        if (joined[k]) continue;
        const Vector &point = k == 0 ? member->start : member->end;
        bool atOtherStart = !kwCompareVectors(&point, &other->start);
        if (!atOtherStart && kwCompareVectors(&point, &other->end)) continue;
        walked[k] = Partner{other, atOtherStart, 2 * position + (atOtherStart ? 0 : 1)};
        joined[k] = true;
      }
    }
    const Partner *found[2] = {&start, &end};
    for (int k = 0; k < 2; k++) {
      const Partner &a = *found[k], &b = walked[k];
      const bool same = a.other == b.other && a.atOtherStart == b.atOtherStart;
      const bool sameJunction = a.other && b.other && junctionAt({a.other, a.atOtherStart}) &&
                                junctionAt({a.other, a.atOtherStart}) == junctionAt({b.other, b.atOtherStart});
      if (!same && !sameJunction) {
        std::fprintf(stderr, "member ends index: partner differs from the list's\n");
        std::abort();
      }
    }
  }
#endif
  const int joined = joinPartners(member, start, end);
  vlRecordMemberEnds(member);
  return joined;
}

int vlJoinMemberTo(JunctionMember *member, JunctionMember *startOther, bool startAtOtherStart,
                   uint64_t startRank, JunctionMember *endOther, bool endAtOtherStart, uint64_t endRank) {
  if (!hasLength(member)) return 1;
  if (!partnersOf(member) || !member->floor->junctions) return 1;
  Partner start, end;
  if (!member->startJunction && startOther) start = Partner{startOther, startAtOtherStart, startRank};
  if (!member->endJunction && endOther) end = Partner{endOther, endAtOtherStart, endRank};
  const int joined = joinPartners(member, start, end);
  vlRecordMemberEnds(member);
  return joined;
}

int MemberEnds::join(JunctionMember *member) {
  if (!hasLength(member)) return 1;
  if (!partnersOf(member) || !member->floor->junctions) return 1;
  Partner partner[2];
  for (int k = 0; k < 2; k++) {
    if ((k == 0 ? member->startJunction : member->endJunction) != nullptr) continue;
    int64_t rank = hash_.findRank(k == 0 ? &member->start : &member->end);
    if (rank < 0) continue;
    uint64_t r = static_cast<uint64_t>(rank);
    partner[k] = Partner{members_[r / 2], r % 2 == 0, r};
  }
  int result = joinPartners(member, partner[0], partner[1]);
  if (result) add(member);
  else {
    added_++;
    vlRecordMemberEnds(member);
  }
  return result;
}

void MemberEnds::add(JunctionMember *member) {
  vlRecordMemberEnds(member);
  // Only members with a length are partners; the ends are ranked by
  // position, so the first in list order wins where several meet.
  const uint64_t position = added_++;
  if (hasLength(member) && members_.size() < (1u << 30)) {
    members_.resize(position + 1, nullptr);
    members_[position] = member;
    for (int k = 0; k < 2; k++) {
      ends_.push_back(Coordinate{k == 0 ? member->start : member->end});
      hash_.insert(&ends_.back(), static_cast<uint32_t>(2 * position + k));
    }
  }
}

// ---- Resetting and mitring ----------------------------------------------------------------------

void vlResetJunctionMembers(Junction *junction) {
  vlNoteJunctionChanged(junction);
  for (ListNode *node = junction->members->first; node; node = node->next) {
    JunctionMember *member = static_cast<JunctionMember *>(node->item);
    bool atStart = member->startJunction == junction;
    if (!atStart && member->endJunction != junction) continue;
    if (!isEligible(member)) continue;
    Vector placed[4];
    vlPlacedCorners(member, placed);
    if (atStart) {
      member->corners[0] = placed[0];
      member->corners[3] = placed[3];
      member->startMitre = 0;
    } else {
      member->corners[1] = placed[1];
      member->corners[2] = placed[2];
      member->endMitre = 0;
    }
  }
}

// Counts in *lost a point that cannot be stored.
static void appendOutline(Junction *junction, const Vector *point, int *lost) {
  if (!kwAppendPolylinePoint(junction->outline, point)) ++*lost;
}

// A straight continuation from a to b (the angle between them taken as pi).
static void continueStraight(Junction *junction, const MemberEnd &a, const MemberEnd &b,
                             int *lost) {
  if (a.atStart && a.eligible) {
    if (b.eligible) {
      if (b.atStart) a.mitre() = 2;
      else a.mitre() = 0;
    }
  }
  if (!a.atStart && a.eligible) {
    if (a.mitre() != 0) a.mitre() = 1;
    if (b.eligible) {
      if (!b.atStart) {
        b.mitre() = 2;
        appendOutline(junction, &b.member->corners[2], lost);
      } else {
        appendOutline(junction, &b.member->corners[0], lost);
      }
    }
  }
}

// Mitres the wedge between a's left face and b's right face: both corners move
// to where the two faces meet, and that point joins the outline. Returns 0
// when the faces are parallel (nothing moved).
static int mitreWedge(Junction *junction, const MemberEnd &a, const MemberEnd &b, int *lost) {
  Line left{a.leftCorner(), a.away};
  Line right{b.rightCorner(), b.away};
  Vector point;
  if (!kwIntersectLines(&left, &right, &point, nullptr, nullptr)) return 0;
  point.w = 1;
  a.leftCorner() = point;
  b.rightCorner() = point;
  appendOutline(junction, &point, lost);
  return 1;
}

int vlMitreJunctionMembers(Junction *junction) {
  vlNoteJunctionChanged(junction);
  List *members = junction->members;
  if (members->count < 2) return 1;
  int lost = 0;
  mmClearList(junction->outline->coordinates);
  bool largest = isWall(static_cast<const JunctionMember *>(members->first->item));
  MemberEnd first = endAt(static_cast<JunctionMember *>(members->first->item), junction);
  MemberEnd a = first;
  junction->size = heightOf(a.member);
  double remaining = twoPi;
  for (ListNode *node = members->first->next; node; node = node->next) {
    MemberEnd b = endAt(static_cast<JunctionMember *>(node->item), junction);
    double height = heightOf(b.member);
    if (largest ? height > junction->size : height < junction->size) junction->size = height;
    double phi = kwAngleBetween(&a.away, &b.away);
    if (phi < kwEpsilon) {
      if (a.eligible) a.mitre() = 1;
    } else if (phi > straightAngle) {
      continueStraight(junction, a, b, &lost);
      remaining -= kwPi;
    } else {
      double z = a.away.x * b.away.y - a.away.y * b.away.x;
      if (a.eligible && b.eligible && mitreWedge(junction, a, b, &lost)) {
        if (a.mitre() != 2) a.mitre() = 0;
        if (z >= 0) b.mitre() = 0;
      }
      remaining -= z >= 0 ? phi : twoPi - phi;
    }
    a = b;
  }
  // The closing pair: the last member and the first.
  MemberEnd &b = first;
  double phi = kwAngleBetween(&a.away, &b.away);
  if (phi < kwEpsilon) {
    if (a.eligible) a.mitre() = 1;
  } else if (phi > straightAngle) {
    continueStraight(junction, a, b, &lost);
  } else if (a.eligible && b.eligible && mitreWedge(junction, a, b, &lost)) {
    bool withinPi = fabs(phi - remaining) < kwEpsilon;
    if (a.mitre() != 2) a.mitre() = 0;
    if (withinPi && !b.atStart) b.mitre() = 0;
  }
  return lost == 0;
}
