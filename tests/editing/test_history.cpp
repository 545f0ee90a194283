// The invariant of the transaction road under a long random sequence of
// insertions through the pointer road, undos and redos: the document checker
// passes after every step, undoing everything gives back the new document's
// model, and redoing everything gives back the model as it was.
#include "editing_fixture.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "model/task.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/wall.h"

namespace {

// A text of everything the insertion performers touch: the floor's element
// lists with their geometry, junctions and openings, and the membership lists.
class Snapshot {
 public:
  std::string text() const { return out_.str(); }

  void point(const Vector &v) {
    // Each coordinate takes nine decimals, so two models whose coordinates differ by less than
    // that can give one text. A negative zero prints with its sign and counts as different from
    // zero. snprintf cuts a text that is too long for the buffer instead of writing past its end.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.9f %.9f %.9f)", v.x, v.y, v.z);
    out_ << buffer;
  }
  void ids(const char *name, const List *list) {
    out_ << name << ":";
    // A null list writes only the name, and a node without an item writes -2, so an emptied place
    // in a list still shows in the text. The ids keep the list's order, so a member that comes
    // back at another place counts as a difference.
    for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
      out_ << " " << (n->item ? vlHeader(n->item)->id : -2);
    out_ << "\n";
  }
  // Walls and beams both come through here as their common base, so this writes what they share.
  // The corners and mitres are included because a neighbour joining or leaving a junction can
  // change them while start and end stay the same.
  void member(const JunctionMember *m) {
    out_ << m->id << " ";
    point(m->start);
    point(m->end);
    for (const Vector &c : m->corners) point(c);
    out_ << " mitres " << m->startMitre << m->endMitre << " junctions "
         << junctionName(m->startJunction) << " " << junctionName(m->endJunction) << "\n";
  }
  void floor(const Floor *f) {
    out_ << "floor " << f->id << "\n";
    // This has to be set before the first member is written: junctionName looks its junction up in
    // this list, and each floor has a list of its own.
    junctions_ = f->junctions;
    for (ListNode *n = f->walls->first; n; n = n->next) {
      Wall *wall = static_cast<Wall *>(n->item);
      member(wall);
      for (ListNode *o = wall->openings->first; o; o = o->next) {
        Opening *opening = static_cast<Opening *>(o->item);
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "  opening %d %.9f %.9f\n", opening->id,
                      opening->start, opening->end);
        out_ << buffer;
      }
    }
    for (ListNode *n = f->beams->first; n; n = n->next) member(static_cast<Beam *>(n->item));
    for (ListNode *n = f->columns->first; n; n = n->next) {
      Column *column = static_cast<Column *>(n->item);
      out_ << "post " << column->id << " ";
      point(column->position);
      out_ << "\n";
    }
    for (ListNode *n = f->slabs->first; n; n = n->next) {
      Slab *slab = static_cast<Slab *>(n->item);
      out_ << "slab " << slab->id;
      for (ListNode *p = slab->region->polylines->first; p; p = p->next)
        for (ListNode *c = static_cast<Polyline *>(p->item)->coordinates->first; c; c = c->next)
          point(static_cast<Coordinate *>(c->item)->position);
      out_ << "\n";
    }
    for (ListNode *n = f->junctions->first; n; n = n->next) {
      Junction *junction = static_cast<Junction *>(n->item);
      out_ << "junction ";
      point(junction->point);
      ids("", junction->members);
    }
  }

 private:
  // Junctions are named by their position in the floor's list, not their address.
  std::string junctionName(const Junction *j) {
    if (!j) return "-";
    // The position stands in for the address, so the text doesn't depend on where a junction lies
    // in memory. It does depend on the order of the junction list, so undo and redo must restore
    // that order too.
    return std::to_string(mmIndexOf(junctions_, j));
  }
  std::ostringstream out_;
  const List *junctions_ = nullptr;
};

std::string modelText() {
  Snapshot s;
  Document *d = vlVelor;
  for (ListNode *n = d->floors->first; n; n = n->next) s.floor(static_cast<Floor *>(n->item));
  // Membership is read from the lists' side, and only for the current group, task and composite.
  // An element that left its floor but stayed in one of these lists would show up here.
  s.ids("group", d->currentGroup->records);
  s.ids("task", d->currentTask->elements);
  s.ids("composite", d->currentComposite->users);
  return s.text();
}

class HistoryTest : public EditingTest {};

TEST_F(HistoryTest, RandomInsertionsUndosAndRedosKeepTheDocumentSound) {
  const std::string fresh = modelText();
  // The fixed seed makes a failure repeatable with the same build. Another standard library may
  // give another sequence, because the distributions, unlike the engine, are not specified number
  // for number.
  std::mt19937 random(20261212);
  auto coordinate = [&](int low, int high) {
    return static_cast<double>(std::uniform_int_distribution<int>(low, high)(random));
  };
  auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };

  const int steps = 3000;
  for (int step = 0; step < steps; step++) {
    int choice = std::uniform_int_distribution<int>(0, 9)(random);
    switch (choice) {
      case 0: case 1:
        // The order in which a call's arguments are evaluated is up to the compiler, so these four
        // random draws may land in different parameters elsewhere. The ranges overlap widely on
        // purpose of the test: walls on few whole coordinates often meet and share junctions.
        draw(30, coordinate(1, 8), coordinate(1, 7), coordinate(1, 8), coordinate(1, 7));
        break;
      case 2:
        draw(6, coordinate(1, 8), coordinate(1, 7), coordinate(1, 8), coordinate(1, 7));
        break;
      case 3:
        draw(8, coordinate(1, 8) + 0.5, coordinate(1, 7) + 0.5, 0, 0);
        break;
      case 4:
        draw(23, coordinate(1, 8) + 0.25, coordinate(1, 7) + 0.25, coordinate(1, 8),
             coordinate(1, 7));
        break;
      case 5: {  // an opening somewhere along a wall of the floor
        List *walls = floor()->walls;
        // An empty list must be left out here: count - 1 is unsigned and would wrap round to a
        // huge upper bound. The break leaves only the switch, so the check after it still runs.
        if (!walls->count) break;
        Wall *wall = static_cast<Wall *>(
            mmNthItem(walls, std::uniform_int_distribution<uint32_t>(0, walls->count - 1)(random)));
        // The two fractions come in any order, so openings are drawn backwards as well as
        // forwards. On a wall from (1, 1) to (9, 1), f = 0.75 and g = 0.25 press at x = 7 and
        // release at x = 3.
        double f = std::uniform_real_distribution<double>(0, 1)(random);
        double g = std::uniform_real_distribution<double>(0, 1)(random);
        auto along = [&](double t, double *x, double *y) {
          *x = wall->start.x + t * (wall->end.x - wall->start.x);
          *y = wall->start.y + t * (wall->end.y - wall->start.y);
        };
        double x0, y0, x1, y1;
        along(f, &x0, &y0);
        along(g, &x1, &y1);
        draw(16, x0, y0, x1, y1);
        break;
      }
      case 6: case 7:
        // The initialiser runs once, so the count is settled before the loop: three steps or one,
        // with equal chance. The result of vlUndo is ignored because running out of things to undo
        // is normal here.
        for (int i = chance(50) ? 3 : 1; i > 0; i--) vlUndo();
        break;
      default:
        for (int i = chance(50) ? 3 : 1; i > 0; i--) vlRedo();
        break;
    }
    // The assertion ends the test at the first fault, so the message names the very step and
    // choice that broke the document, not a later one that only met the damage.
    ASSERT_EQ(vlCheckDocument(), 1) << "step " << step << " (" << choice << "): " << vlDocumentFault();
  }

  while (vlFirstUndoneTransaction()) vlRedo();
  // With the loop above finished, nothing is left to redo and this text is the far end of the
  // history. Taken before that loop, it could describe a point in the middle, and the redo loop
  // below would run past it.
  const std::string full = modelText();
  const size_t history = doc()->transactions->count;
  // Without this floor the test could pass on an almost empty history, for example if the tools
  // refused nearly every gesture.
  ASSERT_GT(history, 100u);

  while (vlUndo()) ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  EXPECT_EQ(modelText(), fresh);
  while (vlRedo()) ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  EXPECT_EQ(modelText(), full);
  // Undo and redo move through the transactions without adding or dropping any: an undone
  // transaction stays in the list, which is what lets it be redone.
  EXPECT_EQ(doc()->transactions->count, history);
}

}  // namespace

namespace {

// The model without the orders that relinking changes: every line sorted,
// junctions counted rather than named.
std::string unorderedModel() {
  std::vector<std::string> lines;
  Document *d = vlVelor;
  // The name comes by value because the ids are appended to that copy. They are sorted as numbers
  // first, so the lists 7, 5 and 5, 7 give the same line, while a missing or doubled id still
  // shows.
  auto ids = [&](std::string name, const List *list) {
    std::vector<int> v;
    for (ListNode *n = list ? list->first : nullptr; n; n = n->next) v.push_back(n->item ? vlHeader(n->item)->id : -2);
    std::sort(v.begin(), v.end());
    for (int id : v) name += " " + std::to_string(id);
    lines.push_back(name);
  };
  // The vertices keep their order, unlike the element lists: the same corners in another order are
  // another outline. Only x and y are written, and a null polyline gives an empty text.
  auto points = [](const Polyline *p) {
    std::string text;
    char buffer[64];
    for (ListNode *n = p ? p->coordinates->first : nullptr; n; n = n->next) {
      const Vector &v = static_cast<Coordinate *>(n->item)->position;
      std::snprintf(buffer, sizeof buffer, "(%.6f %.6f)", v.x, v.y);
      text += buffer;
    }
    return text;
  };
  ids("floors", d->floors);
  ids("lights", d->lights);
  for (ListNode *n = d->floors->first; n; n = n->next) {
    Floor *f = static_cast<Floor *>(n->item);
    const std::string floor = "floor " + std::to_string(f->id) + " ";
    ids(floor + "walls", f->walls);
    ids(floor + "slabs", f->slabs);
    ids(floor + "paths", f->paths);
    ids(floor + "signs", f->signs);
    ids(floor + "texts", f->texts);
    ids(floor + "dimensions", f->dimensions);
    // Relinking may put junctions back in another order, so their positions can't be compared.
    // Their number still can.
    lines.push_back(floor + "junctions " + std::to_string(f->junctions->count));
    for (ListNode *s = f->slabs->first; s; s = s->next) {
      Slab *slab = static_cast<Slab *>(s->item);
      lines.push_back("slab " + std::to_string(slab->id) + " " +
                      points(static_cast<Polyline *>(mmNthItem(slab->region->polylines, 0))));
    }
    for (ListNode *p = f->paths->first; p; p = p->next)
      lines.push_back("path " + std::to_string(vlHeader(p->item)->id) + " " +
                      points(static_cast<Path *>(p->item)->polyline));
    for (ListNode *w = f->walls->first; w; w = w->next) {
      Wall *wall = static_cast<Wall *>(w->item);
      ids("openings of " + std::to_string(wall->id), wall->openings);
      char buffer[160];
      std::snprintf(buffer, sizeof buffer, "wall %d (%.6f %.6f) (%.6f %.6f)", wall->id, wall->start.x, wall->start.y,
                    wall->end.x, wall->end.y);
      lines.push_back(buffer);
      for (ListNode *o = wall->openings->first; o; o = o->next) {
        const Opening *opening = static_cast<Opening *>(o->item);
        std::snprintf(buffer, sizeof buffer, "opening %d %.6f %.6f", opening->id, opening->start, opening->end);
        lines.push_back(buffer);
      }
    }
    for (ListNode *s = f->slabs->first; s; s = s->next) {
      const Slab *slab = static_cast<Slab *>(s->item);
      // The attributes are written along with the geometry because the attribute gestures in the
      // modification test leave the outlines alone, and a wrong undo of them would otherwise go
      // unseen.
      lines.push_back("slab attributes " + std::to_string(slab->id) + " " + std::to_string(slab->lineWidth) + " " +
                      std::to_string(slab->fillColour) + " " + std::to_string(slab->stipple));
    }
  }
  ids("group", d->currentGroup->records);
  ids("task", d->currentTask->elements);
  ids("composite", d->currentComposite->users);
  // Sorting the finished lines removes the last trace of list order. Each line carries its own
  // element or floor id, so nothing is lost by moving it away from its neighbours.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

// Every tool of the plan that edits the model, deletion, selection and the
// vertex tools among them, in a seeded random order with undos and redos.
TEST_F(HistoryTest, RandomEditsWithEveryPlanToolKeepTheDocumentSound) {
  const std::string fresh = unorderedModel();
  std::mt19937 random(121226);
  auto coordinate = [&](int low, int high) {
    return static_cast<double>(std::uniform_int_distribution<int>(low, high)(random));
  };
  // Null stands for a null or an empty list, so callers that pick elements test the result before
  // using it. It also keeps count - 1 from wrapping round at zero.
  auto any = [&](const List *list) -> void * {
    if (!list || !list->count) return nullptr;
    return mmNthItem(list, std::uniform_int_distribution<uint32_t>(0, list->count - 1)(random));
  };
  // Only a hover is sent, so the pick runs and may hand over to another tool, but no gesture
  // begins. Callers look at the picked element or the current action afterwards and can still back
  // out without a release.
  auto pointAt = [&](const Vector &v, int action) {
    doc()->currentAction = action;
    event(v.x, v.y, vlPhaseHover);
  };

  // The boolean case overwrites this global, so its value is kept here and put back after the loop
  // for whatever runs next in the same process.
  const int32_t boolean = vlDefaultBoolean;
  const int steps = 4000;
  for (int step = 0; step < steps; step++) {
    const int choice = std::uniform_int_distribution<int>(0, 15)(random);
    switch (choice) {
      case 0:
        draw(30, coordinate(1, 8), coordinate(1, 7), coordinate(1, 8), coordinate(1, 7));
        break;
      case 1: {  // a square slab
        const double x = coordinate(1, 6), y = coordinate(1, 5), s = coordinate(1, 3);
        draw(23, x, y, x + s, y);
        Slab *slab = static_cast<Slab *>(floor()->slabs->last->item);
        Polyline *outline = static_cast<Polyline *>(slab->region->polylines->first->item);
        // The last slab need not be a new one: a hover on the edge of an existing slab hands over
        // to the vertex tool, and then the gesture draws nothing. Two points mark an outline fresh
        // from the slab tool, and only such a one is completed.
        if (outline->coordinates->count == 2) {
          // The points continue round the square in order. With x = 2, y = 3 and s = 2 the tool
          // has drawn (2, 3) and (4, 3), and these add (4, 5) and (2, 5). The other order would
          // make the outline cross itself.
          Vector c{x + s, y + s, 0, 1}, e{x, y + s, 0, 1};
          kwAppendPolylinePoint(outline, &c);
          kwAppendPolylinePoint(outline, &e);
        }
        break;
      }
      case 2: draw(19, coordinate(1, 8) + 0.25, coordinate(1, 7), coordinate(1, 8), coordinate(1, 7) + 0.25); break;
      case 3: draw(22, coordinate(1, 8) + 0.25, coordinate(1, 7) + 0.25, 0, 0); break;
      case 4: draw(26, coordinate(1, 8) + 0.25, coordinate(1, 7) + 0.75, coordinate(1, 8), coordinate(1, 7)); break;
      case 5: draw(10, coordinate(1, 8), coordinate(1, 7) + 0.5, coordinate(1, 8), coordinate(1, 7) + 0.5); break;
      case 6: case 7: {  // select something and delete the selection
        void *e = any(floor()->walls);
        if (std::uniform_int_distribution<int>(0, 1)(random)) e = any(floor()->slabs);
        if (e) vlHeader(e)->selected = 1;
        if (void *p = any(floor()->paths)) vlHeader(p)->selected = std::uniform_int_distribution<int>(0, 1)(random);
        // The point (79, 59) lies far from everything this test draws, so the deletion acts on the
        // selection and not on an element under the pointer.
        draw(45, 79, 59, 79, 59);
        break;
      }
      case 8: {  // a vertex on a slab's first edge, dragged somewhere
        Slab *slab = static_cast<Slab *>(any(floor()->slabs));
        if (!slab) break;
        Polyline *outline = static_cast<Polyline *>(slab->region->polylines->first->item);
        if (outline->coordinates->count < 3) break;
        Vector a = static_cast<Coordinate *>(outline->coordinates->first->item)->position;
        Vector b = static_cast<Coordinate *>(outline->coordinates->first->next->item)->position;
        // The middle of the edge is as far as possible from both of its corners, so the hover
        // meets the edge and not an existing vertex. Between (2, 3) and (4, 3) it is (3, 3).
        Vector m{(a.x + b.x) / 2, (a.y + b.y) / 2, 0, 1};
        doc()->returnAction = 50;
        pointAt(m, 28);
        // Another element may lie under the same point and win the pick. Leaving here is clean
        // because nothing has been pressed yet.
        if (doc()->picked != slab || (doc()->hitKind != 2 && doc()->hitKind != 3)) break;
        press(m.x, m.y);
        drag(coordinate(1, 9), coordinate(1, 8));
        release(doc()->pointer.x, doc()->pointer.y);
        break;
      }
      case 9: {  // a vertex of a slab or path removed
        void *e = std::uniform_int_distribution<int>(0, 1)(random) ? any(floor()->slabs) : any(floor()->paths);
        if (!e) break;
        Polyline *outline = vlObjectType(vlHeader(e)) == vlTypeSlab
                                ? static_cast<Polyline *>(static_cast<Slab *>(e)->region->polylines->first->item)
                                : static_cast<Path *>(e)->polyline;
        Vector v = static_cast<Coordinate *>(any(outline->coordinates))->position;
        pointAt(v, 45);
        // The hover has to turn action 45 into 46 for the press to remove a vertex. If it did not,
        // the press would act as the deletion tool instead, so the step is given up.
        if (doc()->currentAction != 46) break;
        press(v.x, v.y);
        release(v.x, v.y);
        break;
      }
      case 10: {  // a boolean of two slabs
        Slab *a = static_cast<Slab *>(any(floor()->slabs));
        Slab *b = static_cast<Slab *>(any(floor()->slabs));
        // Both picks are drawn from the same list and may return the same slab, which can't be
        // combined with itself.
        if (!a || !b || a == b) break;
        vlUnselectAll();
        a->selected = 1;
        vlDefaultBoolean = std::uniform_int_distribution<int>(0, 3)(random);
        Vector centre;
        kwRegionCentroid(&centre, b->region);
        doc()->currentAction = 36;
        press(centre.x, centre.y);
        // The centroid of one slab may be covered by another, or lie outside its own outline when
        // that is concave, so the press can pick something else. The release is sent all the same:
        // undo and redo are refused while a gesture is open.
        if (doc()->picked != b) {
          release(centre.x, centre.y);
          break;
        }
        release(centre.x, centre.y);
        vlUnselectAll();
        break;
      }
      case 11:  // a selection rectangle
        draw(50, coordinate(1, 8), coordinate(1, 7), coordinate(1, 8), coordinate(1, 7));
        break;
      case 12: case 13:
        for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; i--) vlUndo();
        break;
      default:
        for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; i--) vlRedo();
        break;
    }
    ASSERT_EQ(vlCheckDocument(), 1) << "step " << step << " (" << choice << "): " << vlDocumentFault();
  }
  vlDefaultBoolean = boolean;

  while (vlFirstUndoneTransaction()) vlRedo();
  const std::string full = unorderedModel();
  int kinds[vlActionCount] = {};
  for (ListNode *n = doc()->transactions->first; n; n = n->next) kinds[static_cast<Transaction *>(n->item)->type]++;
  // A tool that refused every gesture would leave the document sound and prove nothing, so each
  // type must appear in the history at least once. Types 28 and 46 arise only through the
  // handovers in the two vertex cases.
  for (int type : {30, 23, 19, 22, 26, 10, 45, 28, 46, 36}) EXPECT_GT(kinds[type], 0) << "type " << type;
  while (vlUndo()) ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  EXPECT_EQ(unorderedModel(), fresh);
  while (vlRedo()) ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  EXPECT_EQ(unorderedModel(), full);
}

// The tools that change what is drawn (displacement, duplication, rotation,
// symmetry, expansion and the attributes) mixed with insertions, undos and
// redos in a seeded random order.
TEST_F(HistoryTest, RandomModificationsKeepTheDocumentSound) {
  const std::string fresh = unorderedModel();
  std::mt19937 random(251212);
  auto coordinate = [&](int low, int high) {
    return static_cast<double>(std::uniform_int_distribution<int>(low, high)(random));
  };
  auto any = [&](const List *list) -> void * {
    if (!list || !list->count) return nullptr;
    return mmNthItem(list, std::uniform_int_distribution<uint32_t>(0, list->count - 1)(random));
  };
  // At most one wall, one slab and one path end up selected, and an empty list adds nothing. The
  // gesture that follows may therefore also meet an empty selection.
  auto selectSome = [&]() {
    vlUnselectAll();
    for (const List *list : {floor()->walls, floor()->slabs, floor()->paths})
      if (void *e = any(list)) vlHeader(e)->selected = 1;
  };
  const int32_t width = vlDefaultLineWidth;
  const int steps = 3000;
  for (int step = 0; step < steps; step++) {
    const int choice = std::uniform_int_distribution<int>(0, 13)(random);
    switch (choice) {
      case 0:
        draw(30, coordinate(5, 30), coordinate(5, 25), coordinate(5, 30), coordinate(5, 25));
        break;
      case 1: {
        const double x = coordinate(5, 30), y = coordinate(5, 25);
        draw(23, x, y, x + 2, y);
        Slab *slab = static_cast<Slab *>(floor()->slabs->last->item);
        Polyline *outline = static_cast<Polyline *>(slab->region->polylines->first->item);
        if (outline->coordinates->count == 2) {
          // One more point makes a triangle: from x = 10 and y = 8 the tool draws (10, 8) and (12,
          // 8), and this adds (12, 10).
          Vector c{x + 2, y + 2, 0, 1};
          kwAppendPolylinePoint(outline, &c);
        }
        break;
      }
      case 2: {  // an opening a third of the way along a wall
        Wall *w = static_cast<Wall *>(any(floor()->walls));
        if (!w) break;
        // For a wall from (5, 5) to (11, 8) this gives (7, 6). Press and release fall on this one
        // point, so the gesture has no length.
        const double x = w->start.x + (w->end.x - w->start.x) / 3, y = w->start.y + (w->end.y - w->start.y) / 3;
        draw(16, x, y, x, y);
        break;
      }
      case 3:
        selectSome();
        // Only the difference between the two points matters to a displacement: from (70, 50) to
        // (72, 49) is a move by (2, -1). Both offsets can be zero, so a gesture that moves nothing
        // is tried as well.
        gesture(38, 70, 50, 70 + coordinate(-3, 3), 50 + coordinate(-3, 3));
        break;
      case 4:
        selectSome();
        gesture(39, 70, 50, 70 + coordinate(-3, 3), 50 + coordinate(-3, 3));
        vlUnselectAll();
        break;
      case 5:
        selectSome();
        gesture(47, coordinate(5, 30), coordinate(5, 25), coordinate(5, 30), coordinate(5, 25));
        break;
      case 6:
        selectSome();
        gesture(49, coordinate(5, 30), coordinate(5, 25), coordinate(5, 30), coordinate(5, 25));
        vlUnselectAll();
        break;
      case 7: case 8: {  // a wall end, a slab vertex or an opening side stretched
        void *e = any(floor()->walls);
        Vector at;
        // Values 0 and 2 both keep the wall and 1 takes a slab, so walls come up twice as often.
        // With no slab on the floor e becomes null and the step is skipped, even if there are
        // walls.
        const int which = std::uniform_int_distribution<int>(0, 2)(random);
        if (which == 1) e = any(floor()->slabs);
        if (!e) break;
        if (which == 1) {
          Polyline *outline = static_cast<Polyline *>(static_cast<Slab *>(e)->region->polylines->first->item);
          at = static_cast<Coordinate *>(any(outline->coordinates))->position;
        } else {
          Wall *w = static_cast<Wall *>(e);
          at = std::uniform_int_distribution<int>(0, 1)(random) ? w->start : w->end;
        }
        stretch(at, coordinate(5, 30), coordinate(5, 25));
        break;
      }
      case 9:
        selectSome();
        vlDefaultLineWidth = std::uniform_int_distribution<int>(1, 5)(random);
        gesture(std::uniform_int_distribution<int>(40, 44)(random), 70, 50, 70, 50);
        break;
      case 10: case 11:
        for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; i--) vlUndo();
        break;
      default:
        for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; i--) vlRedo();
        break;
    }
    ASSERT_EQ(vlCheckDocument(), 1) << "step " << step << " (" << choice << "): " << vlDocumentFault();
  }
  vlDefaultLineWidth = width;

  while (vlFirstUndoneTransaction()) vlRedo();
  const std::string full = unorderedModel();
  int kinds[vlActionCount] = {};
  for (ListNode *n = doc()->transactions->first; n; n = n->next) kinds[static_cast<Transaction *>(n->item)->type]++;
  // Type 48 is not named by any gesture in the switch, so its count also shows that the stretches
  // reached their tool.
  for (int type : {38, 39, 47, 48, 49, 40}) EXPECT_GT(kinds[type], 0) << "type " << type;
  while (vlUndo()) ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  EXPECT_EQ(unorderedModel(), fresh);
  while (vlRedo()) ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  EXPECT_EQ(unorderedModel(), full);
}

// Allocations of an open made to fail in turn: an open that runs out of
// memory leaves the document exactly as it was: the same elements under the
// same ids, the same history at the same place (undo and redo go on from
// there), the same name, modified state and site.
TEST_F(HistoryTest, FailedOpenKeepsTheElementsTheirIdsAndTheHistory) {
  // These four walls, from (40, 40)-(41, 45) to (46, 40)-(47, 45), become the file to open. They
  // differ in number and place from the walls make draws, so a half-finished open can't pass for
  // the old document.
  for (int i = 0; i < 4; i++) draw(30, 40 + 2 * i, 40, 41 + 2 * i, 45);
  std::vector<unsigned char> file;
  ASSERT_EQ(vlEncodeDocument(&file, vlNewestFileVersion), 1);
  // The document: three walls drawn, the last undone, a name and a site.
  auto make = [&] {
    ASSERT_EQ(vlInitDocument(), 1);
    doc()->viewKind = 1;  // the plan
    draw(30, 5, 5, 10, 5);
    draw(30, 10, 5, 10, 9);
    draw(30, 10, 9, 5, 9);
    ASSERT_EQ(vlUndo(), 1);
    std::wcscpy(doc()->fileName, L"/somewhere/mine.vlf");
    vlDefaultSolar.latitude = 33.5;
  };
  struct State {
    // The addresses are kept beside the ids, so the comparison asks for the very same elements,
    // not for equal copies made while restoring.
    std::vector<std::pair<const void *, int32_t>> elements;
    std::vector<std::pair<const void *, int32_t>> history;
    const Transaction *newestDone;
    std::wstring name;
    int modified;
    double latitude;
    // The defaulted comparison covers each member, so a field added to State is compared without
    // further work.
    bool operator==(const State &) const = default;
  };
  auto state = [&] {
    State s;
    for (ListNode *n = doc()->objects->first; n; n = n->next)
      if (n->item) s.elements.emplace_back(n->item, vlHeader(n->item)->id);
    for (ListNode *n = doc()->transactions->first; n; n = n->next)
      s.history.emplace_back(n->item, static_cast<Transaction *>(n->item)->done);
    s.newestDone = vlLastDoneTransaction();
    s.name = doc()->fileName;
    s.modified = vlDocumentModified();
    s.latitude = vlDefaultSolar.latitude;
    return s;
  };
  make();
  // The count starts after make, so total holds only the allocations of an open that succeeds. The
  // loop below takes its range from it.
  const uint64_t start = mmAllocationCount();
  ASSERT_EQ(vlReadDocumentBytes(file.data(), file.size(), 0), 1);
  const uint64_t total = mmAllocationCount() - start;
  int failures = 0;
  // The stride spreads at most 40 tries over the whole open. A total of 1000 gives a stride of 26
  // and tries 1, 27, 53 and so on up to 989; a total below 40 gives a stride of 1 and tries every
  // allocation.
  for (uint64_t n = 1; n <= total; n += total / 40 + 1) {
    SCOPED_TRACE(testing::Message() << "allocation " << n);
    // Each round needs a new document, because the round before has either replaced it with the
    // opened file or undone all its walls.
    make();
    const State before = state();
    mmFailAllocation(static_cast<uint32_t>(n));
    const int result = vlReadDocumentBytes(file.data(), file.size(), 0);
    // The failure is switched off before anything else runs, so that a count not yet used up can't
    // strike the checks below.
    mmFailAllocation(0);
    // An open may get through in spite of the failed allocation. The document is then the opened
    // one and has nothing to compare with the old state.
    if (result) continue;
    failures++;
    expectSound();
    ASSERT_TRUE(state() == before);
    // The lookup by id is checked apart from the element list: an open that failed after
    // registering its own elements could leave the list right and the lookup wrong.
    for (const auto &[element, id] : before.elements) EXPECT_EQ(vlObjectById(id), element);
    // The history goes on: the undone wall comes back, and all three go.
    EXPECT_EQ(floor()->walls->count, 2u);
    ASSERT_EQ(vlRedo(), 1);
    EXPECT_EQ(floor()->walls->count, 3u);
    for (int i = 0; i < 3; i++) ASSERT_EQ(vlUndo(), 1);
    EXPECT_EQ(floor()->walls->count, 0u);
    expectSound();
  }
  // If every open had succeeded, the loop would have skipped all its checks, so at least one must
  // have failed.
  EXPECT_GT(failures, 0);
}

}  // namespace
