// Solids filled from arrays (a boolean's result): the records come from one
// block the solid owns, and must behave as records made one by one wherever
// a solid is edited, copied, moved into another or freed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_solid_support.h"

namespace {

// A wall 0.3 thick and 3 high with n windows 1 x 1.2 through it, 1.25 apart:
// a result of booleans. One window makes a small mesh (its records made one
// by one), forty a large one (its records in a block).
Solid* WallWithWindows(int n) {
  Solid* wall = kwNewBox(1.25 * n + 0.5, 0.3, 3, 0);
  for (int k = 0; k < n && wall; ++k) {
    SolidPtr hole(kwNewBox(1, 0.5, 1.2, 0));
    kwTranslateSolid(hole.get(), 0.25 + 1.25 * k, -0.1, 0.9);
    Solid* cut = kwSubtractSolids(wall, hole.get());
    kwFreeSolid(wall);
    wall = cut;
  }
  return wall;
}
double WallVolume(int n) { return ((1.25 * n + 0.5) * 3 - n * 1.2) * 0.3; }
constexpr int kWindows[] = {1, 40};

// The solid a mesh makes when its records are made one by one (as every
// builder makes them).
Solid* OneByOne(const SolidMesh& mesh) {
  Solid* s = kwNewSolid();
  std::vector<Coordinate*> made;
  for (const Vector& p : mesh.points) {
    Coordinate* c = kwNewCoordinate();
    c->position = p;
    mmAppendItem(s->coordinates, c);
    made.push_back(c);
  }
  for (const auto& t : mesh.faces) mmAppendItem(s->faces, kwNewFace(s, made[t[0]], made[t[1]], made[t[2]]));
  s->bounds = mesh.bounds;
  return s;
}

// Everything a solid's records hold, bit for bit, corners by their place.
std::string Records(const Solid* s) {
  std::string out;
  auto bytes = [&out](const void* data, size_t size) { out.append(static_cast<const char*>(data), size); };
  std::vector<const Coordinate*> order;
  for (ListNode* n = s->coordinates->first; n; n = n->next) {
    const Coordinate* c = static_cast<const Coordinate*>(n->item);
    order.push_back(c);
    bytes(&c->position, sizeof c->position);
    bytes(&c->status, sizeof c->status);
    out += c->adjacent ? 'a' : '-';
  }
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    for (const Coordinate* corner : f->vertices) {
      const uint32_t at = static_cast<uint32_t>(std::find(order.begin(), order.end(), corner) - order.begin());
      bytes(&at, sizeof at);
    }
    bytes(&f->normal, sizeof f->normal);
    out += f->solid == s ? 'o' : 'x';
    out += static_cast<char>(f->status);
    out += static_cast<char>(f->facing);
    out += static_cast<char>(f->sunClass);
  }
  return out;
}

TEST(FilledSolid, HoldsTheMeshAsRecordsMadeOneByOneWould) {
  for (int windows : kWindows) {
    SCOPED_TRACE(std::to_string(windows) + " windows");
    SolidPtr wall(WallWithWindows(windows));
    ASSERT_NE(wall.get(), nullptr);
    EXPECT_TRUE(SolidIsSound(wall.get()));
    EXPECT_EQ(wall->blocks != nullptr, windows > 1);
    SolidMesh mesh;
    kwReadSolidMesh(wall.get(), &mesh);
    SolidPtr filled(kwSolidOfRead(mesh, KW_UNION));
    SolidPtr byHand(OneByOne(mesh));
    ASSERT_NE(filled.get(), nullptr);
    EXPECT_EQ(filled->kind, KW_UNION);
    EXPECT_EQ(mmCheckList(filled->coordinates), 1);
    EXPECT_EQ(mmCheckList(filled->faces), 1);
    EXPECT_EQ(filled->coordinates->count, mesh.points.size());
    EXPECT_EQ(filled->faces->count, mesh.faces.size());
    EXPECT_TRUE(Records(filled.get()) == Records(byHand.get()));  // normals to the bit included
    EXPECT_EQ(std::memcmp(&filled->bounds, &mesh.bounds, sizeof mesh.bounds), 0);
    EXPECT_NEAR(kwSolidVolume(filled.get()), WallVolume(windows), 1e-11);
  }
}

// Each edit is made on a filled solid; what it gives must be sound (the
// lists, the volume, the closure) and free cleanly, with everything that was
// added to the solid's records after it was filled.
TEST(FilledSolid, IsEditedCopiedMovedAndFreedAsAnyOther) {
  const double tetrahedron = 1.0 / 6;
  // A tetrahedron of unit edges along the axes at (10, 0, 0), outwards.
  auto addTetrahedron = [](Solid* s) {
    const Vector p[4] = {{10, 0, 0, 1}, {11, 0, 0, 1}, {10, 1, 0, 1}, {10, 0, 1, 1}};
    Coordinate* c[4];
    for (int i = 0; i < 4; ++i) c[i] = kwAddCoordinate(s, &p[i], 0);
    for (auto [a, b, d] : {std::array{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}})
      ASSERT_NE(kwAddFace(s, c[a], c[b], c[d]), nullptr);
  };
  const struct {
    const char* name;
    std::function<Solid*(Solid*)> edit;  // the solid to check and free after
    int walls;     // the volume: so many times the wall's,
    double extra;  // and this
    bool closed;
  } cases[] = {
      {"nothing changed", [](Solid* s) { return s; }, 1, 0, true},
      // The lists keep the count the fill gave them, with a record from
      // outside the block in them: it must be freed with the solid.
      {"a face taken out and a new one on its corners put in its place",
       [](Solid* s) {
         ListNode* n = s->faces->first->next;
         Face* f = static_cast<Face*>(n->item);
         Face* again = kwNewFace(s, f->vertices[0], f->vertices[1], f->vertices[2]);
         mmRemoveNode(s->faces, n);
         kwFreeFace(f);
         mmAppendItem(s->faces, again);
         return s;
       },
       1, 0, true},
      {"a coordinate taken out and a new one at its position put in its place",
       [](Solid* s) {
         Coordinate* old = static_cast<Coordinate*>(s->coordinates->last->item);
         Coordinate* again = kwNewCoordinate();
         again->position = old->position;
         for (ListNode* n = s->faces->first; n; n = n->next)
           for (Coordinate*& corner : static_cast<Face*>(n->item)->vertices)
             if (corner == old) corner = again;
         mmRemoveLast(s->coordinates);
         kwFreeCoordinate(old);
         mmPrependItem(s->coordinates, again);
         return s;
       },
       1, 0, true},
      {"a face taken out and freed",
       [](Solid* s) {
         ListNode* n = s->faces->first->next;
         Face* f = static_cast<Face*>(n->item);
         mmRemoveNode(s->faces, n);
         kwFreeFace(f);
         return s;
       },
       0, 0, false},
      {"every face and coordinate freed, then a tetrahedron added",
       [&](Solid* s) {
         mmClearList(s->faces);
         mmClearList(s->coordinates);
         kwForgetSolidIndex(s);
         addTetrahedron(s);
         return s;
       },
       0, tetrahedron, true},
      {"a tetrahedron added beside the window's wall",
       [&](Solid* s) {
         addTetrahedron(s);
         return s;
       },
       1, tetrahedron, true},
      {"adjacency lists on its coordinates",
       [](Solid* s) {
         for (ListNode* n = s->coordinates->first; n; n = n->next) {
           Coordinate* c = static_cast<Coordinate*>(n->item);
           c->adjacent = mmNewList(mmCompareAddresses, nullptr);
           mmAppendItem(c->adjacent, n->next ? n->next->item : s->coordinates->first->item);
         }
         return s;
       },
       1, 0, true},
      {"mirrored and moved",
       [](Solid* s) {
         kwScaleSolid(s, -1, 1, 1);
         kwTranslateSolid(s, 100, 0, 5);
         return s;
       },
       1, 0, true},
      {"copied, and freed before its copy",
       [](Solid* s) {
         Solid* copy = kwCopySolid(s);
         kwFreeSolid(s);
         return copy;
       },
       1, 0, true},
      {"its records moved into another solid, and freed",
       [](Solid* s) {
         Solid* into = kwNewBox(1, 1, 1, 0);
         kwTranslateSolid(into, -5, 0, 0);
         for (List* Solid::*part : {&Solid::coordinates, &Solid::faces})
           for (ListNode* n = (s->*part)->first; n; n = n->next) mmAppendItem(into->*part, n->item);
         for (ListNode* n = s->faces->first; n; n = n->next) static_cast<Face*>(n->item)->solid = into;
         for (List* Solid::*part : {&Solid::coordinates, &Solid::faces}) {
           (s->*part)->free = nullptr;
           mmClearList(s->*part);
         }
         kwTakeSolidBlocks(into, s);
         kwFreeSolid(s);
         return into;
       },
       1, 1, true},
  };
  for (int windows : kWindows)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(windows) + " windows");
      Solid* s = c.edit(WallWithWindows(windows));
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(mmCheckList(s->coordinates), 1);
      EXPECT_EQ(mmCheckList(s->faces), 1);
      if (c.closed) {
        EXPECT_TRUE(SolidIsSound(s));
        EXPECT_NEAR(kwSolidVolume(s), c.walls * WallVolume(windows) + c.extra, 1e-11);
      } else {
        EXPECT_EQ(kwIsSolidClosed(s), 0);
      }
      // Its corners are still there to be read.
      for (ListNode* n = s->faces->first; n; n = n->next)
        for (const Coordinate* corner : static_cast<const Face*>(n->item)->vertices)
          EXPECT_TRUE(std::isfinite(corner->position.x));
      kwFreeSolid(s);
    }
}

TEST(FilledSolid, RefusesWhatItCannotMakeAndLeavesTheSolidAsItWas) {
  const std::vector<Vector> points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const std::vector<std::array<uint32_t, 3>> faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  std::vector<std::array<uint32_t, 3>> astray = faces;
  astray[3][2] = 4;  // names no point
  {
    SolidPtr s(kwNewSolid());
    EXPECT_FALSE(kwFillSolid(s.get(), points.data(), points.size(), astray.data(), astray.size()));
    EXPECT_EQ(s->coordinates->count + s->faces->count, 0u);
    EXPECT_EQ(s->blocks, nullptr);
    EXPECT_TRUE(kwFillSolid(s.get(), points.data(), points.size(), faces.data(), faces.size()));
    EXPECT_NEAR(kwSolidVolume(s.get()), 1.0 / 6, 1e-15);
    // Filled already.
    EXPECT_FALSE(kwFillSolid(s.get(), points.data(), points.size(), faces.data(), faces.size()));
    EXPECT_EQ(s->faces->count, 4u);
  }
  {
    SolidPtr s(kwNewSolid());
    mmFailAllocation(1);
    EXPECT_FALSE(kwFillSolid(s.get(), points.data(), points.size(), faces.data(), faces.size()));
    EXPECT_EQ(s->coordinates->count + s->faces->count, 0u);
    EXPECT_TRUE(kwFillSolid(s.get(), nullptr, 0, nullptr, 0));
    EXPECT_EQ(s->blocks, nullptr);
  }
  {
    // A large mesh, whose records come in one block.
    SolidPtr wall(WallWithWindows(40));
    SolidMesh large;
    kwReadSolidMesh(wall.get(), &large);
    SolidPtr s(kwNewSolid());
    mmFailAllocation(1);
    EXPECT_FALSE(kwFillSolid(s.get(), large.points.data(), large.points.size(), large.faces.data(), large.faces.size()));
    EXPECT_EQ(s->coordinates->count + s->faces->count, 0u);
    EXPECT_EQ(s->blocks, nullptr);
    // A corner naming no point in its last face, found after the others
    // were made in the block: refused, the solid empty and fillable again.
    std::vector<std::array<uint32_t, 3>> astrayLarge = large.faces;
    astrayLarge.back()[1] = static_cast<uint32_t>(large.points.size());
    EXPECT_FALSE(kwFillSolid(s.get(), large.points.data(), large.points.size(), astrayLarge.data(), astrayLarge.size()));
    EXPECT_EQ(s->coordinates->count + s->faces->count, 0u);
    EXPECT_EQ(s->coordinates->first, nullptr);
    EXPECT_EQ(s->blocks, nullptr);
    EXPECT_TRUE(kwFillSolid(s.get(), large.points.data(), large.points.size(), large.faces.data(), large.faces.size()));
    EXPECT_EQ(s->faces->count, large.faces.size());
  }
  // Memory running out at each allocation of the solid in turn: null, and
  // nothing left behind (the sanitizer build sees leaks).
  SolidMesh mesh;
  mesh.points = points;
  mesh.faces = faces;
  for (uint32_t n = 1; n <= 4; ++n) {
    mmFailAllocation(n);
    Solid* s = kwSolidOfRead(mesh, KW_SUBTRACTION);
    mmFailAllocation(0);
    if (s) {
      EXPECT_TRUE(SolidIsSound(s)) << n;
    }
    kwFreeSolid(s);
  }
}


// A large block released is kept for the next one of about its size, and is
// not zero-filled again: a solid filled in a block that held another solid's
// records (each field of them scribbled over before its release) must hold
// only what its own fill wrote, record for record what a fill in fresh
// memory and records made one by one hold. A mesh large enough for a kept
// block; its triangles need not close.
TEST(RecordBlocks, ASolidFilledInAReusedBlockHoldsOnlyWhatItsFillWrote) {
  SolidMesh mesh;
  const size_t n = 2400;
  for (size_t i = 0; i < n; ++i) {
    const double t = 0.01 * static_cast<double>(i);
    mesh.points.push_back({std::cos(t) * (1 + t), std::sin(t) * (1 + t), 0.1 * t, 1});
  }
  for (uint32_t i = 0; i + 2 < n; ++i) mesh.faces.push_back({i, i + 1, i + 2});
  auto fill = [&mesh] {
    Solid* s = kwNewSolid();
    EXPECT_TRUE(kwFillSolid(s, mesh.points.data(), mesh.points.size(), mesh.faces.data(), mesh.faces.size()));
    return s;
  };
  SolidPtr byHand(OneByOne(mesh));
  const std::string expected = Records(byHand.get());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Solid* before = fill();
    ASSERT_NE(before->blocks, nullptr);
    const void* block = before->blocks;
    for (ListNode* c = before->coordinates->first; c; c = c->next) {
      auto* coordinate = static_cast<Coordinate*>(c->item);
      coordinate->position = {std::nan(""), -1e300, 1e300, 7};
      coordinate->status = 0x5A5A5A5A;
    }
    for (ListNode* f = before->faces->first; f; f = f->next) {
      auto* face = static_cast<Face*>(f->item);
      face->normal = {std::nan(""), 3, 4, 5};
      face->status = face->facing = face->sunClass = 0x5A;
    }
    kwFreeSolid(before);
    Solid* again = fill();
    // The pool build keeps the block for it; the sanitizer build (no pool)
    // has the C library's memory, as dirty.
    if (mmPoolBytes() > 0) {
      EXPECT_EQ(static_cast<const void*>(again->blocks), block);
    }
    EXPECT_EQ(mmCheckList(again->coordinates), 1);
    EXPECT_EQ(mmCheckList(again->faces), 1);
    EXPECT_TRUE(Records(again) == expected);
    kwFreeSolid(again);
  }
}

}  // namespace
