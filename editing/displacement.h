// The displacement tool (action 38) moves the selected elements with the
// pointer and records the total move at the release; the duplication tool
// (39) links copies of the selection at the press and then moves the copies.
// Both move what vlCollectSelection gathers for the current view kind.
#pragma once

#include <cstdint>

struct List;
struct Transaction;
struct Vector;

int vlDisplaceTool();
int vlDuplicateTool();

// 1 while the displacement, duplication, rotation, symmetry or expansion tool
// is between its press and its release (the current action's, with a press
// or drag as the last phase): undo and redo then wait, so that nothing the
// tool holds leaves the model under it.
int vlModificationInProgress();

// Moves one element by d, its kind's way: floors change level by d.z, every
// other kind moves by the x and y of d (walls and beams are re-joined at
// their new ends, openings slide along their wall by the part of d along it,
// anchors, dependencies and spaces stay). A floor is not re-sorted here.
void vlMoveElement(void *element, const Vector *d);

// After a floor's level changed: it goes back into Document.floors at its
// level's position, the floor branch of the browser is refilled and the
// solids made from elements are dropped for the views to regenerate.
void vlResortFloor(void *floor);

// A registered, unlinked copy of the element by its kind's Copy (a wall with
// its openings, a floor with its elements); null for anchors, dependencies,
// spaces and views, and when memory ran out.
void *vlCopyElement(void *element);

// A transaction of `type` whose objects are copies (vlCopyElement) of the
// sources, in their order, committed (done, the copies linked); a source
// that is not copied leaves `sources`, so that copies and sources stay one to
// one. Null when memory ran out or the commit failed (nothing is then left
// in the history).
Transaction *vlCommitCopies(List *sources, int32_t type);

// Links (done) or unlinks (undone) every copy of objects, with the current
// camera, elevation and floor moved off an unlinked copy. On failure every
// copy is as before, the done flag is flipped back and 0 is returned.
int vlLinkCopies(Transaction *transaction);

// 38: objects the moved elements, values 0 the total move (a Vector).
// Done moves them by it, undone by its opposite. Texts 75 / 76.
void vlPerformDisplacement(Transaction *transaction);
// 39: objects the copies. Done links them, undone unlinks them, where the drag
// left them. Texts 108 / 109.
void vlPerformDuplication(Transaction *transaction);
