// The cut of Document.solids at the current elevation, and the whole
// meshes kept behind the cut solids (model/elevation_cut.cpp).
#pragma once

struct Solid;

// Sections every solid of Document.solids by the plane of the current
// elevation, keeping the side the elevation looks at; nothing without a
// current elevation. Solids that cannot be made again from the model (those
// of the script, element id 0, and those read from 3DS files, id -1) keep
// their uncut mesh aside, so that the next cut, at whatever elevation,
// starts from the whole solid again.
void vlCutSolidsAtElevation();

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
