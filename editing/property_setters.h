// The property setters and the change actions that the property grid fires:
// each takes a value the grid wrote into a prototype (or made current) and
// gives it, in one undoable transaction, to every selected element whose value
// differs. Tools (vlPerformAction slots) and performers (vlTransactionHandlers
// slots) under the same numbers.
//
// Transaction layouts:
//   field setters (76-80, 96, 97): objects (old-value copy, element) pairs, the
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
// The change actions 101, 107, 108 and 121 that the grid's rows fire are
// the table actions of editing/table_actions.h.

void vlPerformOpeningApron(Transaction *t);
void vlPerformOpeningHeight(Transaction *t);
void vlPerformOpeningAngle(Transaction *t);
void vlPerformOpeningStyle(Transaction *t);
void vlPerformOpeningHinge(Transaction *t);
void vlPerformWallHeight(Transaction *t);
void vlPerformWallInclination(Transaction *t);
