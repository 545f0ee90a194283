// Collaborative mode: while connected, the shared edits leave as the
// journal's commands and nothing is applied locally; the other tools do not
// edit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editing/journal.h"
#include "geometry/list.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/user.h"
#include "model/wall.h"
#include "tests/editing/editing_fixture.h"

namespace {

class Journal : public EditingTest {
 protected:
  // Draws a wall from (10, y) to (20, y) and returns the newest entry of the floor's list. Call it
  // before setting connected: a connected draw adds no wall, so the last entry would be missing or
  // an older wall.
  Wall *wallAt(double y) {
    draw(30, 10, y, 20, y);
    return static_cast<Wall *>(floor()->walls->last->item);
  }
  // Gives an empty string when nothing has been sent, so a comparison fails cleanly instead of
  // reading the back of an empty list.
  std::wstring lastCommand() const {
    return bridge().remoteCommands.empty() ? L"" : bridge().remoteCommands.back();
  }
};

TEST_F(Journal, CommandTexts) {
  EXPECT_EQ(vlRedoCommand(), L"(إعادة)");
  EXPECT_EQ(vlUndoCommand(), L"(إلغاء)");
  EXPECT_EQ(vlGeometralCommand(1, 128, 12, 3), L"(هندسي 1 128 12 3)");
  EXPECT_EQ(vlVertexRemovalCommand(7, 2), L"(حذف_مقبض 7 2)");
  // With no selection the command is the bare word, with no ids after it.
  EXPECT_EQ(vlDeletionCommand(nullptr), L"(حذف)");
}

TEST_F(Journal, UndoAndRedoSendTheirCommandAndChangeNothing) {
  wallAt(5);
  // Counted after the wall is drawn, so a local undo would have a wall to take away.
  const uint32_t transactions = doc()->transactions->count;
  doc()->connected = 1;
  // Action 3 is undo and 2 is redo.
  for (int action : {3, 2}) {
    doc()->currentAction = action;
    vlPointerEvent(0, 0, vlPhaseRelease);
    EXPECT_EQ(lastCommand(), action == 3 ? L"(إلغاء)" : L"(إعادة)");
  }
  EXPECT_EQ(doc()->transactions->count, transactions);
  EXPECT_EQ(floor()->walls->count, 1u);
  EXPECT_EQ(vlDocumentModified(), 1);
}

TEST_F(Journal, DeletionSendsTheIdsAndKeepsEveryonesCurrentItems) {
  Wall *a = wallAt(5), *b = wallAt(9);
  doc()->connected = 1;
  a->selected = b->selected = 1;
  doc()->currentAction = 45;
  vlPointerEvent(0, 0, vlPhaseRelease);
  const std::wstring expected = L"(حذف " + std::to_wstring(a->id) + L" " + std::to_wstring(b->id) + L")";
  EXPECT_EQ(lastCommand(), expected);
  EXPECT_EQ(floor()->walls->count, 2u);  // applied only when the relay sends it back

  // A selection holding only a participant's current floor sends nothing.
  bridge().remoteCommands.clear();
  // The walls are still on the floor and selected, since the deletion was only sent; they must be
  // cleared to leave the upper floor alone in the selection.
  a->selected = b->selected = 0;
  Floor *upper = vlNewFloor();
  ASSERT_EQ(vlRegisterObject(upper), 1);
  ASSERT_EQ(vlLinkFloor(upper), 1);
  User *other = vlNewUser();
  ASSERT_NE(other, nullptr);
  // This makes the upper floor the other participant's current one, which keeps it from being
  // deleted.
  other->floorId = upper->id;
  ASSERT_EQ(vlAppendUser(doc(), other), 1);
  upper->selected = 1;
  vlPointerEvent(0, 0, vlPhaseRelease);
  EXPECT_TRUE(bridge().remoteCommands.empty());
  EXPECT_EQ(lastStatus(), 141);
  // The refused floor is also deselected.
  EXPECT_EQ(upper->selected, 0);
}

TEST_F(Journal, GeometralSendsItsFourNumbers) {
  doc()->connected = 1;
  std::strcpy(vlDefaultSelectQuery, "0 128 8 0");
  doc()->currentAction = 4;
  const uint32_t transactions = doc()->transactions->count;
  vlPointerEvent(0, 0, vlPhaseRelease);
  EXPECT_EQ(lastCommand(), L"(هندسي 0 128 8 0)");
  EXPECT_EQ(doc()->transactions->count, transactions);
}

TEST_F(Journal, InsertionToolsDoNotEditWhileConnected) {
  doc()->connected = 1;
  // Drawn directly because wallAt would read the last entry of an empty list here.
  draw(30, 10, 5, 20, 5);
  EXPECT_EQ(floor()->walls->count, 0u);
  EXPECT_TRUE(bridge().remoteCommands.empty());
  expectSound();
}

}  // namespace
