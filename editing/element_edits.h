// Performers shared by the tools and the script primitives (and the
// collaboration relay's commands, which are script text): insertion of signs,
// paths, lamps, floors, elevations, cameras and dimensions, vertex insertion
// and removal and the geometral edit (the deletion's is in deletion.h). Each
// applies its transaction when done and reverses it when undone, shows its
// done or undone text and refreshes the views. Registered in
// vlTransactionHandlers under their types.
#pragma once

#include <cstdint>
#include <vector>

#include "model/object.h"

struct Transaction;

// The element kinds a deletion (type 45) takes out of the model: every
// placed kind but the legend.
inline constexpr int32_t vlRemovableTypes = 0xfffff & ~vlTypeLegend;

// 1 when the element is part of the model, not merely registered: a wall,
// beam, post, slab, path, sign, text or dimension in its floor's list with
// the floor in Document.floors; an opening in its wall's openings with the
// wall in the model; a lamp, camera, elevation or floor in the document's
// list. An element removed by a done deletion or inserted by an undone
// transaction keeps its id but is owned by that transaction: 0. Also 0 for
// any other type and for null.
int vlIsElementInModel(const ObjectHeader *element);
// Keeps, in their order, the elements that vlIsElementInModel would find in
// the model, checking them all in time proportional to their number and the
// lists that hold them (not their product).
void vlKeepElementsInModel(std::vector<ObjectHeader *> *elements);

void vlPerformSignInsertion(Transaction *transaction);       // 22
void vlPerformPathInsertion(Transaction *transaction);       // 19
void vlPerformLightInsertion(Transaction *transaction);      // 15
void vlPerformFloorInsertion(Transaction *transaction);      // 13: values the previous current floor
void vlPerformElevationInsertion(Transaction *transaction);  // 12: values the previous elevation
void vlPerformCameraInsertion(Transaction *transaction);     // 7: values the previous camera
void vlPerformDimensionInsertion(Transaction *transaction);  // 10
// 28: objects the path or slab; values the 0-based index (int) and the new
// Coordinate, inserted before that index of the path's polyline or the slab's
// outer boundary; a slab outline that comes out clockwise is turned round.
// values 2 (made on the first apply when missing) records whether the outline
// stands reversed because of this insertion, so that undo turns it back
// before taking the vertex out and the outline regains its exact order.
void vlPerformVertexInsertion(Transaction *transaction);
// The reversal record of a vertex insertion (see above); the vertex tool sets
// it when its drag turns the outline round. Null when memory runs out.
int32_t *vlVertexReversal(Transaction *transaction);
// 46: objects the path or slab; values the index (int) and the Coordinate at
// it; a slab outline that comes out clockwise is turned round, recorded in
// values 2 as for an insertion.
void vlPerformVertexRemoval(Transaction *transaction);
// 4: objects the user index and the kind (4 camera, 64 elevation, 128 floor),
// values the new and the previous id (all ints). While the document is
// connected, gives the user that element as its current one (the previous one
// when undone), and switches the document's own when the user is the local one.
void vlPerformGeometral(Transaction *transaction);
