// The deletion tools of the action table: the delete tool (action 45) and the
// delete-vertex tool (46), which hand the pointer to each other while it
// hovers: the vertex tool exactly while the pointer rests on a vertex of a
// path, or of a slab outline without holes, that has more than two points.
#pragma once

#include <cstdint>

struct List;
struct Transaction;

// On release deletes every selected element (the dependencies of selected
// tasks with them) in one transaction of type 45, leaving out the current
// task, floor, elevation and camera, the first lamp, the root task and the
// root space with their texts (140 to 146).
int vlDeleteTool();
// On release removes the pressed vertex of a path or slab outline (type 46),
// then hands back to the delete tool.
int vlDeleteVertexTool();

struct ObjectHeader;
// True when removing the corner at `index` of a slab's outline is refused:
// the outline would keep fewer than three corners, or be worse than it was by
// the rule every entry keeps outlines by (vlOutlineFault: a corner left on
// the corner beside it, sides that cross or touch, or an outline that had an
// area left without one).
// Always false for other elements and for an index past the end. The
// delete-vertex tool and the vertex-removal primitive both ask it.
bool vlCornerRemovalRefused(const ObjectHeader *element, uint32_t index);

// Takes out of `gathered` (and unselects) the items a deletion never removes,
// showing each one's text; sets *anyRefused when one was there.
void vlDeletionRefusals(List *gathered, bool *anyRefused);

// After a floor left, came back or changed level: drops the solids made from
// elements (those read from a 3-D file stay) and refills the floor branch of
// the browser, so that the views regenerate the building.
void vlRefreshFloorSolids();

// One element out of every list of the model, or back into them, as the
// deletion performer does it (a wall with its openings, a floor with what
// stands on it, a raster with its anchors). Each returns 1, or 0 when memory
// ran out: the element is then as it was.
int vlTakeElementOut(void *element);
int vlPutElementBack(void *element);

// 45: objects the deleted elements in the order of vlCollectSelectedOfTypes
// (owners before their members). Done: each leaves every list of the model,
// last first; undone: each comes back, first first. Every kind that stands in
// the model: anchors, beams, cameras, posts, dependencies, dimensions,
// elevations, floors (with what stands on them), lamps, openings, paths,
// rasters (with their anchors), signs, slabs, spaces, tasks (their elements,
// assignments and subtasks move to the root task and the parent), texts,
// views, walls (with their openings). Texts 138 / 139.
void vlPerformDeletion(Transaction *transaction);
