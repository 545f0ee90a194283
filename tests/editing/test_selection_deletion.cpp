// Selection and deletion through the pointer road: clicks and rectangles in
// the plan, queries by name, kind and colour, the delete tool over every kind
// with its refusals, undo and redo with the document checker and a snapshot
// of the model, and the delete-vertex tool's hand-over.
#include "editing_fixture.h"

#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "editing/deletion.h"
#include "model/dependency.h"
#include "model/task.h"
#include "geometry/solid.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/composite.h"
#include "model/group.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "tests/model/document_fixture.h"
#include "model/wall.h"

namespace {

// The list stores untyped items, so the cast is unchecked: T must be the type the list really
// holds. Positions count from 0.
template <class T>
T *nth(const List *list, uint32_t i) {
  return static_cast<T *>(mmNthItem(list, i));
}

// Tools are chosen by number: the helpers draw walls with tool 30 and select with tool 50. Each
// helper leaves its tool current, so a test that needs another one must set currentAction itself.
class SelectionTest : public EditingTest {
 protected:
  // The new wall is taken from the end of the floor's list, which holds only as long as the draw
  // really put a wall in. A refused draw would return the previous wall, or follow a null node on
  // a floor without walls.
  Wall *wall(double x0, double y0, double x1, double y1) {
    draw(30, x0, y0, x1, y1);
    return static_cast<Wall *>(floor()->walls->last->item);
  }
  // Press and release fall on the same point, which is what sets a click apart from the rectangle
  // below, where a drag comes between them.
  void click(double x, double y) {
    doc()->currentAction = 50;
    event(x, y, vlPhaseHover);
    press(x, y);
    release(x, y);
  }
  void rectangle(double x0, double y0, double x1, double y1) {
    doc()->currentAction = 50;
    press(x0, y0);
    drag(x1, y1);
    release(x1, y1);
  }
  // The last posted status is read without a check, so at least one must have been posted before
  // the call.
  std::string lastDetail() const { return bridge().statuses.back().detail; }
  // Names the wall (its first attribute), giving its group a name field first.
  static void name(Wall *w, const char *text) {
    // Field names belong to the group and attributes to the wall. A second wall of the same group
    // finds the field already there and only gets its own attribute.
    if (!w->group->fieldNames->count) {
      char *field = static_cast<char *>(mmAllocate(8));
      std::strcpy(field, "Name");
      mmAppendItem(w->group->fieldNames, field);
    }
    if (!w->attributes->count) vlAppendAttribute(w, "");
    // The copy has no bound: the text, with its final zero, must fit the buffer the attribute
    // already has.
    std::strcpy(static_cast<char *>(w->attributes->first->item), text);
  }
  // The selection vlCollectSelection gathers, in order.
  static std::vector<ObjectHeader *> gathered() { return kvCollectedHeaders(vlCollectSelection); }
};

TEST_F(SelectionTest, ClickTogglesThePickedWallAndAnEmptyClickClears) {
  Wall *a = wall(10, 10, 20, 10);
  Wall *b = wall(10, 20, 20, 20);
  click(15, 10);
  EXPECT_EQ(a->selected, 1);
  EXPECT_EQ(lastStatus(), 63);
  // The detail gives the size of the whole selection, then the id of the wall just clicked. After
  // the second click it therefore reads 2 with b's id, although a is selected too.
  EXPECT_EQ(lastDetail(), "[1]: " + std::to_string(a->id));
  EXPECT_EQ(bridge().refreshes.back().mask, 0x824317);
  click(15, 20);
  EXPECT_EQ(b->selected, 1);
  EXPECT_EQ(lastDetail(), "[2]: " + std::to_string(b->id));
  click(15, 20);  // a second click unselects only that wall
  EXPECT_EQ(b->selected, 0);
  EXPECT_EQ(a->selected, 1);
  click(50, 50);  // nothing there: the whole selection is cleared
  EXPECT_EQ(a->selected, 0);
  EXPECT_EQ(lastDetail(), "[0]");
}

TEST_F(SelectionTest, RectangleTogglesWallsAndOpeningsOfTheCurrentFloorOnly) {
  Wall *a = wall(10, 10, 20, 10);
  Wall *b = wall(10, 20, 20, 20);
  Wall *c = wall(40, 40, 50, 40);
  draw(16, 12, 20, 14, 20);
  draw(16, 16, 20, 18, 20);
  ASSERT_EQ(b->openings->count, 2u);
  // The rectangle holds a, b and both openings of b. Wall c begins at x 40, beyond the right edge
  // at 25.
  rectangle(5, 5, 25, 25);
  EXPECT_EQ(a->selected, 1);
  EXPECT_EQ(b->selected, 1);
  EXPECT_EQ(c->selected, 0);
  EXPECT_EQ(nth<Opening>(b->openings, 0)->selected, 1);
  EXPECT_EQ(nth<Opening>(b->openings, 1)->selected, 1);
  // A rectangle around one opening only (the wall's axis crosses it too).
  rectangle(15.5, 19, 18.5, 21);
  // The second rectangle spans x 15.5 to 18.5: the opening from 16 to 18 is inside, the one from
  // 12 to 14 is not. The first rectangle had selected both b and this opening, so toggling turns
  // them off.
  EXPECT_EQ(nth<Opening>(b->openings, 1)->selected, 0);
  EXPECT_EQ(b->selected, 0);
}

TEST_F(SelectionTest, ClickedSlabPassesItsColoursToThePrototypes) {
  draw(23, 10, 10, 20, 10);
  Slab *slab = static_cast<Slab *>(floor()->slabs->first->item);
  Polyline *outline = nth<Polyline>(slab->region->polylines, 0);
  Vector corner{20, 20, 0, 1};
  // The drawn outline has only the two points (10, 10) and (20, 10). The third corner makes it a
  // triangle, which at x 15 covers y 10 to 15 and so contains the click at (15, 13).
  kwAppendPolylinePoint(outline, &corner);
  // The two colours differ, so that a fill passed on as a line colour, or the reverse, would fail
  // the test.
  slab->fillColour = 42;
  slab->lineColour = 17;
  doc()->currentAction = 50;
  press(15, 13);
  release(15, 13);
  ASSERT_EQ(slab->selected, 1);
  EXPECT_EQ(doc()->prototypes.slab->fillColour, 42);
  EXPECT_EQ(doc()->prototypes.slab->lineColour, 17);
  // A path has a single colour, and it follows the slab's line colour, not its fill.
  EXPECT_EQ(doc()->prototypes.path->colour, 17);
}

TEST_F(SelectionTest, QueriesSelectByNameKindAndColour) {
  Wall *a = wall(10, 10, 20, 10);
  Wall *b = wall(10, 20, 20, 20);
  Wall *c = wall(10, 30, 20, 30);
  name(a, "Wall 1");
  name(b, "Outer WALL");
  name(c, "Door");
  // The lower-case query has to match both "Wall 1" and "Outer WALL": letter case is ignored and
  // the word may stand anywhere in the name.
  std::strcpy(vlDefaultSelectQuery, "wall");
  doc()->currentAction = 57;
  // The query tools do their work in the release phase alone; no press comes before it.
  vlPointerEvent(0, 0, vlPhaseRelease);
  EXPECT_EQ(a->selected, 1);
  EXPECT_EQ(b->selected, 1);
  EXPECT_EQ(c->selected, 0);
  EXPECT_EQ(lastStatus(), 63);
  EXPECT_EQ(lastDetail(), "2");

  // Kinds are bit flags, so one query can ask for several. Wall c, which the query by name passed
  // over, is taken here. The same variable holds a colour number for the colour query further
  // down.
  vlDefaultSelectValue = vlTypeWall | vlTypeSlab;
  doc()->currentAction = 60;
  vlPointerEvent(0, 0, vlPhaseRelease);
  EXPECT_EQ(c->selected, 1);

  draw(22, 30, 30, 30, 30);
  Sign *sign = static_cast<Sign *>(floor()->signs->first->item);
  sign->colour = 3;
  // The fraction is dropped, not rounded: 3.9 has to find the sign of colour 3, where rounding
  // would look for colour 4.
  vlDefaultSelectValue = 3.9;
  doc()->currentAction = 58;
  vlPointerEvent(0, 0, vlPhaseRelease);
  EXPECT_EQ(sign->selected, 1);
  EXPECT_EQ(a->selected, 0);
}

TEST_F(SelectionTest, RectanglesInTheOtherViews) {
  // Elevation: a rectangle whose bottom edge lies at a floor's level takes
  // it; one entirely above does not.
  Floor *upper = vlCopyFloor(doc()->prototypes.floor);
  upper->level = 3;
  ASSERT_EQ(vlLinkFloor(upper), 1);
  doc()->viewKind = 2;
  doc()->currentAction = 50;
  auto rectangleAt = [&](Vector a, Vector b) {
    // The views' pickers need their canvases' matrices: the tool is driven
    // with the model points directly.
    doc()->startPoint = a;
    doc()->pointer = a;
    // The tool reads its phase and points from the document, so these are written before each
    // call. The start point stays at a while the pointer goes to b, and the phase returns to hover
    // so that the next gesture starts afresh.
    doc()->phase = vlPhasePress;
    vlPerformAction[50]();
    doc()->phase = vlPhaseDrag;
    doc()->pointer = b;
    vlPerformAction[50]();
    doc()->phase = vlPhaseRelease;
    vlPerformAction[50]();
    doc()->phase = vlPhaseHover;
  };
  // Height is in z here: the rectangle runs from 3 to 4, so its bottom edge is exactly at the
  // upper floor's level.
  rectangleAt(Vector{0, 0, 3, 1}, Vector{5, 0, 4, 1});
  EXPECT_EQ(upper->selected, 1);
  EXPECT_EQ(floor()->selected, 0);
  rectangleAt(Vector{0, 0, 3.5, 1}, Vector{5, 0, 4, 1});  // toggles nothing: clears
  EXPECT_EQ(upper->selected, 0);

  // Criteria chart: a rectangle over the second label band takes the second space.
  Space *second = vlCopySpace(doc()->prototypes.space);
  int32_t *relation = static_cast<int32_t *>(mmAllocate(sizeof(int32_t)));
  // The document already holds one space, and the new one gets one relation entry before it is
  // linked. The count of 2 is checked below.
  mmAppendItem(second->relations, relation);
  ASSERT_EQ(vlLinkSpace(second), 1);
  doc()->viewKind = 0x800000;
  const double w = vlDefaultSpaceLabelWidth;
  // Each label band is w high, so the second runs from w to 2w. The rectangle from 1.2w to 1.8w
  // stays clear of the first.
  rectangleAt(Vector{-1, 1.2 * w, 0, 1}, Vector{7, 1.8 * w, 0, 1});
  ASSERT_EQ(doc()->spaces->count, 2u);
  ASSERT_EQ(doc()->spaces->last->item, second);
  EXPECT_EQ(second->selected, 1);
  EXPECT_EQ(static_cast<Space *>(doc()->spaces->first->item)->selected, 0);
  expectSound();
}

// ---- Deletion ------------------------------------------------------------------------------

class DeletionTest : public SelectionTest {
 protected:
  // The click at (70, 55) must hit nothing, so that the tool deletes the selection and not an
  // element under the pointer. Tests should draw clear of that point.
  void deleteSelection() {
    doc()->currentAction = 45;
    press(70, 55);
    release(70, 55);
  }
  // Everything a deletion touches, by id: the document's lists, each floor's
  // lists, the membership lists.
  std::string model() {
    std::ostringstream out;
    // Relinking appends, so lists are compared as sets of ids.
    auto ids = [&](const char *name, const List *list) {
      std::vector<int> v;
      // A null list is accepted and gives a bare label.
      for (ListNode *n = list ? list->first : nullptr; n; n = n->next) v.push_back(vlHeader(n->item)->id);
      std::sort(v.begin(), v.end());
      out << name << ":";
      for (int id : v) out << " " << id;
      out << "\n";
    };
    Document *d = vlVelor;
    ids("floors", d->floors);
    ids("tasks", d->tasks);
    ids("lights", d->lights);
    for (ListNode *n = d->floors->first; n; n = n->next) {
      Floor *f = static_cast<Floor *>(n->item);
      ids("walls", f->walls);
      ids("slabs", f->slabs);
      ids("paths", f->paths);
      ids("signs", f->signs);
      // Only the number of junctions is compared, not their ids. The null list prints the label,
      // and the number follows on a line of its own.
      ids("junctions-count", nullptr);
      out << f->junctions->count << "\n";
      for (ListNode *w = f->walls->first; w; w = w->next)
        ids(("openings of " + std::to_string(vlHeader(w->item)->id)).c_str(), static_cast<Wall *>(w->item)->openings);
    }
    for (ListNode *n = d->groups->first; n; n = n->next) ids("group", static_cast<Group *>(n->item)->records);
    for (ListNode *n = d->tasks->first; n; n = n->next) {
      Task *t = static_cast<Task *>(n->item);
      ids("task elements", t->elements);
      ids("task children", t->children);
    }
    ids("composite", d->currentComposite->users);
    std::istringstream in(out.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Sorting the lines as well makes the order of floors, groups and tasks irrelevant. Only the
    // openings' lines carry their owner's id; the others tell which sets of ids exist, not whose
    // they are.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    return text;
  }
  // Deletes the selection, checks undo gives back `before` and redo the
  // state after the deletion.
  void deleteUndoRedo(const std::string &before) {
    // The snapshot leaves out the selected flags, so a caller may take `before` ahead of
    // selecting. The elements to delete must be selected by now.
    deleteSelection();
    expectSound();
    const std::string after = model();
    EXPECT_NE(after, before);
    EXPECT_EQ(lastStatus(), 138);
    EXPECT_EQ(vlUndo(), 1);
    EXPECT_EQ(lastStatus(), 139);
    expectSound();
    EXPECT_EQ(model(), before);
    EXPECT_EQ(vlRedo(), 1);
    expectSound();
    // The model is left in its deleted state. A test that wants the elements back has to undo once
    // more.
    EXPECT_EQ(model(), after);
  }
};

TEST_F(DeletionTest, WallWithOneOfItsOpeningsLeavesAndComesBack) {
  Wall *a = wall(10, 10, 20, 10);
  // This wall meets the first at (20, 10), which gives the floor a junction for the deletion to
  // deal with.
  wall(20, 10, 20, 20);
  draw(16, 12, 10, 14, 10);
  Opening *opening = nth<Opening>(a->openings, 0);
  const std::string before = model();
  a->selected = 1;
  // The opening is selected together with its own wall, so it could leave twice or come back
  // twice; the snapshots show either.
  opening->selected = 1;
  deleteUndoRedo(before);
  EXPECT_FALSE(contains(floor()->walls, a));
  // The remaining wall is joined to nothing, so the corner's junction has to go as well.
  EXPECT_EQ(floor()->junctions->count, 0u);
  EXPECT_EQ(bridge().refreshes.back().mask, 0x804317);
}

// Deleted elements keep their flags: out of the model they are not in the
// selection, and the undo brings them back into it in the floor's order.
TEST_F(DeletionTest, AnUndoneDeletionBringsItsSelectedWallsBackIntoTheSelection) {
  Wall *a = wall(10, 10, 20, 10);
  Wall *b = wall(30, 10, 40, 10);
  Wall *c = wall(50, 10, 60, 10);
  using Selection = std::vector<ObjectHeader *>;
  // Wall c is selected before a, yet the gathered selection below is a, then c: the order is the
  // floor's, not that of selecting.
  c->selected = 1;
  a->selected = 1;
  deleteSelection();
  ASSERT_FALSE(contains(floor()->walls, a));
  ASSERT_FALSE(contains(floor()->walls, c));
  EXPECT_EQ(gathered(), Selection{});
  EXPECT_EQ(vlCountSelection(), 0);
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(gathered(), (Selection{a, c}));
  b->selected = 1;
  EXPECT_EQ(gathered(), (Selection{a, b, c}));
  // The redo takes out only a and c, the walls of the recorded deletion. Wall b was selected after
  // it and stays.
  ASSERT_EQ(vlRedo(), 1);
  EXPECT_EQ(gathered(), Selection{b});
  EXPECT_EQ(vlCountSelection(), 1);
}

// Whoever writes a selected flag, every open watch notes the flag it had
// before its first change, and the register gathers the selection; an element
// made as a copy never enters a watch and one destroyed leaves it, so that a
// watch names no element that is gone.
TEST_F(DeletionTest, EveryWriterOfTheFlagIsNotedInTheOpenWatch) {
  Wall *a = wall(10, 10, 20, 10);
  Wall *b = wall(30, 10, 40, 10);
  Wall *c = wall(50, 10, 60, 10);
  // The names make the query for "Outer" match a and c but not b.
  for (Wall *w : {a, b, c}) name(w, w == b ? "Inner" : "Outer");
  using Watched = std::map<ObjectHeader *, int32_t>;
  auto watched = [](const SelectionWatch &watch) { return Watched(watch.begin(), watch.end()); };
  struct Row {
    const char *writer;
    std::function<void()> arrange;  // outside the watch
    std::function<void(const SelectionWatch &)> write;
    // Each noted element comes with the flag it had when the watch opened. The rectangle turns a
    // from 1 to 0 and b from 0 to 1, which notes a with 1 and b with 0. A flag written and then
    // set back stays noted.
    Watched noted;
    // This is checked apart from the notes because undo and redo change which elements are in the
    // model without writing a flag: undoing a's deletion notes nothing, yet a is in the selection
    // again.
    std::vector<ObjectHeader *> selection;
  };
  // The rows share one document, so their order matters. The query by kind expects just a, b and c
  // and must precede the row that leaves another wall on the floor. The file read comes last
  // because it replaces the walls these pointers name.
  const Row rows[] = {
      {"the select tool's click", [] {}, [&](const SelectionWatch &) { click(15, 10); }, {{a, 0}},
       {a}},
      {"the select tool's rectangle over a selected wall and another", [&] { a->selected = 1; },
       [&](const SelectionWatch &) { rectangle(12, 5, 35, 15); }, {{a, 1}, {b, 0}}, {b}},
      {"vlSetSelected, twice", [] {},
       [&](const SelectionWatch &) { vlSetSelected(c, 1), vlSetSelected(c, 1); }, {{c, 0}}, {c}},
      {"direct writes, one set back", [&] { b->selected = 1; },
       [&](const SelectionWatch &) { a->selected = 1, b->selected = 0, b->selected = 1; }, {{a, 0}, {b, 1}},
       {a, b}},
      {"the script's query by name", [&] { b->selected = 1; },
       [&](const SelectionWatch &) { vlSelectByAttribute("+", a->group->name, "Name", "=", "Outer"); },
       {{a, 0}, {c, 0}}, {a, b, c}},
      {"the script's unselect", [&] { a->selected = c->selected = 1; },
       [](const SelectionWatch &) { vlUnselectAll(); }, {{a, 1}, {c, 1}}, {}},
      {"the query tool by kind", [] {},
       [&](const SelectionWatch &) {
         vlDefaultSelectValue = vlTypeWall;
         doc()->currentAction = 60;
         vlPointerEvent(0, 0, vlPhaseRelease);
       },
       {{a, 0}, {b, 0}, {c, 0}}, {a, b, c}},
      {"a copy of a selected wall, written and destroyed", [&] { a->selected = 1; },
       [&](const SelectionWatch &watch) {
         // The copy takes over the flag of 1 from a, but that is no change for the watch to note.
         // It is destroyed at the end of this block, while a stays selected.
         Wall copy(*a);
         EXPECT_EQ(copy.selected, 1);
         EXPECT_TRUE(watch.empty()) << "a copy entered the watch";
         copy.selected = 0;
       },
       {}, {a}},
      {"a duplicate selected, then freed", [] {},
       [&](const SelectionWatch &) {
         // The duplicate is never linked to the floor, so it cannot be in the selection, and once
         // freed it must not be left in the watch.
         Wall *duplicate = vlCopyWall(b);
         ASSERT_NE(duplicate, nullptr);
         vlSetSelected(duplicate, 1);
         vlFreeWall(duplicate);
       },
       {}, {}},
      {"a wall drawn and selected, its insertion undone and dropped", [] {},
       [&](const SelectionWatch &) {
         Wall *drawn = wall(10, 30, 20, 30);
         vlSetSelected(drawn, 1);
         ASSERT_EQ(vlUndo(), 1);
         wall(30, 30, 40, 30);  // drops the undone insertion with its wall
       },
       {}, {}},
      {"the undo of a selected wall's deletion", [&] { a->selected = 1, deleteSelection(); },
       [](const SelectionWatch &) { ASSERT_EQ(vlUndo(), 1); }, {}, {a}},
      {"its redo", [&] { a->selected = 1, deleteSelection(), vlUndo(); },
       [](const SelectionWatch &) { ASSERT_EQ(vlRedo(), 1); }, {}, {}},
      {"a file read over a selection", [&] { b->selected = 1; },
       [&](const SelectionWatch &) {
         // This changes c while the watches are open, but reading the file destroys c, so no note
         // of it may remain.
         vlSetSelected(c, 1);
         std::vector<unsigned char> file;
         ASSERT_EQ(vlEncodeDocument(&file, vlNewestFileVersion), 1);
         ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
       },
       {}, {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.writer);
    // Clearing and arranging come before the watches open; otherwise their own writes would be
    // noted along with the writer's.
    vlUnselectAll();
    row.arrange();
    SelectionWatch outer, inner;
    vlOpenSelectionWatch(&outer);
    // Two watches are open at once to show that each gets every note, not just the one opened
    // last.
    vlOpenSelectionWatch(&inner);
    row.write(inner);
    vlCloseSelectionWatch(&inner);
    vlCloseSelectionWatch(&outer);
    EXPECT_EQ(watched(inner), row.noted);
    EXPECT_EQ(watched(outer), row.noted);
    EXPECT_EQ(gathered(), row.selection);
    EXPECT_EQ(vlCountSelection(), static_cast<int32_t>(row.selection.size()));
    expectSound();
  }
  // A closed watch notes nothing more.
  SelectionWatch closed;
  vlOpenSelectionWatch(&closed);
  vlCloseSelectionWatch(&closed);
  // The wall is fetched from the floor again, since the file read has replaced the earlier ones.
  static_cast<Wall *>(floor()->walls->first->item)->selected = 1;
  EXPECT_TRUE(closed.empty());
}

TEST_F(DeletionTest, CurrentFloorIsRefusedAndItsSelectedWallsGo) {
  Wall *a = wall(10, 10, 20, 10);
  floor()->selected = 1;
  a->selected = 1;
  const std::string before = model();
  deleteSelection();
  EXPECT_TRUE(contains(doc()->floors, floor()));
  EXPECT_EQ(floor()->selected, 0);
  EXPECT_FALSE(contains(floor()->walls, a));
  const auto texts = bridge().statusTexts();
  // The refusal need not be the last status posted, as the wall's deletion goes on after it, so
  // all of them are searched.
  EXPECT_NE(std::find(texts.begin(), texts.end(), 141), texts.end());
  vlUndo();
  EXPECT_EQ(model(), before);
}

TEST_F(DeletionTest, OnlyRefusedItemsMakeNoTransaction) {
  // The root task is refused and nothing else is selected. Recording a transaction here would
  // leave the user an undo step that changes nothing.
  static_cast<ObjectHeader *>(doc()->tasks->first->item)->selected = 1;
  const size_t history = doc()->transactions->count;
  deleteSelection();
  EXPECT_EQ(doc()->transactions->count, history);
  EXPECT_EQ(bridge().refreshes.back().mask, 0x800017);
}

TEST_F(DeletionTest, AnotherFloorLeavesWithItsElementsAndItsLinks) {
  Floor *ground = floor();
  Floor *upper = vlCopyFloor(doc()->prototypes.floor);
  ASSERT_NE(upper, nullptr);
  upper->level = 3;
  ASSERT_EQ(vlLinkFloor(upper), 1);
  // Elements are drawn on the current floor, so the upper one is current only while it is filled.
  // The ground floor must be current again before the deletion, because the current floor is
  // refused.
  vlSetCurrentFloor(upper);
  wall(10, 10, 20, 10);
  draw(22, 30, 30, 30, 30);
  draw(26, 40, 40, 40, 40);
  vlSetCurrentFloor(ground);
  // A solid read from a 3-D file (id -1) and one made from an element.
  Solid *imported = kwNewSolid(), *generated = kwNewSolid();
  imported->elementId = -1;
  generated->elementId = 7;
  mmAppendItem(doc()->solids, imported);
  mmAppendItem(doc()->solids, generated);
  const std::string before = model();
  upper->selected = 1;
  deleteSelection();
  // The model procedure runs with the refresh (flag 4), not inside the
  // performer, which may itself run inside a script text.
  EXPECT_EQ(bridge().refreshes.back().flags & 4, 4);
  EXPECT_TRUE(bridge().evaluations.empty());
  EXPECT_TRUE(contains(doc()->solids, imported));
  EXPECT_FALSE(contains(doc()->solids, generated));
  // The floor comes back with its selected flag still set, so deleteUndoRedo can delete it again
  // without selecting it anew.
  vlUndo();
  deleteUndoRedo(before);
  vlUndo();
  EXPECT_TRUE(contains(doc()->floors, upper));
}

TEST_F(DeletionTest, DeletedTaskHandsItsSubtasksAndElementsUp) {
  Task *root = static_cast<Task *>(doc()->tasks->first->item);
  Task *parent = vlCopyTask(doc()->prototypes.task);
  parent->parent = root;
  ASSERT_EQ(vlLinkTask(parent), 1);
  Task *child = vlCopyTask(doc()->prototypes.task);
  child->parent = parent;
  ASSERT_EQ(vlLinkTask(child), 1);
  // The wall is drawn while parent is the current task, so it becomes one of parent's elements.
  vlSetCurrentTask(parent);
  Wall *a = wall(10, 10, 20, 10);
  vlSetCurrentTask(root);
  const std::string before = model();
  parent->selected = 1;
  deleteUndoRedo(before);
  // The deletion has just been redone, so the subtask and the wall must both have moved up from
  // parent to root. The undo below has to return both.
  EXPECT_EQ(child->parent, root);
  EXPECT_EQ(vlGetObjectTask(a), root);
  vlUndo();
  EXPECT_EQ(child->parent, parent);
  EXPECT_EQ(vlGetObjectTask(a), parent);
}

TEST_F(DeletionTest, RootTaskKeepsItsDependenciesWhenRefused) {
  Task *root = static_cast<Task *>(doc()->tasks->first->item);
  Task *other = vlCopyTask(doc()->prototypes.task);
  other->parent = root;
  ASSERT_EQ(vlLinkTask(other), 1);
  // With the other task current, root is not the current task when its deletion is refused.
  vlSetCurrentTask(other);
  Dependency *link = vlCopyDependency(doc()->prototypes.dependency);
  link->predecessor = root;
  link->successor = other;
  ASSERT_EQ(vlLinkDependency(link), 1);
  root->selected = 1;
  deleteSelection();
  EXPECT_TRUE(contains(doc()->dependencies, link));
  // The refused deletion must leave no trace on the link: it stays in the model and is not left
  // selected.
  EXPECT_EQ(link->selected, 0);
  EXPECT_TRUE(contains(doc()->tasks, root));
  expectSound();
}

TEST_F(DeletionTest, DeleteVertexToolTakesOverOnAVertexAndHandsBack) {
  draw(19, 10, 10, 20, 10);
  Path *path = static_cast<Path *>(floor()->paths->first->item);
  Vector third{20, 20, 0, 1};
  kwAppendPolylinePoint(path->polyline, &third);
  ASSERT_EQ(path->polyline->coordinates->count, 3u);
  // The path runs (10, 10), (20, 10), (20, 20), so position 1 is the vertex at (20, 10) that the
  // pointer is about to hover over.
  Coordinate *middle = nth<Coordinate>(path->polyline->coordinates, 1);
  doc()->currentAction = 45;
  event(20, 10, vlPhaseHover);
  EXPECT_EQ(doc()->currentAction, 46);
  press(20, 10);
  release(20, 10);
  EXPECT_EQ(path->polyline->coordinates->count, 2u);
  EXPECT_EQ(lastStatus(), 148);
  // Tool 46 handles a single vertex and then gives the delete tool back.
  EXPECT_EQ(doc()->currentAction, 45);
  expectSound();
  // Two points left: the vertex tool is no longer offered.
  event(20, 20, vlPhaseHover);
  EXPECT_EQ(doc()->currentAction, 45);
  vlUndo();
  EXPECT_EQ(lastStatus(), 149);
  // The addresses are compared: undo has to put the very same record back in its old place, not a
  // new one with equal coordinates.
  EXPECT_EQ(nth<Coordinate>(path->polyline->coordinates, 1), middle);
}

}  // namespace
