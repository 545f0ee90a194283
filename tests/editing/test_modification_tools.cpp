// The tools that change what is already drawn: displacement and duplication,
// rotation and symmetry, expansion and the line and fill attributes. Each
// family is a table of cases: the element after the release, undo back to the
// snapshot taken before, redo back to the edited model, with the document
// checker on.
#include "editing_fixture.h"

#include "editing/expansion.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/task.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/column.h"
#include "model/group.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text.h"
#include "model/wall.h"

namespace {

// Six decimals make the texts comparable with ==, hiding rounding noise far below a millionth. A
// tiny negative number still prints as -0.000000, which differs from 0.000000.
std::string point(const Vector &v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.6f %.6f %.6f)", v.x, v.y, v.z);
  return buffer;
}

// Gives the corners in list order with nothing between them, so the same outline begun at another
// corner is a different text. A null polyline gives an empty text.
std::string polyline(const Polyline *p) {
  std::string text;
  for (ListNode *n = p ? p->coordinates->first : nullptr; n; n = n->next)
    text += point(static_cast<Coordinate *>(n->item)->position);
  return text;
}

// Everything these tools change: geometry, junction membership, openings,
// attributes and the lists elements are linked into.
std::string modelText() {
  std::string text;
  char buffer[128];
  // Read from the global document, as this is a free function without the fixture's doc().
  Document *d = vlVelor;
  for (ListNode *fn = d->floors->first; fn; fn = fn->next) {
    Floor *f = static_cast<Floor *>(fn->item);
    std::snprintf(buffer, sizeof buffer, "floor %d level %.6f\n", f->id, f->level);
    text += buffer;
    for (ListNode *n = f->walls->first; n; n = n->next) {
      Wall *w = static_cast<Wall *>(n->item);
      // Junctions are noted as present or absent, not by address: the text shows whether an end is
      // joined, but not to which wall.
      text += "wall " + std::to_string(w->id) + point(w->start) + point(w->end) +
              (w->startJunction ? " j" : " -") + (w->endJunction ? "j" : "-");
      for (const Vector &c : w->corners) text += point(c);
      for (ListNode *o = w->openings->first; o; o = o->next) {
        Opening *op = static_cast<Opening *>(o->item);
        // The start and end of an opening are distances along its wall, so they can stay the same
        // while the wall itself moves.
        std::snprintf(buffer, sizeof buffer, " [%d %.6f %.6f]", op->id, op->start, op->end);
        text += buffer;
      }
      text += "\n";
    }
    for (ListNode *n = f->slabs->first; n; n = n->next) {
      Slab *s = static_cast<Slab *>(n->item);
      text += "slab " + std::to_string(s->id);
      for (ListNode *p = s->region->polylines->first; p; p = p->next)
        text += " " + polyline(static_cast<Polyline *>(p->item));
      std::snprintf(buffer, sizeof buffer, " attrs %d %d %d %d %d\n", s->lineWidth, s->smoothing, s->lineColour,
                    s->fillColour, s->stipple);
      text += buffer;
    }
    for (ListNode *n = f->paths->first; n; n = n->next) {
      Path *p = static_cast<Path *>(n->item);
      // The buffer is filled first and appended after the corners in the next statement; a call to
      // snprintf in between would overwrite it.
      std::snprintf(buffer, sizeof buffer, " attrs %d %d %d %d\n", p->lineWidth, p->smoothing, p->colour,
                    p->stipple);
      text += "path " + std::to_string(p->id) + polyline(p->polyline) + buffer;
    }
    for (ListNode *n = f->columns->first; n; n = n->next)
      text += "post " + point(static_cast<Column *>(n->item)->position) + "\n";
    for (ListNode *n = f->texts->first; n; n = n->next) {
      Text *t = static_cast<Text *>(n->item);
      text += "text " + point(t->position) + " colour " + std::to_string(t->colour) + "\n";
    }
  }
  // The ids follow the order of the group's list, so an undo that restored the members in another
  // order would make the comparison fail. Selection is not part of the text, which lets the tests
  // select before or after taking it.
  text += "group:";
  for (ListNode *n = d->currentGroup->records->first; n; n = n->next)
    text += " " + std::to_string(vlHeader(n->item)->id);
  return text + "\n";
}

// Adds helpers that draw one element with its insertion tool and return it, and the check of undo
// and redo that nearly all the tests end with. The helpers find the new element at the end of its
// list, so they rely on insertion appending.
class ModifyTest : public EditingTest {
 public:
  // The cases' lambdas build through a pointer to the fixture.
  using EditingTest::draw;
  using EditingTest::floor;
  Wall *wall(double x0, double y0, double x1, double y1) {
    draw(30, x0, y0, x1, y1);
    return static_cast<Wall *>(floor()->walls->last->item);
  }
  // Needs at least two points. The tool draws the first two as its press and release, and the
  // others are appended straight to the outline, outside the history. Undoing the insertion
  // therefore takes the whole slab away, not its corners one by one.
  Slab *slab(std::initializer_list<std::pair<double, double>> points) {
    auto p = points.begin();
    const auto first = *p++;
    const auto second = *p++;
    draw(23, first.first, first.second, second.first, second.second);
    Slab *s = static_cast<Slab *>(floor()->slabs->last->item);
    Polyline *outline = static_cast<Polyline *>(s->region->polylines->first->item);
    for (; p != points.end(); ++p) {
      Vector v{p->first, p->second, 0, 1};
      kwAppendPolylinePoint(outline, &v);
    }
    return s;
  }
  Path *path(double x0, double y0, double x1, double y1) {
    draw(19, x0, y0, x1, y1);
    return static_cast<Path *>(floor()->paths->last->item);
  }
  // The points must lie on w, because the result is read from the end of w's own openings whatever
  // wall the tool picked.
  Opening *opening(Wall *w, double x0, double y0, double x1, double y1) {
    draw(16, x0, y0, x1, y1);
    return static_cast<Opening *>(w->openings->last->item);
  }
  // The first polyline of a region is taken as its outline; further ones are not looked at.
  static Polyline *outlineOf(const Slab *s) { return static_cast<Polyline *>(s->region->polylines->first->item); }
  // A gesture of the action without the hover that could hand it over.
  void gesture(int action, double x0, double y0, double x1, double y1) {
    // Set directly before the press, because a hover over an element may switch the current action
    // to another tool, as the slab corner test shows for actions 23 and 45.
    doc()->currentAction = action;
    press(x0, y0);
    drag(x1, y1);
    release(x1, y1);
  }
  // The edit's undo gives back `before` and its redo `after`, sound each time.
  void expectUndoRedo(const std::string &before, int doneText) {
    // Must be called with the edit done. It ends in the redone state, so a test may call it again
    // or undo once more afterwards.
    const std::string after = modelText();
    ASSERT_EQ(vlUndo(), 1);
    EXPECT_EQ(modelText(), before);
    // An undo shows the text numbered one above that of the edit, for example 76 after a
    // displacement's 75, and the redo shows the edit's own text again.
    EXPECT_EQ(lastStatus(), doneText + 1);
    expectSound();
    ASSERT_EQ(vlRedo(), 1);
    EXPECT_EQ(modelText(), after);
    EXPECT_EQ(lastStatus(), doneText);
    expectSound();
  }
};

// Compares x and y to within 1e-9, which absorbs the rounding of sines and square roots; z is left
// out.
void expectPoint(const Vector &v, double x, double y) {
  EXPECT_NEAR(v.x, x, 1e-9);
  EXPECT_NEAR(v.y, y, 1e-9);
}

// ---- Displacement and duplication --------------------------------------------

TEST_F(ModifyTest, DisplacementMovesEachKindAndUndoReplaysTheStoredMove) {
  // The checks read the first element of a list, so a case depends on the floor having been
  // emptied by the one before it.
  struct Case {
    const char *name;
    std::function<void(ModifyTest *)> make;  // draws and selects what moves
    std::function<void(ModifyTest *)> check; // the geometry after a drag of (3, 2)
  };
  const Case cases[] = {
      {"wall",
       [](ModifyTest *t) { t->wall(10, 10, 20, 10)->selected = 1; },
       [](ModifyTest *t) {
         Wall *w = static_cast<Wall *>(t->floor()->walls->first->item);
         expectPoint(w->start, 13, 12);
         expectPoint(w->end, 23, 12);
       }},
      {"slab",
       [](ModifyTest *t) { t->slab({{10, 10}, {14, 10}, {14, 14}, {10, 14}})->selected = 1; },
       [](ModifyTest *t) {
         Slab *s = static_cast<Slab *>(t->floor()->slabs->first->item);
         EXPECT_EQ(polyline(outlineOf(s)), "(13.000000 12.000000 0.000000)(17.000000 12.000000 0.000000)"
                                           "(17.000000 16.000000 0.000000)(13.000000 16.000000 0.000000)");
       }},
      {"opening slides along its wall by the part of the move along it",
       [](ModifyTest *t) {
         // The opening spans 4 to 5 along a wall running in x. Of the move (3, 2) the part along
         // the wall is 3, which gives 7 to 8; the 2 across it is dropped and the wall stays.
         Wall *w = t->wall(10, 10, 20, 10);
         t->opening(w, 14, 10, 15, 10)->selected = 1;
       },
       [](ModifyTest *t) {
         Wall *w = static_cast<Wall *>(t->floor()->walls->first->item);
         Opening *o = static_cast<Opening *>(w->openings->first->item);
         expectPoint(w->start, 10, 10);
         EXPECT_NEAR(o->start, 7, 1e-9);
         EXPECT_NEAR(o->end, 8, 1e-9);
       }},
      {"path and post",
       [](ModifyTest *t) {
         t->path(30, 30, 34, 30)->selected = 1;
         // The post stands at the press point, 40.5, and the release at 0 has no effect on it: the
         // check expects 40.5 + 3 and 40.5 + 2.
         t->draw(8, 40.5, 40.5, 0, 0);
         vlHeader(t->floor()->columns->last->item)->selected = 1;
       },
       [](ModifyTest *t) {
         Path *p = static_cast<Path *>(t->floor()->paths->first->item);
         EXPECT_EQ(polyline(p->polyline), "(33.000000 32.000000 0.000000)(37.000000 32.000000 0.000000)");
         expectPoint(static_cast<Column *>(t->floor()->columns->first->item)->position, 43.5, 42.5);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.make(this);
    // Taken after drawing and before the move, so it is the state that one undo must give back.
    const std::string before = modelText();
    // Press away from everything so the pointer is the grid point itself.
    gesture(38, 50, 50, 53, 52);
    EXPECT_EQ(lastStatus(), 75);
    EXPECT_EQ(bridge().refreshes.back().mask, 0x24317);
    c.check(this);
    expectSound();
    expectUndoRedo(before, 75);
    vlUnselectAll();
    // Undoes the drawing as well, leaving an empty floor for the next case.
    while (vlUndo()) {
    }
  }
}

// Two ways to move nothing: no selection, and a release on the press point. Neither may add a
// transaction, or the user would have an undo step without effect.
TEST_F(ModifyTest, DisplacementRecordsNothingForAClickOrAnEmptySelection) {
  Wall *w = wall(10, 10, 20, 10);
  const uint32_t count = doc()->transactions->count;
  gesture(38, 50, 50, 53, 52);  // nothing selected
  EXPECT_EQ(bridge().statuses.back().text, 64);
  w->selected = 1;
  gesture(38, 50, 50, 50, 50);  // a click
  EXPECT_EQ(doc()->transactions->count, count);
  expectPoint(w->start, 10, 10);
}

TEST_F(ModifyTest, UndoWaitsWhileATurnIsDragged) {
  Wall *w = wall(11, 10, 12, 10);
  w->selected = 1;
  doc()->currentAction = 47;
  press(10, 10);
  drag(10, 15);
  // The wall's insertion is the newest finished edit at this moment, so an undo let through would
  // take away the wall that is being turned.
  EXPECT_EQ(vlUndo(), 0);  // the wall insertion stays: the turn holds the wall
  release(10, 15);
  EXPECT_EQ(floor()->walls->count, 1u);
  // With the turn committed, the same call now takes back the turn and leaves the insertion alone.
  ASSERT_EQ(vlUndo(), 1);
  expectPoint(w->end, 12, 10);
}

TEST_F(ModifyTest, DisplacedWallJoinsTheWallItsNewEndTouches) {
  Wall *a = wall(10, 10, 20, 10);
  Wall *b = wall(30, 10, 30, 20);
  // Makes sure the end starts out free, so that the junction found later comes from the move.
  ASSERT_EQ(a->endJunction, nullptr);
  const std::string before = modelText();
  a->selected = 1;
  // Moves the wall by 10 in x, which puts its end (20, 10) on the start of the other wall at (30,
  // 10).
  gesture(38, 50, 50, 60, 50);
  ASSERT_NE(a->endJunction, nullptr);
  EXPECT_EQ(a->endJunction, b->startJunction);
  // The joined and free marks in the text differ before and after, so this also checks that undo
  // parts the walls and redo joins them again.
  expectUndoRedo(before, 75);
}

TEST_F(ModifyTest, JoinsMadeDuringTheDragAreThoseOfTheScanningJoin) {
  // Rows of walls joined end to end; the middle row is dragged in steps over
  // the first row's ends and a crossing wall, then the redo replays the
  // whole move at once through the plain join.
  std::vector<Wall *> middle;
  // Three rows of four walls at y = 10, 13 and 16, running from x = 10 to 18.
  for (int row = 0; row < 3; row++)
    for (int i = 0; i < 4; i++) {
      Wall *w = wall(10 + 2 * i, 10 + 3 * row, 12 + 2 * i, 10 + 3 * row);
      if (row == 1) middle.push_back(w);
    }
  // Crosses the rows at x = 14, where two walls of each row meet.
  wall(14, 4, 14, 16);
  for (Wall *w : middle) w->selected = 1;
  doc()->currentAction = 38;
  press(50, 50);
  // The pointer steps sideways between 50 and 51 while it goes down by 0.5, so joins are made and
  // broken on the way. The last step is at (50, 47), a move of (0, -3), which lays the middle row
  // from y = 13 exactly on the first row at y = 10.
  for (int k = 1; k <= 6; k++) drag(50 + (k % 2), 50 - k * 0.5);
  release(50, 47);
  const std::string dragged = modelText();
  expectSound();
  ASSERT_EQ(vlUndo(), 1);
  ASSERT_EQ(vlRedo(), 1);
  // Equal texts mean that the joins left over from the steps are those of one direct move, down to
  // the wall corners.
  EXPECT_EQ(modelText(), dragged);
}

TEST_F(ModifyTest, DuplicationLinksMovedCopiesAndUndoTakesThemOut) {
  Wall *w = wall(10, 10, 20, 10);
  opening(w, 14, 10, 15, 10);
  Slab *s = slab({{30, 30}, {34, 30}, {34, 34}});
  const std::string before = modelText();
  // The opening is not selected; it is copied because its wall is.
  w->selected = 1;
  s->selected = 1;
  gesture(39, 50, 50, 50, 55);
  ASSERT_EQ(floor()->walls->count, 2u);
  ASSERT_EQ(floor()->slabs->count, 2u);
  Wall *copy = static_cast<Wall *>(floor()->walls->last->item);
  EXPECT_NE(copy, w);
  expectPoint(copy->start, 10, 15);
  expectPoint(w->start, 10, 10);
  ASSERT_EQ(copy->openings->count, 1u);
  Opening *o = static_cast<Opening *>(copy->openings->first->item);
  // The copied opening needs its own entry in the group, although it was reached through the wall
  // and not through the selection.
  EXPECT_TRUE(contains(doc()->currentGroup->records, o));
  EXPECT_EQ(polyline(outlineOf(static_cast<Slab *>(floor()->slabs->last->item))),
            "(30.000000 35.000000 0.000000)(34.000000 35.000000 0.000000)(34.000000 39.000000 0.000000)");
  expectSound();
  expectUndoRedo(before, 108);
  // The check before it ended redone, so this undo takes the copies out once more. The pointer to
  // the copied opening is used for comparison alone.
  vlUndo();
  EXPECT_FALSE(contains(doc()->currentGroup->records, o));
  EXPECT_EQ(floor()->walls->count, 1u);
}

TEST_F(ModifyTest, DuplicatingAFloorInTheElevationCopiesItsElementsAndUndoRestoresTheCurrentFloor) {
  wall(10, 10, 20, 10);
  Floor *f = floor();
  const std::string before = modelText();
  f->selected = 1;
  doc()->viewKind = 2;
  doc()->currentAction = 39;
  // The action is called through the table with the phase set by hand, since this view is not
  // driven by points on the plan.
  vlPerformAction[39]();  // hover text
  Transaction *t = nullptr;
  // Press and release without a drag: the copy lies on its source.
  doc()->phase = vlPhasePress;
  vlPerformAction[39]();
  doc()->phase = vlPhaseRelease;
  vlPerformAction[39]();
  doc()->phase = vlPhaseHover;
  t = vlLastDoneTransaction();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->type, 39);
  ASSERT_EQ(doc()->floors->count, 2u);
  // The transaction's first object is the new floor, which saves searching for it in the
  // document's list.
  Floor *copy = static_cast<Floor *>(t->objects->first->item);
  EXPECT_EQ(copy->walls->count, 1u);
  // Makes the copy current so that the undo has to move the current floor back; otherwise it would
  // point at a floor no longer in the document.
  vlSetCurrentFloor(copy);
  expectSound();
  vlUndo();
  EXPECT_EQ(doc()->currentFloor, f);
  EXPECT_EQ(modelText(), before);
  expectSound();
}

// ---- Rotation and symmetry ----------------------------------------------------

TEST_F(ModifyTest, RotationTurnsAboutThePressPointAndUndoUsesTheInverse) {
  // The angle is that of the drag measured from +x, and its length does not matter. The wall's end
  // lies 2 from the press point, so it lands 2 away in the direction of the drag: (10, 12), (8,
  // 10) or (10, 8).
  struct Case {
    const char *name;
    double toX, toY;   // drag end, from the press at (10, 10)
    double endX, endY; // where the wall's end (12, 10) lands
  };
  const Case cases[] = {{"a drag towards +y turns +x into +y", 10, 15, 10, 12},
                        {"a drag towards -x turns half round", 5, 10, 8, 10},
                        {"a drag towards -y turns a quarter clockwise", 10, 4, 10, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Wall *w = wall(11, 10, 12, 10);
    Slab *s = slab({{30, 30}, {34, 30}, {34, 34}});
    const std::string before = modelText();
    w->selected = 1;
    s->selected = 1;
    gesture(47, 10, 10, c.toX, c.toY);
    EXPECT_EQ(lastStatus(), 81);
    expectPoint(w->end, c.endX, c.endY);
    // A positive area means that the corners still run counter-clockwise, as a turn must leave
    // them.
    EXPECT_GT(kwPolygonArea(outlineOf(s)), 0);
    expectSound();
    expectUndoRedo(before, 81);
    vlUnselectAll();
    while (vlUndo()) {
    }
  }
}

// A drag along +x is a turn by an angle of 0, so it counts as no edit even though the pointer
// moved by 5.
TEST_F(ModifyTest, RotationAlongPlusXRecordsNothing) {
  Wall *w = wall(11, 10, 12, 10);
  w->selected = 1;
  const uint32_t count = doc()->transactions->count;
  gesture(47, 10, 10, 15, 10);
  EXPECT_EQ(lastStatus(), 64);
  EXPECT_EQ(doc()->transactions->count, count);
}

TEST_F(ModifyTest, RotatedWallCarriesItsOpenings) {
  Wall *w = wall(10, 10, 20, 10);
  Opening *o = opening(w, 14, 10, 15, 10);
  w->selected = 1;
  gesture(47, 10, 10, 10, 20);
  expectPoint(w->end, 10, 20);
  // The opening is stored as 4 to 5 along the wall, and a turn changes neither the wall's length
  // nor these distances.
  EXPECT_NEAR(o->start, 4, 1e-9);
  EXPECT_NEAR(o->end, 5, 1e-9);
}

TEST_F(ModifyTest, SymmetryMirrorsCopiesAboutTheDraggedLine) {
  // Mirroring about y = x swaps the coordinates, so the ends (11, 10) and (14, 10) go to (10, 11)
  // and (10, 14).
  Wall *w = wall(11, 10, 14, 10);
  Opening *o = opening(w, 11.5, 10, 12, 10);
  Slab *s = slab({{11, 11}, {13, 11}, {13, 12}});
  const std::string before = modelText();
  w->selected = 1;
  s->selected = 1;
  gesture(49, 10, 10, 15, 15);  // the 45-degree line through (10, 10)
  EXPECT_EQ(lastStatus(), 95);
  ASSERT_EQ(floor()->walls->count, 2u);
  Wall *copy = static_cast<Wall *>(floor()->walls->last->item);
  // (1, 0) from the press goes to (0, 1); the ends swap.
  expectPoint(copy->start, 10, 14);
  expectPoint(copy->end, 10, 11);
  // The opening stays where the mirror puts it: 0.5 to 1 from the source's
  // start, which is now the copy's end.
  Opening *mirrored = static_cast<Opening *>(copy->openings->first->item);
  // The wall is 3 long and its ends are swapped, so 0.5 to 1 from one end becomes 3 - 1 = 2 to 3 -
  // 0.5 = 2.5 from the other.
  EXPECT_NEAR(mirrored->start, 2, 1e-9);
  EXPECT_NEAR(mirrored->end, 2.5, 1e-9);
  // The source's opening must keep its own distances; a copy sharing data with it would show here.
  EXPECT_NEAR(o->start, 0.5, 1e-9);
  Slab *slabCopy = static_cast<Slab *>(floor()->slabs->last->item);
  // A mirror image runs the other way round, so a positive area shows that the order of the copy's
  // corners was reversed as well.
  EXPECT_GT(kwPolygonArea(outlineOf(slabCopy)), 0);
  EXPECT_NEAR(kwPolygonArea(outlineOf(slabCopy)), kwPolygonArea(outlineOf(s)), 1e-9);
  expectSound();
  expectUndoRedo(before, 95);
}

// ---- Expansion --------------------------------------------------------------

TEST_F(ModifyTest, ExpansionTable) {
  // A case draws its element, drags one point of it from the press to the target and looks at the
  // result. The point is found by the hover and press, so the press must lie exactly on it.
  struct Case {
    const char *name;
    std::function<void(ModifyTest *)> make;
    double pressX, pressY, toX, toY;
    std::function<void(ModifyTest *)> check;
  };
  const Case cases[] = {
      {"wall end: the openings keep their distances from the start",
       [](ModifyTest *t) { t->opening(t->wall(10, 10, 20, 10), 14, 10, 15, 10); }, 20, 10, 25, 10,
       [](ModifyTest *t) {
         Wall *w = static_cast<Wall *>(t->floor()->walls->first->item);
         expectPoint(w->end, 25, 10);
         // The start did not move, so 4 from the start is still the same place in the plan.
         EXPECT_NEAR(static_cast<Opening *>(w->openings->first->item)->start, 4, 1e-9);
       }},
      {"wall start moved off the axis: the openings keep their place in the plan",
       [](ModifyTest *t) { t->opening(t->wall(10, 10, 20, 10), 14, 10, 15, 10); }, 10, 10, 10, 13,
       [](ModifyTest *t) {
         Wall *w = static_cast<Wall *>(t->floor()->walls->first->item);
         expectPoint(w->start, 10, 13);
         // Moving the start to (10, 13) lengthens the wall from 10 to about 10.44. The opening
         // stays 6 from the fixed end, so its distance from the start grows from 4 to about 4.44.
         const double grown = std::hypot(10, 3) - 10;
         EXPECT_NEAR(static_cast<Opening *>(w->openings->first->item)->start, 4 + grown, 1e-9);
       }},
      {"opening start dragged past its end swaps the sides",
       [](ModifyTest *t) { t->opening(t->wall(10, 10, 20, 10), 14, 10, 15, 10); }, 14, 10, 17, 10,
       [](ModifyTest *t) {
         Wall *w = static_cast<Wall *>(t->floor()->walls->first->item);
         Opening *o = static_cast<Opening *>(w->openings->first->item);
         // The start goes from 4 to 7 while the end is at 5. The two are exchanged, so the smaller
         // value stays the start.
         EXPECT_NEAR(o->start, 5, 1e-9);
         EXPECT_NEAR(o->end, 7, 1e-9);
       }},
      {"slab vertex dragged across the outline turns it, and it is turned back",
       [](ModifyTest *t) { t->slab({{10, 10}, {20, 10}, {15, 15}}); }, 15, 15, 15, 5,
       [](ModifyTest *t) {
         Slab *s = static_cast<Slab *>(t->floor()->slabs->first->item);
         // With its third corner at (15, 5) the triangle runs clockwise, so the list is reversed
         // and that corner comes first.
         EXPECT_EQ(polyline(outlineOf(s)),
                   "(15.000000 5.000000 0.000000)(20.000000 10.000000 0.000000)(10.000000 10.000000 0.000000)");
       }},
      {"path vertex",
       [](ModifyTest *t) { t->path(30, 30, 34, 30); }, 34, 30, 34, 36,
       [](ModifyTest *t) {
         Path *p = static_cast<Path *>(t->floor()->paths->first->item);
         EXPECT_EQ(polyline(p->polyline), "(30.000000 30.000000 0.000000)(34.000000 36.000000 0.000000)");
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.make(this);
    const std::string before = modelText();
    doc()->currentAction = 48;
    event(c.pressX, c.pressY, vlPhaseHover);
    press(c.pressX, c.pressY);
    drag(c.toX, c.toY);
    release(c.toX, c.toY);
    EXPECT_EQ(lastStatus(), 87);
    c.check(this);
    expectSound();
    expectUndoRedo(before, 87);
    // Twice over, so that a drift in the replay would show.
    expectUndoRedo(before, 87);
    // The checks read the first wall, slab or path, so the floor has to be empty again.
    while (vlUndo()) {
    }
  }
}

// A slab corner dragged by the expansion tool (48), a new one inserted and
// dragged by the vertex tool (28), or one taken away by the delete-vertex
// tool (46), may not leave a corner on the corner beside it (an open of the
// saved file would drop it), sides that cross or touch, nor an outline that
// had an area without one: the edit ends with the outline as it was, nothing
// in the history, and the status says why. An edit that leaves the outline
// clockwise turns it round, and its undo gives the outline back exactly.
// What is in memory then is what a save and an open give back.
TEST_F(ModifyTest, SlabCornerEditsKeepTheOutlineAsEveryEntryKeepsIt) {
  // The press is on a corner for tools 48 and 46 and on an edge for tool 28; tool 46 is given the
  // same point as its target. An example of a refusal: dragging (20, 20) to (5, 15) makes the side
  // from (20, 10) meet x = 10 at y = 13.33, across the side from (10, 20) to (10, 10).
  struct Case {
    const char *name;
    int tool;
    std::initializer_list<std::pair<double, double>> outline;
    double pressX, pressY, toX, toY;
    bool refused;
    const char *after;  // the outline after an edit that is taken
    // The outline an open gives back, when the one drawn here is none any
    // entry makes (the reader drops a spike out and back): null for the one
    // in memory.
    const char *opened = nullptr;
  } cases[] = {
      {"corner onto the corner beside it", 48, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 20, 20, 20, 10, true, ""},
      {"corner onto the one before it", 48, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 20, 20, 10, 20, true, ""},
      {"first corner onto the last", 48, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 10, 10, 10, 20, true, ""},
      {"corner onto the opposite one: no area left", 48, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 20, 20, 10, 10,
       true, ""},
      {"triangle corner into the line of the others", 48, {{10, 10}, {20, 10}, {15, 15}}, 15, 15, 15, 10, true, ""},
      {"corner moved elsewhere", 48, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 20, 20, 25, 25, false,
       "(10.000000 10.000000 0.000000)(20.000000 10.000000 0.000000)(25.000000 25.000000 0.000000)"
       "(10.000000 20.000000 0.000000)"},
      {"new corner onto the end of its edge", 28, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 15, 10, 20, 10, true, ""},
      {"new corner onto the start of its edge", 28, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 15, 10, 10, 10, true,
       ""},
      {"new corner off the edge", 28, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 15, 10, 15, 5, false,
       "(10.000000 10.000000 0.000000)(15.000000 5.000000 0.000000)(20.000000 10.000000 0.000000)"
       "(20.000000 20.000000 0.000000)(10.000000 20.000000 0.000000)"},
      {"a triangle's corner removed", 46, {{10, 10}, {20, 10}, {15, 15}}, 15, 15, 15, 15, true, ""},
      {"removal leaving the other corners in line", 46, {{20, 10}, {30, 10}, {20, 20}, {10, 10}}, 20, 20, 20, 20,
       true, ""},
      {"a spike's tip removed: its base twice in a row", 46,
       {{10, 10}, {20, 10}, {20, 20}, {15, 25}, {20, 20}, {10, 20}}, 15, 25, 15, 25, true, "",
       "(10.000000 10.000000 0.000000)(20.000000 10.000000 0.000000)(20.000000 20.000000 0.000000)"
       "(10.000000 20.000000 0.000000)"},
      {"a gable's tip removed", 46, {{10, 10}, {20, 10}, {20, 20}, {15, 25}, {10, 20}}, 15, 25, 15, 25, false,
       "(10.000000 10.000000 0.000000)(20.000000 10.000000 0.000000)(20.000000 20.000000 0.000000)"
       "(10.000000 20.000000 0.000000)"},
      {"corner dragged across the opposite side", 48, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 20, 20, 5, 15, true,
       ""},
      {"corner dragged onto another side", 48, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 20, 20, 15, 10, true, ""},
      {"new corner dragged across the opposite side", 28, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 15, 10, 15, 25,
       true, ""},
      {"new corner dragged onto the opposite side", 28, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 15, 10, 15, 20,
       true, ""},
      {"new corner dragged out and back along its edge: a spike", 28, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 15,
       10, 25, 10, true, ""},
      {"removal making two sides cross", 46, {{10, 10}, {20, 10}, {20, 20}, {15, 12.5}, {10, 20}}, 20, 10, 20, 10,
       true, ""},
      {"removal that leaves the outline clockwise: turned round", 46, {{10, 11}, {5, 5}, {11, 10}, {10, 10}}, 5, 5,
       5, 5, false,
       "(10.000000 10.000000 0.000000)(11.000000 10.000000 0.000000)(10.000000 11.000000 0.000000)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The case before ended by reading its saved bytes into the document, so a new one is needed,
    // and the view has to be set again with it.
    ASSERT_EQ(vlInitDocument(), 1);
    vlVelor->viewKind = 1;
    Slab *s = slab(c.outline);
    const std::string before = polyline(outlineOf(s));
    // Counted with the slab already drawn, so a refused edit must leave exactly this many
    // transactions.
    const uint32_t history = doc()->transactions->count;
    bridge().statuses.clear();
    if (c.tool == 28) {
      doc()->currentAction = 23;
      event(c.pressX, c.pressY, vlPhaseHover);  // on the edge: the slab tool hands over
      // Without this hand-over the following press would start a new slab instead of adding a
      // corner, and the case would test the wrong tool.
      ASSERT_EQ(doc()->currentAction, 28);
      event(c.pressX, c.pressY, vlPhaseHover);
    } else if (c.tool == 46) {
      doc()->currentAction = 45;
      event(c.pressX, c.pressY, vlPhaseHover);  // on a corner: the delete tool hands over
      ASSERT_EQ(doc()->currentAction, 46);
    } else {
      doc()->currentAction = 48;
      event(c.pressX, c.pressY, vlPhaseHover);
    }
    press(c.pressX, c.pressY);
    drag(c.toX, c.toY);
    release(c.toX, c.toY);
    expectSound();
    if (c.refused) {
      EXPECT_EQ(polyline(outlineOf(s)), before);
      EXPECT_EQ(lastStatus(), 1200);
      // The tool changes the outline during the drag, so giving the shape back is not enough: a
      // transaction left behind would let an undo or redo change it again.
      EXPECT_EQ(doc()->transactions->count, history) << "nothing to undo or redo";
    } else {
      // In the last case removing (5, 5) leaves (10, 11), (11, 10), (10, 10), which runs
      // clockwise; reversed, it starts at (10, 10).
      EXPECT_EQ(polyline(outlineOf(s)), c.after);
      EXPECT_EQ(lastStatus(), c.tool == 28 ? 373 : c.tool == 46 ? 148 : 87);
      ASSERT_EQ(vlUndo(), 1);
      // Undo has to restore the order of the corners too, so an outline that was turned round by
      // the edit is turned back.
      EXPECT_EQ(polyline(outlineOf(s)), before);
      ASSERT_EQ(vlRedo(), 1);
      EXPECT_EQ(polyline(outlineOf(s)), c.after);
      expectSound();
    }
    // Kept as text before the read below, which replaces the document; the slab pointer must not
    // be used after that.
    const std::string inMemory = polyline(outlineOf(s));
    std::vector<unsigned char> file;
    ASSERT_EQ(vlEncodeDocument(&file, vlNewestFileVersion), 1);
    ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
    ASSERT_EQ(floor()->slabs->count, 1u);
    // Equal texts show that the reader dropped no corner. The spike is the one case with its own
    // expected text, since its outline is not kept whole by an open.
    EXPECT_EQ(polyline(outlineOf(static_cast<Slab *>(floor()->slabs->first->item))), c.opened ? c.opened : inMemory);
  }
}

TEST_F(ModifyTest, TaskEndStopsAtItsStartAndSnapsToWholeDays) {
  doc()->viewKind = 0x10;
  draw(25, 2, 3, 7, 3);
  Task *t = nullptr;
  // The list may hold other tasks, so the new one is recognised by its start at 2.
  for (ListNode *n = doc()->tasks->first; n; n = n->next)
    if (static_cast<Task *>(n->item)->start.x == 2) t = static_cast<Task *>(n->item);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->end.x, 7);
  struct Case {
    double to;
    double end;
  };
  // A target of 0.6 lies before the start at 2, so the end stops at 2 and the task has no length;
  // 9.6 is rounded to the whole day 10.
  for (const Case &c : {Case{0.6, 2}, Case{9.6, 10}}) {
    doc()->currentAction = 48;
    event(7, 3, vlPhaseHover);
    press(7, 3);
    drag(c.to, 3);
    release(c.to, 3);
    EXPECT_EQ(t->end.x, c.end);
    EXPECT_EQ(t->start.x, 2);
    ASSERT_EQ(vlUndo(), 1);
    EXPECT_EQ(t->end.x, 7);
    ASSERT_EQ(vlRedo(), 1);
    EXPECT_EQ(t->end.x, c.end);
    // Puts the end back at 7, where the next case presses to take hold of it.
    ASSERT_EQ(vlUndo(), 1);
  }
}

TEST_F(ModifyTest, RelationCellCyclesAndUndoStepsBack) {
  doc()->viewKind = 0x800000;
  draw(24, 1, 1, 1, 1);
  Space *s = static_cast<Space *>(doc()->spaces->last->item);
  ASSERT_GE(s->relations->count, 1u);
  // The cell is an int32_t that the list points at, so the pointer sees the value change in place
  // through edit, undo and redo.
  int32_t *value = static_cast<int32_t *>(s->relations->first->item);
  *value = 2;
  doc()->currentAction = 48;
  // The pick is filled in by hand: the space, and index 0 for its first relation. The tool is then
  // called directly, because a real press would make its own pick.
  doc()->picked = s;
  doc()->hitKind = 0;
  doc()->hitIndex = 0;
  doc()->phase = vlPhasePress;
  vlExpandTool();
  doc()->phase = vlPhaseRelease;
  vlExpandTool();
  doc()->phase = vlPhaseHover;
  // From 2 the value wraps round to 0. Undo must therefore go back to 2 and not simply subtract
  // one.
  EXPECT_EQ(*value, 0);
  EXPECT_EQ(bridge().refreshes.back().mask, 0x800207);
  ASSERT_EQ(vlUndo(), 1);
  EXPECT_EQ(*value, 2);
  ASSERT_EQ(vlRedo(), 1);
  EXPECT_EQ(*value, 0);
  expectSound();
}

// The warning comes at the press, where nothing is found to take hold of; the release then reports
// that nothing was done.
TEST_F(ModifyTest, ExpansionOfNothingWarns) {
  doc()->currentAction = 48;
  press(50, 50);
  EXPECT_EQ(lastStatus(), 89);
  release(50, 50);
  EXPECT_EQ(lastStatus(), 64);
}

// ---- Line and fill attributes -----------------------------------------------

TEST_F(ModifyTest, AttributeToolsTable) {
  // A null pathValue marks the fill, which paths lack, and a null setting means that the value
  // comes from the slab prototype instead of a global.
  struct Case {
    int action;
    int32_t *setting;  // null: the slab prototype's fill
    std::function<int32_t(const Path *)> pathValue;  // null: paths have none
    std::function<int32_t(const Slab *)> slabValue;
  };
  const Case cases[] = {
      {40, &vlDefaultLineWidth, [](const Path *p) { return p->lineWidth; }, [](const Slab *s) { return s->lineWidth; }},
      {41, &vlDefaultLineSmooth, [](const Path *p) { return p->smoothing; }, [](const Slab *s) { return s->smoothing; }},
      {42, &vlDefaultLineBrush, [](const Path *p) { return p->colour; }, [](const Slab *s) { return s->lineColour; }},
      {43, nullptr, nullptr, [](const Slab *s) { return s->fillColour; }},
      {44, &vlDefaultLineStipple, [](const Path *p) { return p->stipple; }, [](const Slab *s) { return s->stipple; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.action);
    Path *p = path(30, 30, 34, 30);
    Slab *s = slab({{10, 10}, {14, 10}, {14, 14}});
    // A wall has none of these attributes in the table, but it is selected too, to see that the
    // tool passes over it and still drops its selection.
    Wall *w = wall(40, 40, 50, 40);
    int32_t saved = 0;
    if (c.setting) {
      // The settings are globals that outlive the document, so the old value is put back below. A
      // failed assertion inside expectUndoRedo leaves that helper alone, so the restoring line is
      // still reached.
      saved = *c.setting;
      *c.setting = 3;
    } else {
      doc()->prototypes.slab->fillColour = 3;
    }
    const std::string before = modelText();
    p->selected = 1;
    s->selected = 1;
    w->selected = 1;
    // A press and release on one empty point is enough, since the tool works on the selection and
    // not on what lies under the pointer.
    gesture(c.action, 60, 50, 60, 50);
    EXPECT_EQ(p->selected + s->selected + w->selected, 0);
    EXPECT_EQ(c.slabValue(s), 3);
    if (c.pathValue) {
      EXPECT_EQ(c.pathValue(p), 3);
    }
    expectSound();
    // The text shown by the edit is passed on as it is, so what is checked here is that undo shows
    // the next number and redo this one, not which text it was.
    expectUndoRedo(before, lastStatus());
    if (c.setting) *c.setting = saved;
    while (vlUndo()) {
    }
  }
}

TEST_F(ModifyTest, FillAlreadyGivenRecordsNothing) {
  Slab *s = slab({{10, 10}, {14, 10}, {14, 14}});
  // Makes the fill to give equal to the one the slab has, so there is no change to record. The
  // selection is still dropped, as after a real edit.
  doc()->prototypes.slab->fillColour = s->fillColour;
  const uint32_t count = doc()->transactions->count;
  s->selected = 1;
  gesture(43, 60, 50, 60, 50);
  EXPECT_EQ(doc()->transactions->count, count);
  EXPECT_EQ(lastStatus(), 64);
  EXPECT_EQ(s->selected, 0);
}

TEST_F(ModifyTest, TextTakesAColourButNoWidth) {
  draw(26, 30, 30, 30, 30);
  Text *t = static_cast<Text *>(floor()->texts->last->item);
  // Saved because the setting is a global shared with the other tests; the last line puts it back.
  const int32_t brush = vlDefaultLineBrush;
  vlDefaultLineBrush = 5;
  t->selected = 1;
  // The width tool finds nothing in the selection that takes a width, so it ends with the text for
  // no edit.
  gesture(40, 60, 50, 60, 50);
  EXPECT_EQ(lastStatus(), 64);
  // Selected again, because the attribute tools drop the selection even when they change nothing.
  t->selected = 1;
  gesture(42, 60, 50, 60, 50);
  EXPECT_EQ(t->colour, 5);
  EXPECT_EQ(lastStatus(), 120);
  vlDefaultLineBrush = brush;
}

}  // namespace
