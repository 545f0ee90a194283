// The transaction road: push drops the undone tail (and what it owns), undo
// and redo walk the history with their warnings at the ends, the modified
// rule with a saved mark that never dangles, and the shared floor-wide links.
#include "editing_fixture.h"

#include "model/task.h"
#include "model/composite.h"
#include "model/group.h"
#include "model/object.h"
#include "model/transaction.h"
#include "model/wall.h"

namespace {

class TransactionTest : public EditingTest {
 protected:
  // A transaction of a type without performer: only its done flag moves.
  Transaction *plain() {
    Transaction *t = vlNewTransaction();
    EXPECT_NE(t, nullptr);
    return t;
  }
  void commitPlain() {
    Transaction *t = plain();
    ASSERT_EQ(vlPushTransaction(t), 1);
    ASSERT_EQ(vlRedo(), 1);
  }
};

TEST_F(TransactionTest, NewTransactionIsEmptyAndUndone) {
  Transaction *t = vlNewTransaction();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type, 0);
  EXPECT_EQ(t->done, 0);
  EXPECT_EQ(t->objects->count, 0u);
  EXPECT_EQ(t->values->count, 0u);
  EXPECT_EQ(t->objects->compare, mmCompareAddresses);
  vlFreeTransaction(t);
  mmFailAllocation(1);
  EXPECT_EQ(vlNewTransaction(), nullptr);
  mmFailAllocation(2);
  EXPECT_EQ(vlNewTransaction(), nullptr);
  mmFailAllocation(0);
}

TEST_F(TransactionTest, EndsOfTheHistoryOnlyWarn) {
  EXPECT_EQ(vlUndo(), 0);
  EXPECT_EQ(lastStatus(), 52);
  EXPECT_EQ(vlRedo(), 0);
  EXPECT_EQ(lastStatus(), 56);
  EXPECT_EQ(doc()->transactions->count, 0u);
  EXPECT_EQ(vlLastDoneTransaction(), nullptr);
  EXPECT_EQ(vlFirstUndoneTransaction(), nullptr);
}

TEST_F(TransactionTest, PushAfterTwoUndosFreesTheUndoneTail) {
  draw(30, 1, 1, 3, 1);
  draw(30, 1, 2, 3, 2);
  draw(30, 1, 3, 3, 3);
  Wall *second = static_cast<Wall *>(mmNthItem(floor()->walls, 1));
  int32_t secondId = second->id;
  vlUndo();
  vlUndo();
  EXPECT_EQ(vlObjectById(secondId), second);  // held by its undone transaction
  draw(30, 5, 5, 7, 5);
  EXPECT_EQ(doc()->transactions->count, 2u);
  // The dropped insertions freed their walls: the ids were given back and
  // the new wall took the lowest free one.
  EXPECT_EQ(floor()->walls->count, 2u);
  EXPECT_EQ(vlRedo(), 0);
  EXPECT_EQ(lastStatus(), 56);
  expectSound();
}

TEST_F(TransactionTest, UndoAndRedoWalkTheHistoryInOrder) {
  for (int i = 0; i < 5; i++) commitPlain();
  List *list = doc()->transactions;
  for (int undone = 1; undone <= 5; undone++) {
    ASSERT_EQ(vlUndo(), 1);
    EXPECT_EQ(vlLastDoneTransaction(), undone < 5 ? mmNthItem(list, 5 - undone - 1) : nullptr);
    EXPECT_EQ(vlFirstUndoneTransaction(), mmNthItem(list, 5 - undone));
  }
  for (int done = 1; done <= 5; done++) {
    ASSERT_EQ(vlRedo(), 1);
    EXPECT_EQ(vlLastDoneTransaction(), mmNthItem(list, done - 1));
  }
  EXPECT_EQ(vlFirstUndoneTransaction(), nullptr);
}

// The history position is found again when the flags were changed behind
// the road's back (a reader or a test setting them by hand).
TEST_F(TransactionTest, PositionsFollowFlagsSetByHand) {
  for (int i = 0; i < 3; i++) commitPlain();
  List *list = doc()->transactions;
  static_cast<Transaction *>(mmNthItem(list, 2))->done = 0;
  static_cast<Transaction *>(mmNthItem(list, 1))->done = 0;
  EXPECT_EQ(vlLastDoneTransaction(), mmNthItem(list, 0));
  EXPECT_EQ(vlFirstUndoneTransaction(), mmNthItem(list, 1));
}

// A transaction pushed already done (the tools that edit live) becomes the
// newest done one without its performer being called.
TEST_F(TransactionTest, PushingADoneTransactionMakesItTheNewestDone) {
  Transaction *t = plain();
  t->type = 30;  // a wall insertion with no wall: its performer must not run
  t->done = 1;
  ASSERT_EQ(vlPushTransaction(t), 1);
  EXPECT_EQ(vlLastDoneTransaction(), t);
  EXPECT_TRUE(bridge().statuses.empty());
}

TEST_F(TransactionTest, ModifiedFollowsTheSavedTransaction) {
  EXPECT_EQ(vlDocumentModified(), 0);
  commitPlain();
  EXPECT_EQ(vlDocumentModified(), 1);
  doc()->savedTransaction = vlLastDoneTransaction();  // as a save does
  EXPECT_EQ(vlDocumentModified(), 0);
  vlUndo();
  EXPECT_EQ(vlDocumentModified(), 1);
  vlRedo();
  EXPECT_EQ(vlDocumentModified(), 0);
}

// The saved mark must not dangle: once its transaction is dropped by a push,
// no later transaction (even one allocated at the same address) and no
// empty history reads as saved.
TEST_F(TransactionTest, SavedMarkDoesNotOutliveItsTransaction) {
  commitPlain();
  commitPlain();
  Transaction *saved = vlLastDoneTransaction();
  doc()->savedTransaction = saved;
  vlUndo();
  commitPlain();  // drops the saved transaction
  EXPECT_NE(doc()->savedTransaction, nullptr);
  EXPECT_EQ(vlDocumentModified(), 1);
  for (int i = 0; i < 4; i++) commitPlain();  // new records, perhaps at the old address
  EXPECT_EQ(vlDocumentModified(), 1);
  while (vlUndo()) EXPECT_EQ(vlDocumentModified(), 1);
  EXPECT_EQ(vlLastDoneTransaction(), nullptr);
  EXPECT_EQ(vlDocumentModified(), 1);  // the saved state cannot be reached any more
}

TEST_F(TransactionTest, ResetForgetsTheSavedMarkAndTheHistory) {
  commitPlain();
  doc()->savedTransaction = vlLastDoneTransaction();
  vlInitDocument();
  EXPECT_EQ(doc()->savedTransaction, nullptr);
  EXPECT_EQ(doc()->transactions->count, 0u);
  EXPECT_EQ(vlDocumentModified(), 0);
  commitPlain();
  EXPECT_EQ(vlLastDoneTransaction(), mmNthItem(doc()->transactions, 0));
}

TEST_F(TransactionTest, FailedPushFreesTheTransactionAndItsElement) {
  draw(30, 1, 1, 3, 1);
  Wall *wall = vlCopyWall(doc()->prototypes.wall);
  ASSERT_NE(wall, nullptr);
  int32_t id = wall->id;
  Transaction *t = plain();
  t->type = 30;
  mmAppendItem(t->objects, wall);
  mmFailAllocation(1);
  EXPECT_EQ(vlPushTransaction(t), 0);
  mmFailAllocation(0);
  EXPECT_EQ(vlObjectById(id), nullptr);  // freed with the transaction
  EXPECT_EQ(doc()->transactions->count, 1u);
  EXPECT_EQ(vlLastDoneTransaction(), mmNthItem(doc()->transactions, 0));
  EXPECT_EQ(vlPushTransaction(nullptr), 0);
  expectSound();
}

TEST_F(TransactionTest, PerformerDirectionComesFromTheDoneFlag) {
  draw(30, 1, 1, 3, 1);
  Transaction *t = vlLastDoneTransaction();
  bridge().statuses.clear();
  t->done = 0;
  vlTransactionHandlers[30](t);
  EXPECT_EQ(lastStatus(), 218);
  t->done = 1;
  vlTransactionHandlers[30](t);
  EXPECT_EQ(lastStatus(), 217);
  expectSound();
}

TEST_F(TransactionTest, FloorWideLinksLeaveAndReturnTogether) {
  draw(30, 1, 1, 5, 1);
  draw(16, 2, 1, 3, 1);
  draw(23, 1, 3, 4, 5);
  draw(8, 6, 6, 6, 6);
  Floor *f = floor();
  Wall *wall = static_cast<Wall *>(f->walls->first->item);
  ObjectHeader *opening = static_cast<ObjectHeader *>(wall->openings->first->item);
  ObjectHeader *slab = static_cast<ObjectHeader *>(f->slabs->first->item);
  ObjectHeader *column = static_cast<ObjectHeader *>(f->columns->first->item);
  Group *group = doc()->currentGroup;
  Task *task = doc()->currentTask;
  Composite *composite = doc()->currentComposite;

  vlLinkFloorGroupRecords(f, 0);
  vlLinkFloorTaskElements(f, 0);
  vlLinkFloorCompositeUsers(f, 0);
  for (ObjectHeader *e : {static_cast<ObjectHeader *>(wall), opening, slab, column}) {
    EXPECT_FALSE(contains(group->records, e));
    EXPECT_FALSE(contains(task->elements, e));
  }
  EXPECT_FALSE(contains(composite->users, wall));
  EXPECT_FALSE(contains(composite->users, slab));
  EXPECT_FALSE(contains(composite->users, opening));
  EXPECT_FALSE(contains(composite->users, column));  // posts are users like walls

  vlLinkFloorGroupRecords(f, 1);
  vlLinkFloorTaskElements(f, 1);
  vlLinkFloorCompositeUsers(f, 1);
  for (ObjectHeader *e : {static_cast<ObjectHeader *>(wall), opening, slab, column}) {
    EXPECT_TRUE(contains(group->records, e));
    EXPECT_TRUE(contains(task->elements, e));
  }
  EXPECT_TRUE(contains(composite->users, opening));
  EXPECT_TRUE(contains(composite->users, column));
  expectSound();
}

}  // namespace
