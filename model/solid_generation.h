// Solid generation: turns the building elements of the floors up to the
// current one into the closed meshes of Document.solids (which owns them),
// with their element ids, colours, transparency and textures, openings cut
// from their walls; and sections the whole solid list at the current
// elevation. The 3-D view, the ray tracer and the solid exports read only
// those solids.
#pragma once

#include <cstddef>
#include <cstdint>

struct Camera;
struct Junction;
struct List;
struct Solid;

// Appends the solids of every visible element of the floors up to and
// including the current floor (signs, columns, junctions, slabs, beams and
// walls with their openings, per floor in that order), then the layout
// spaces of the best chromosome in layout mode and the solids of the tasks'
// procedures; transparent solids end up after the opaque ones. Removes and
// frees nothing: the caller empties the building solids first.
//
// The solids of walls (with their openings), beams, slabs, posts and
// junctions are cached per element with the bytes of every input they are
// made from; an element whose inputs are unchanged since the last build gets
// exact copies of its cached solids instead of being built again, so a build
// after an edit makes only what the edit changed (the edited elements and
// those whose joins or openings it moved). An element a build no longer
// meets (removed or hidden) keeps its cached solids for a few builds, so the
// undo of its removal takes them back. Elements with a procedure are
// always built. The walls of a floor are built by several threads when many
// are to be made (vlSetRegenerationThreads); a large model's build shows its
// progress in the gauge (kvSetProgress), which also lets the window answer.
void vlBuildSolids();

// The number of threads that build the walls of a floor: 0 (the start
// value) as many as the machine has cores, 1 none but the caller's. The
// result is the same solid for solid whatever the number.
void vlSetRegenerationThreads(int threads);

// Frees the cached solids of vlBuildSolids, so that the next build makes
// every solid anew. The document's teardown calls it.
void vlForgetCachedSolids();

// Sections every solid of Document.solids by the plane of the current
// elevation, keeping the side the elevation looks at; nothing without a
// current elevation. Solids that cannot be made again from the model (those
// of the script, element id 0, and those read from 3DS files, id -1) keep
// their uncut mesh aside, so that the next cut, at whatever elevation,
// starts from the whole solid again.
void vlCutSolidsAtElevation();

// The regeneration of the building solids after a model change (update flag
// 2 of the view refresh): frees every solid of Document.solids whose element
// id is neither 0 nor -1 and calls vlBuildSolids. The caller cuts afterwards.
void vlRegenerateBuildingSolids();

// An edit of the elements of `elements` (a list of model elements, as a
// transaction's objects) begins: until its end, a regeneration of the
// building solids makes again only the solids of those elements, of the host
// walls of openings among them and of the junctions of walls and beams among
// them with their other members (before and after the edit), and cuts only
// those, provided the list holds just what the last whole regeneration and
// cut left there (no script solids, no element with a procedure, the same
// elevation) and where each made solid goes is known: in the place of the
// element's old solids, also when it now has more or fewer (a wall that
// gains or loses an opening, a junction that gains or loses a member), or
// next to the solids of the element before it in the build's order; an
// element the edit adds (a wall, beam, post or slab, a junction it makes)
// is the last of its floor list. Elements of kinds that make no solid (paths,
// texts, dimensions, anchors, signs without a procedure) change nothing. Otherwise, and for elements of
// other kinds, the regeneration is the whole one. Either way the solids are
// those a whole regeneration would make. Nested edits regenerate as a whole.
// With `leaving`, the elements leave the model in the edit (their deletion,
// the undo of their insertion): their solids leave the list and what they
// were joined to is made again.
void vlBeginElementEdit(const List *elements, bool leaving = false);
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

// Makes the camera current and rebuilds the 3-D model for it: the generated
// lines and the building solids are freed and made again; the script's
// solids and imported 3DS solids stay. Then the cut at the elevation.
void vlSetCurrentCamera(Camera *camera);

// The name of the attribute field whose value is an element's procedure:
// interface text 745 ("Procedure") in the current language, as UTF-8 into
// OUT `out` of `size` bytes, cut before a character that does not fit.
void vlProcedureFieldName(char *out, size_t size);

// The uncut mesh kept for a solid of id 0 or -1 that the last cut changed, or
// null. For tests and the exports that want whole solids.
const Solid *vlUncutSolid(const Solid *solid);
// Frees the whole solids kept behind the cut ones (the document's teardown:
// the next cut would otherwise free them).
void vlForgetUncutSolids();

// The whole solid of one of Document.solids, as it was before the last cut at
// the elevation (the solid itself when that cut left it whole): what the
// computations that must not depend on the elevation read, such as the sun
// mask. Valid until the next regeneration or cut.
const Solid *vlWholeSolid(const Solid *solid);
