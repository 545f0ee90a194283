// The cache of solids per element and the splice of an edit's solids into
// Document.solids (model/solid_cache.cpp).
//
// Invariant: after any sequence of builds, edits, undos and redos, the
// building solids of Document.solids (order, meshes, colours and cuts) are
// those a regeneration and cut from nothing would make of the model as it is
// now; an edit that cannot keep that by making only what it touched leaves
// the work to a whole regeneration. Held by tests/editing/test_solid_cache.cpp
// (SolidCacheTest.EditsUndosAndRedosRegenerateAsFromNothing,
// MovesUndosAndRedosRegenerateAsFromNothing,
// EveryEditOfOneElementRegeneratesOnlyWhatItTouches,
// AWindowInAWallMakesItsSolidsAgainInTheirPlaces,
// WindowsPutInOneByOneCutOnlyTheHolesAfterAKeptBody and
// ThreadsBuildWhatOneThreadBuilds). An edit of a wall keeps, in their nodes,
// the frames and glazings of the openings whose inputs it left as they were
// (spliceKept in model/solid_cache.cpp).
//
// The order of the list is decided in one place, shownOrder
// (model/solid_generation_internal.h): opaque solids first in the build's
// order (elements by rank), then the transparent ones in its reverse; the
// whole build sorts by it and the splice places each made solid by it.
// The cache's own invariants are checked by vlCheckSolidCache
// (model/solid_cache_check.h), which the sanitizer build runs at the end of
// every edit: the shown counts, the node items (each entry's solids held by
// the list nodes it names), the index of opaque and transparent runs equal to
// a fresh build of it, and the list in the order the ranks give.
// SolidCacheTest.TheCheckerNamesEachBrokenInvariant damages each on purpose.
#pragma once

#include <cstdint>
#include <vector>

struct Junction;
struct List;

// Frees the cached solids of vlBuildSolids, so that the next build makes
// every solid anew. The document's teardown calls it.
void vlForgetCachedSolids();

// An edit of the elements of `elements` (a list of model elements, as a
// transaction's objects) begins: until its end, a regeneration of the
// building solids makes again only the solids of those elements, of the host
// walls of openings among them and of the junctions of walls and beams among
// them with their other members (before and after the edit), and cuts only
// those, provided the list holds just what the last whole regeneration and
// cut left there (no script solids, no element with a procedure, the same
// elevation and current floor) and where each made solid goes is known: in the place of the
// element's old solids, also when it now has more or fewer (a wall that
// gains or loses an opening, a junction that gains or loses a member), or
// next to the solids of the element before it in the build's order; an
// element the edit adds (a wall, beam, post or slab, a junction it makes)
// is the last of its floor list. Elements of kinds that make no solid (paths,
// texts, dimensions, anchors, lamps, cameras, elevations, rasters,
// dependencies, views, signs without a procedure, tasks, whose procedures no
// build caches, and spaces while the layout the optimal tool found is not
// shown) change nothing, nor
// do elements on the floors above the current one. Otherwise, and for elements of
// other kinds, the regeneration is the whole one. Either way the solids are
// those a whole regeneration would make. Nested edits regenerate as a whole.
// With `leaving`, the elements leave the model in the edit (their deletion,
// the undo of their insertion): their solids leave the list and what they
// were joined to is made again. The elements of `staying` stay in the model
// (or come into it) in the same edit and are made again, as without
// `leaving`: the elements of a deleted task, which go to the root task, or
// the slabs a boolean of slabs makes. An element the edit hides (its group's
// visibility) takes its solids out of the list; one it shows again arrives in
// its place, as an element put back does.
void vlBeginElementEdit(const List *elements, bool leaving = false, const std::vector<void *> *staying = nullptr);
void vlEndElementEdit();
// A gesture that moves `elements` live and makes its edit at the release
// notes their joins at its press: the edit the release begins with the same
// list then also regenerates what the elements were joined to before the drag.
void vlPrepareElementEdit(const List *elements);

// The corners of the members of `junction` changed with its joins (a member
// joined or left it). While an edit or a gesture's press is followed
// (vlBeginElementEdit, vlPrepareElementEdit), those members are made again
// with the edit: a member that a drag met on its way and left again may not
// be quite as it was.
void vlNoteJunctionChanged(const Junction *junction);

// A solid of Document.solids was handed to code that may change it (a script
// primitive): the next regeneration and cut look at every solid again.
void vlNoteSolidsChanged();

// The number of regenerations of the building solids so far that walked
// every element (those an edit could not limit to what it touched).
uint64_t vlWholeRegenerations();

// The solids of Document.solids that no building element made (the script's,
// element id 0, and those read from 3-D files, id -1), when where they are is
// known without walking the list: true, with OUT `tail` their number, when
// the list holds the building solids the last regeneration and the edits
// since left there followed by `tail` other solids appended at its end
// (none handed to a script meanwhile); false when they must be looked for.
bool vlOtherSolidsAtTheEnd(uint32_t *tail);

