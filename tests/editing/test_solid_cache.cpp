// Regeneration after edits: the building solids made from the element cache
// must be the solids a regeneration from nothing makes (same order, meshes,
// colours and cuts), after every kind of edit, undo and redo; only what an
// edit changed is made again; a solid changed behind the cache's back is
// made again.
#include "solids_text.h"
#include "table_actions_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editing/attribute_tools.h"
#include "editing/displacement.h"
#include "editing/table_action_support.h"
#include "editing/property_setters.h"
#include "model/task.h"
#include "geometry/face.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/elevation.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/light.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/opening_solids.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/solid_cache_check.h"
#include "model/solid_generation.h"
#include "model/wall.h"

namespace {

class SolidCacheTest : public TableActionsTest {
 protected:
  // Sets the field of the selected element from its prototype, as the grid
  // does, or floods it as the flood tool's release does.
  void setFromPrototype(int (*setter)(), const std::function<void()> &prototype) {
    prototype();
    doc()->phase = vlPhaseRelease;
    setter();
    doc()->phase = vlPhaseHover;
  }
  // An elevation whose section crosses the drawing area, so that solids are cut.
  void crossingElevation(double y) {
    Elevation *e = doc()->currentElevation;
    ASSERT_NE(e, nullptr);
    e->start = Vector{0, y, 0, 1};
    e->end = Vector{40, y, 0, 1};
    vlSetCurrentElevation(e);
  }
  // The refresh the performers ask for regenerates and cuts, as the
  // application's does, with the section crossing the drawing at y.
  void refreshAsTheApplication(double y) {
    bridge().refresh = [](int, int flags) {
      if (flags & 2) vlRegenerateBuildingSolids();
      if (flags & 6) vlCutSolidsAtElevation();
    };
    crossingElevation(y);
  }
  // Two rows of two rooms of 4 m from (10, 10): corners, T junctions on the
  // sides and a cross in the middle (12 walls).
  void drawFourRooms() {
    for (double y : {10.0, 14.0, 18.0})
      for (double x : {10.0, 14.0}) draw(30, x, y, x + 4, y);
    for (double x : {10.0, 14.0, 18.0})
      for (double y : {10.0, 14.0}) draw(30, x, y, x, y + 4);
  }
  // A new document for every run of a test but the first, whose refresh
  // regenerates and cuts as the application's does, with the section
  // crossing the drawing at y.
  void startRun(bool &first, double y) {
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    refreshAsTheApplication(y);
  }
  // A new run (see startRun) with one wall from (2, 10) to (4 + metres, 10),
  // the section crossing the drawing at y 10.1.
  Wall *startRunWithALongWall(bool &first, size_t metres) {
    startRun(first, 10.1);
    draw(30, 2, 10, 4 + static_cast<double>(metres), 10);
    EXPECT_EQ(floor()->walls->count, 1u);
    return floor()->walls->count ? static_cast<Wall *>(floor()->walls->first->item) : nullptr;
  }
  // The delete tool's click on an empty place: the selection is deleted.
  void deleteSelection() {
    doc()->currentAction = 45;
    press(70, 55);
    release(70, 55);
  }
  // A slab drawn by the slab tool from (x0, y0) to (x1, y0), then given the
  // corners (x1, y1) and (x0, y1).
  void rectangleSlab(double x0, double y0, double x1, double y1) {
    draw(23, x0, y0, x1, y0);
    Polyline *outline = static_cast<Polyline *>(
        static_cast<Slab *>(floor()->slabs->last->item)->region->polylines->first->item);
    Vector c{x1, y1, 0, 1}, e{x0, y1, 0, 1};
    kwAppendPolylinePoint(outline, &c);
    kwAppendPolylinePoint(outline, &e);
  }
  // Selects the element alone, with the selection's refresh.
  void selectOnly(void *element) {
    vlUnselectAll();
    vlHeader(element)->selected = 1;
    regenerate();
  }
};

// A seeded random sequence of insertions, moves, copies, turns, mirrors,
// stretches, attribute and property edits, selections, deletions, undos and
// redos, with the display switches and the elevation changed now and then:
// after each step the regenerated solids are those made from nothing.
TEST_F(SolidCacheTest, EditsUndosAndRedosRegenerateAsFromNothing) {
  crossingElevation(15);
  std::mt19937 random(20261212);
  auto integer = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto coordinate = [&](int low, int high) { return static_cast<double>(integer(low, high)); };
  auto any = [&](const List *list) -> void * {
    if (!list || !list->count) return nullptr;
    return mmNthItem(list, std::uniform_int_distribution<uint32_t>(0, list->count - 1)(random));
  };
  auto selectSome = [&]() {
    vlUnselectAll();
    for (const List *list : {floor()->walls, floor()->slabs, floor()->beams, floor()->columns})
      if (void *e = any(list)) vlHeader(e)->selected = 1;
  };
  const int32_t width = vlDefaultLineWidth, sequence = vlDefaultSequence, radiation = vlDefaultRadiation;
  // A few joined walls with windows to start from.
  for (int i = 0; i < 4; i++) draw(30, 5 + 5 * i, 10, 10 + 5 * i, 10);
  draw(30, 5, 10, 5, 20);
  for (int i = 0; i < 3; i++) draw(16, 7 + 5 * i, 10, 7 + 5 * i, 10);
  regenerate();
  int steps = 0, compared = 0;
  for (int step = 0; step < 400; step++, steps++) {
    const int choice = integer(0, 21);
    switch (choice) {
      case 0: case 1:
        draw(30, coordinate(5, 30), coordinate(5, 25), coordinate(5, 30), coordinate(5, 25));
        break;
      case 2: {  // a square slab
        const double x = coordinate(5, 30), y = coordinate(5, 25);
        draw(23, x, y, x + 3, y);
        Slab *slab = static_cast<Slab *>(floor()->slabs->last->item);
        Polyline *outline = static_cast<Polyline *>(slab->region->polylines->first->item);
        if (outline->coordinates->count == 2) {
          Vector c{x + 3, y + 3, 0, 1}, e{x, y + 3, 0, 1};
          kwAppendPolylinePoint(outline, &c);
          kwAppendPolylinePoint(outline, &e);
        }
        break;
      }
      case 3: draw(6, coordinate(5, 30), coordinate(5, 25), coordinate(5, 30), coordinate(5, 25)); break;
      case 4: draw(8, coordinate(5, 30) + 0.25, coordinate(5, 25) + 0.25, 0, 0); break;
      case 5: {  // an opening a third of the way along a wall
        Wall *w = static_cast<Wall *>(any(floor()->walls));
        if (!w) break;
        draw(16, w->start.x + (w->end.x - w->start.x) / 3, w->start.y + (w->end.y - w->start.y) / 3,
             0, 0);
        break;
      }
      case 6: selectSome(); gesture(38, 20, 20, 20 + coordinate(-3, 3), 20 + coordinate(-3, 3)); break;
      case 7:
        selectSome();
        gesture(39, 20, 20, 20 + coordinate(-3, 3), 20 + coordinate(-3, 3));
        vlUnselectAll();
        break;
      case 8: selectSome(); gesture(47, coordinate(5, 30), coordinate(5, 25), coordinate(5, 30), coordinate(5, 25)); break;
      case 9: selectSome(); gesture(49, coordinate(5, 30), coordinate(5, 25), coordinate(5, 30), coordinate(5, 25)); break;
      case 10: {  // a wall end stretched
        Wall *w = static_cast<Wall *>(any(floor()->walls));
        if (!w) break;
        const Vector at = integer(0, 1) ? w->start : w->end;
        stretch(at, coordinate(5, 30), coordinate(5, 25));
        break;
      }
      case 11:
        selectSome();
        vlDefaultLineWidth = integer(1, 5);
        gesture(integer(40, 44), 20, 20, 20, 20);
        break;
      case 12: {  // the height of the selected walls, the apron of the openings
        selectSome();
        doc()->prototypes.wall->height = coordinate(2, 5);
        doc()->phase = vlPhaseRelease;
        vlSetWallHeight();
        doc()->phase = vlPhaseHover;
        break;
      }
      case 13: selectSome(); break;  // only the colour of the selection changes
      case 14: {  // select something and delete the selection
        selectSome();
        draw(45, 39, 29, 39, 29);
        break;
      }
      case 15: vlDefaultSequence = !vlDefaultSequence; break;
      case 16: vlDefaultRadiation = !vlDefaultRadiation; break;
      case 17: crossingElevation(coordinate(5, 25) + 0.5); break;
      case 18: if (Group *g = doc()->currentGroup) g->visible = !g->visible; break;
      case 19: case 20:
        for (int i = integer(1, 3); i > 0; i--) vlUndo();
        break;
      default:
        for (int i = integer(1, 3); i > 0; i--) vlRedo();
        break;
    }
    ASSERT_EQ(vlCheckDocument(), 1) << "step " << step << ": " << vlDocumentFault();
    regenerate();
    ASSERT_EQ(vlCheckSolidCache(), 1) << "step " << step << ": " << vlSolidCacheFault();
    // Every third step is checked against a regeneration from nothing, so the
    // cache also lives through several edits between checks.
    if (step % 3 != 2) continue;
    const std::string incremental = solidsText(), whole = fromNothing();
    ASSERT_EQ(firstDifference(incremental, whole), "") << "step " << step << " (" << choice << ")"
        << " again from nothing: " << firstDifference(whole, fromNothing());
    compared++;
  }
  vlDefaultLineWidth = width;
  vlDefaultSequence = sequence;
  vlDefaultRadiation = radiation;
  if (Group *g = doc()->currentGroup) g->visible = 1;
  EXPECT_GT(doc()->solids->count, 20u);
  EXPECT_GT(compared, 100);
  EXPECT_EQ(steps, 400);
}

// Moving one wall that is joined to nothing makes only its own solids again:
// the other solids in the list are the very same records, and the list is
// as a regeneration from nothing makes it.
TEST_F(SolidCacheTest, OneMovedWallMakesOnlyItsOwnSolids) {
  crossingElevation(12);
  for (int i = 0; i < 5; i++) draw(30, 5, 5 + 3 * i, 10, 5 + 3 * i);
  draw(16, 7, 11, 7, 11);
  regenerate();
  Wall *moved = static_cast<Wall *>(mmNthItem(floor()->walls, 4));
  std::unordered_map<const Solid *, int32_t> before;
  for (ListNode *n = doc()->solids->first; n; n = n->next) {
    const Solid *s = static_cast<const Solid *>(n->item);
    before[s] = s->elementId;
  }
  moved->selected = 1;
  draw(38, 7, 17, 9, 18);
  moved->selected = 0;
  ASSERT_DOUBLE_EQ(moved->start.y, 18);
  regenerate();
  int kept = 0, made = 0;
  for (ListNode *n = doc()->solids->first; n; n = n->next) {
    const Solid *s = static_cast<const Solid *>(n->item);
    if (before.count(s)) {
      kept++;
      EXPECT_NE(s->elementId, moved->id);
    } else {
      made++;
      EXPECT_EQ(s->elementId, moved->id);
    }
  }
  EXPECT_EQ(kept, 4);  // the other walls, one with its window cut
  EXPECT_EQ(made, 1);
  const std::string incremental = solidsText();
  EXPECT_EQ(incremental, fromNothing());
  // Undo puts the wall back: again only its solid is made, from the old key.
  ASSERT_EQ(vlUndo(), 1);
  regenerate();
  const std::string undone = solidsText();
  EXPECT_EQ(undone, fromNothing());
}

// A solid of the list moved by someone else (a script takes document solids
// by their index) is made again, not kept.
TEST_F(SolidCacheTest, ASolidChangedBehindTheCacheIsMadeAgain) {
  draw(30, 5, 5, 10, 5);
  draw(30, 5, 8, 10, 8);
  regenerate();
  const std::string clean = solidsText();
  Solid *first = static_cast<Solid *>(doc()->solids->first->item);
  kwTranslateSolid(first, 0, 0, 1);
  ASSERT_NE(solidsText(), clean);
  regenerate();
  EXPECT_EQ(solidsText(), clean);
  // One taken out of the list and freed is made again too.
  Solid *last = static_cast<Solid *>(doc()->solids->last->item);
  mmRemoveItem(doc()->solids, last);
  kwFreeSolid(last);
  regenerate();
  EXPECT_EQ(solidsText(), clean);
  // Changed while whole, then cut at another elevation before the next build
  // (a refresh of the script's solids alone): the changed mesh is not kept
  // as the element's, and the build makes it again.
  crossingElevation(3);
  regenerate();
  first = static_cast<Solid *>(doc()->solids->first->item);
  kwTranslateSolid(first, 0.5, 0, 0);
  crossingElevation(5.1);
  vlCutSolidsAtElevation();
  regenerate();
  const std::string incremental = solidsText();
  EXPECT_EQ(firstDifference(incremental, fromNothing()), "");
  // Changed between the build and the cut, on either side of the plane or
  // across it: the next build makes it again.
  for (double y : {3.0, 6.5, 9.0})
    for (bool last : {false, true}) {
      crossingElevation(y);
      vlRegenerateBuildingSolids();
      ListNode *n = last ? doc()->solids->last : doc()->solids->first;
      kwTranslateSolid(static_cast<Solid *>(n->item), 0.25, 0, 0.5);
      vlCutSolidsAtElevation();
      regenerate();
      const std::string now = solidsText();
      EXPECT_EQ(firstDifference(now, fromNothing()), "") << y << (last ? " last" : " first");
    }
}

// The removal of many joined walls with windows, then its undo, each with a
// whole regeneration: the undo takes the removed walls' solids back from the
// cache (the very solids shown before the removal, none built again) and the
// list is the one a regeneration from nothing makes. With the elevation
// moved in between, the solids parked while cut at the old one are cut again.
TEST_F(SolidCacheTest, UndoOfARemovalTakesTheRemovedSolidsBack) {
  const struct {
    const char *name;
    double elevationBetween;  // 0: kept where it was
  } cases[] = {{"same elevation", 0}, {"elevation moved", 14.5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) {  // a new document for each case
      TearDown();
      SetUp();
    }
    crossingElevation(12);
    for (int i = 0; i < 4; i++) draw(30, 5 + 5 * i, 10, 10 + 5 * i, 10);
    draw(30, 5, 10, 5, 20);
    for (int i = 0; i < 3; i++) draw(16, 7 + 5 * i, 10, 7 + 5 * i, 10);
    regenerate();
    const std::string before = solidsText();
    std::unordered_map<const Solid *, int> shown;
    for (ListNode *n = doc()->solids->first; n; n = n->next) shown[static_cast<Solid *>(n->item)]++;
    ASSERT_EQ(shown.size(), 5u);  // the five walls, windows cut
    Transaction *t = vlNewTransaction();
    for (ListNode *n = floor()->walls->first; n; n = n->next) mmAppendItem(t->objects, n->item);
    t->type = 45;
    ASSERT_EQ(vlCommitTransaction(t), 1);
    regenerate();
    ASSERT_EQ(floor()->walls->count, 0u);
    EXPECT_EQ(doc()->solids->count, 0u);
    if (c.elevationBetween != 0) {
      crossingElevation(c.elevationBetween);
      regenerate();
    }
    // Junctions taking the freed ones' places: the undo joins the walls at
    // junctions of other addresses, which their solids do not depend on.
    std::vector<Junction *> held;
    for (int i = 0; i < 16; i++) held.push_back(vlNewJunction());
    ASSERT_EQ(vlUndo(), 1);
    regenerate();
    for (Junction *j : held) vlFreeJunction(j);
    if (c.elevationBetween == 0) {
      EXPECT_EQ(solidsText(), before);
      for (ListNode *n = doc()->solids->first; n; n = n->next)
        EXPECT_EQ(shown.count(static_cast<Solid *>(n->item)), 1u) << "a solid built again";
    }
    const std::string undone = solidsText();
    EXPECT_EQ(firstDifference(undone, fromNothing()), "");
  }
}

// A script may free a cut building solid and make its own where it was: the
// cut at another elevation leaves that solid to the script instead of
// putting the element's whole mesh in its place (and freeing the script's).
TEST_F(SolidCacheTest, AScriptSolidWhereACutBuildingSolidWasStaysTheScripts) {
  crossingElevation(12);
  draw(30, 5, 10, 25, 10);
  draw(30, 5, 14, 25, 14);
  regenerate();
  Solid *taken = static_cast<Solid *>(doc()->solids->first->item);
  ASSERT_NE(taken->elementId, 0);
  // What the cache sees when the new solid gets the freed one's address: a
  // solid of other content, the script's, at a known address.
  kwTranslateSolid(taken, 0, 0, 1);
  taken->elementId = 0;
  crossingElevation(10.5);
  vlCutSolidsAtElevation();
  ASSERT_EQ(doc()->solids->first->item, taken);
  EXPECT_EQ(taken->elementId, 0);
  regenerate();
  EXPECT_TRUE(contains(doc()->solids, taken));
  const std::string incremental = solidsText();
  EXPECT_EQ(firstDifference(incremental, fromNothing()), "");
}

}  // namespace

namespace {

// Moves the elements by (dx, dy) as the displacement's transaction does.
void commitMove(std::initializer_list<void *> elements, double dx, double dy) {
  Transaction *t = vlNewTransaction();
  Vector *d = mmNew<Vector>();
  *d = Vector{dx, dy, 0, 0};
  t->type = 38;
  for (void *e : elements) mmAppendItem(t->objects, e);
  mmAppendItem(t->values, d);
  ASSERT_EQ(vlCommitTransaction(t), 1);
}

// Puts a window from `start` to `end` metres along the wall as the script's
// opening primitive does (one transaction of type 16).
Opening *commitWindow(Wall *wall, double start, double end, int32_t style = 0) {
  Opening *o = vlCopyOpening(vlVelor->prototypes.opening);
  o->wall = wall;
  o->start = start;
  o->end = end;
  o->apron = 0.9;
  o->height = 1.2;
  o->style = style;
  Transaction *t = vlNewTransaction();
  t->type = 16;
  mmAppendItem(t->objects, o);
  EXPECT_EQ(vlCommitTransaction(t), 1);
  return o;
}

}  // namespace

// The solid of a wall with windows (made by the subtraction in one block of
// records) changed behind the cache in each way that keeps it a list of
// faces on coordinates: the next build makes it again, as from nothing.
TEST_F(SolidCacheTest, AWindowedWallChangedBehindTheCacheIsMadeAgain) {
  const struct {
    const char *name;
    void (*edit)(Solid *);
  } cases[] = {
      {"a face taken out and freed",
       [](Solid *s) {
         ListNode *n = s->faces->last;
         Face *f = static_cast<Face *>(n->item);
         mmRemoveNode(s->faces, n);
         kwFreeFace(f);
       }},
      {"two faces swapped in the list",
       [](Solid *s) { std::swap(s->faces->first->item, s->faces->first->next->item); }},
      {"a face turned round", [](Solid *s) { kwFlipFace(static_cast<Face *>(s->faces->first->item)); }},
      {"a face's status set", [](Solid *s) { static_cast<Face *>(s->faces->last->item)->status = 3; }},
      {"a corner's status set", [](Solid *s) { static_cast<Coordinate *>(s->coordinates->last->item)->status = 2; }},
      {"a corner moved a hair",
       [](Solid *s) {
         Coordinate *c = static_cast<Coordinate *>(s->coordinates->first->item);
         c->position.z = std::nextafter(c->position.z, 100.0);
       }},
      {"emptied as the script empties a solid",
       [](Solid *s) {
         mmClearList(s->faces);
         mmClearList(s->coordinates);
         kwForgetSolidIndex(s);
       }},
  };
  bool first = true;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    draw(30, 2, 10, 12, 10);
    Wall *wall = static_cast<Wall *>(floor()->walls->first->item);
    for (double at : {1.0, 4.0, 7.0}) commitWindow(wall, at, at + 1);
    regenerate();
    const std::string clean = solidsText();
    ASSERT_EQ(clean, fromNothing());
    // The wall's body: the solid of most faces.
    Solid *body = nullptr;
    for (ListNode *n = doc()->solids->first; n; n = n->next) {
      Solid *s = static_cast<Solid *>(n->item);
      if (!body || s->faces->count > body->faces->count) body = s;
    }
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->kind, KW_SUBTRACTION);
    ASSERT_GT(body->faces->count, 2u);
    c.edit(body);
    ASSERT_NE(solidsText(), clean);
    regenerate();
    EXPECT_EQ(firstDifference(solidsText(), clean), "");
  }
}

// Moves, turns, stretches, property changes, wall insertions, deletions,
// a task's completion and its deletion with a wall (in the sequence display,
// where walls of unfinished tasks are half-transparent) and windows put in
// walls (by the tool, dragged along the wall, and as the script does)
// committed, undone and redone regenerate, inside the edit,
// only the elements they touch and those joined to them, at corners, T and
// cross junctions: after each step the list is, bit for bit, what a
// regeneration from nothing makes, with the section crossing the edited
// walls, windows selected (another colour) and their half-transparent glazing
// (which sits at the end of the list) among them.
TEST_F(SolidCacheTest, MovesUndosAndRedosRegenerateAsFromNothing) {
  const int32_t sequence = vlDefaultSequence;
  refreshAsTheApplication(10.1);
  // A row of walls joined end to end, two walls joined across it (a cross)
  // and one joined to it (a T), a window in every other wall, a beam, a post
  // and a slab. The walls of the cross belong to a finished task, shown
  // opaque among the others, which the unfinished root task shows
  // half-transparent.
  vlDefaultSequence = 1;
  Task *finished = vlNewTask();
  ASSERT_EQ(vlRegisterObject(finished), 1);
  ASSERT_EQ(vlLinkTask(finished), 1);
  finished->completion = 100;
  for (int i = 0; i < 6; i++) draw(30, 5 + 4 * i, 10, 9 + 4 * i, 10);
  vlSetCurrentTask(finished);
  draw(30, 13, 10, 13, 16);
  draw(30, 13, 6, 13, 10);
  vlSetCurrentTask(nullptr);
  draw(30, 21, 10, 21, 14);
  for (int i = 0; i < 6; i += 2) draw(16, 6 + 4 * i, 10, 6 + 4 * i, 10);
  draw(6, 5, 20, 15, 20);
  draw(8, 25.25, 20.25, 0, 0);
  rectangleSlab(28, 14, 31, 17);
  regenerate();
  ASSERT_EQ(differenceFromNothing(), "");
  std::mt19937 random(5901);
  auto integer = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Undos reach back into the insertions above: a list may be empty.
  auto nth = [&](const List *list) {
    return list->count ? mmNthItem(list, static_cast<uint32_t>(integer(0, list->count - 1))) : nullptr;
  };
  auto select = [](void *e) {
    if (e) vlHeader(e)->selected = 1;
  };
  auto firstOf = [](const List *list) { return list->first ? list->first->item : nullptr; };
  // A field of the selected elements of one kind set from its prototype, as
  // the property grid does.
  auto setField = [&](auto setter, auto apply) {
    apply();
    doc()->phase = vlPhaseRelease;
    setter();
    doc()->phase = vlPhaseHover;
    vlUnselectAll();
    regenerate();
  };
  const int steps = 300;
  for (int step = 0; step < steps; step++) {
    const int choice = integer(0, 20);
    if (!floor()->walls->count) {  // every wall undone or deleted: bring one back
      if (!vlRedo()) vlUndo();
      continue;
    }
    if (choice < 4) {
      void *e = nth(floor()->walls);
      if (integer(0, 3) == 0) vlHeader(e)->selected = !vlHeader(e)->selected;
      commitMove({e}, integer(-2, 2) * 0.25, integer(-2, 2) * 0.25);
    } else if (choice == 4) {
      commitMove({nth(floor()->walls), nth(floor()->walls)}, 0.5, 0);
    } else if (choice == 5 && integer(0, 1)) {
      // The displacement tool: a selected wall dragged (its joins following
      // live) and released.
      vlUnselectAll();
      vlHeader(nth(floor()->walls))->selected = 1;
      regenerate();  // as the selection's own refresh
      gesture(38, 20, 20, 20 + integer(-4, 4) * 0.5, 20 + integer(-2, 2) * 0.5);
      vlUnselectAll();
      regenerate();
    } else if (choice == 5) {
      if (!floor()->beams->count || !floor()->columns->count || !floor()->slabs->count) continue;
      commitMove({floor()->beams->first->item, floor()->columns->first->item, floor()->slabs->first->item},
                 0, integer(-1, 1) * 0.5);
    } else if (choice == 6) {
      Wall *w = static_cast<Wall *>(nth(floor()->walls));
      if (w->openings && w->openings->count) commitMove({w->openings->first->item}, 0.25, 0);
    } else if (choice == 7) {
      // A new wall, joined to nothing or to the last one drawn; now and then
      // a beam or a post.
      const double x = integer(0, 1) ? 40 : integer(5, 30);
      switch (integer(0, 5)) {
        case 0: draw(6, x, 28, x + 2, 28); break;
        case 1: draw(8, x + 0.25, 29.25, 0, 0); break;
        default: draw(30, x, 25 + integer(0, 3), x + 2, 25 + integer(0, 3)); break;
      }
    } else if (choice < 10 || choice == 14) {
      vlUndo();
    } else if (choice == 10 || choice == 15) {
      vlRedo();
    } else if (choice == 11) {
      // The rotation tool turning a selected wall (or the beam, post and
      // slab) about a point near it, its joins following live.
      vlUnselectAll();
      if (integer(0, 2)) {
        select(nth(floor()->walls));
      } else {
        for (const List *list : {floor()->beams, floor()->columns, floor()->slabs}) select(firstOf(list));
      }
      regenerate();
      const double x = integer(10, 25), y = integer(10, 20);
      gesture(47, x, y, x + integer(-2, 2), y + integer(1, 2));
      vlUnselectAll();
      regenerate();
    } else if (choice == 17) {
      // A window dragged along a wall by the opening tool, between a quarter
      // and three quarters of its length.
      Wall *w = static_cast<Wall *>(nth(floor()->walls));
      auto along = [w](double f) {
        return Vector{w->start.x + (w->end.x - w->start.x) * f, w->start.y + (w->end.y - w->start.y) * f, 0, 1};
      };
      const Vector a = along(0.25 + 0.05 * integer(0, 3)), b = along(0.5 + 0.05 * integer(0, 5));
      draw(16, a.x, a.y, b.x, b.y);
    } else if (choice == 18) {
      // A window of any style, put in as the script's primitive does.
      Wall *w = static_cast<Wall *>(nth(floor()->walls));
      const double length = kwDistance(&w->start, &w->end), at = integer(0, 4) * 0.2;
      if (length < at + 0.9) continue;
      commitWindow(w, at, at + 0.8, integer(0, 2));
    } else if (choice == 19) {
      // A wall, a window or the beam deleted by the tool.
      vlUnselectAll();
      Wall *w = static_cast<Wall *>(nth(floor()->walls));
      switch (integer(0, 3)) {
        case 0:
          if (w->openings && w->openings->count) select(w->openings->first->item);
          break;
        case 1: select(firstOf(floor()->beams)); break;
        default: select(w); break;
      }
      regenerate();  // as the selection's own refresh
      deleteSelection();
    } else if (choice == 20) {
      // Two walls deleted in one step.
      vlUnselectAll();
      select(nth(floor()->walls));
      select(nth(floor()->walls));
      regenerate();
      deleteSelection();
    } else if (choice == 12) {
      // An end of a wall stretched by the expansion tool, joining or leaving
      // its neighbours.
      Wall *w = static_cast<Wall *>(nth(floor()->walls));
      if (!w) continue;
      const Vector at = integer(0, 1) ? w->start : w->end;
      stretch(at, at.x + integer(-2, 2) * 0.5, at.y + integer(-2, 2) * 0.5);
    } else {
      // A property of selected walls, windows, the beam, post or slab.
      vlUnselectAll();
      regenerate();  // as the selection's own refresh
      switch (integer(0, 6)) {
        case 5:
          // The task's completion (its walls change colour), or the task
          // deleted with a wall (the task's walls go to the root task).
          if (integer(0, 1)) {
            setField(vlSetTaskCompletion, [&] {
              select(finished);
              doc()->prototypes.task->completion = finished->completion == 100 ? 50 : 100;
            });
          } else {
            vlUnselectAll();
            select(finished);
            select(nth(floor()->walls));
            regenerate();
            deleteSelection();
          }
          break;
        case 6:
          setField(vlSetWallInclination, [&] {
            select(nth(floor()->walls));
            doc()->prototypes.wall->inclination = integer(-1, 1) * 5;
          });
          break;
        case 0:
          setField(vlSetWallHeight, [&] {
            select(nth(floor()->walls));
            doc()->prototypes.wall->height = integer(2, 5);
          });
          break;
        case 1: {
          Wall *w = static_cast<Wall *>(nth(floor()->walls));
          if (!w || !w->openings || !w->openings->count) break;
          setField(vlSetOpeningApron, [&] {
            vlHeader(w->openings->first->item)->selected = 1;
            doc()->prototypes.opening->apron = integer(2, 10) * 0.1;
          });
          break;
        }
        case 2:
          setField(vlSetBeamHeight, [&] {
            select(firstOf(floor()->beams));
            doc()->prototypes.beam->height = integer(2, 4);
          });
          break;
        case 3:
          setField(vlSetColumnHeight, [&] {
            select(firstOf(floor()->columns));
            doc()->prototypes.column->height = integer(2, 4);
          });
          break;
        default:
          setField(vlSetSlabHeight, [&] {
            select(firstOf(floor()->slabs));
            doc()->prototypes.slab->height = integer(1, 3) * 0.1;
          });
          break;
      }
    }
    ASSERT_EQ(vlCheckDocument(), 1) << "step " << step << ": " << vlDocumentFault();
    const std::string incremental = solidsText(), whole = fromNothing();
    ASSERT_EQ(firstDifference(incremental, whole), "") << "step " << step << " (" << choice << ")";
  }
  vlDefaultSequence = sequence;
  bridge().refresh = nullptr;
}

// Every edit of one element, by a tool or a transaction as the script's
// primitives and the relay make them, and its undo and redo, on a plan of
// rooms whose walls meet at corners, T and cross junctions: moves, drags,
// turns, stretches, deletions, insertions, windows, copies, mirrors, vertex
// insertion and removal, the geometral edit of a camera, a task's completion,
// duplication and deletion (alone or with walls), the boolean of two slabs. None
// walks the whole model (the count of whole regenerations stays), and the
// list is what a regeneration from nothing makes after each. A selection is
// made (with its own refresh) before an edit's count is taken.
TEST_F(SolidCacheTest, EveryEditOfOneElementRegeneratesOnlyWhatItTouches) {
  const int32_t sequence = vlDefaultSequence;
  refreshAsTheApplication(12);
  // Two rows of two rooms of 4 m: corners, T junctions on the sides and a
  // cross in the middle; a window in two walls, a beam, a post and a slab.
  drawFourRooms();
  ASSERT_EQ(floor()->walls->count, 12u);
  auto wallAt = [&](double x0, double y0, double x1, double y1) -> Wall * {
    for (ListNode *n = floor()->walls->first; n; n = n->next) {
      Wall *w = static_cast<Wall *>(n->item);
      if (w->start.x == x0 && w->start.y == y0 && w->end.x == x1 && w->end.y == y1) return w;
    }
    ADD_FAILURE() << "no wall from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    return nullptr;
  };
  commitWindow(wallAt(10, 10, 14, 10), 1, 2);
  commitWindow(wallAt(14, 14, 18, 14), 1, 2);
  draw(6, 25, 10, 30, 10);
  draw(8, 25.25, 14.25, 0, 0);
  rectangleSlab(25, 16, 28, 19);
  draw(22, 22, 22, 22, 22);
  ASSERT_EQ(floor()->signs->count, 1u);
  regenerate();
  const int32_t boolean = vlDefaultBoolean;
  Task *finished = nullptr;  // a task with walls of its own, made by a step
  // The records the catalogue, group and planning steps make.
  auto double_ = [&] { return table_actions::nameInList<Composite>(doc()->composites, "Double"); };
  auto brick = [&] { return table_actions::nameInList<Material>(doc()->materials, "Brick"); };
  auto brickRow = [&] { return indexIn(doc()->materials, brick()); };
  auto hidden = [&] { return table_actions::nameInList<Group>(doc()->groups, "Hidden"); };
  auto hiddenRow = [&] { return indexIn(doc()->groups, hidden()); };
  // The geometral tool making `now` the current item of its kind (`before` the one current before).
  auto geometral = [&](int32_t kind, void *now, void *before) {
    std::snprintf(vlDefaultSelectQuery, sizeof vlDefaultSelectQuery, "0 %d %d %d", kind, vlHeader(now)->id,
                  vlHeader(before)->id);
    doc()->currentAction = 4;
    release(0, 0);
  };
  const struct {
    const char *name;
    std::function<void()> select;  // may be empty
    std::function<void()> edit;
  } cases[] = {
      {"a wall at a T moved", nullptr, [&] { commitMove({wallAt(14, 10, 14, 14)}, 0.5, 0); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a wall at the cross dragged", [&] { selectOnly(wallAt(14, 14, 18, 14)); },
       [&] { gesture(38, 20, 20, 20.5, 21); }},
      {"the drag undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the drag redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a wall at a corner turned", [&] { selectOnly(wallAt(10, 10, 10, 14)); },
       [&] { gesture(47, 10, 10, 11, 12); }},
      {"the turn undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the turn redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a wall end at a T stretched off it", [] { vlUnselectAll(), regenerate(); },
       [&] {
         const Transaction *before = vlLastDoneTransaction();
         stretch(Vector{10, 14, 0, 1}, 9.5, 14.5);
         ASSERT_NE(vlLastDoneTransaction(), before) << "nothing stretched";
       }},
      {"the stretch undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the stretch redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a wall at the cross deleted", [&] { selectOnly(wallAt(14, 10, 14, 14)); }, [&] { deleteSelection(); }},
      {"the deletion undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the deletion redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a wall with a window deleted", [&] { selectOnly(wallAt(10, 10, 14, 10)); }, [&] { deleteSelection(); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a window deleted", [&] { selectOnly(wallAt(14, 14, 18, 14)->openings->first->item); },
       [&] { deleteSelection(); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a wall's height set", [&] { selectOnly(wallAt(10, 14, 14, 14)); },
       [&] {
         doc()->prototypes.wall->height = 4;
         doc()->phase = vlPhaseRelease;
         vlSetWallHeight();
         doc()->phase = vlPhaseHover;
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a window put in by the tool", [] { vlUnselectAll(), regenerate(); }, [&] { draw(16, 11, 18, 12.5, 18); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"a window put in as the script does", nullptr, [&] { commitWindow(wallAt(18, 10, 18, 14), 1, 2); }},
      {"a wall drawn from a T, making a cross", nullptr, [&] { draw(30, 14, 18, 14, 21); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"a wall drawn from a corner, making a T", nullptr, [&] { draw(30, 10, 18, 7, 18); }},
      {"a beam put in", nullptr, [&] { draw(6, 25, 22, 30, 22); }},
      {"a post put in", nullptr, [&] { draw(8, 27.25, 14.25, 0, 0); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the beam deleted", [&] { selectOnly(floor()->beams->first->item); }, [&] { deleteSelection(); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the slab deleted", [&] { selectOnly(floor()->slabs->first->item); }, [&] { deleteSelection(); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a sign deleted", [&] { selectOnly(floor()->signs->first->item); }, [&] { deleteSelection(); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a wall at the cross selected by the select tool's rectangle", [] { vlUnselectAll(), regenerate(); },
       [&] {
         gesture(50, 15, 13.5, 17, 14.5);
         ASSERT_EQ(wallAt(14, 14, 18, 14)->selected, 1);
       }},
      {"a window added to the selection", nullptr,
       [&] {
         gesture(50, 10.5, 9.5, 12.5, 10.5);
         ASSERT_EQ(vlHeader(wallAt(10, 10, 14, 10)->openings->first->item)->selected, 1);
       }},
      {"the selection cleared by a click on nothing", nullptr,
       [&] {
         gesture(50, 40, 40, 40, 40);
         ASSERT_EQ(vlCountSelection(), 0);
       }},
      {"a wall at a T duplicated and dragged off it", [&] { selectOnly(wallAt(14, 10, 14, 14)); },
       [&] {
         gesture(39, 14, 12, 15, 12.5);
         ASSERT_EQ(floor()->walls->count, 15u);
       }},
      {"the duplication undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the duplication redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a wall with a window duplicated by a click", [&] { selectOnly(wallAt(10, 10, 14, 10)); },
       [&] { gesture(39, 12, 10, 12, 10); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      // The copy of the wall from the T at (10, 14) to the cross, mirrored
      // about x = 10, meets the T and makes it a cross.
      {"a wall mirrored onto a T", [&] { selectOnly(wallAt(10, 14, 14, 14)); },
       [&] {
         gesture(49, 10, 20, 10, 22);
         const Wall *copy = static_cast<Wall *>(floor()->walls->last->item);
         ASSERT_NEAR(copy->start.x, 6, 1e-9);
         ASSERT_NEAR(copy->end.x, 10, 1e-9);
       }},
      {"the mirror undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the mirror redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a slab drawn by the slab tool", [] { vlUnselectAll(), regenerate(); },
       [&] { draw(23, 25, 21, 28, 21); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a corner put in a slab's side and dragged by the vertex tool", nullptr,
       [&] {
         doc()->currentAction = 23;
         event(26.5, 16, vlPhaseHover);
         ASSERT_EQ(doc()->currentAction, 28);
         event(26.5, 16, vlPhaseHover);
         press(26.5, 16);
         drag(26.5, 15.5);
         release(26.5, 15);
         ASSERT_EQ(static_cast<Polyline *>(
                       static_cast<Slab *>(floor()->slabs->first->item)->region->polylines->first->item)
                       ->coordinates->count,
                   5u);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a slab corner removed by the delete tool", nullptr,
       [&] {
         doc()->currentAction = 45;
         event(28, 19, vlPhaseHover);
         ASSERT_EQ(doc()->currentAction, 46);
         press(28, 19);
         release(28, 19);
         ASSERT_EQ(static_cast<Polyline *>(
                       static_cast<Slab *>(floor()->slabs->first->item)->region->polylines->first->item)
                       ->coordinates->count,
                   3u);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      // Lamps, cameras and elevations other than the current one make no
      // building solid: their edits make none again.
      {"a lamp put in", [] { vlUnselectAll(), regenerate(); }, [&] { draw(15, 32, 10, 33, 11); }},
      {"the lamp moved", nullptr, [&] { commitMove({doc()->lights->last->item}, 0.5, 0); }},
      {"the lamp duplicated by a click", [&] { selectOnly(doc()->lights->last->item); },
       [&] { gesture(39, 32, 10, 32, 10); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the lamp deleted", [&] { selectOnly(doc()->lights->last->item); }, [&] { deleteSelection(); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a camera put in", [] { vlUnselectAll(), regenerate(); }, [&] { draw(7, 34, 10, 36, 12); }},
      {"the new camera made current by the geometral tool", nullptr,
       [&] {
         geometral(vlTypeCamera, doc()->cameras->last->item, doc()->currentCamera);
         ASSERT_EQ(doc()->currentCamera, doc()->cameras->last->item);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"the camera turned", [&] { selectOnly(doc()->cameras->last->item); },
       [&] { gesture(47, 34, 10, 35, 12); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the camera duplicated and dragged off it", [&] { selectOnly(doc()->cameras->last->item); },
       [&] { gesture(39, 34, 10, 35, 10); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"an elevation put in", [] { vlUnselectAll(), regenerate(); }, [&] { draw(12, 32, 24, 36, 24); }},
      {"the new elevation moved", nullptr, [&] { commitMove({doc()->elevations->last->item}, 0, 0.5); }},
      {"the new elevation deleted", [&] { selectOnly(doc()->elevations->last->item); },
       [&] { deleteSelection(); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      // With the sequence shown, a wall of a finished task is opaque and one
      // of an unfinished task half-transparent (its solids move among the
      // transparent ones): the task's completion, and its deletion, which
      // gives its walls to the unfinished root task, change their colours.
      {"a task's completion set, its walls going half-transparent",
       [&] {
         vlDefaultSequence = 1;
         finished = vlNewTask();
         ASSERT_EQ(vlRegisterObject(finished), 1);
         ASSERT_EQ(vlLinkTask(finished), 1);
         finished->completion = 100;
         vlSetCurrentTask(finished);
         draw(30, 30, 25, 34, 25);
         draw(30, 34, 25, 34, 28);
         vlSetCurrentTask(nullptr);
         selectOnly(finished);
       },
       [&] {
         doc()->prototypes.task->completion = 50;
         doc()->phase = vlPhaseRelease;
         vlSetTaskCompletion();
         doc()->phase = vlPhaseHover;
         ASSERT_EQ(finished->completion, 50);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the task duplicated as the duplication tool's press does", nullptr,
       [&] {
         const uint32_t tasks = doc()->tasks->count;
         List *sources = mmNewList(mmCompareAddresses, nullptr);
         ASSERT_NE(mmAppendItem(sources, finished), nullptr);
         EXPECT_NE(vlCommitCopies(sources, 39), nullptr);
         mmFreeList(sources);
         ASSERT_EQ(doc()->tasks->count, tasks + 1);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a task deleted, its walls going to the root task", [&] { selectOnly(finished); },
       [&] {
         deleteSelection();
         const ObjectHeader *wall = vlHeader(floor()->walls->last->item);
         ASSERT_EQ(vlGetObjectTask(wall), doc()->tasks->first->item);
         for (ListNode *n = doc()->solids->first; n; n = n->next) {
           if (static_cast<Solid *>(n->item)->elementId == wall->id) {
             ASSERT_EQ(static_cast<Solid *>(n->item)->colour[3], 0.5);
           }
         }
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"a task deleted with one of its walls and a wall at a T",
       [&] {
         vlUnselectAll();
         finished->selected = 1;
         vlHeader(floor()->walls->last->item)->selected = 1;
         wallAt(18, 10, 18, 14)->selected = 1;
         regenerate();
       },
       [&] {
         const uint32_t walls = floor()->walls->count;
         deleteSelection();
         ASSERT_EQ(floor()->walls->count, walls - 2);
         ASSERT_EQ(vlGetObjectTask(vlHeader(floor()->walls->last->item)), doc()->tasks->first->item);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      // Floors above the current one make no solid: their edits change none.
      {"a wall at a T on the floor above moved",
       [&] {
         Floor *ground = floor();
         Floor *upper = vlCopyFloor(doc()->prototypes.floor);
         upper->level = 3;
         ASSERT_EQ(vlLinkFloor(upper), 1);
         vlSetCurrentFloor(upper);
         draw(30, 10, 10, 14, 10);
         draw(30, 12, 10, 12, 13);
         vlSetCurrentFloor(ground);
         regenerate();
       },
       [&] {
         Floor *upper = static_cast<Floor *>(doc()->floors->last->item);
         ASSERT_NE(upper, floor());
         commitMove({upper->walls->last->item}, 0.5, 0);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that wall deleted",
       [&] { selectOnly(static_cast<Floor *>(doc()->floors->last->item)->walls->last->item); },
       [&] { deleteSelection(); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      // The boolean tool: the operands leave, the slab of their union comes in.
      {"two slabs united by the boolean tool",
       [&] {
         rectangleSlab(30, 21, 27, 18);
         ASSERT_EQ(floor()->slabs->count, 2u);
         selectOnly(floor()->slabs->first->item);
       },
       [&] {
         vlDefaultBoolean = 2;
         doc()->currentAction = 36;
         event(29.5, 20.5, vlPhaseHover);
         press(29.5, 20.5);
         release(29.5, 20.5);
         ASSERT_EQ(floor()->slabs->count, 1u);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"and undone again", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      // The construction catalogue: a construction no element uses changes
      // no solid; walls given another construction are refitted with their
      // neighbours at the junctions; a layer's thickness refits the
      // construction's users, a layer of another material and a material's
      // colour or texture recolour them.
      {"a construction put in", [&] { fire(126, 0, 0, "Brick"); }, [&] { fire(118, 0, 0, "Double"); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"a layer of brick put in the construction no element uses", nullptr,
       [&] {
         fire(122, 0, 0, "Brick");
         ASSERT_EQ(double_()->layers->count, 2u);
       }},
      {"a construction no element uses put in and removed",
       [&] { fire(118, 0, 0, "Spare"); },
       [&] {
         const uint32_t count = doc()->composites->count;
         fire(120, 0, static_cast<int>(count - 1));
         ASSERT_EQ(doc()->composites->count, count - 1);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"two walls at the cross given the thicker construction",
       [&] {
         vlSetCurrentComposite(double_(), 7);
         vlUnselectAll();
         wallAt(14, 14, 18, 14)->selected = 1;
         wallAt(14, 10, 14, 14)->selected = 1;
         regenerate();
       },
       [&] {
         fire(121, 0, 0, nullptr, 1);
         ASSERT_EQ(wallAt(14, 14, 18, 14)->composite, double_());
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"the construction's layer of brick thickened", [] { vlUnselectAll(), regenerate(); },
       [&] {
         vlSetCurrentComposite(double_(), 7);
         fire(124, 0, 1, "0.4");
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"the construction's first layer made of brick", nullptr,
       [&] {
         fire(123, 0, 0, "Brick");
         ASSERT_EQ(static_cast<Layer *>(double_()->layers->first->item)->material, brick());
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"the brick's colour set", nullptr, [&] { fire(128, 8, brickRow(), nullptr, 3); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"the brick's texture set", nullptr, [&] { fire(128, 6, brickRow(), nullptr, 2); }},
      {"the brick's density set", nullptr, [&] { fire(128, 0, brickRow(), nullptr, 1800); }},
      {"the construction's second layer removed", nullptr,
       [&] {
         fire(125, 0, 1);
         ASSERT_EQ(double_()->layers->count, 1u);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"a layer put in a construction walls use", nullptr, [&] { fire(122, 0, 0, "Brick"); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      // Groups: the members of a hidden group leave the list with their
      // junctions' solids, and come back in their places when shown; an
      // element moved into a hidden group goes with it, and the members of a
      // hidden group removed come back.
      {"a group of two walls at the cross hidden",
       [&] {
         fire(98, 0, 0, "Hidden");
         vlUnselectAll();
         wallAt(14, 14, 18, 14)->selected = 1;
         wallAt(14, 10, 14, 14)->selected = 1;
         fire(101);
         ASSERT_EQ(wallAt(14, 14, 18, 14)->group, hidden());
         vlUnselectAll();
         regenerate();
       },
       [&] {
         fire(103, 0, hiddenRow(), nullptr, 0);
         ASSERT_EQ(hidden()->visible, 0);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"a wall at a T moved into the hidden group", [&] { selectOnly(wallAt(18, 10, 18, 14)); },
       [&] {
         vlSetCurrentGroup(hidden());
         fire(101);
         ASSERT_EQ(wallAt(18, 10, 18, 14)->group, hidden());
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"the group shown again", [] { vlUnselectAll(), regenerate(); },
       [&] { fire(103, 0, hiddenRow(), nullptr, 1); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"the group hidden again and removed, its walls shown in the primary group",
       [&] { fire(103, 0, hiddenRow(), nullptr, 0); },
       [&] {
         fire(102, 0, hiddenRow());
         ASSERT_EQ(hidden(), nullptr);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      // The planning tables make no solid.
      {"a resource put in", nullptr, [&] { fire(110, 0, 0, "Crane"); }},
      {"an assignment put in", [&] { vlSetCurrentTask(finished); }, [&] { fire(114); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
      {"the assignment given another task", [&] { vlSetCurrentTask(static_cast<Task *>(doc()->tasks->first->item)); },
       [&] { fire(115); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the assignment removed", nullptr, [&] { fire(117); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"the resource removed", nullptr, [&] { fire(113, 0, static_cast<int>(doc()->resources->count - 1)); }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      // With the sequence shown, a wall given a finished task turns opaque.
      {"a wall at the cross given a finished task", [&] { selectOnly(wallAt(14, 14, 18, 14)); },
       [&] {
         ASSERT_EQ(vlDefaultSequence, 1);
         vlSetCurrentTask(finished);
         ASSERT_EQ(finished->completion, 100);
         fire(108);
         ASSERT_EQ(vlGetObjectTask(wallAt(14, 14, 18, 14)), finished);
       }},
      {"that undone", nullptr, [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", nullptr, [] { ASSERT_EQ(vlRedo(), 1); }},
  };
  int number = 0;
  for (const auto &step : cases) {
    SCOPED_TRACE(std::to_string(++number) + ": " + step.name);
    if (step.select) step.select();
    const uint64_t whole = vlWholeRegenerations();
    step.edit();
    EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
    ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
    ASSERT_EQ(differenceFromNothing(), "");
  }
  vlDefaultSequence = sequence;
  vlDefaultBoolean = boolean;
  bridge().refresh = nullptr;
}

// The property grid's setters and the flood tool on one element: those of
// kinds that make no building solid (a lamp's or a sign's height, a camera's
// heights, a lamp's fill, a space's fill, height and area outside the
// layout, a floor's scales) make none again, and those of a slab, beam, post,
// wall at a cross or window make only that element (and its joins) again;
// never a whole regeneration, and the solids are those made from nothing
// after each edit, undo and redo.
TEST_F(SolidCacheTest, PropertiesOfOneElementSetRegenerateOnlyWhatTheyTouch) {
  refreshAsTheApplication(12);
  drawFourRooms();
  rectangleSlab(25, 16, 28, 19);
  draw(22, 22, 22, 22, 22);  // a sign
  draw(15, 32, 10, 33, 11);  // a lamp
  draw(7, 34, 10, 36, 12);   // a camera
  draw(6, 25, 10, 30, 10);   // a beam
  draw(8, 27.25, 14.25, 0, 0);  // a post
  ASSERT_EQ(floor()->signs->count, 1u);
  Document *d = doc();
  d->viewKind = 0x800000;  // spaces are put in on their page
  draw(24, 40, 40, 40, 40);
  d->viewKind = 1;
  ASSERT_GE(d->spaces->count, 1u);
  // A wall at the cross with a window.
  Wall *wall = nullptr;
  for (ListNode *n = floor()->walls->first; n; n = n->next) {
    Wall *w = static_cast<Wall *>(n->item);
    if (w->start.x == 14 && w->start.y == 14 && w->end.x == 18) wall = w;
  }
  ASSERT_NE(wall, nullptr);
  Opening *window = commitWindow(wall, 1, 2);
  vlUnselectAll();
  regenerate();
  void *slab = floor()->slabs->first->item, *sign = floor()->signs->first->item;
  void *lamp = d->lights->last->item, *camera = d->cameras->last->item;
  void *beam = floor()->beams->first->item, *post = floor()->columns->first->item;
  void *space = d->spaces->last->item, *level = floor();
  DocumentPrototypes &p = d->prototypes;
  const struct {
    const char *name;
    void *element;
    int (*setter)();
    std::function<void()> prototype;
  } cases[] = {
      {"a lamp's height", lamp, vlSetLightHeight, [d] { d->prototypes.light->position.z = 2.25; }},
      {"a sign's height", sign, vlSetSignHeight, [d] { d->prototypes.sign->position.z = 1.5; }},
      {"a camera's eye height", camera, vlSetCameraViewerHeight, [d] { d->prototypes.camera->viewer.z = 2.5; }},
      {"a camera's target height", camera, vlSetCameraTargetHeight, [d] { d->prototypes.camera->target.z = 0.5; }},
      {"a slab's fill", slab, vlFloodTool, [d] { d->prototypes.slab->fillColour = 3; }},
      {"a lamp's fill", lamp, vlFloodTool, [d] { d->prototypes.slab->fillColour = 5; }},
      {"a slab's height", slab, vlSetSlabHeight, [&p] { p.slab->height = 0.4; }},
      {"a slab's inclination", slab, vlSetSlabInclination, [&p] { p.slab->inclination = 10; }},
      {"a beam's height", beam, vlSetBeamHeight, [&p] { p.beam->height = 0.6; }},
      {"a post's length", post, vlSetColumnLength, [&p] { p.column->length = 0.5; }},
      {"a post's height", post, vlSetColumnHeight, [&p] { p.column->height = 2.5; }},
      {"a post's angle", post, vlSetColumnAngle, [&p] { p.column->angle = 30; }},
      {"a wall's inclination at a cross", wall, vlSetWallInclination, [&p] { p.wall->inclination = 5; }},
      {"a window's apron", window, vlSetOpeningApron, [&p] { p.opening->apron = 1.1; }},
      {"a window's height", window, vlSetOpeningHeight, [&p] { p.opening->height = 0.9; }},
      {"a window's angle", window, vlSetOpeningAngle, [&p] { p.opening->angle = 45; }},
      {"a window's style", window, vlSetOpeningStyle, [&p] { p.opening->style = 1; }},
      {"a window's hinge", window, vlSetOpeningHinge, [&p] { p.opening->hinge = 1; }},
      // Spaces make solids only in the layout the optimal tool found; floor
      // scales none.
      {"a space's fill", space, vlFloodTool, [d] { d->prototypes.slab->fillColour = 6; }},
      {"a space's height", space, vlSetSpaceHeight, [&p] { p.space->height = 3.5; }},
      {"a space's area", space, vlSetSpaceArea, [&p] { p.space->area = 30; }},
      {"a floor's major scale", level, vlSetFloorMajorScale, [&p] { p.floor->majorScale = 2; }},
      {"a floor's minor scale", level, vlSetFloorMinorScale, [&p] { p.floor->minorScale = 500; }},
  };
  for (const auto &c : cases) {
    selectOnly(c.element);
    const size_t history = d->transactions->count;
    const std::function<void()> steps[] = {
        [&] { setFromPrototype(c.setter, c.prototype); }, [] { ASSERT_EQ(vlUndo(), 1); }, [] { ASSERT_EQ(vlRedo(), 1); }};
    const char *stepNames[] = {"set", "undone", "redone"};
    for (int k = 0; k < 3; k++) {
      SCOPED_TRACE(std::string(c.name) + " " + stepNames[k]);
      const uint64_t whole = vlWholeRegenerations();
      steps[k]();
      if (k == 0) ASSERT_EQ(d->transactions->count, history + 1) << "nothing recorded";
      EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
      ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
      ASSERT_EQ(differenceFromNothing(), "");
    }
  }
  bridge().refresh = nullptr;
}

// A sign (without a procedure) put in by its tool and a path drawn by its
// tool, each undone and redone: neither kind makes a building solid, so none
// is made again; never a whole regeneration.
TEST_F(SolidCacheTest, ASignPutInOrAPathDrawnRegeneratesNothing) {
  refreshAsTheApplication(12);
  drawFourRooms();
  vlUnselectAll();
  regenerate();
  const struct {
    const char *name;
    std::function<void()> edit;
  } steps[] = {
      {"a sign put in", [&] { draw(22, 22, 22, 22, 22); }},
      {"that undone", [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", [] { ASSERT_EQ(vlRedo(), 1); }},
      {"a path drawn", [&] { draw(19, 24, 22, 28, 23); }},
      {"that undone", [] { ASSERT_EQ(vlUndo(), 1); }},
      {"that redone", [] { ASSERT_EQ(vlRedo(), 1); }},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.name);
    const uint64_t whole = vlWholeRegenerations();
    step.edit();
    EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
    ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
    ASSERT_EQ(differenceFromNothing(), "");
  }
  EXPECT_EQ(floor()->signs->count, 1u);
  EXPECT_EQ(floor()->paths->count, 1u);
  bridge().refresh = nullptr;
}

// Deleting from the middle of the lists and undoing it: every list that held
// what left (the floor's walls and beams, the walls' openings, the groups'
// records, the tasks' elements, the constructions' users) is in its old order
// again, as files and scripts see it, and the solids are those of a
// regeneration from nothing, made without a whole regeneration. Redone and
// undone again the same.
TEST_F(SolidCacheTest, ADeletionUndoneLeavesEveryListInItsOldOrder) {
  refreshAsTheApplication(12);
  drawFourRooms();
  auto wall = [&](uint32_t i) { return static_cast<Wall *>(mmNthItem(floor()->walls, i)); };
  for (uint32_t i : {0u, 4u, 7u}) commitWindow(wall(i), 1, 2);
  commitWindow(wall(4), 2.5, 3.5);
  draw(6, 25, 10, 30, 10);
  draw(6, 25, 12, 30, 12);
  draw(6, 25, 14, 30, 14);
  vlUnselectAll();
  regenerate();
  // Every list's items in order, one list after the other.
  auto lists = [&] {
    std::vector<std::vector<void *>> out;
    auto add = [&out](const List *list) {
      out.emplace_back();
      for (ListNode *n = list ? list->first : nullptr; n; n = n->next) out.back().push_back(n->item);
    };
    add(floor()->walls);
    add(floor()->beams);
    for (ListNode *n = floor()->walls->first; n; n = n->next) add(static_cast<Wall *>(n->item)->openings);
    for (ListNode *n = doc()->groups->first; n; n = n->next) add(static_cast<Group *>(n->item)->records);
    for (ListNode *n = doc()->tasks->first; n; n = n->next) add(static_cast<Task *>(n->item)->elements);
    for (ListNode *n = doc()->composites->first; n; n = n->next)
      add(static_cast<Composite *>(n->item)->users);
    return out;
  };
  const auto before = lists();
  const struct {
    const char *name;
    std::vector<std::function<void *()>> elements;
  } cases[] = {
      {"a wall from the middle", {[&] { return wall(5); }}},
      {"a wall with two windows", {[&] { return wall(4); }}},
      {"a window from the middle", {[&] { return wall(4)->openings->first->item; }}},
      {"the middle beam", {[&] { return mmNthItem(floor()->beams, 1); }}},
      {"neighbouring walls and a window of a third",
       {[&] { return wall(2); }, [&] { return wall(3); }, [&] { return wall(7)->openings->first->item; }}},
      {"a wall with its window, and that window", {[&] { return wall(7); }, [&] { return wall(7)->openings->first->item; }}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    vlUnselectAll();
    for (const auto &element : c.elements) vlHeader(element())->selected = 1;
    regenerate();
    uint64_t whole = vlWholeRegenerations();
    deleteSelection();
    EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
    ASSERT_NE(lists(), before) << "nothing was deleted";
    for (int (*step)() : {vlUndo, vlRedo, vlUndo}) {
      whole = vlWholeRegenerations();
      ASSERT_EQ(step(), 1);
      EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
      ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
      ASSERT_EQ(differenceFromNothing(), "");  // itself a regeneration from nothing
    }
    EXPECT_EQ(lists(), before);
  }
  bridge().refresh = nullptr;
}

// A window put in a wall, its undo and redo, a second window and a move of
// the wall make again that wall's solids alone, in the list nodes where they
// go, although their number changes: the frames join the wall's opaque solids
// and the glazing goes among the transparent solids at the end of the list,
// in the place a whole build gives it. Every other solid stays in its node
// (a whole regeneration takes every building solid out of the list and puts
// it back in new nodes), the list stays sound, the refresh still knows the
// building solids' count (no other solid is looked for), and the list is what
// a regeneration from nothing makes: after every step, or only at the end,
// so that the edits also build on one another's bookkeeping. The wall had a
// window already, or none with windowed walls before and after it, or only
// before, or only after, or none with no transparent solid anywhere, or
// none beside walls that are half-transparent as a whole (unfinished tasks
// in the sequence display), whose glazing-less solids sit among the glass.
TEST_F(SolidCacheTest, AWindowInAWallMakesItsSolidsAgainInTheirPlaces) {
  const struct {
    const char *name;
    std::vector<int> windowed;  // walls with a window before the edits
    std::vector<int> unfinished;  // walls of an unfinished task
  } cases[] = {
      {"a window there already", {0, 2, 4}, {}},
      {"windows before and after it", {0, 4}, {}},
      {"a window before it", {1}, {}},
      {"a window after it", {3}, {}},
      {"nothing transparent", {}, {}},
      {"half-transparent walls around it", {0}, {1, 3}},
      {"only half-transparent walls", {}, {4}},
  };
  const int32_t sequence = vlDefaultSequence;
  bool first = true;
  for (const auto &c : cases)
    for (const bool everyStep : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (everyStep ? ", compared at every step" : ", compared at the end"));
      startRun(first, 10.1);
      vlDefaultSequence = 1;
      Task *unfinished = vlNewTask();
      ASSERT_EQ(vlRegisterObject(unfinished), 1);
      ASSERT_EQ(vlLinkTask(unfinished), 1);
      unfinished->completion = 50;
      // Five walls in a row, apart.
      for (int i = 0; i < 5; i++) {
        const bool half = std::count(c.unfinished.begin(), c.unfinished.end(), i) > 0;
        vlSetCurrentTask(half ? unfinished : nullptr);
        draw(30, 5 + 5 * i, 10, 9 + 5 * i, 10);
      }
      vlSetCurrentTask(nullptr);
      std::vector<Wall *> walls;
      for (ListNode *n = floor()->walls->first; n; n = n->next) walls.push_back(static_cast<Wall *>(n->item));
      ASSERT_EQ(walls.size(), 5u);
      for (int i : c.windowed) commitWindow(walls[i], 2.6, 3.4);
      Wall *wall = walls[2];
      regenerate();
      std::vector<int32_t> ids = {wall->id};  // the wall's and its windows' solids
      for (ListNode *n = wall->openings->first; n; n = n->next) ids.push_back(vlHeader(n->item)->id);
      auto step = [&](const char *what, auto edit) {
        SCOPED_TRACE(what);
        std::unordered_map<const ListNode *, const Solid *> others;
        for (ListNode *n = doc()->solids->first; n; n = n->next)
          if (std::find(ids.begin(), ids.end(), static_cast<Solid *>(n->item)->elementId) == ids.end())
            others[n] = static_cast<Solid *>(n->item);
        edit();
        ASSERT_EQ(mmCheckList(doc()->solids), 1);
        uint32_t tail = 99;
        EXPECT_TRUE(vlOtherSolidsAtTheEnd(&tail));
        EXPECT_EQ(tail, 0u);
        size_t kept = 0;
        for (ListNode *n = doc()->solids->first; n; n = n->next) {
          const Solid *s = static_cast<Solid *>(n->item);
          if (std::find(ids.begin(), ids.end(), s->elementId) != ids.end()) continue;
          EXPECT_EQ(others.count(n) ? others[n] : nullptr, s) << "a solid of element " << s->elementId << " moved";
          kept++;
        }
        EXPECT_EQ(kept, others.size());
        EXPECT_EQ(vlCheckSolidCache(), 1) << vlSolidCacheFault();
        if (everyStep) EXPECT_EQ(differenceFromNothing(), "");
      };
      step("a window put in", [&] { ids.push_back(commitWindow(wall, 0.4, 1.2)->id); });
      step("its undo", [&] { ASSERT_EQ(vlUndo(), 1); });
      step("its redo", [&] { ASSERT_EQ(vlRedo(), 1); });
      step("an arched one beside it", [&] { ids.push_back(commitWindow(wall, 1.6, 2.2, 2)->id); });
      step("the wall moved", [&] { commitMove({wall}, 0, 0.5); });
      step("the move undone", [&] { ASSERT_EQ(vlUndo(), 1); });
      step("the second window undone", [&] { ASSERT_EQ(vlUndo(), 1); });
      step("the first one undone", [&] { ASSERT_EQ(vlUndo(), 1); });
      step("both redone", [&] {
        ASSERT_EQ(vlRedo(), 1);
        ASSERT_EQ(vlRedo(), 1);
      });
      // The walls beside it place their glazing by the wall's. (A wall
      // transparent as a whole, which gains an opaque frame, is made again
      // by a whole regeneration.)
      for (int i : {3, 1}) {
        if (std::count(c.unfinished.begin(), c.unfinished.end(), i)) continue;
        Wall *beside = walls[i];
        ids.push_back(beside->id);
        for (ListNode *n = beside->openings->first; n; n = n->next) ids.push_back(vlHeader(n->item)->id);
        step("a window in a wall beside it", [&] { ids.push_back(commitWindow(beside, 0.4, 1.2)->id); });
      }
      step("that undone", [&] { ASSERT_EQ(vlUndo(), 1); });
      EXPECT_EQ(differenceFromNothing(), "");
      EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
      bridge().refresh = nullptr;
      vlDefaultSequence = sequence;
    }
}

// The cache's checker names the invariant a damaged cache breaks: the count
// of shown solids, a record naming another node, an index of runs that lost
// one, a list out of the order the ranks give. Walls with windows, cut by
// the section, give opaque and transparent solids and several ranks.
TEST_F(SolidCacheTest, TheCheckerNamesEachBrokenInvariant) {
  const struct {
    SolidCacheDamage damage;
    const char *named;
  } cases[] = {
      {SolidCacheDamage::shownCount, "shown count:"},
      {SolidCacheDamage::nodeItem, "node items:"},
      {SolidCacheDamage::runIndex, "run index:"},
      {SolidCacheDamage::order, "order:"},
  };
  bool first = true;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.named);
    if (!first) {  // a new document for each damage
      TearDown();
      SetUp();
    }
    first = false;
    crossingElevation(10.1);
    for (int i = 0; i < 3; i++) draw(30, 5 + 5 * i, 10, 9 + 5 * i, 10);
    for (ListNode *n = floor()->walls->first; n; n = n->next) commitWindow(static_cast<Wall *>(n->item), 1, 2);
    regenerate();
    ASSERT_EQ(vlCheckSolidCache(), 1) << vlSolidCacheFault();
    vlDamageSolidCacheForTest(c.damage);
    EXPECT_EQ(vlCheckSolidCache(), 0);
    EXPECT_EQ(std::string(vlSolidCacheFault()).rfind(c.named, 0), 0u) << vlSolidCacheFault();
  }
}

// Windows put one by one into a long wall (one of them between two others
// along it), a window of its first holes deleted and the last one of its
// list, one of each moved along the wall, and the undo and redo of each: a
// window put in at the end of the wall's list, or taken from there, makes the
// wall again from a body kept from an earlier build, cutting one hole (all of
// the block of vlHolesPerCut it ends) rather than every hole of the wall;
// every edit makes the frame and glazing of the window it changed alone, the
// other windows' parts staying as they are; the list is, bit for bit, what a
// regeneration from nothing makes (after every step, or only at the end, so
// that the edits build on the bodies and parts their own builds kept), and no
// edit regenerates everything.
TEST_F(SolidCacheTest, WindowsPutInOneByOneCutOnlyTheHolesAfterAKeptBody) {
  const size_t block = vlHolesPerCut;
  const size_t windows = 2 * block + 2;
  bool first = true;
  for (const bool everyStep : {false, true}) {
    SCOPED_TRACE(everyStep ? "compared at every step" : "compared at the end");
    Wall *wall = startRunWithALongWall(first, windows);
    ASSERT_NE(wall, nullptr);
    regenerate();
    // The window in the i-th metre of the wall.
    auto window = [wall](size_t i) { commitWindow(wall, 0.2 + static_cast<double>(i), 0.8 + static_cast<double>(i)); };
    // Selects the element alone, with the selection's refresh.
    auto selectOnly = [&](void *element) {
      vlUnselectAll();
      vlHeader(element)->selected = 1;
      regenerate();
    };
    // `parts`: the frames and glazings the edit may make (those of one window).
    auto step = [&](const std::string &what, bool cheap, uint64_t parts, const std::function<void()> &edit) {
      SCOPED_TRACE(what);
      const uint64_t whole = vlWholeRegenerations(), cut = vlHolesCut(), made = vlOpeningPartsMade();
      edit();
      EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
      const size_t n = wall->openings->count;
      if (cheap) {
        EXPECT_LE(vlHolesCut() - cut, n < block || n % block == 0 ? n : 1);
      }
      EXPECT_LE(vlOpeningPartsMade() - made, parts) << "frames and glazings made";
      ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
      if (everyStep) {
        ASSERT_EQ(differenceFromNothing(), "");
      }
    };
    const size_t between = 5;  // left out, then put in between its neighbours
    for (size_t i = 0; i < windows; i++)
      if (i != between) step("window " + std::to_string(i) + " put in", true, 2, [&] { window(i); });
    // Along the wall by a quarter metre: clear of the next window.
    auto moveAlong = [](void *opening) { commitMove({opening}, 0.25, 0); };
    const struct {
      const char *what;
      std::function<void()> select;  // may be empty
      bool cheap;
      uint64_t parts;
      std::function<void()> edit;
    } steps[] = {
        {"a window put in between two others", nullptr, true, 2, [&] { window(between); }},
        {"that undone", nullptr, true, 0, [] { ASSERT_EQ(vlUndo(), 1); }},
        {"that redone", nullptr, true, 2, [] { ASSERT_EQ(vlRedo(), 1); }},
        {"a window of the first block deleted", [&] { selectOnly(mmNthItem(wall->openings, 2)); }, false, 0,
         [&] { deleteSelection(); }},
        {"that undone", nullptr, false, 2, [] { ASSERT_EQ(vlUndo(), 1); }},
        {"that redone", nullptr, false, 0, [] { ASSERT_EQ(vlRedo(), 1); }},
        {"the last window of the list deleted", [&] { selectOnly(wall->openings->last->item); }, true, 0,
         [&] { deleteSelection(); }},
        {"that undone", nullptr, true, 2, [] { ASSERT_EQ(vlUndo(), 1); }},
        {"that redone", nullptr, true, 0, [] { ASSERT_EQ(vlRedo(), 1); }},
        {"the last window of the list moved", [] { vlUnselectAll(), regenerate(); }, true, 2,
         [&] { moveAlong(wall->openings->last->item); }},
        {"that undone", nullptr, true, 2, [] { ASSERT_EQ(vlUndo(), 1); }},
        {"that redone", nullptr, true, 2, [] { ASSERT_EQ(vlRedo(), 1); }},
        {"a window of the first block moved", nullptr, false, 2, [&] { moveAlong(mmNthItem(wall->openings, 3)); }},
        {"that undone", nullptr, false, 2, [] { ASSERT_EQ(vlUndo(), 1); }},
        {"that redone", nullptr, false, 2, [] { ASSERT_EQ(vlRedo(), 1); }},
    };
    for (const auto &s : steps) {
      if (s.select) s.select();
      step(s.what, s.cheap, s.parts, s.edit);
    }
    EXPECT_EQ(differenceFromNothing(), "");
    bridge().refresh = nullptr;
  }
}

// A wall of many windows (kept bodies at work) whose holes' inputs change
// after the holes were cut: a window's apron, height and style set, in the
// last block and in the first, the wall's construction made thicker (every
// hole deeper), and the undo and redo of each. No kept body cut from the old
// inputs may stand for the new ones: after every step the list is what a
// regeneration from nothing makes, and nothing regenerates everything.
TEST_F(SolidCacheTest, HolesFollowEveryChangeOfWhatTheyAreMadeFrom) {
  const size_t windows = 2 * vlHolesPerCut + 3;
  bool first = true;
  Wall *wall = startRunWithALongWall(first, windows);
  ASSERT_NE(wall, nullptr);
  for (size_t i = 0; i < windows; i++)
    commitWindow(wall, 0.2 + static_cast<double>(i), 0.8 + static_cast<double>(i));
  vlUnselectAll();
  regenerate();
  ASSERT_EQ(differenceFromNothing(), "");
  Document *d = doc();
  DocumentPrototypes &p = d->prototypes;
  auto window = [wall](uint32_t i) { return mmNthItem(wall->openings, i); };
  const struct {
    const char *what;
    void *selected;  // null: nothing
    std::function<void()> edit;
  } cases[] = {
      {"the last window's apron", window(windows - 1),
       [&] { setFromPrototype(vlSetOpeningApron, [&p] { p.opening->apron = 0.5; }); }},
      {"the last window's height", window(windows - 1),
       [&] { setFromPrototype(vlSetOpeningHeight, [&p] { p.opening->height = 1.9; }); }},
      {"the last window's style", window(windows - 1),
       [&] { setFromPrototype(vlSetOpeningStyle, [&p] { p.opening->style = 1; }); }},
      {"a window of the first block's height", window(2),
       [&] { setFromPrototype(vlSetOpeningHeight, [&p] { p.opening->height = 0.7; }); }},
      {"a window of the second block's style", window(vlHolesPerCut + 1),
       [&] { setFromPrototype(vlSetOpeningStyle, [&p] { p.opening->style = 2; }); }},
      {"the wall's construction thickened", nullptr,
       [&] {
         const double before = vlCompositeThickness(wall->composite);
         vlSetCurrentComposite(wall->composite, 7);
         fire(124, 0, 0, "0.45");
         ASSERT_NE(vlCompositeThickness(wall->composite), before) << "the layer kept its thickness";
       }},
  };
  for (const auto &c : cases) {
    if (c.selected) {
      selectOnly(c.selected);
    } else {
      vlUnselectAll();
      regenerate();
    }
    const std::function<void()> steps[] = {c.edit, [] { ASSERT_EQ(vlUndo(), 1); }, [] { ASSERT_EQ(vlRedo(), 1); },
                                           [] { ASSERT_EQ(vlUndo(), 1); }};
    const char *names[] = {"set", "undone", "redone", "undone again"};
    for (int k = 0; k < 4; k++) {
      SCOPED_TRACE(std::string(c.what) + " " + names[k]);
      const uint64_t whole = vlWholeRegenerations();
      steps[k]();
      EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
      ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
      ASSERT_EQ(differenceFromNothing(), "");
    }
  }
  bridge().refresh = nullptr;
}

// A wall of many windows through edits that name several of them at once:
// windows deleted (the first of the list, six side by side, every other one)
// in one edit each, windows put in at the end and between two others, and
// the undo and redo of each. The frames and glazings of the windows an edit
// did not name stay the very solids in their nodes, every window shows its
// frame and glazing once (none lost, none twice), only the named windows'
// parts are made, nothing regenerates everything, and the list is what a
// regeneration from nothing makes (after every step, or only at the end).
TEST_F(SolidCacheTest, KeptFramesAndGlazingsStayInTheirNodesThroughEditsOfManyWindows) {
  const size_t windows = 16;
  bool first = true;
  for (const bool everyStep : {false, true}) {
    SCOPED_TRACE(everyStep ? "compared at every step" : "compared at the end");
    Wall *wall = startRunWithALongWall(first, windows);
    ASSERT_NE(wall, nullptr);
    // The window in the i-th metre of the wall (a fraction of a metre in).
    auto window = [wall](double i) { commitWindow(wall, 0.2 + i, 0.6 + i); };
    for (size_t i = 0; i < windows; i++) window(static_cast<double>(i));
    regenerate();
    // Selects the wall's windows at these places of its list alone.
    auto selectWindows = [wall](std::vector<uint32_t> places) {
      return [wall, places] {
        vlUnselectAll();
        for (uint32_t i : places) vlHeader(mmNthItem(wall->openings, i))->selected = 1;
        regenerate();
      };
    };
    auto undo = [] { ASSERT_EQ(vlUndo(), 1); };
    auto redo = [] { ASSERT_EQ(vlRedo(), 1); };
    auto remove = [this] { deleteSelection(); };
    const struct {
      const char *what;
      std::function<void()> select;  // may be empty
      uint64_t parts;                // the frames and glazings it may make
      std::function<void()> edit;
    } steps[] = {
        {"the first window deleted", selectWindows({0}), 0, remove},
        {"that undone", nullptr, 2, undo},
        {"that redone", nullptr, 0, redo},
        {"that undone again", nullptr, 2, undo},
        {"six windows side by side deleted", selectWindows({4, 5, 6, 7, 8, 9}), 0, remove},
        {"that undone", nullptr, 12, undo},
        {"that redone", nullptr, 0, redo},
        {"that undone again", nullptr, 12, undo},
        {"every other window deleted", selectWindows({1, 3, 5, 7, 9, 11, 13}), 0, remove},
        {"that undone", nullptr, 14, undo},
        {"that redone", nullptr, 0, redo},
        {"that undone again", nullptr, 14, undo},
        {"a window put in at the end", [] { vlUnselectAll(), regenerate(); }, 2,
         [&] { window(static_cast<double>(windows)); }},
        {"a window put in between the first two", nullptr, 2, [&] { window(0.5); }},
        {"that undone", nullptr, 0, undo},
        {"the one at the end undone", nullptr, 0, undo},
        {"both redone", nullptr, 4, [&] { redo(), redo(); }},
    };
    for (const auto &st : steps) {
      SCOPED_TRACE(st.what);
      if (st.select) st.select();
      // The solids of each window, by its id, and their nodes.
      auto partsById = [this] {
        std::unordered_map<int32_t, std::vector<std::pair<const ListNode *, const Solid *>>> parts;
        for (ListNode *n = doc()->solids->first; n; n = n->next)
          parts[static_cast<Solid *>(n->item)->elementId].emplace_back(n, static_cast<Solid *>(n->item));
        return parts;
      };
      std::unordered_set<int32_t> before;
      for (ListNode *n = wall->openings->first; n; n = n->next) before.insert(vlHeader(n->item)->id);
      std::unordered_set<int32_t> named;  // the selected windows, which the deletions name
      for (ListNode *n = wall->openings->first; n; n = n->next)
        if (vlHeader(n->item)->selected) named.insert(vlHeader(n->item)->id);
      const auto was = partsById();
      const uint64_t whole = vlWholeRegenerations(), made = vlOpeningPartsMade();
      st.edit();
      EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
      EXPECT_LE(vlOpeningPartsMade() - made, st.parts) << "frames and glazings made";
      ASSERT_EQ(vlCheckSolidCache(), 1) << vlSolidCacheFault();
      const auto now = partsById();
      for (ListNode *n = wall->openings->first; n; n = n->next) {
        const int32_t id = vlHeader(n->item)->id;
        auto shown = now.find(id);
        EXPECT_EQ(shown == now.end() ? 0u : shown->second.size(), 2u) << "the frame and glazing of window " << id;
        if (!before.count(id) || named.count(id) || shown == now.end()) continue;
        auto old = was.find(id);
        EXPECT_TRUE(old != was.end() && old->second == shown->second) << "window " << id << " made again or moved";
      }
      if (everyStep) {
        ASSERT_EQ(differenceFromNothing(), "");
      }
    }
    EXPECT_EQ(differenceFromNothing(), "");
    EXPECT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
    bridge().refresh = nullptr;
  }
}

// A wall's key keeps the bytes of the openings an edit did not name and
// reads those of the others: edits that name several windows at once (the
// first, one between and the last of the wall's list changed together;
// several deleted) and windows put in before, between and after the others,
// each undone, redone and undone again. An opening's bytes lost or left
// stale in the key would keep its old solids at a later step (an undo gives
// it back the values a stale key holds): after every step the list is what
// a regeneration from nothing makes, and nothing regenerates everything.
TEST_F(SolidCacheTest, AWallsKeyFollowsEditsOfSeveralOfItsWindowsAtOnce) {
  const size_t windows = 8;
  bool first = true;
  Wall *wall = startRunWithALongWall(first, windows);
  ASSERT_NE(wall, nullptr);
  for (size_t i = 0; i < windows; i++)
    commitWindow(wall, 0.2 + static_cast<double>(i), 0.6 + static_cast<double>(i));
  vlUnselectAll();
  regenerate();
  ASSERT_EQ(differenceFromNothing(), "");
  DocumentPrototypes &p = doc()->prototypes;
  auto selectWindows = [this, wall](std::vector<uint32_t> places) {
    vlUnselectAll();
    std::vector<void *> chosen;
    for (uint32_t i : places) chosen.push_back(mmNthItem(wall->openings, i));
    for (void *o : chosen) vlHeader(o)->selected = 1;
    regenerate();
  };
  // `transactions`: how many the edit commits (an insertion puts one
  // element in), each undone and redone in turn.
  const struct {
    const char *what;
    std::vector<uint32_t> selected;  // places in the wall's list
    int transactions;
    std::function<void()> edit;
  } cases[] = {
      {"the first, a middle and the last window made taller", {0, 4, windows - 1}, 1,
       [&] { setFromPrototype(vlSetOpeningHeight, [&p] { p.opening->height = 1.7; }); }},
      {"three windows put in, before, between and after the others", {}, 3,
       [&] {
         for (double at : {0.7, 3.7, static_cast<double>(windows) + 0.7}) commitWindow(wall, at, at + 0.2);
       }},
      {"the second, two side by side and the last window deleted", {1, 5, 6, windows - 1}, 1,
       [this] { deleteSelection(); }},
  };
  for (const auto &c : cases) {
    if (c.selected.empty()) {
      vlUnselectAll();
      regenerate();
    } else {
      selectWindows(c.selected);
    }
    const int n = c.transactions;
    const std::function<void()> steps[] = {
        c.edit, [n] { for (int i = 0; i < n; i++) ASSERT_EQ(vlUndo(), 1); },
        [n] { for (int i = 0; i < n; i++) ASSERT_EQ(vlRedo(), 1); },
        [n] { for (int i = 0; i < n; i++) ASSERT_EQ(vlUndo(), 1); }};
    const char *names[] = {"", " undone", " redone", " undone again"};
    for (int k = 0; k < 4; k++) {
      SCOPED_TRACE(std::string(c.what) + names[k]);
      const uint64_t whole = vlWholeRegenerations();
      steps[k]();
      EXPECT_EQ(vlWholeRegenerations(), whole) << "a whole regeneration";
      ASSERT_EQ(vlCheckSolidCache(), 1) << vlSolidCacheFault();
      ASSERT_EQ(differenceFromNothing(), "");
    }
    ASSERT_EQ(wall->openings->count, windows);
  }
  bridge().refresh = nullptr;
}

// The walls and junctions of a floor built by several threads give, solid
// for solid, what one thread builds: walls with windows and selected ones,
// cut by the section, and the solids of T and cross junctions.
TEST_F(SolidCacheTest, ThreadsBuildWhatOneThreadBuilds) {
  crossingElevation(12.1);
  for (int row = 0; row < 6; row++)
    for (int i = 0; i < 8; i++) draw(30, 5 + 5 * i, 5 + 3 * row, 10 + 5 * i, 5 + 3 * row);
  for (int row = 0; row < 6; row++)
    for (int i = 0; i < 8; i += 2) draw(16, 7 + 5 * i, 5 + 3 * row, 7 + 5 * i, 5 + 3 * row);
  int n = 0;
  for (ListNode *w = floor()->walls->first; w; w = w->next, n++)
    if (n % 7 == 0) static_cast<Wall *>(w->item)->selected = 1;
  vlSetRegenerationThreads(1);
  const std::string serial = fromNothing();
  for (int threads : {2, 3, 8}) {
    vlSetRegenerationThreads(threads);
    EXPECT_EQ(firstDifference(fromNothing(), serial), "") << threads << " threads";
  }
  vlSetRegenerationThreads(0);
  uint32_t openings = 0;
  for (ListNode *w = floor()->walls->first; w; w = w->next)
    openings += static_cast<Wall *>(w->item)->openings->count;
  EXPECT_EQ(openings, 24u);  // cut from their walls
  EXPECT_EQ(doc()->solids->count, 48u);
  // Walls across the rows make T and cross junctions, whose solids (the
  // extrusions of their outlines) are built by the threads too.
  for (int row = 0; row < 5; row++)
    for (int i = 0; i <= 8; i += 2) draw(30, 5 + 5 * i, 5 + 3 * row, 5 + 5 * i, 8 + 3 * row);
  vlSetRegenerationThreads(1);
  const std::string joined = fromNothing();
  int junctions = 0;
  for (ListNode *n = doc()->solids->first; n; n = n->next)
    junctions += static_cast<Solid *>(n->item)->kind == KW_EXTRUSION;
  EXPECT_GE(junctions, 16);  // enough to be shared by two threads
  for (int threads : {2, 8}) {
    vlSetRegenerationThreads(threads);
    EXPECT_EQ(firstDifference(fromNothing(), joined), "") << threads << " threads, with junctions";
  }
  vlSetRegenerationThreads(0);
}

// A large build shows its progress in the gauge, rising, and leaves it at 0;
// a small one does not touch it.
TEST_F(SolidCacheTest, ALargeBuildShowsItsProgress) {
  // On one thread the gauge moves with every percent of the walls built; on
  // several, the calling thread reports what all have done whenever it ends
  // an element of its own, which a busy machine may let happen only a few
  // times: there the gauge must still move and end at 0.
  struct Case {
    int walls;
    int threads;
    bool shown;
    size_t leastSteps;
  };
  for (const Case &c : {Case{50, 1, false, 0}, Case{2500, 1, true, 10}, Case{2500, 0, true, 2}}) {
    while (floor()->walls->count < static_cast<uint32_t>(c.walls)) {
      const uint32_t i = floor()->walls->count;
      Wall *w = vlCopyWall(doc()->prototypes.wall);
      w->floor = floor();
      Vector a{3.0 * (i % 50), 3.0 * (i / 50), 0, 1}, b{a.x + 2, a.y, 0, 1};
      vlPlaceWall(w, &a, &b);
      vlLinkWall(w);
    }
    vlSetRegenerationThreads(c.threads);
    bridge().progress.clear();
    vlForgetCachedSolids();
    regenerate();
    vlSetRegenerationThreads(0);
    const std::vector<int> &p = bridge().progress;
    ASSERT_EQ(!p.empty(), c.shown) << c.walls << " walls";
    if (p.empty()) continue;
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end() - 1)) << c.walls << " walls";
    EXPECT_GE(p.size(), c.leastSteps) << c.walls << " walls on " << c.threads << " threads";
    EXPECT_EQ(p.back(), 0);
    EXPECT_EQ(doc()->solids->count, static_cast<uint32_t>(c.walls));
  }
}
