// The solid cache's checker: walks the cache of solids per element
// (model/solid_cache.cpp) and Document.solids and verifies the invariants the
// edits' splices rely on. The sanitizer build runs it at the end of every
// edit (vlEndElementEdit, KV_CHECK_SOLID_CACHE) and stops the program naming
// the first broken one; tests may call it at any time. It changes nothing.
#pragma once

// Returns 1 when the cache is sound (also when there is no document), 0 at
// the first broken invariant, whose description vlSolidCacheFault gives:
// - every shown solid the cache records (solid -> made solid) is a solid its
//   record shows, of a live entry; parked entries have no node and none of
//   their solids is recorded as shown;
// and, while the list holds the building solids as the last regeneration
// and the edits since left them (what lets an edit splice):
// - the shown counts: the count of shown solids equals the records, and the
//   list holds at least as many solids;
// - the node items: each entry's solids are held by the nodes it names, in
//   the list, and the list begins with those solids alone (a script's come
//   after them);
// - the index of the entries' opaque and transparent runs is the one a
//   fresh build of it from the entries gives;
// - the order: the solids of the list stand in the order their elements'
//   ranks and their own places among their element's give (shownOrder in
//   model/solid_generation_internal.h: opaque first, transparent last in
//   reverse).
// Each fault begins with the name of its invariant ("shown solids:", "shown
// count:", "node items:", "run index:", "order:").
int vlCheckSolidCache();

// The broken invariant found by the last vlCheckSolidCache ("" when sound).
const char *vlSolidCacheFault();

// For the checker's tests only: damages the cache (or the list) as `damage`
// says, so that vlCheckSolidCache must name it. A document's teardown frees
// it as any other; no edit may follow.
enum class SolidCacheDamage {
  shownCount,  // the count of shown solids one too many
  nodeItem,    // the record of the list's first solid names the second's node
  runIndex,    // an entry's transparent run missing from the index of runs
  order,       // the list's first solid moved to its end, node and all
};
void vlDamageSolidCacheForTest(SolidCacheDamage damage);
