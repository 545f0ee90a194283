// The invariant of the transaction road under a long random sequence of
// insertions through the pointer road, undos and redos: the document checker
// passes after every step, undoing everything gives back the new document's
// model, and redoing everything gives back the model as it was.
#include "editing_fixture.h"

#include <cstdio>
#include <random>

#include "engineering/task.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/opening.h"
#include "model/slab.h"
#include "model/wall.h"

namespace {

// A text of everything the insertion performers touch: the floor's element
// lists with their geometry, junctions and openings, and the membership lists.
class Snapshot {
 public:
  std::string text() const { return out_.str(); }

  void point(const Vector &v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.9f %.9f %.9f)", v.x, v.y, v.z);
    out_ << buffer;
  }
  void ids(const char *name, const List *list) {
    out_ << name << ":";
    for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
      out_ << " " << (n->item ? vlHeader(n->item)->id : -2);
    out_ << "\n";
  }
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
    return std::to_string(mmIndexOf(junctions_, j));
  }
  std::ostringstream out_;
  const List *junctions_ = nullptr;
};

std::string modelText() {
  Snapshot s;
  Document *d = vlVelor;
  for (ListNode *n = d->floors->first; n; n = n->next) s.floor(static_cast<Floor *>(n->item));
  s.ids("group", d->currentGroup->records);
  s.ids("task", d->currentTask->elements);
  s.ids("composite", d->currentComposite->users);
  return s.text();
}

class HistoryTest : public EditingTest {};

TEST_F(HistoryTest, RandomInsertionsUndosAndRedosKeepTheDocumentSound) {
  const std::string fresh = modelText();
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
        if (!walls->count) break;
        Wall *wall = static_cast<Wall *>(
            mmNthItem(walls, std::uniform_int_distribution<uint32_t>(0, walls->count - 1)(random)));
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
        for (int i = chance(50) ? 3 : 1; i > 0; i--) vlUndo();
        break;
      default:
        for (int i = chance(50) ? 3 : 1; i > 0; i--) vlRedo();
        break;
    }
    ASSERT_EQ(vlCheckDocument(), 1) << "step " << step << " (" << choice << "): " << vlDocumentFault();
  }

  while (vlFirstUndoneTransaction()) vlRedo();
  const std::string full = modelText();
  const size_t history = doc()->transactions->count;
  ASSERT_GT(history, 100u);

  while (vlUndo()) ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  EXPECT_EQ(modelText(), fresh);
  while (vlRedo()) ASSERT_EQ(vlCheckDocument(), 1) << vlDocumentFault();
  EXPECT_EQ(modelText(), full);
  EXPECT_EQ(doc()->transactions->count, history);
}

}  // namespace
