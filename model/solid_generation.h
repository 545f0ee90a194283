// Solid generation: turns the building elements of the floors up to the
// current one into the closed meshes of Document.solids (which owns them),
// with their element ids, colours, transparency and textures, openings cut
// from their walls; and sections the whole solid list at the current
// elevation. The 3-D view, the ray tracer and the solid exports read only
// those solids.
#pragma once

#include <cstddef>
#include <cstdint>

// The element cache and the edit's splice, and the cut at the elevation, are
// declared in their own headers; callers of the whole build get them here.
#include "model/elevation_cut.h"
#include "model/solid_cache.h"

struct Camera;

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

// The regeneration of the building solids after a model change (update flag
// 2 of the view refresh): frees every solid of Document.solids whose element
// id is neither 0 nor -1 and calls vlBuildSolids. The caller cuts afterwards.
void vlRegenerateBuildingSolids();

// Makes the camera current and rebuilds the 3-D model for it: the generated
// lines and the building solids are freed and made again; the script's
// solids and imported 3DS solids stay. Then the cut at the elevation.
void vlSetCurrentCamera(Camera *camera);

// The name of the attribute field whose value is an element's procedure:
// interface text 745 ("Procedure") in the current language, as UTF-8 into
// OUT `out` of `size` bytes, cut before a character that does not fit.
void vlProcedureFieldName(char *out, size_t size);

