// Picking and snapping in the views other than the plan: each takes the
// pointer (usually &Document.pointer), writes Document.picked, hitKind and
// hitIndex (hit kinds as in the plan: -1 nothing, 0 vertex or cell, 1 inside,
// 2 edge, 5 snapped) and may move the pointer in place.
#pragma once

struct Vector;

// Elevation view: the floor whose level is nearest within the tolerance
// (the pointer's z takes the level), else every coordinate snapped to
// Document.snapStep through the current user's origin.
void vlPickElevation(Vector *pointer);
// Schedule: task bars and their ends, then dependency links; unless a link
// is picked x and y are rounded to Document.sheetSnapStep.
void vlPickSchedule(Vector *pointer);
// Criteria chart: a space's label box (hit kind 1) or one of its relation
// cells (hit kind 0, hit index the cell); nothing gives hit kind 5.
void vlPickCriteria(Vector *pointer);
// Presentation page (pointer already in page coordinates): the latest view
// whose rectangle holds the pointer, its sides and corners; else the pointer
// rounded to Document.sheetSnapStep. Draws the snap marker.
void vlPickPresentation(Vector *pointer);
