// Transactions as the document holds them: the Transaction record, its
// creation and freeing (which knows what each kind of transaction owns), the
// two positions of the history (newest done, oldest undone) and the modified
// rule. Document.transactions owns its transactions (vlFreeTransaction).
// Pushing, undoing, redoing and the performer table live with the editing
// engine (editing/transaction.h); these are here because the document's reset,
// teardown and writer need them too.
#pragma once

#include <cstdint>

struct List;

// One undoable edit. `type` is the action number of the tool that made it and
// indexes the performer table; `done` is 1 while the edit is applied.
struct Transaction {
  List *objects;  // elements or old values, compare by address, no free function
  List *values;   // new values or extra data, neither compare nor free function
  int32_t type;
  int32_t done;
};

// A new transaction: type 0, done 0, both lists empty. Null when memory is
// exhausted (nothing is left allocated).
Transaction *vlNewTransaction();

// Frees what the transaction owns in its type and state (an inserted element
// while undone, deleted elements while done, old-value copies always, ...),
// then both lists (their nodes only), then the record. If the transaction was
// the document's saved one, the saved mark is set to a value that no live
// transaction can take, so a later record at the same address never reads as
// saved. Null is ignored. Free function of Document.transactions.
void vlFreeTransaction(void *transaction);

// The newest transaction whose done flag is set; null when none is (also for
// an empty list or no document).
Transaction *vlLastDoneTransaction();
// The oldest transaction whose done flag is clear; null when none is.
Transaction *vlFirstUndoneTransaction();

// 1 when the document differs from its last save: Document.savedTransaction
// is not the newest done transaction. A fresh or reset document is not
// modified. 0 without a document.
int vlDocumentModified();
// Makes the document read as modified until its next save or open, whatever
// the history does (a change made outside the history, such as a merge).
// Nothing without a document.
void vlMarkDocumentModified();

// The history position is kept as a cursor (the node of the newest done
// transaction), so finding it does not walk the list. Every change of a done
// flag or of the list's tail goes through vlPushTransaction, vlUndo, vlRedo
// (editing/transaction.h) or the list's clearing; the cursor is checked before
// each use and found again from the tail when the list was changed another way.
// Transactions must leave the list only through vlFreeTransaction (the list's
// free function) or after it.
struct ListNode;
// The node of the newest done transaction; null when none is done.
ListNode *vlLastDoneNode();
// The node of the oldest undone transaction; null when none is undone.
ListNode *vlFirstUndoneNode();
// Records that the transaction of `node` (a node of Document.transactions, or
// null for none) is now the newest done one; the caller has set the flags.
void vlSetTransactionCursor(ListNode *node);
