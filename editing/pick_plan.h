// Plan picking and snapping: finds the element of the current floor (or the
// document's cameras, elevations and lamps) under the pointer in the plan
// view and moves the pointer onto what it hit.
//
// Results in the document: Document.picked (the element or none),
// Document.hitKind (-1 nothing, 0 a vertex or point element, 1 inside an
// area, 2 on an edge, 3 at the crossing of two edges, 5 snapped to the grid)
// and Document.hitIndex (vertex or edge index, -1 at the start of every pick).
#pragma once

struct Vector;

// Picks at `pointer` (a model point of the plan, z 0), usually
// &Document.pointer, and moves it in place to the snapped position. The
// tolerance is Document.pickTolerance on the screen: divided by the x scale of
// the plan view matrix. Nothing without a document.
void vlPickPlan(Vector *pointer);
