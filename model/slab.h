// Slabs: horizontal elements of a floor bounded by a region (the outer
// boundary and holes), with a construction, a height, a load influence and
// drawing attributes; their areas, perimeters, weights and volumes. On zoning
// floors slabs act as zones. The floor owns its slabs (Floor.slabs,
// vlFreeSlab); a slab owns its region.
#pragma once

#include <cstdint>

#include "model/object.h"

struct Region;

// Interface texts that say why a slab outline was refused (the rule is
// kwMendOutline's, the same for every way an outline comes in).
enum : int {
  vlTextOutlineEditRefused = 1200,  // "Warning! An outline may not cross or touch itself, ...: the edit is not made"
  vlTextOutlineCrossing = 1202,     // "Warning! An outline that crosses or touches itself is refused:"
  vlTextOutlineArcsCross = 1203,    // "Warning! An outline whose smoothed arcs cross is refused (...):"
  vlTextCrossingOutlines = 1204,    // "outlines that cross or touch themselves left out: %d"
  vlTextArcOutlines = 1205,         // "outlines whose smoothed arcs cross left out: %d"
};

// Type code vlTypeSlab. Task, floor and composite come from ConstructedObject.
struct Slab : ConstructedObject {
  Region *region = nullptr;  // first polyline the outer boundary, the others holes; all closed; owned
  double height = 0;         // above the floor's level, metres
  double influence = 0;      // load per square metre the slab brings to its beams
  double inclination = 0;    // used by solid generation
  int32_t fillColour = 8;    // palette index of the fill
  int32_t lineColour = 1;    // palette index of the outline
  int32_t lineWidth = 1;
  int32_t smoothing = 1;     // 1 as drawn; n > 1 closed splines of n steps per span
  int32_t stipple = 0;       // outline stipple pattern
};

// An unregistered slab with its attribute list, an empty region and the
// defaults of vlInitSlab; null when allocation fails (nothing is left).
Slab *vlNewSlab();
// Not selected; no group, task, floor or composite; height, influence and
// inclination 0; fill colour 8, line colour 1, line width 1, smoothing 1,
// stipple 0. The region is left as it is.
void vlInitSlab(Slab *slab);
// Frees the attribute list and the region with its polylines, gives the id
// back and releases the slab. It does not unlink. Null is ignored. Free
// function of Floor.slabs.
void vlFreeSlab(void *slab);
// A registered copy: same group, attribute copies, task, floor, composite,
// every number, and a new region holding a new closed polyline (new
// coordinates at the same positions) for every polyline of the source, in
// order. Not linked. Null when allocation fails (nothing is left registered).
Slab *vlCopySlab(const Slab *source);
// Appends the slab to its group's records, its task's elements, its floor's
// slabs and its composite's users, in that order (each when present).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkSlab(Slab *slab);
// Removes the slab from the same lists.
void vlUnlinkSlab(Slab *slab);

// Quantities. "Measured region": the region as it is when the smoothing is 1
// or less, else the region whose polylines of more than two vertices are
// replaced by closed splines of that many steps per span (made for the
// measurement and freed after it). Square metres and metres.

// Signed area of the outer boundary minus the signed areas of the holes.
double vlSlabArea(const Slab *slab);
// Signed area of the measured outer boundary alone (holes not deducted).
double vlSlabOutlineArea(const Slab *slab);
// Length of every polyline of the measured region.
double vlSlabPerimeter(const Slab *slab);
// Length of the measured outer boundary.
double vlSlabOutlinePerimeter(const Slab *slab);
// vlSlabArea x the weight of the composite (0 without a composite or layers).
double vlSlabWeight(const Slab *slab);
// vlSlabArea x Slab.influence.
double vlSlabLoad(const Slab *slab);
// vlSlabArea (vlSlabOutlineArea) x the thickness of the composite (0 without
// a composite or layers).
double vlSlabVolume(const Slab *slab);
double vlSlabOutlineVolume(const Slab *slab);

// 1 when the outer boundary has exactly four vertices, its diagonal from
// vertex 0 to vertex 2 is longer than 1e-10 and differs from the diagonal
// from vertex 1 to vertex 3 by less than 1e-10; else 0 (also without a region
// or polylines). The beam analysis uses it.
int vlSlabIsRectangle(const Slab *slab);
