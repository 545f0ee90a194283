// The wall and opening topics of the property grid, headless: the rows built
// from the prototype or the selected element, typed texts applied to the
// prototype and the setter action fired (or refused), the undoable edit of
// selected elements, the attribute section and the File viewer launch.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <fstream>
#include <functional>
#include <tuple>
#include <vector>
#include <string>

#include "app/shell/console.h"
#include "model/task.h"
#include "model/composite.h"
#include "model/group.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/settings.h"
#include "model/wall.h"
#include "panels/topics/topic.h"
#include "tests/shell/element_topic_fixture.h"

// Drives the property grid's wall and opening topics without a window, from building rows to
// applying typed text. Most tests set the current action or select elements, let kvBuildTopic
// produce the rows, apply one text to one row, then check the document, the last status and the
// transaction list. Under action 30 or 16 with nothing selected an edit lands on the prototype and
// records nothing, while under 50 it changes the selected elements and can be undone. The tests
// share the global document, its current action and the recording bridge, so action and selection
// must be set before the topic is built. The last tests cover the viewer launch and number
// parsing, which need no rows.
extern char **environ;

namespace {

// Adds drawing and composite helpers to the shared fixture. The pointers they return belong to
// elements held in the document's lists, so tests can compare them directly with what an edit or
// an undo leaves behind.
class TopicTest : public ElementTopicTest {
 protected:
  Wall *drawWall(double x0, double y0, double x1, double y1) {
    draw(30, x0, y0, x1, y1);
    // The wall just drawn is expected at the end of the floor's list, so this must be read before
    // anything else is drawn.
    return static_cast<Wall *>(floor()->walls->last->item);
  }
  // A composite of one layer of `thickness` metres, appended to the document.
  Composite *addComposite(const char *name, double thickness) {
    Composite *c = vlNewComposite();
    snprintf(c->name, sizeof c->name, "%s", name);
    mmAppendItem(doc()->composites, c);
    Layer *layer = vlNewLayer();
    layer->thickness = thickness;
    // The layer and the composite refer to each other: this pointer is one direction and the
    // append to c->layers below is the other. The material is borrowed from the document's first
    // one, so the document must already hold at least one.
    layer->composite = c;
    layer->material = static_cast<Material *>(doc()->materials->first->item);
    mmAppendItem(c->layers, layer);
    return c;
  }
};

TEST_F(TopicTest, WallToolShowsThePrototypeRows) {
  doc()->currentAction = 30;
  kvTopic topic = kvBuildTopic();
  EXPECT_EQ(topic.number, 30);
  EXPECT_EQ(doc()->parameterTopic, 30);
  EXPECT_EQ(doc()->currentAction, 30);
  EXPECT_EQ(topic.title, L"Wall");
  ASSERT_EQ(topic.rows.size(), 10u);
  // These indexes count from 0, while the row numbers given to an edit count from 1: rows[3] is
  // the height here, and edit(30, 4, ...) changes it.
  const kvCellKind kinds[10] = {kvCellKind::Choice, kvCellKind::Choice, kvCellKind::Choice, kvCellKind::Number,
                                kvCellKind::Number, kvCellKind::Label,  kvCellKind::Label,  kvCellKind::Label,
                                kvCellKind::Label,  kvCellKind::LabelFlagged};
  for (int i = 0; i < 10; i++) EXPECT_EQ(topic.rows[i].kind, kinds[i]) << i;
  EXPECT_EQ(topic.rows[0].value, L"-");  // the default group
  EXPECT_EQ(topic.rows[2].label, L"Panel (Composite)");
  EXPECT_EQ(topic.rows[2].value, L"-");
  EXPECT_EQ(topic.rows[3].label, L"Height (m)");
  EXPECT_EQ(topic.rows[3].value, L"3.00");
  // The row's own precision is separate from the decimals displayed. It is 3 while the text still
  // reads 3.00; the text follows vlDefaultPrecision, as the 3.000 further down shows.
  EXPECT_EQ(topic.rows[3].precision, 3);
  EXPECT_EQ(topic.rows[6].value, L"0.25");  // one layer of 0.25 m
  EXPECT_TRUE(topic.rows[9].alarm);         // in no zone: red
  EXPECT_EQ(topic.shownId, -1);
  // Mirrors shownId: -1 while the rows come from the prototype, the element's id once a selected
  // element is shown.
  EXPECT_EQ(vlDefaultSelectValue, -1.0);

  vlDefaultPrecision = 3;
  topic = kvBuildTopic();
  EXPECT_EQ(topic.rows[3].value, L"3.000");
  // Two rebuilds in a row leave the same rows, nothing stale.
  EXPECT_EQ(kvBuildTopic().rows.size(), 10u);
}

// (action, row, typed text) -> the prototype's field afterwards, or refused.
struct PrototypeCase {
  int action;
  int row;
  const wchar_t *typed;
  // When this is set, expected and fired are not read, and the table fills them with 0. The test
  // then compares the field with its value before the edit.
  bool refused;
  double expected;  // the field after the edit
  int fired;        // the setter that answered (its status 64: nothing selected)
};

class PrototypeEdit : public TopicTest, public ::testing::WithParamInterface<PrototypeCase> {};

// Maps a row number counted from 1 to the prototype's field. Row 4 is the height and any other row
// falls through to the inclination, so a case for a new wall row needs its own branch here.
static double wallField(int row) {
  const Wall *w = vlVelor->prototypes.wall;
  return row == 4 ? w->height : w->inclination;
}
// Same mapping for openings, with row 9, the hinge, as the default branch. The result is a double
// for every row so that one comparison serves lengths, angles, the style and the hinge alike.
static double openingField(int row) {
  const Opening *o = vlVelor->prototypes.opening;
  switch (row) {
    case 5: return o->height;
    case 6: return o->apron;
    case 7: return o->angle;
    case 8: return o->style;
    default: return o->hinge;
  }
}

TEST_P(PrototypeEdit, StoresOrRefuses) {
  const PrototypeCase &c = GetParam();
  // Reads the field anew at each call, so the same lambda gives the value before and after the
  // edit.
  auto field = [&] { return c.action == 30 ? wallField(c.row) : openingField(c.row); };
  const double before = field();
  const size_t transactions = doc()->transactions->count;
  // The action running when "No object is selected" came is the setter that answered.
  int answered = 0;
  // Status 64 arrives while the setter's action is still current. By the time the edit returns,
  // the action has been put back, so the setter's number can only be caught inside this callback.
  bridge().onStatus = [&](int text) {
    if (text == 64 && vlVelor) answered = vlVelor->currentAction;
  };
  kvEditResult result = edit(c.action, c.row, c.typed);
  // The callback holds a reference to the local variable answered, so it is removed before the
  // test body ends.
  bridge().onStatus = nullptr;
  EXPECT_EQ(doc()->currentAction, c.action) << "the change cycle restores the action";
  EXPECT_EQ(doc()->transactions->count, transactions) << "nothing selected: nothing recorded";
  if (c.refused) {
    EXPECT_EQ(result, kvEditRefused);
    EXPECT_EQ(field(), before);
    EXPECT_EQ(lastStatus(), 1105);
    EXPECT_EQ(answered, 0) << "a refused text fires no setter";
  } else {
    EXPECT_EQ(result, kvEditApplied);
    EXPECT_DOUBLE_EQ(field(), c.expected);
    EXPECT_EQ(lastStatus(), 64);  // "No object is selected"
    EXPECT_EQ(answered, c.fired);
  }
}

// Text is read by its leading number: " 4.5 m" gives 4.5, and "abc" has none, so it stores 0 and
// is not refused. Refusal covers special forms (inf, nan, hexadecimal), overflow such as 1e999,
// and values outside the row's range, such as a height of -2 or 20000. Style accepts 2 but neither
// 3 nor 1.5. Hinge names match by exact case: "Left" stores 1, "left" is refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, PrototypeEdit,
    ::testing::Values(PrototypeCase{30, 4, L"2.8", false, 2.8, 96}, PrototypeCase{30, 4, L" 4.5 m", false, 4.5, 96},
                      PrototypeCase{30, 4, L"abc", false, 0, 96}, PrototypeCase{30, 4, L"1e1", false, 10, 96},
                      PrototypeCase{30, 4, L"inf", true, 0, 0}, PrototypeCase{30, 4, L"-Infinity", true, 0, 0},
                      PrototypeCase{30, 4, L"nan", true, 0, 0}, PrototypeCase{30, 4, L"0x1A", true, 0, 0},
                      PrototypeCase{30, 4, L"1e999", true, 0, 0}, PrototypeCase{30, 4, L"-2", true, 0, 0},
                      PrototypeCase{30, 4, L"20000", true, 0, 0}, PrototypeCase{30, 5, L"12.5", false, 12.5, 97},
                      PrototypeCase{30, 5, L"90", true, 0, 0}, PrototypeCase{16, 5, L"1.2", false, 1.2, 77},
                      PrototypeCase{16, 6, L"0.8", false, 0.8, 76}, PrototypeCase{16, 7, L"-45", false, -45, 78},
                      PrototypeCase{16, 7, L"400", true, 0, 0}, PrototypeCase{16, 8, L"2", false, 2, 79},
                      PrototypeCase{16, 8, L"3", true, 0, 0}, PrototypeCase{16, 8, L"1.5", true, 0, 0},
                      PrototypeCase{16, 9, L"Left", false, 1, 80}, PrototypeCase{16, 9, L"Double", false, 2, 80},
                      PrototypeCase{16, 9, L"left", true, 0, 0}));

// Rows 6 to 10 are the label rows, at indexes 5 to 9 in the kinds table above. Editing them, or a
// row that doesn't exist, is ignored, which is a different result from refusing a bad text in an
// editable row.
TEST_F(TopicTest, ReadOnlyRowsHaveNoEdit) {
  for (int row : {6, 7, 8, 9, 10}) EXPECT_EQ(edit(30, row, L"5"), kvEditIgnored) << row;
  EXPECT_EQ(edit(30, 99, L"5"), kvEditIgnored);
  EXPECT_EQ(edit(30, -1, L"5"), kvEditIgnored);
}

TEST_F(TopicTest, NextWallTakesTheEditedPrototype) {
  EXPECT_EQ(edit(30, 4, L"2.4"), kvEditApplied);
  doc()->currentAction = 30;
  Wall *wall = drawWall(10, 10, 20, 10);
  EXPECT_DOUBLE_EQ(wall->height, 2.4);
}

TEST_F(TopicTest, SelectedPickedWallIsShownUnderSelection) {
  Wall *wall = drawWall(10, 10, 20, 10);
  select({wall});
  kvTopic topic = kvBuildTopic();
  EXPECT_EQ(topic.number, 30);
  EXPECT_EQ(doc()->parameterTopic, 30);
  EXPECT_EQ(doc()->currentAction, 50);
  EXPECT_EQ(topic.rows[5].value, L"10.00");  // length
  EXPECT_EQ(topic.shownId, wall->id);
  EXPECT_EQ(vlDefaultSelectValue, (double)wall->id);
  // The attribute title and one row per attribute value follow row 10.
  ASSERT_GE(topic.rows.size(), 11u);
  EXPECT_EQ(topic.rows[10].kind, kvCellKind::AttributeTitle);
  // Ten wall rows plus the attribute title make 11, followed by one row for each attribute value
  // of the wall.
  EXPECT_EQ(topic.rows.size(), 11u + wall->attributes->count);

  // The wall tool with a selected picked wall shows that wall, under Selection.
  doc()->currentAction = 30;
  topic = kvBuildTopic();
  EXPECT_EQ(topic.shownId, wall->id);
  EXPECT_EQ(doc()->currentAction, 50);

  // Not selected: the selection query form, no attribute section.
  wall->selected = 0;
  doc()->currentAction = 50;
  topic = kvBuildTopic();
  EXPECT_EQ(topic.number, 50);
  EXPECT_EQ(topic.title, L"Selection");
  EXPECT_EQ(vlDefaultSelectValue, -1.0);
}

// Walls a and b start at 3.0 and c already has the new height of 2.8. The transaction must
// therefore leave c out: two changed walls with an old height each make 4 entries. Undo then
// returns a and b to 3.0 and has nothing to do for c.
TEST_F(TopicTest, SetterChangesOnlyDifferingSelectedWallsAndUndoes) {
  Wall *a = drawWall(10, 10, 20, 10);
  Wall *b = drawWall(10, 20, 20, 20);
  Wall *c = drawWall(10, 30, 20, 30);
  a->height = 3.0;
  b->height = 3.0;
  c->height = 2.8;
  select({a, b, c});
  const size_t before = doc()->transactions->count;
  EXPECT_EQ(edit(50, 4, L"2.8"), kvEditApplied);
  EXPECT_EQ(doc()->currentAction, 50);
  ASSERT_EQ(doc()->transactions->count, before + 1);
  Transaction *t = static_cast<Transaction *>(doc()->transactions->last->item);
  EXPECT_EQ(t->type, 96);
  EXPECT_EQ(t->objects->count, 4u) << "two walls, each with its old height";
  EXPECT_EQ(lastStatus(), 221);
  EXPECT_EQ(a->height, 2.8);
  EXPECT_EQ(b->height, 2.8);
  EXPECT_EQ(c->height, 2.8);
  EXPECT_GT(bridge().parameterUpdates, 0);
  expectSound();
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(lastStatus(), 222);
  EXPECT_EQ(a->height, 3.0);
  EXPECT_EQ(b->height, 3.0);
  EXPECT_EQ(c->height, 2.8);
  ASSERT_EQ(vlRedo(), 1);
  EXPECT_EQ(a->height, 2.8);
  EXPECT_EQ(b->height, 2.8);
  expectSound();
}

TEST_F(TopicTest, CompositeChoiceChangesWidthAndUndoes) {
  Composite *thick = addComposite("Brick 40", 0.4);
  Wall *wall = drawWall(10, 10, 20, 10);
  // Kept before the edit, since afterwards the wall no longer points to it and the undo check
  // needs it. Each change must move the wall between the two users lists as well as switch its
  // composite pointer.
  Composite *old = wall->composite;
  select({wall});
  EXPECT_EQ(edit(50, 3, L"Brick 40"), kvEditApplied);
  EXPECT_EQ(wall->composite, thick);
  EXPECT_EQ(lastStatus(), 977);
  EXPECT_TRUE(contains(thick->users, wall));
  EXPECT_FALSE(contains(old->users, wall));
  EXPECT_EQ(doc()->prototypes.wall->composite, thick) << "the next wall takes it too";
  EXPECT_EQ(kvBuildTopic().rows[6].value, L"0.40");
  // The outline follows the new thickness.
  auto width = [&] {
    // The wall runs along y = 10, so the spread of its corners in y is its thickness: 0.4 after
    // the edit and 0.25 after undo. The starting values lie far outside the drawing, so the first
    // corner replaces both.
    double low = 1e9, high = -1e9;
    for (const Vector &v : wall->corners) low = std::min(low, v.y), high = std::max(high, v.y);
    return high - low;
  };
  EXPECT_NEAR(width(), 0.4, 1e-9);
  expectSound();
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(wall->composite, old);
  EXPECT_EQ(lastStatus(), 978);
  EXPECT_TRUE(contains(old->users, wall));
  EXPECT_NEAR(width(), 0.25, 1e-9);
  expectSound();
}

TEST_F(TopicTest, GlazingAndFrameUseTheirSelectors) {
  Composite *glass = addComposite("Glass", 0.01);
  Wall *wall = drawWall(10, 10, 20, 10);
  doc()->currentAction = 16;
  draw(16, 13, 10, 15, 10);
  ASSERT_EQ(wall->openings->count, 1u);
  Opening *opening = static_cast<Opening *>(wall->openings->first->item);
  Composite *wallComposite = wall->composite;
  // With both elements selected the rows are those of the opening: row 4 is the glazing and row 3
  // the frame, whereas in the wall topic row 4 is the height. The wall is included to show how it
  // reacts to each selector.
  select({opening, wall});
  EXPECT_EQ(edit(50, 4, L"Glass"), kvEditApplied);  // Glazing: mask 4, selector 1
  EXPECT_EQ(opening->glazingComposite, glass);
  EXPECT_NE(opening->frameComposite, glass);
  EXPECT_EQ(wall->composite, glass) << "selector 1 gives the wall its composite";
  EXPECT_EQ(doc()->prototypes.opening->glazingComposite, glass);
  EXPECT_NE(doc()->prototypes.opening->frameComposite, glass);
  // The undo also prepares the frame edit: with the wall back on its old composite, finding glass
  // on it again proves that the second edit set it.
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(wall->composite, wallComposite);
  EXPECT_NE(opening->glazingComposite, glass);
  EXPECT_EQ(edit(50, 3, L"Glass"), kvEditApplied);  // Frame: selector 2
  EXPECT_EQ(opening->frameComposite, glass);
  EXPECT_EQ(wall->composite, glass) << "a wall has one composite whatever the selector";
  expectSound();
}

// Membership is held twice, as the wall's group pointer and as an entry in the group's records.
// Undo must restore both, so the test also checks that no entry stays behind in the other group.
TEST_F(TopicTest, GroupChoiceMovesTheElement) {
  Group *other = vlNewGroup();
  snprintf(other->name, sizeof other->name, "Outer");
  mmAppendItem(doc()->groups, other);
  Group *first = doc()->currentGroup;
  Wall *wall = drawWall(10, 10, 20, 10);
  select({wall});
  EXPECT_EQ(edit(50, 1, L"Outer"), kvEditApplied);
  EXPECT_EQ(wall->group, other);
  EXPECT_TRUE(contains(other->records, wall));
  EXPECT_EQ(lastStatus(), 916);
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(wall->group, first);
  EXPECT_TRUE(contains(first->records, wall));
  EXPECT_FALSE(contains(other->records, wall));
  expectSound();
}

// Every allocation of a composite, group, task or height edit of three walls
// (each with its own old value) failing in turn: all change or none, and the
// document stays sound.
TEST_F(TopicTest, EditsSurviveEachFailedAllocation) {
  addComposite("Thick", 0.4);
  Composite *thin = addComposite("Thin", 0.1);
  Group *other = vlNewGroup();
  snprintf(other->name, sizeof other->name, "Other");
  mmAppendItem(doc()->groups, other);
  Wall *walls[3] = {drawWall(10, 10, 20, 10), drawWall(10, 20, 20, 20), drawWall(10, 30, 20, 30)};
  // Different old composites, so that undoing a half-made change must put
  // each wall back where it came from.
  mmRemoveItem(walls[1]->composite->users, walls[1]);
  // Set directly instead of through an edit, so the users lists on both sides are adjusted by
  // hand. Otherwise the soundness check and the membership flags in state() would fail before any
  // allocation did.
  walls[1]->composite = thin;
  mmAppendItem(thin->users, walls[1]);
  // An old height unlike that of the other two walls, so a rollback that gave all three the same
  // value would be noticed.
  walls[2]->height = 2.0;
  // What each wall wears, and where it is a member.
  auto state = [&] {
    // The two flags record whether the wall's composite and group list it in return. Comparing
    // pointers alone would miss a wall that was put back without its list entry.
    std::vector<std::tuple<Composite *, Group *, double, bool, bool>> s;
    for (Wall *w : walls)
      s.emplace_back(w->composite, w->group, w->height, contains(w->composite->users, w),
                     contains(w->group->records, w));
    return s;
  };
  const auto original = state();
  struct Edit {
    int row;
    const wchar_t *text;
  } edits[] = {{3, L"Thick"}, {1, L"Other"}, {4, L"2.5"}};
  for (const Edit &e : edits) {
    // n picks which allocation fails. Once n is larger than the number of allocations the edit
    // makes, the edit goes through and the undo branch below runs instead. Either way the walls
    // are back in their original state for the next pass.
    for (uint32_t n = 1; n < 40; n++) {
      select({walls[0], walls[1], walls[2]});
      doc()->currentAction = 50;
      // Built before the failure is armed, so that the allocations counted are those of the edit
      // and not those of building the rows.
      kvTopic topic = kvBuildTopic();
      // The newest transaction tells the two outcomes apart: the same pointer after the edit means
      // nothing was recorded, so nothing may have changed either.
      Transaction *newest = vlLastDoneTransaction();
      mmFailAllocation(n);
      kvApplyTopicEdit(topic, e.row, e.text, nullptr);
      // Switches the failure off before the checks and the undo, which must not run into it
      // themselves.
      mmFailAllocation(0);
      expectSound();
      if (vlLastDoneTransaction() == newest) {
        // Refused whole: nothing changed.
        EXPECT_EQ(state(), original) << "row " << e.row << " failure " << n;
        continue;
      }
      ASSERT_NE(state(), original) << "row " << e.row << " failure " << n;
      ASSERT_EQ(vlUndo(), 1);
      EXPECT_EQ(state(), original) << "row " << e.row << " failure " << n;
      expectSound();
    }
  }
  EXPECT_EQ(walls[1]->composite, thin);
  EXPECT_TRUE(contains(thin->users, walls[1]));
  EXPECT_EQ(walls[2]->height, 2.0);
}

// A group with two fields, the wall in it, selected and picked.
class AttributeTest : public TopicTest {
 protected:
  // The fields go into the group before the wall is drawn and selected, so the wall shows two
  // attribute rows from the start, the first of them empty.
  void SetUp() override {
    TopicTest::SetUp();
    group = doc()->currentGroup;
    for (const char *name : {"Name", "File"}) {
      char *field = static_cast<char *>(mmAllocate(vlAttributeSize));
      snprintf(field, vlAttributeSize, "%s", name);
      mmAppendItem(group->fieldNames, field);
    }
    vlSetCurrentGroup(group);
    wall = drawWall(10, 10, 20, 10);
    select({wall});
  }
  Group *group = nullptr;
  Wall *wall = nullptr;
};

TEST_F(AttributeTest, EditWritesTheRecordAndUndoes) {
  kvTopic topic = kvBuildTopic();
  ASSERT_EQ(topic.attributeCount, 2);
  // Index 10 is the attribute title, so the two fields sit at 11 and 12. The field called "File"
  // gets a kind of its own.
  EXPECT_EQ(topic.rows[11].label, L"Name");
  EXPECT_EQ(topic.rows[11].kind, kvCellKind::Attribute);
  EXPECT_EQ(topic.rows[12].kind, kvCellKind::AttributeFile);
  // Starts as true so that a false afterwards must have been written by the call.
  bool rebuild = true;
  EXPECT_EQ(kvApplyTopicEdit(topic, topic.firstAttributeRow, L" North wall ", &rebuild), kvEditApplied);
  EXPECT_FALSE(rebuild) << "an attribute edit does not rebuild the grid";
  EXPECT_STREQ(static_cast<char *>(wall->attributes->first->item), "North wall");
  EXPECT_EQ(lastStatus(), 931);
  EXPECT_EQ(doc()->currentAction, 50);
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_STREQ(static_cast<char *>(wall->attributes->first->item), "");
}

// The limit counts UTF-8 bytes, not characters: 300 letters of two bytes each are too long, while
// 255 letters of one byte are accepted. A text over the limit leaves the old value in place and is
// not cut short.
TEST_F(AttributeTest, LongTextIsRefusedWhole) {
  kvTopic topic = kvBuildTopic();
  const size_t transactions = doc()->transactions->count;
  std::wstring longText(300, L'\x0628');  // 600 bytes of UTF-8
  EXPECT_EQ(kvApplyTopicEdit(topic, topic.firstAttributeRow, longText, nullptr), kvEditRefused);
  EXPECT_EQ(lastStatus(), 1106);
  EXPECT_EQ(doc()->transactions->count, transactions);
  EXPECT_STREQ(static_cast<char *>(wall->attributes->first->item), "");
  // 255 bytes fit exactly.
  EXPECT_EQ(kvApplyTopicEdit(topic, topic.firstAttributeRow, std::wstring(255, L'a'), nullptr), kvEditApplied);
  EXPECT_EQ(std::string(static_cast<char *>(wall->attributes->first->item)), std::string(255, 'a'));
}

TEST_F(AttributeTest, ElementMissingFromItsRecordsIsSkipped) {
  // Built while the wall is still in its group's records, so the edit itself is what meets the
  // missing entry.
  kvTopic topic = kvBuildTopic();
  mmRemoveItem(group->records, wall);  // mmIndexOf now answers -1
  const size_t transactions = doc()->transactions->count;
  bridge().statuses.clear();
  EXPECT_EQ(kvApplyTopicEdit(topic, topic.firstAttributeRow, L"x", nullptr), kvEditIgnored);
  EXPECT_EQ(doc()->transactions->count, transactions);
  EXPECT_TRUE(bridge().statuses.empty());
  // Puts the entry back so that the wall and its group agree again before the fixture takes the
  // document down.
  mmAppendItem(group->records, wall);
}

TEST_F(AttributeTest, OutOfRangeAttributeIndexesChangeNothing) {
  const size_t transactions = doc()->transactions->count;
  // Each pair has one bad index and leaves the other at 0, so a missing bound on either side,
  // below or above, would show as a new transaction.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 5}}) {
    doc()->currentAction = 107;
    vlPointerEvent(x, y, vlPhaseRelease);
  }
  EXPECT_EQ(doc()->transactions->count, transactions);
}

// Runs the argument vector without a shell and waits for it.
static bool spawnAndWait(const std::vector<std::string> &args) {
  // The array only borrows the strings' characters, so args must outlive the call, and it must end
  // with a null pointer. args[0] is used as the program's path without a search through PATH, so
  // args can't be empty.
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // Waiting here guarantees that the viewer has finished its output file before the test reads it.
  // A viewer killed by a signal or ending with a non-zero status counts as a failure.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(TopicTest, ViewerGetsThePathAsOneArgument) {
  // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/kv_viewerXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  // A viewer that writes each argument it got on a line of its own.
  const std::string viewer = dir + "/viewer";
  {
    // The inner block closes the stream before the script is run. Until then its text might still
    // be buffered, and a file open for writing may be refused for execution.
    std::ofstream out(viewer);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << dir << "/args\"\n";
  }
  chmod(viewer.c_str(), 0755);
  // A shell would run the touches in the folder (the viewer's working folder).
  const std::string path = dir + "/plan \"; touch pwned; $(touch pwned2) `touch pwned3`.pdf";
  { std::ofstream(path) << "%PDF"; }
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(kvOpenInViewer(viewer.c_str(), path, spawnAndWait), 1);
  ASSERT_EQ(chdir(previous), 0);
  std::ifstream in(dir + "/args");
  std::string line, all;
  int lines = 0;
  while (std::getline(in, line)) lines++, all = line;
  // Splitting the path at its spaces would give several lines. One line equal to the path shows
  // that quotes, semicolons and substitutions all arrived unchanged.
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(all, path);
  EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
  EXPECT_NE(access((dir + "/pwned2").c_str(), F_OK), 0);
  EXPECT_NE(access((dir + "/pwned3").c_str(), F_OK), 0);

  bridge().statuses.clear();
  bool launched = false;
  // A launcher that would report success, so the result of 0 has to come from the check for the
  // missing file, before anything is launched.
  EXPECT_EQ(kvOpenInViewer(viewer.c_str(), dir + "/missing.pdf",
                           [&](const std::vector<std::string> &) { return launched = true; }),
            0);
  EXPECT_FALSE(launched);
  ASSERT_EQ(lastStatus(), 17);
  EXPECT_EQ(bridge().statuses.back().detail, dir + "/missing.pdf");
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Parsing stops at the first character that can't continue the number: "12,5" gives 12,
// "3.0003.000" gives 3.0003, and "7e" gives 7 because no exponent digits follow. "1.5e2x" still
// uses its exponent and gives 150. A text without a number is accepted as 0, but hexadecimal, NaN,
// infinity and overflow are rejected.
TEST(TopicNumbers, LeadingNumberRule) {
  struct Case {
    const wchar_t *typed;
    bool ok;
    double value;
  } cases[] = {{L"2.5", true, 2.5},   {L"+3", true, 3},      {L"-.5", true, -0.5},   {L"7e", true, 7},
               {L"1.5e2x", true, 150}, {L"", true, 0},       {L"m", true, 0},        {L"0x10", false, 0},
               {L"NaN", false, 0},     {L"+inf", false, 0},  {L"1e400", false, 0},   {L"12,5", true, 12},
               {L" 2.5 m", true, 2.5}, {L"3.0003.000", true, 3.0003}, {L"-0.5e1z", true, -5}};
  for (const Case &c : cases) {
    // A start value that no case expects, so an accepted text whose result was never stored fails
    // the comparison.
    double v = -99;
    EXPECT_EQ(kvParseNumber(c.typed, -1e9, 1e9, &v), c.ok) << std::string(c.typed, c.typed + wcslen(c.typed));
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
}

}  // namespace
