// Openings: doors and windows set into a host wall between two positions
// along the wall's axis, with a sill height, a height, a frame width, an arch
// style and two constructions (frame and glazing); their areas and their
// thermal transmittance. The host wall owns its openings (Wall.openings,
// vlFreeOpening).
#pragma once

#include <cstdint>

#include "model/object.h"

// Arch styles, also the index of the opening makers of solid generation.
enum OpeningStyle : int32_t {
  vlOpeningRectangular = 0,
  vlOpeningElliptical = 1,  // the ellipse inscribed in the width x height rectangle
  vlOpeningArched = 2,      // a disc of radius width / 2 cut by the width x height box
};

// Type code vlTypeOpening. Task, both composites and the host wall come from
// OpeningObject. The width is end - start.
struct Opening : OpeningObject {
  double start = 0;         // one side, metres along the wall's axis from its start point
  double end = 0;           // the other side
  double frameWidth = 0.1;  // metres
  double apron = 1.1;       // sill height above the floor, metres
  double height = 0.9;      // metres
  double angle = 0;         // opening angle of the leaf
  double spare[3] = {0, 0, 0};  // copied and stored with the opening
  int32_t hinge = 0;        // hinge side
  int32_t style = 0;        // OpeningStyle
};

// An unregistered opening with its attribute list and the defaults of
// vlInitOpening; null when allocation fails.
Opening *vlNewOpening();
// Not selected; no group, task, composites or wall; start and end 0, frame
// 0.1, apron 1.1, height 0.9, angle and spares 0, hinge 0, style 0.
void vlInitOpening(Opening *opening);
// Frees the attribute list, gives the id back and releases the opening. It
// does not unlink. Null is ignored. Free function of Wall.openings.
void vlFreeOpening(void *opening);
// A registered copy: same group, attribute copies, task, both composites,
// host wall, every double, hinge and style. Not linked (vlCopyWall points the
// copy at the new wall). Null when allocation fails (nothing is registered).
Opening *vlCopyOpening(const Opening *source);
// Appends the opening to its group's records, its task's elements, its frame
// composite's users, its glazing composite's users and its wall's openings,
// in that order (each when present).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkOpening(Opening *opening);
// Removes the opening from the same lists.
void vlUnlinkOpening(Opening *opening);

// Areas, square metres, of the opening's outline for width w = end - start
// and height h: style 0 w h, style 1 pi w h / 4, style 2 the arch (a
// rectangle w x (h - w/2) under a half disc of radius w/2 when w/2 < h, else
// the segment of rise h of the circle of radius w/2). The glazed area is the
// same shape for w - 2f and h - 2f (f the frame width). A negative width
// (start after end), height or frame width, and a frame wider than half the
// opening, count as 0 in their factor, so no area is ever negative. Any other
// style gives 0.
double vlOpeningArea(const Opening *opening);
double vlOpeningGlazedArea(const Opening *opening);
// Area minus glazed area.
double vlOpeningFrameArea(const Opening *opening);
// Thermal transmittance of the whole opening for the heat-flow direction:
// (U glazing x glazed area + U frame x frame area) / area with the U values of
// the two composites; 0 when the area is not positive.
double vlOpeningUValue(const Opening *opening, int direction);
