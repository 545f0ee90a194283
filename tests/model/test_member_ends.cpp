// The index of wall and beam ends that reading a file makes at its end: the
// joins made through it after the file is opened find the partners that an
// index made from a walk of the floor finds. A floor of rooms (corners, T and
// cross junctions) and a few beams is written and read twice; the same edits
// are made on both, on one with the index kept from the reading, on the other
// with the index dropped before each edit (made again from the floor at the
// edit's first search); after each edit both have the same junctions, mitres
// and corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geometry/list.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/document_lifecycle.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/native_file.h"
#include "model/wall.h"
#include "app/shell/headless/recording_bridge.h"

namespace {

Floor *firstFloor() { return static_cast<Floor *>(vlVelor->floors->first->item); }

template <class T>
T *nth(List *list, uint32_t i) {
  return static_cast<T *>(mmNthItem(list, i));
}

// A wall or beam made from its prototype on the floor, placed, linked and
// joined as the insertion tool makes it.
template <class T>
T *newMember(T *made, void (*place)(T *, const Vector *, const Vector *), int (*link)(T *), int (*join)(T *),
             double x0, double y0, double x1, double y1) {
  made->floor = firstFloor();
  const Vector a{x0, y0, 0, 1}, b{x1, y1, 0, 1};
  place(made, &a, &b);
  EXPECT_EQ(link(made), 1);
  EXPECT_EQ(join(made), 1);
  return made;
}

Wall *newWall(double x0, double y0, double x1, double y1) {
  return newMember(vlCopyWall(vlVelor->prototypes.wall), vlPlaceWall, vlLinkWall, vlJoinWall, x0, y0, x1, y1);
}

Beam *newBeam(double x0, double y0, double x1, double y1) {
  return newMember(vlCopyBeam(vlVelor->prototypes.beam), vlPlaceBeam, vlLinkBeam, vlConnectBeam, x0, y0, x1, y1);
}

// The walls around a grid of 3 x 3 rooms of 4 m, and beams in a row with a
// branch, written as a file.
std::vector<unsigned char> roomsFile() {
  EXPECT_EQ(vlInitDocument(), 1);
  Composite *c = vlVelor->composites->first ? static_cast<Composite *>(vlVelor->composites->first->item) : nullptr;
  vlVelor->prototypes.wall->composite = c;
  vlVelor->prototypes.beam->composite = c;
  for (int j = 0; j <= 3; j++)
    for (int i = 0; i < 3; i++) {
      newWall(4 * i, 4 * j, 4 * i + 4, 4 * j);
      newWall(4 * j, 4 * i, 4 * j, 4 * i + 4);
    }
  for (int i = 0; i < 3; i++) newBeam(4 * i, 20, 4 * i + 4, 20);
  newBeam(4, 20, 4, 24);
  std::vector<unsigned char> bytes;
  EXPECT_EQ(vlEncodeDocument(&bytes, vlNewestFileVersion), 1);
  return bytes;
}

// Every wall and beam of the floor with its junctions (the members' list
// positions, in the junction's order), mitre states and corners.
std::string junctionsOfTheFloor() {
  const Floor *f = firstFloor();
  std::map<const void *, std::string> names;
  for (List *list : {f->walls, f->beams}) {
    int i = 0;
    for (ListNode *n = list->first; n; n = n->next, i++)
      names[n->item] = (list == f->walls ? "w" : "b") + std::to_string(i);
  }
  std::string out;
  char text[96];
  for (List *list : {f->walls, f->beams})
    for (ListNode *n = list->first; n; n = n->next) {
      const JunctionMember *m = static_cast<const JunctionMember *>(n->item);
      out += names[m] + ":";
      for (const Junction *j : {m->startJunction, m->endJunction}) {
        out += " [";
        if (j)
          for (ListNode *k = j->members->first; k; k = k->next) out += names[k->item] + " ";
        out += "]";
      }
      std::snprintf(text, sizeof text, " mitres %d %d", m->startMitre, m->endMitre);
      out += text;
      for (const Vector &c : m->corners) {
        std::snprintf(text, sizeof text, " (%.9f %.9f)", c.x + 0.0, c.y + 0.0);
        out += text;
      }
      out += "\n";
    }
  return out;
}

struct Edit {
  const char *name;
  std::function<void()> make;
};

Wall *wallAt(uint32_t i) { return nth<Wall>(firstFloor()->walls, i); }

// Takes the wall out of its floor and its junctions, then puts it back at
// position `at` of the floor's walls, joined again (as the undo of its
// deletion puts it back).
void takeOutAndPutBack(Wall *w, uint32_t at) {
  vlUnlinkWall(w);
  vlDetachWall(w);
  ASSERT_EQ(vlLinkWall(w), 1);
  List *walls = firstFloor()->walls;
  mmRemoveItem(walls, w);
  ASSERT_NE(mmInsertItem(walls, w, at), nullptr);
  ASSERT_EQ(vlJoinWall(w), 1);
}

void moveWall(Wall *w, double dx, double dy) {
  vlDetachWall(w);
  const Vector a{w->start.x + dx, w->start.y + dy, 0, 1}, b{w->end.x + dx, w->end.y + dy, 0, 1};
  vlPlaceWall(w, &a, &b);
  ASSERT_EQ(vlJoinWall(w), 1);
}

// Wall 8 runs from (4, 4) to (8, 4) and wall 9 from (4, 4) to (4, 8): both
// meet walls 2 and 3 at the cross at (4, 4).
const Edit kEdits[] = {
    {"a wall at a cross taken out and put back in the middle of its list",
     [] { takeOutAndPutBack(wallAt(8), 8); }},
    {"a wall at a cross taken out and put back at the end of its list",
     [] { takeOutAndPutBack(wallAt(9), firstFloor()->walls->count - 1); }},
    {"a wall moved off its junctions", [] { moveWall(wallAt(8), 0.5, 1); }},
    {"the wall moved back onto them", [] { moveWall(wallAt(8), -0.5, -1); }},
    {"a new wall out of an outer corner", [] { newWall(0, 0, -3, 0); }},
    {"a new wall meeting that wall's free end", [] { newWall(-3, 4, -3, 0); }},
    {"a wall at a T freed and another drawn in its place",
     [] {
       Wall *w = wallAt(1);
       const Vector a = w->start, b = w->end;
       vlUnlinkWall(w);
       vlDetachWall(w);
       vlFreeWall(w);
       newWall(a.x, a.y, b.x, b.y);
     }},
    {"the branch beam turned about its start and joined again",
     [] {
       Beam *b = nth<Beam>(firstFloor()->beams, 3);
       vlDisconnectBeam(b);
       const Vector p = b->start, q{b->start.x, b->start.y - 4, 0, 1};
       vlPlaceBeam(b, &p, &q);
       ASSERT_EQ(vlConnectBeam(b), 1);
     }},
};

// The floor's junctions after each edit, on the model read from the bytes;
// `fromAWalk`: the index dropped before each edit.
std::vector<std::string> junctionsAfterEachEdit(const std::vector<unsigned char> &bytes, bool fromAWalk) {
  EXPECT_EQ(vlReadDocumentBytes(bytes.data(), bytes.size(), 0), 1);
  std::vector<std::string> shapes{junctionsOfTheFloor()};
  for (const Edit &edit : kEdits) {
    if (fromAWalk) vlForgetFloorEnds(firstFloor());
    edit.make();
    EXPECT_EQ(vlCheckDocument(), 1) << edit.name << ": " << vlDocumentFault();
    shapes.push_back(junctionsOfTheFloor());
  }
  return shapes;
}

class MemberEndsRead : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge().reset();
    ASSERT_EQ(vlCreateDocument(0), 1);
  }
  void TearDown() override { vlDestroyDocument(); }
};

TEST_F(MemberEndsRead, JoinsAfterOpeningAFileFindWhatAnIndexFromAWalkFinds) {
  const std::vector<unsigned char> bytes = roomsFile();
  const std::string written = junctionsOfTheFloor();
  const std::vector<std::string> kept = junctionsAfterEachEdit(bytes, false);
  const std::vector<std::string> walked = junctionsAfterEachEdit(bytes, true);
  ASSERT_EQ(kept.size(), std::size(kEdits) + 1);
  ASSERT_EQ(walked.size(), kept.size());
  EXPECT_EQ(kept[0], written) << "the file read gives back the junctions written";
  for (size_t i = 1; i < kept.size(); i++) EXPECT_EQ(kept[i], walked[i]) << "after: " << kEdits[i - 1].name;
}

}  // namespace
