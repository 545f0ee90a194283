// The transaction road of the editing engine: pushing a transaction (which
// drops the undone tail), undo and redo, the table of performers indexed by
// transaction type, and the routines that several performers share. The
// Transaction record and what it owns are in model/transaction.h.
//
// Committing an edit, the same in every tool, page and primitive:
//   Transaction *t = vlNewTransaction();  t->type = <action>;  fill t->objects / t->values;
//   vlPushTransaction(t);  vlRedo();
// A performer reads the done flag to know its direction: 1 apply, 0 reverse.
// A performer that cannot do it (memory ran out while linking) leaves the
// model exactly as it was, shows its failure text and flips the done flag
// back; the road then puts the history position back as well.
#pragma once

#include <cstdint>

#include "model/transaction.h"

struct Floor;
struct Composite;

// Number of actions, of performer slots and of tool handlers.
inline constexpr int vlActionCount = 143;

typedef void (*TransactionHandler)(Transaction *transaction);
// Indexed by Transaction.type; a null entry is a type no transaction is made of.
extern const TransactionHandler vlTransactionHandlers[vlActionCount];

// Frees every undone transaction at the tail of Document.transactions, then
// appends the transaction (a done one, pushed by the tools that edit live,
// becomes the newest done). Returns 1, or 0 when the node cannot be allocated:
// the transaction is then freed and the history is as the drop left it.
// Null is refused (0).
int vlPushTransaction(Transaction *transaction);

// Re-applies the oldest undone transaction: done flag 1, then its performer.
// With none, shows text 56 ("Warning! No more transaction to redo"). Refused
// while a tool is between press and release (vlGestureInProgress): the element
// being drawn is not taken from under it. Returns 1 when a transaction was
// applied; 0 also when its performer refused (it stays the oldest undone).
int vlRedo();
// Reverses the newest done transaction: done flag 0, then its performer. With
// none, shows text 52 ("Warning! No more transaction to undo"). Refused during
// a gesture like vlRedo. Returns 1 when a transaction was reversed; 0 also
// when its performer refused (it stays the newest done).
int vlUndo();

// Push and apply in one step, the commit of the tools: the transaction joins
// the history after the newest done one, its performer applies it (also
// during the tool's own gesture) and only then is the undone tail dropped, as
// vlPushTransaction drops it. Returns 1 when it was applied; 0 for a null
// transaction, a node that cannot be allocated or a performer that refused:
// the transaction is then freed and the history is as it was.
int vlCommitTransaction(Transaction *transaction);

// 1 while a drawing tool holds an element under construction (between its
// press and its release).
int vlGestureInProgress();

// Shared by the performers of deletion and duplication, which take a whole
// floor out of the model and put it back. Mode 1 appends, any other mode
// removes. Each returns 1, or 0 when an append could not be allocated: what
// that call appended is then removed again, so the lists are as they were.
// The floor's beams, columns, paths, rasters, signs, slabs, dimensions, texts
// and walls, the anchors of its rasters and the openings of its walls, in
// their groups' records (the lists each kind's Link fills).
int vlLinkFloorGroupRecords(Floor *floor, int mode);
// The floor's beams, columns, paths, signs, slabs, texts and walls and the
// openings of its walls, in their tasks' elements.
int vlLinkFloorTaskElements(Floor *floor, int mode);
// The floor's beams, posts, slabs and walls in their composites' users; each
// opening of each wall in the users of its frame and of its glazing composite.
int vlLinkFloorCompositeUsers(Floor *floor, int mode);
// After a composite's layers changed: each wall among its users is detached,
// placed again on its own end points and joined again, each beam likewise,
// so their outlines follow the new thickness.
void vlRefitCompositeUsers(Composite *composite);
// One wall or beam placed again on its own end points after its construction
// changed (detached, placed, joined again); any other element is left alone.
void vlRefitElement(void *element);
