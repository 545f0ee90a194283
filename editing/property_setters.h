// The property setters and the change actions that the property grid fires:
// each takes a value the grid wrote into a prototype (or made current) and
// gives it, in one undoable transaction, to every selected element whose value
// differs. Tools (vlPerformAction slots) and performers (vlTransactionHandlers
// slots) under the same numbers.
//
// Transaction layouts:
//   field setters (61-69, 71, 72, 75-97): objects (old-value copy, element) pairs, the
//     copy a block of mmAllocate; values[0] the new value (mmAllocate).
//   101 group change: objects (element, old group, attribute List) triples;
//     the List is the attribute list the element does not wear at the moment.
//   107 attribute update: objects (element, attribute buffer); values[0] a
//     256-byte copy of the value the buffer does not hold at the moment.
//   108 task change: objects (element, old task) pairs; values[0] the new task.
//   121 composite change: objects (element, old composite) pairs; values[0]
//     the new composite, values[1] the selector (an integer in the pointer).
#pragma once

struct Transaction;

// Tools, phase 2 only. Each returns 1 when it committed a transaction.
int vlSetOpeningApron();       // 76
int vlSetOpeningHeight();      // 77
int vlSetOpeningAngle();       // 78
int vlSetOpeningStyle();       // 79
int vlSetOpeningHinge();       // 80
int vlSetWallHeight();         // 96
int vlSetWallInclination();    // 97
int vlSetAnchorAbscissa();     // 61: the raster of the last anchor is placed again
int vlSetAnchorOrdinate();     // 62
int vlSetBeamHeight();         // 63: the beams are placed and joined again
int vlSetCameraViewerHeight(); // 64: the cameras are placed again
int vlSetCameraTargetHeight(); // 65
int vlSetColumnLength();       // 66
int vlSetColumnHeight();       // 67
int vlSetColumnAngle();        // 68
int vlSetDimensionDistance();  // 69: the dimension lines are placed again
int vlSetFloorMajorScale();    // 71: every selected floor recorded; not while connected
int vlSetFloorMinorScale();    // 72
int vlSetLightHeight();        // 75
int vlSetSignHeight();         // 81
int vlSetSignStyle();          // 82: styles 0-15 only
int vlSetSlabHeight();         // 83
int vlSetSlabInfluence();      // 84
int vlSetSlabInclination();    // 85
int vlSetSpaceArea();          // 86
int vlSetSpaceHeight();        // 87
int vlSetSpaceName();          // 88: 256-byte text
int vlSetTaskStyle();          // 89: task types 0-9 only
int vlSetTaskPriority();       // 90
int vlSetTaskCompletion();     // 91
int vlSetTaskWeight();         // 92
int vlSetTextHeight();         // 93
int vlSetTextAngle();          // 94
int vlSetTextString();         // 95: 256-byte text
// The change actions 101, 107, 108 and 121 that the grid's rows fire are
// the table actions of editing/table_actions.h.

void vlPerformOpeningApron(Transaction *t);
void vlPerformOpeningHeight(Transaction *t);
void vlPerformOpeningAngle(Transaction *t);
void vlPerformOpeningStyle(Transaction *t);
void vlPerformOpeningHinge(Transaction *t);
void vlPerformWallHeight(Transaction *t);
void vlPerformWallInclination(Transaction *t);
void vlPerformBeamHeight(Transaction *t);
void vlPerformCameraViewerHeight(Transaction *t);
void vlPerformCameraTargetHeight(Transaction *t);
void vlPerformDimensionDistance(Transaction *t);
void vlPerformFloorMajorScale(Transaction *t);
void vlPerformFloorMinorScale(Transaction *t);
void vlPerformAnchorAbscissa(Transaction *t);
void vlPerformAnchorOrdinate(Transaction *t);
void vlPerformColumnLength(Transaction *t);
void vlPerformColumnHeight(Transaction *t);
void vlPerformColumnAngle(Transaction *t);
void vlPerformLightHeight(Transaction *t);
void vlPerformSignHeight(Transaction *t);
void vlPerformSignStyle(Transaction *t);
void vlPerformSlabHeight(Transaction *t);
void vlPerformSlabInfluence(Transaction *t);
void vlPerformSlabInclination(Transaction *t);
void vlPerformSpaceArea(Transaction *t);
void vlPerformSpaceHeight(Transaction *t);
void vlPerformSpaceRename(Transaction *t);
void vlPerformTaskStyle(Transaction *t);
void vlPerformTaskPriority(Transaction *t);
void vlPerformTaskCompletion(Transaction *t);
void vlPerformTaskWeight(Transaction *t);
void vlPerformTextHeight(Transaction *t);
void vlPerformTextAngle(Transaction *t);
void vlPerformTextRename(Transaction *t);
