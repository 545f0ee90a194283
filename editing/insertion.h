// The insertion tools of the load-bearing structure in the plan: walls (action
// 30), beams (6), posts (8), slabs (23) and openings in walls (16), with the
// performers of their transactions. Each tool commits at the press (the post
// at the release) and reshapes its element in place while the pointer drags.
// A transaction of these types holds the one new element in `objects`; while
// it is undone it owns the element.
#pragma once

struct Transaction;
struct ObjectHeader;

// Handlers of vlPerformAction: all input from the document (phase, pointer,
// start point, picked element, view kind, connected flag).
int vlWallTool();
int vlBeamTool();
int vlColumnTool();
int vlSlabTool();
int vlOpeningTool();

// Performers of vlTransactionHandlers (types 30, 6, 8, 23, 16): link and join
// the element when the transaction is done, unlink and detach it when undone;
// then the done or undone text and the refresh of the views. When memory runs
// out while linking or joining, the element is left in no list and no
// junction, the tool's failure text is shown (220 wall, 263 beam, 274 post,
// 310 slab, 233 opening) and the done flag is flipped back.
void vlPerformWallInsertion(Transaction *transaction);
void vlPerformBeamInsertion(Transaction *transaction);
void vlPerformColumnInsertion(Transaction *transaction);
void vlPerformSlabInsertion(Transaction *transaction);
void vlPerformOpeningInsertion(Transaction *transaction);

// The element that an insertion tool is drawing (between its press and its
// release); null when no tool is drawing.
ObjectHeader *vlElementUnderConstruction();
