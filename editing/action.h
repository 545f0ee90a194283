// The pointer-event dispatcher and the action table. The interface stores an
// action number in Document.currentAction and calls vlPointerEvent with a
// window point and a phase; the dispatcher un-projects the point for the
// current view kind, lets that view's picker snap it, records press and drag
// in the document and calls the handler of the action. The same number is the
// type of the transactions the handler commits.
#pragma once

#include <cstdint>

#include "editing/transaction.h"

// Phases of a pointer event.
enum PointerPhase : int32_t {
  vlPhasePress = 0,
  vlPhaseDrag = 1,
  vlPhaseRelease = 2,
  vlPhaseHover = 3,
};

// A tool handler: no argument, all input from the document.
typedef int (*ActionHandler)();
// Indexed by Document.currentAction; entry 0 is never called. Actions whose
// tools are not built yet hold a handler that does nothing.
extern const ActionHandler vlPerformAction[vlActionCount];

// Handles one pointer event: x and y are window pixels with y counted up from
// the bottom of the view, phase is a PointerPhase. Actions above 55 get the
// raw window point in Document.pointer; the others the un-projected, picked
// and snapped model point, with the press point in Document.startPoint (the
// press also zeroes Document.drag) and the drag vector in Document.drag.
// After a release Document.phase reads 3. Returns the handler's result; 0
// when the current action is not a slot of the table or the phase is unknown.
int vlPointerEvent(int x, int y, int phase);

// Actions 1, 11, 14, 18, 20, 27, 31-35, 56, 73 and 74: clears the status field
// (text 1091) in every phase.
int vlNoTool();
