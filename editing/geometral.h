// The redo and undo tools (actions 2, 3), the geometral tool (4), the vertex
// tool (28), the boolean tool (36) with its performer, and the origin tool
// (37).
#pragma once

struct Coordinate;
struct Transaction;

// On release: vlRedo, vlUndo.
int vlRedoTool();
int vlUndoTool();
// On release: reads "user kind new previous" from vlDefaultSelectQuery and
// commits a geometral transaction (type 4); text 57.
int vlGeometralTool();
// Inserts a vertex on the path or slab edge under the pointer at the press
// (type 28) and moves it with the drag, keeping a slab outline
// counter-clockwise. Hands back to Document.returnAction (19 path, 23 slab)
// when the pointer leaves such an edge.
int vlVertexTool();
// The vertex the vertex tool is moving (between its press and release).
Coordinate *vlVertexUnderConstruction();
// Combines the selected slab with the pressed slab by the region boolean of
// vlDefaultBoolean (0 intersection, 1 subtraction, 2 union, 3 exclusion): the
// operands leave the model and a copy of the selected slab per result region
// comes in (type 36).
int vlBooleanTool();
// 36: done, the operands (objects) leave every list a slab belongs to and the
// results (values) join them; undone, the reverse. Texts 101 / 102.
void vlPerformBoolean(Transaction *transaction);
// On release: the current user's origin becomes the press point; a drag sets
// the origin rubber line's length and angle. Not undoable.
int vlOriginTool();
