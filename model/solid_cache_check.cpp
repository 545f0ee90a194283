// The solid cache's checker, and the damage its tests make on purpose.
#include "model/solid_cache_check.h"

#include <cstdio>
#include <iterator>
#include <unordered_map>

#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/fault_record.h"
#include "model/solid_generation_internal.h"

using namespace solid_generation;

static FaultRecord fail;

const char *vlSolidCacheFault() { return fail.text(); }

namespace {
// A made solid's entry and its place among the entry's solids.
struct Owner {
  const CachedElement *entry;
  size_t index;
};
using Owners = std::unordered_map<const MadeSolid *, Owner>;

int elementOf(const MadeSolid *made) { return made->shown ? made->shown->elementId : -1; }
}  // namespace

// The records that hold whatever the list holds: each shown solid's record
// is a live entry's made solid that shows it, and a parked entry's solids
// are in no list.
static int checkRecords(const SolidCache &c, Owners &owners) {
  for (const auto &[element, e] : c.entries)
    for (size_t i = 0; i < e.solids.size(); i++) {
      const MadeSolid &made = e.solids[i];
      owners[&made] = {&e, i};
      if (e.parked && made.node)
        return fail("node items: solid %zu of element %d, parked out of the list, names a list node", i,
                    elementOf(&made));
    }
  for (const auto &[solid, made] : c.shown) {
    auto owner = owners.find(made);
    if (owner == owners.end()) return fail("shown solids: a shown solid is recorded for no entry's solid");
    if (made->shown != solid)
      return fail("shown solids: solid %zu of element %d is recorded for a solid it does not show",
                  owner->second.index, elementOf(made));
    if (owner->second.entry->parked)
      return fail("shown solids: solid %zu of element %d is shown while its entry is parked",
                  owner->second.index, elementOf(made));
  }
  for (const MadeSolid *made : c.changed)
    if (!owners.count(made)) return fail("shown solids: a solid waiting for its hash is no entry's");
  return 1;
}

// The shown counts: the count the cache keeps is that of its records, and
// the list holds at least as many solids (the script's come after them).
static int checkCounts(const SolidCache &c, const List *solids) {
  size_t showing = 0;
  for (const auto &[element, e] : c.entries)
    if (!e.parked)
      for (const MadeSolid &made : e.solids) showing += made.shown != nullptr;
  if (c.shownCount != showing || c.shown.size() != showing)
    return fail("shown count: the cache counts %zu shown solids, records %zu, and its entries show %zu",
                c.shownCount, c.shown.size(), showing);
  if (solids->count < showing)
    return fail("shown count: the entries show %zu solids, the list holds %u", showing, solids->count);
  return 1;
}

// The node items and the order: the list begins with the entries' solids,
// each in the node its record names, in the order of their ranks.
static int checkList(const SolidCache &c, const List *solids, const Owners &owners) {
  size_t place = 0;
  ShownOrder before;
  for (const ListNode *n = solids->first; n; n = n->next, place++) {
    const Solid *s = static_cast<const Solid *>(n->item);
    auto found = s ? c.shown.find(s) : c.shown.end();
    const MadeSolid *made = found == c.shown.end() ? nullptr : found->second;
    if (place >= c.shownCount) {
      if (made) return fail("node items: place %zu of the list, after the building solids, shows element %d's", place,
                            elementOf(made));
      continue;
    }
    if (!made) return fail("node items: place %zu of the list holds a solid no entry shows", place);
    if (made->node != n)
      return fail("node items: the solid at place %zu of the list, element %d's, names another node", place,
                  elementOf(made));
    const Owner &owner = owners.at(made);
    const ShownOrder order = shownOrder(transparent(s), owner.entry->rank, owner.index);
    if (place > 0 && !(before < order))
      return fail("order: place %zu of the list, solid %zu of element %d (rank %llu%s), stands after one its rank "
                  "puts after it", place, owner.index, elementOf(made),
                  static_cast<unsigned long long>(owner.entry->rank), transparent(s) ? ", transparent" : "");
    before = order;
  }
  return 1;
}

// The index of runs is the one a fresh build of it gives.
static int checkRuns(const SolidCache &c) {
  const RunIndex fresh = freshRunIndex();
  auto kept = c.runs.begin();
  auto made = fresh.begin();
  for (; kept != c.runs.end() && made != fresh.end(); ++kept, ++made)
    if (kept->first != made->first || kept->second != made->second) break;
  if (kept == c.runs.end() && made == fresh.end()) return 1;
  const auto &[order, entry] = made != fresh.end() ? *made : *kept;
  return fail("run index: the %s run of rank %llu is %s (the index holds %zu runs, a fresh one %zu)",
              order.clear ? "transparent" : "opaque",
              static_cast<unsigned long long>(order.clear ? ~order.rank : order.rank),
              made != fresh.end() ? "missing from the index or another entry's there" : "in the index but shown by no entry",
              c.runs.size(), fresh.size());
}

int vlCheckSolidCache() {
  fail.clear();
  const SolidCache &c = solidCache;
  Owners owners;
  if (!checkRecords(c, owners)) return 0;
  // Only while the list holds what the last regeneration and the edits since
  // left there (what lets an edit splice) are its nodes the cache's.
  const Document *d = vlVelor;
  if (!d || !d->solids || !c.current) return 1;
  if (!checkCounts(c, d->solids) || !checkList(c, d->solids, owners)) return 0;
  return !c.runsKnown || checkRuns(c);
}

void vlDamageSolidCacheForTest(SolidCacheDamage damage) {
  SolidCache &c = solidCache;
  List *solids = vlVelor ? vlVelor->solids : nullptr;
  switch (damage) {
    case SolidCacheDamage::shownCount:
      c.shownCount++;
      return;
    case SolidCacheDamage::nodeItem:
      // The record of the first solid names the second's node.
      if (solids && solids->first && solids->first->next)
        if (MadeSolid *made = c.find(static_cast<Solid *>(solids->first->item))) made->node = solids->first->next;
      return;
    case SolidCacheDamage::runIndex:
      // The last transparent run leaves the index.
      for (auto run = c.runs.rbegin(); run != c.runs.rend(); ++run)
        if (run->first.clear) {
          c.runs.erase(std::next(run).base());
          return;
        }
      return;
    case SolidCacheDamage::order:
      // The first solid of the list moves to its end, its node with it.
      if (solids && solids->first) mmMoveToBack(solids, solids->first);
      return;
  }
}
