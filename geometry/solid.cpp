// Solids: creation, copying and release, filling with vertex de-duplication,
// transforms with the stored inverse, measures, the closure test and the
// solid checker. Exports the kw* functions of solid.h; a solid owns its
// Coordinates and Faces.
#include "geometry/solid.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "geometry/face.h"
#include "geometry/flat_map.h"
#include "geometry/list.h"
#include "geometry/predicates.h"
#include "geometry/solid_boolean.h"
#include "geometry/spatial_hash.h"

// The vertex index of a solid: a spatial hash over the coordinate list, kept
// in step with appends (the builders append to the list directly). `last` and
// `count` record how far the list has been indexed.
struct SolidVertexIndex {
  PositionHash hash;
  ListNode* first = nullptr;
  ListNode* last = nullptr;
  uint32_t count = 0;
};

// A block of records made at once: this header, then the Coordinates, the
// Faces and the list nodes, each array aligned for its records. The solid
// owns a chain of them.
struct SolidBlock {
  SolidBlock* next = nullptr;
  const char* end = nullptr;  // one past the block's last byte
  uint32_t points = 0;        // Coordinates carved from it
  uint32_t triangles = 0;     // Faces carved from it
  bool holds(const void* record) const {
    const char* at = static_cast<const char*>(record);
    return at >= reinterpret_cast<const char*>(this) && at < end;
  }
  Coordinate* coordinates() { return reinterpret_cast<Coordinate*>(this + 1); }
  Face* faces() { return reinterpret_cast<Face*>(coordinates() + points); }
  // The nodes of the coordinate list, then those of the face list.
  ListNode* nodes() { return reinterpret_cast<ListNode*>(faces() + triangles); }
};

namespace {

// Below this many vertices a plain scan is as fast as the hash.
constexpr uint32_t kIndexThreshold = 32;

void rebuildIndex(SolidVertexIndex* index, const List* list) {
  index->hash.clear();
  index->count = 0;
  index->last = nullptr;
  for (ListNode* n = list->first; n; n = n->next) {
    index->hash.insert(static_cast<Coordinate*>(n->item), index->count++);
    index->last = n;
  }
  index->first = list->first;
}

// Brings the index up to date with the list: indexes what was appended since
// the last call, or starts over when the list changed otherwise.
void syncIndex(SolidVertexIndex* index, const List* list) {
  if (index->count > list->count || (index->count > 0 && index->first != list->first)) {
    rebuildIndex(index, list);
    return;
  }
  ListNode* n = index->last ? index->last->next : list->first;
  for (; n; n = n->next) {
    index->hash.insert(static_cast<Coordinate*>(n->item), index->count++);
    index->last = n;
  }
  index->first = list->first;
  if (index->count != list->count) rebuildIndex(index, list);
}

double determinant3(const Vector& a, const Vector& b, const Vector& c) {
  return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
         a.z * (b.x * c.y - b.y * c.x);
}

struct EdgeKey {
  const Coordinate* from;
  const Coordinate* to;
  bool operator==(const EdgeKey& o) const { return from == o.from && to == o.to; }
};
struct EdgeKeyHash {
  size_t operator()(const EdgeKey& k) const {
    return std::hash<const void*>()(k.from) * 31 + std::hash<const void*>()(k.to);
  }
};

// Counts every directed edge of the faces.
std::unordered_map<EdgeKey, int, EdgeKeyHash> countDirectedEdges(const Solid* solid) {
  std::unordered_map<EdgeKey, int, EdgeKeyHash> edges;
  for (ListNode* n = solid->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    for (int i = 0; i < 3; ++i) ++edges[{f->vertices[i], f->vertices[(i + 1) % 3]}];
  }
  return edges;
}

bool finite(const Vector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void describe(char* problem, size_t size, const char* format, double a = 0, double b = 0,
              double c = 0) {
  if (problem && size > 0) std::snprintf(problem, size, format, a, b, c);
}

}  // namespace

// ---- Creation and release ---------------------------------------------------

Solid* kwNewSolid() {
  Solid* solid = mmNew<Solid>();
  if (!solid) return nullptr;
  solid->coordinates = mmNewList(kwCompareCoordinates, kwFreeCoordinate);
  solid->faces = mmNewList(kwCompareFaces, kwFreeFace);
  if (!solid->coordinates || !solid->faces) {
    kwFreeSolid(solid);
    return nullptr;
  }
  return solid;
}

namespace {

// Frees the list of a solid with blocks: what its blocks hold is released
// with them, so only what they do not hold (and the adjacency lists of their
// Coordinates) is freed record by record; the rest costs a walk over memory
// laid out in order. The block that held the last record is tried first, so
// that the walk over a solid made at once (one block, a wall's many faces)
// costs a comparison or two per record, not a search of the chain.
void freeListOfBlocks(const Solid* solid, List* list) {
  const SolidBlock* recent = solid->blocks;
  const char* low = reinterpret_cast<const char*>(recent);
  const char* high = recent->end;
  auto held = [&](const void* record) {
    const char* at = static_cast<const char*>(record);
    if (at >= low && at < high) return true;
    for (const SolidBlock* b = solid->blocks; b; b = b->next)
      if (b != recent && b->holds(record)) {
        recent = b;
        low = reinterpret_cast<const char*>(b);
        high = b->end;
        return true;
      }
    return false;
  };
  void (*const free)(void*) = list->free;
  ListNode* n = list->first;
  // A Face of a block holds nothing more; a Coordinate of one may hold its
  // adjacency list.
  if (free == kwFreeFace) {
    for (ListNode* next; n; n = next) {
      next = n->next;
      if (void* item = n->item; item && !held(item)) free(item);
      if (!held(n)) mmDelete(n);
    }
  } else if (free == kwFreeCoordinate) {
    for (ListNode* next; n; n = next) {
      next = n->next;
      if (void* item = n->item) {
        if (!held(item))
          free(item);
        else if (List* adjacent = static_cast<Coordinate*>(item)->adjacent)
          mmFreeList(adjacent);
      }
      if (!held(n)) mmDelete(n);
    }
  } else {
    for (ListNode* next; n; n = next) {
      next = n->next;
      if (void* item = n->item; item && free) free(item);  // an item under another free function: as it asks
      if (!held(n)) mmDelete(n);
    }
  }
  list->first = list->last = nullptr;
  list->count = 0;
  mmFreeList(list);
}

// True when the list holds, in order, just the `count` nodes from `first` on
// that kwFillSolid linked, under the free function it had then: no list
// function has linked or unlinked a node since (List.untouched) and its ends
// and count are those of the fill.
bool holdsFilledNodesAlone(const List* list, ListNode* first, uint32_t count, ListFree free) {
  return list && list->untouched && list->free == free && list->count == count && count > 0 &&
         list->first == first && list->last == first + (count - 1);
}

// True when the solid's lists hold the records of its one block and nothing
// else, as kwFillSolid left them: its records can go back with the block
// without a walk of the lists. A solid that took another's blocks, or whose
// lists were changed since the fill, is freed record by record.
bool holdsItsBlockAlone(Solid* solid) {
  SolidBlock* b = solid->blocks;
  if (!b || b->next) return false;
  ListNode* nodes = b->nodes();
  return holdsFilledNodesAlone(solid->coordinates, nodes, b->points, kwFreeCoordinate) &&
         holdsFilledNodesAlone(solid->faces, nodes + b->points, b->triangles, kwFreeFace);
}

// Empties a list whose nodes and items are all in a block (the block goes
// back whole) and releases the list record.
void dropListOfBlock(List* list) {
  list->first = list->last = nullptr;
  list->count = 0;
  mmFreeList(list);
}

}  // namespace

void kwFreeSolid(void* record) {
  Solid* solid = static_cast<Solid*>(record);
  if (!solid) return;
  if (holdsItsBlockAlone(solid)) {
    // A Face holds nothing more; a Coordinate may hold its adjacency list,
    // found in the block's array of Coordinates rather than along the list.
    SolidBlock* b = solid->blocks;
    Coordinate* coordinates = b->coordinates();
    for (uint32_t i = 0; i < b->points; ++i)
      if (coordinates[i].adjacent) mmFreeList(coordinates[i].adjacent);
    dropListOfBlock(solid->faces);
    dropListOfBlock(solid->coordinates);
    solid->faces = solid->coordinates = nullptr;
  }
  for (List* list : {solid->faces, solid->coordinates}) {
    if (!list) continue;
    if (solid->blocks)
      freeListOfBlocks(solid, list);
    else
      mmFreeList(list);
  }
  while (SolidBlock* b = solid->blocks) {
    solid->blocks = b->next;
    mmReleaseBlock(b);
  }
  delete solid->vertexIndex;
  mmDelete(solid);
}

void kwTakeSolidBlocks(Solid* into, Solid* from) {
  SolidBlock** end = &into->blocks;
  while (*end) end = &(*end)->next;
  *end = from->blocks;
  from->blocks = nullptr;
}

void kwCopySolidAttributes(Solid* copy, const Solid* source) {
  copy->elementId = source->elementId;
  copy->kind = source->kind;
  copy->origin = source->origin;
  copy->tag = source->tag;
  std::memcpy(copy->tagText, source->tagText, sizeof copy->tagText);
  copy->tagText[sizeof copy->tagText - 1] = 0;
  std::memcpy(copy->colour, source->colour, sizeof copy->colour);
  copy->texture = source->texture;
  copy->textureScale = source->textureScale;
  copy->material = source->material;
}

Solid* kwCopySolid(const Solid* source) {
  Solid* copy = kwNewSolid();
  if (!copy) return nullptr;
  kwCopySolidAttributes(copy, source);
  // Each face is copied as it stands, on copies of its own Coordinates: a
  // face or vertex is neither refused nor merged by position, so the copy
  // has the source's topology. (A boolean's result may hold a needle of no
  // area, or two vertices at one position where a part meets itself; going
  // through kwAddFace and kwAddCoordinate would drop the one and merge the
  // others, and open a closed solid.)
  // The copies by source, in one flat table (a solid of a large wall is
  // copied at every edit of it).
  FlatMap<Coordinate*> copied(source->coordinates->count);
  auto copyOf = [&](const Coordinate* from) -> Coordinate* {
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(from));
    auto [at, added] = copied.emplace(key, nullptr);
    if (!added) return *at;
    Coordinate* to = kwNewCoordinate();
    if (!to) return nullptr;
    to->position = from->position;
    if (!mmAppendItem(copy->coordinates, to)) {
      kwFreeCoordinate(to);
      return nullptr;
    }
    return *at = to;
  };
  for (ListNode* n = source->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    Coordinate* c = copyOf(f->vertices[2]);
    Coordinate* b = c ? copyOf(f->vertices[1]) : nullptr;
    Coordinate* a = b ? copyOf(f->vertices[0]) : nullptr;
    Face* face = a ? kwNewFace(copy, a, b, c) : nullptr;
    if (!face || !mmAppendItem(copy->faces, face)) {
      if (face) kwFreeFace(face);
      kwFreeSolid(copy);
      return nullptr;
    }
  }
  copy->bounds = source->bounds;
  copy->inverse = source->inverse;
  return copy;
}

// ---- Filling ---------------------------------------------------------------

namespace {

// A mesh of fewer triangles than this has its records made one by one from
// the pool: a model has hundreds of thousands of small solids made and freed
// side by side on several threads, whose records the pool serves and takes
// back at no cost in memory, where blocks of every size from the C library
// would leave its memory in pieces. A larger mesh (a wall of many windows,
// made again at each one) takes one block.
constexpr size_t kBlockFrom = 256;

// Sets the normal of each face of a list from `from` on, two faces at a time.
void setNormalsInPairs(ListNode* from) {
  Face* waiting = nullptr;  // a face whose normal is made with the next one's
  for (ListNode* n = from; n; n = n->next) {
    Face* f = static_cast<Face*>(n->item);
    if (!waiting) {
      waiting = f;
      continue;
    }
    kwSetFaceNormals(waiting, f);
    waiting = nullptr;
  }
  if (waiting) kwSetFaceNormals(waiting, nullptr);
}

// kwFillSolid for a small mesh: the same records in the same order, each
// made on its own; false, the lists emptied again, when memory is exhausted.
bool fillRecordByRecord(Solid* solid, const Vector* points, size_t pointCount, const std::array<uint32_t, 3>* triangles,
                        size_t triangleCount, Vector* normals, size_t givenNormals) {
  thread_local std::vector<Coordinate*> made;
  made.resize(pointCount);
  bool ok = true;
  for (size_t i = 0; i < pointCount && ok; ++i) {
    Coordinate* c = kwNewCoordinate();
    ok = c && mmAppendItem(solid->coordinates, c);
    if (!ok) {
      kwFreeCoordinate(c);
      break;
    }
    c->position = points[i];
    made[i] = c;
  }
  for (size_t i = 0; i < triangleCount && ok; ++i) {
    Face* f = mmNew<Face>();
    ok = f && mmAppendItem(solid->faces, f);
    if (!ok) {
      kwFreeFace(f);
      break;
    }
    for (int k = 0; k < 3; ++k) f->vertices[k] = made[triangles[i][k]];
    f->solid = solid;
  }
  if (ok && normals) {
    // The given normals as they are, the others worked out in pairs and
    // handed back.
    ListNode* n = solid->faces->first;
    for (size_t i = 0; i < givenNormals; ++i, n = n->next) static_cast<Face*>(n->item)->normal = normals[i];
    setNormalsInPairs(n);
    for (size_t i = givenNormals; n; ++i, n = n->next) normals[i] = static_cast<Face*>(n->item)->normal;
  } else if (ok) {
    setNormalsInPairs(solid->faces->first);
  }
  if (made.capacity() > 65536) std::vector<Coordinate*>().swap(made);
  if (!ok) {
    mmClearList(solid->faces);
    mmClearList(solid->coordinates);
  }
  return ok;
}

}  // namespace

bool kwFillSolid(Solid* solid, const Vector* points, size_t pointCount, const std::array<uint32_t, 3>* triangles,
                 size_t triangleCount) {
  return kwFillSolidWithNormals(solid, points, pointCount, triangles, triangleCount, nullptr, 0);
}

bool kwFillSolidWithNormals(Solid* solid, const Vector* points, size_t pointCount,
                            const std::array<uint32_t, 3>* triangles, size_t triangleCount, Vector* normals,
                            size_t givenNormals) {
  List* coordinates = solid->coordinates;
  List* faces = solid->faces;
  if (coordinates->count || faces->count || pointCount > UINT32_MAX || triangleCount > UINT32_MAX) return false;
  if (!normals) givenNormals = 0;
  if (givenNormals > triangleCount) givenNormals = triangleCount;
  if (pointCount == 0 && triangleCount == 0) return true;
  if (triangleCount < kBlockFrom) {
    for (size_t i = 0; i < triangleCount; ++i)
      for (uint32_t corner : triangles[i])
        if (corner >= pointCount) return false;
    return fillRecordByRecord(solid, points, pointCount, triangles, triangleCount, normals, givenNormals);
  }
  static_assert(sizeof(SolidBlock) % alignof(Coordinate) == 0 && sizeof(Coordinate) % alignof(Face) == 0 &&
                sizeof(Face) % alignof(ListNode) == 0);
  const size_t size = sizeof(SolidBlock) + pointCount * sizeof(Coordinate) + triangleCount * sizeof(Face) +
                      (pointCount + triangleCount) * sizeof(ListNode);
  char* bytes = static_cast<char*>(mmAllocateBlock(size));
  if (!bytes) return false;
  SolidBlock* block = new (bytes) SolidBlock;
  block->end = bytes + size;
  block->points = static_cast<uint32_t>(pointCount);
  block->triangles = static_cast<uint32_t>(triangleCount);
  block->next = solid->blocks;
  solid->blocks = block;
  Coordinate* made = block->coordinates();
  Face* face = block->faces();
  ListNode* node = block->nodes();
  // The nodes of each list in a row, linked in order as their records are
  // made.
  auto link = [](List* list, ListNode* first, size_t count) {
    list->first = count ? first : nullptr;
    list->last = count ? first + count - 1 : nullptr;
    list->count = static_cast<uint32_t>(count);
  };
  // Each node is linked to its neighbours in the row; the row's ends are
  // then closed.
  auto closeEnds = [](ListNode* row, size_t count) {
    if (!count) return;
    row[0].previous = nullptr;
    row[count - 1].next = nullptr;
  };
  for (size_t i = 0; i < pointCount; ++i) {
    Coordinate* c = new (made + i) Coordinate{points[i]};
    node[i].item = c;
    node[i].previous = node + i - 1;
    node[i].next = node + i + 1;
  }
  closeEnds(node, pointCount);
  link(coordinates, node, pointCount);
  node += pointCount;
  // A corner outside the points is found as the faces are made: the block
  // goes back and the lists are empty again, as before the fill.
  for (size_t i = 0; i < triangleCount; ++i) {
    const std::array<uint32_t, 3>& t = triangles[i];
    if ((t[0] >= pointCount) | (t[1] >= pointCount) | (t[2] >= pointCount)) {
      solid->blocks = block->next;
      mmReleaseBlock(block);
      coordinates->first = coordinates->last = nullptr;
      coordinates->count = 0;
      return false;
    }
    // The given normal as it is; the others are worked out below.
    Face* f = new (face + i) Face{{made + t[0], made + t[1], made + t[2]}, i < givenNormals ? normals[i] : Vector{}, solid};
    node[i].item = f;
    node[i].previous = node + i - 1;
    node[i].next = node + i + 1;
  }
  closeEnds(node, triangleCount);
  link(faces, node, triangleCount);
  // The lists hold the block's records alone until a list function changes them.
  coordinates->untouched = faces->untouched = true;
  if (!normals) {
    setNormalsInPairs(faces->first);
    return true;
  }
  // The normals not given worked out in pairs (as setNormalsInPairs pairs
  // them) and handed back.
  size_t i = givenNormals;
  for (; i + 1 < triangleCount; i += 2) kwSetFaceNormals(face + i, face + i + 1);
  if (i < triangleCount) kwSetFaceNormals(face + i, nullptr);
  for (i = givenNormals; i < triangleCount; ++i) normals[i] = face[i].normal;
  return true;
}

Coordinate* kwAddCoordinate(Solid* solid, const Vector* point, int32_t status) {
  List* list = solid->coordinates;
  Coordinate* found = nullptr;
  if (!solid->vertexIndex && list->count < kIndexThreshold) {
    for (ListNode* n = list->first; n && !found; n = n->next) {
      Coordinate* c = static_cast<Coordinate*>(n->item);
      if (kwCompareVectors(&c->position, point) == 0) found = c;
    }
  } else {
    if (!solid->vertexIndex) {
      solid->vertexIndex = new (std::nothrow) SolidVertexIndex();
      if (!solid->vertexIndex) return nullptr;
    }
    syncIndex(solid->vertexIndex, list);
    found = solid->vertexIndex->hash.find(point);
  }
  if (!found) {
    found = kwNewCoordinate();
    if (!found) return nullptr;
    found->position = *point;
    if (!mmAppendItem(list, found)) {
      kwFreeCoordinate(found);
      return nullptr;
    }
  }
  found->status = status;
  return found;
}

// The orientation of the three points with a fourth point s is det[b - a, c - a, s - a] = ((b - a) x (c - a)) . (s - a),
// and the cross product is 0 exactly when they are in line; so they are when
// the orientation is 0 for s off a along each axis in turn. Each offset is
// exact (a coordinate negated, or 1 where it is 0), and the signs are exact,
// so a thin face however small is never taken for a line, and no line for a face.
bool kwClearlyNotInLine(const Vector* a, const Vector* b, const Vector* c) {
  // In line when every component of (b - a) x (c - a) is 0. In doubles each
  // component's two terms are off by a few units in their last place (two
  // rounded differences and a rounded product each), far below the bound:
  // a component beyond it is certainly not 0, which settles almost every
  // triangle without exact arithmetic. Terms near the bottom of the range
  // (where products lose precision as they underflow) prove nothing.
  const double ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
  const double vx = c->x - a->x, vy = c->y - a->y, vz = c->z - a->z;
  const double terms[3][2] = {{uy * vz, uz * vy}, {uz * vx, ux * vz}, {ux * vy, uy * vx}};
  for (const auto& t : terms) {
    const double size = std::fabs(t[0]) + std::fabs(t[1]);
    if (size > 1e-290 && std::fabs(t[0] - t[1]) > 1e-14 * size) return true;
  }
  return false;
}

bool kwPointsInLine(const Vector* a, const Vector* b, const Vector* c) {
  if (kwClearlyNotInLine(a, b, c)) return false;
  // Otherwise exactly: the orientation of the three points and a fourth
  // moved off a along one axis is that axis's component, times the move.
  for (double Vector::*axis : {&Vector::x, &Vector::y, &Vector::z}) {
    Vector s = *a;
    s.*axis = a->*axis != 0 ? -(a->*axis) : 1;
    if (kwOrient3d(a, b, c, &s) != 0) return false;
  }
  return true;
}

Face* kwAddFace(Solid* solid, Coordinate* a, Coordinate* b, Coordinate* c) {
  if (kwCompareCoordinates(a, b) == 0 || kwCompareCoordinates(b, c) == 0 ||
      kwCompareCoordinates(c, a) == 0)
    return nullptr;
  if (!finite(a->position) || !finite(b->position) || !finite(c->position) ||
      kwPointsInLine(&a->position, &b->position, &c->position))
    return nullptr;
  Face* face = kwNewFace(solid, a, b, c);
  if (!face) return nullptr;
  if (!mmAppendItem(solid->faces, face)) {
    kwFreeFace(face);
    return nullptr;
  }
  return face;
}

void kwUpdateFacePlanes(Solid* solid) { setNormalsInPairs(solid->faces->first); }

void kwForgetSolidIndex(Solid* solid) {
  delete solid->vertexIndex;
  solid->vertexIndex = nullptr;
}

// ---- Transforms ---------------------------------------------------------------

namespace {

// The inverse of a move, or of a turn (or mirror) followed by a move, written
// from the matrix itself: the transpose of the turn, and the move taken back
// through it. That is the exact inverse of the motion the matrix stands for,
// where the general inverse divides by a determinant that rounds off 1 and
// costs the sixteen cofactors of a 4 x 4 matrix for every solid placed. A
// move alone gives what the general inverse gives, bit for bit. False for any
// other matrix (a scale, a shear, a projection, or numbers not finite).
bool invertMotion(Matrix* out, const Matrix* m) {
  const double(*e)[4] = m->m;
  if (e[0][3] != 0 || e[1][3] != 0 || e[2][3] != 0 || e[3][3] != 1) return false;
  if (!std::isfinite(e[3][0]) || !std::isfinite(e[3][1]) || !std::isfinite(e[3][2])) return false;
  bool move = true;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) move = move && e[i][j] == (i == j ? 1.0 : 0.0);
  Matrix inverse;
  if (move) {
    for (int j = 0; j < 3; j++) inverse.m[3][j] = -e[3][j];
    *out = inverse;
    return true;
  }
  // The rows of the turn are orthonormal to the rounding of their cosines
  // and sines (a scaled or sheared matrix is far from it).
  constexpr double kOrthonormal = 1e-14;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j <= i; j++) {
      const double dot = e[i][0] * e[j][0] + e[i][1] * e[j][1] + e[i][2] * e[j][2];
      if (!(std::fabs(dot - (i == j ? 1.0 : 0.0)) <= kOrthonormal)) return false;
    }
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) inverse.m[i][j] = e[j][i];
  for (int j = 0; j < 3; j++) inverse.m[3][j] = -(e[3][0] * e[j][0] + e[3][1] * e[j][1] + e[3][2] * e[j][2]);
  *out = inverse;
  return true;
}

}  // namespace

void kwTransformSolid(Solid* solid, const Matrix* m) {
  for (ListNode* n = solid->coordinates->first; n; n = n->next) {
    Coordinate* c = static_cast<Coordinate*>(n->item);
    kwTransformVector(&c->position, m);
  }
  kwForgetSolidIndex(solid);
  kwComputeBounds(&solid->bounds, solid->coordinates);
  kwUpdateFacePlanes(solid);
  Matrix inverse;
  if (invertMotion(&inverse, m) || kwInvertMatrix(&inverse, m))
    kwMultiplyMatrices(&solid->inverse, &inverse, &solid->inverse);
}

void kwScaleSolid(Solid* solid, double sx, double sy, double sz) {
  Matrix m;
  kwScaleMatrix(&m, sx, sy, sz);
  kwTransformSolid(solid, &m);
  if (m.m[0][0] * m.m[1][1] * m.m[2][2] < 0) {
    for (ListNode* n = solid->faces->first; n; n = n->next) kwFlipFace(static_cast<Face*>(n->item));
  }
}

void kwRotateSolid(Solid* solid, double ax, double ay, double az) {
  Matrix m;
  kwRotationMatrix(&m, ax, ay, az);
  kwTransformSolid(solid, &m);
}

void kwTranslateSolid(Solid* solid, double tx, double ty, double tz) {
  Matrix m;
  kwTranslationMatrix(&m, tx, ty, tz);
  kwTransformSolid(solid, &m);
}

// ---- Measures ----------------------------------------------------------------

// The volume and the centroid sum the signed tetrahedra that the faces span
// with a point of the solid (the first corner of its first face), not with the
// origin. The sum is the same for a closed mesh wherever that point lies, but
// about the origin every term is of the size of the distance to the origin
// cubed, and they cancel: a unit cube lying at 1e8 would lose its whole volume
// to the rounding. Differences of positions near each other are exact, so the
// terms about a point of the solid are of the solid's own size.
namespace {

const Vector* referencePoint(const Solid* solid) {
  const ListNode* first = solid->faces->first;
  return first ? &static_cast<const Face*>(first->item)->vertices[0]->position : nullptr;
}

// The face's corners relative to `origin`.
void relativeCorners(Vector corner[3], const Face* f, const Vector* origin) {
  for (int i = 0; i < 3; ++i) kwSubtractVectors(&corner[i], &f->vertices[i]->position, origin);
}

// A sum kept as an unevaluated pair hi + lo: what each addition rounds off
// is kept in lo (Knuth's two-sum), so that terms which cancel leave their
// exact difference instead of their rounding.
struct CompensatedSum {
  double hi = 0, lo = 0;
  void add(double x) {
    const double s = hi + x, v = s - hi;
    lo += (hi - (s - v)) + (x - v);
    hi = s;
  }
  // a * b added exactly (the product's rounding error by a fused multiply-add).
  void addProduct(double a, double b) {
    const double p = a * b;
    add(p);
    lo += std::fma(a, b, -p);
  }
  double value() const { return hi + lo; }
};

// det[a; b; c] added to `sum` as if computed in about twice the precision.
// In a thin solid turned off the axes the tetrahedra span long, nearly
// parallel edges: each product of the plain determinant is of the solid's
// length cubed and they cancel down to a volume many orders smaller, which
// the plain sum loses (a bar 1e-6 x 1e-6 x 3, turned, by 2e-5 of its volume).
// Here each minor is kept as a pair (its two products exactly, their
// difference compensated), and each product with a coordinate of `a` is
// added exactly; only terms about eps^2 times the products are rounded.
void addDeterminant(CompensatedSum& sum, const Vector& a, const Vector& b, const Vector& c) {
  auto minor = [](double p, double q, double r, double t, double& hi, double& lo) {  // p q - r t
    const double x = p * q, y = r * t;
    hi = x - y;
    const double v = hi - x;
    lo = ((x - (hi - v)) + (-y - v)) + (std::fma(p, q, -x) - std::fma(r, t, -y));
  };
  double hi, lo;
  minor(b.y, c.z, b.z, c.y, hi, lo);
  sum.addProduct(a.x, hi);
  sum.lo += a.x * lo;
  minor(b.x, c.z, b.z, c.x, hi, lo);
  sum.addProduct(-a.y, hi);
  sum.lo -= a.y * lo;
  minor(b.x, c.y, b.y, c.x, hi, lo);
  sum.addProduct(a.z, hi);
  sum.lo += a.z * lo;
}

}  // namespace

double kwSolidVolume(const Solid* solid) {
  const Vector* origin = referencePoint(solid);
  if (!origin) return 0;
  CompensatedSum sum;
  for (ListNode* n = solid->faces->first; n; n = n->next) {
    Vector p[3];
    relativeCorners(p, static_cast<const Face*>(n->item), origin);
    addDeterminant(sum, p[0], p[1], p[2]);
  }
  return sum.value() / 6;
}

void kwSolidCentroid(Vector* out, const Solid* solid) {
  const Vector* origin = referencePoint(solid);
  double weight = 0, x = 0, y = 0, z = 0;
  for (ListNode* n = solid->faces->first; n; n = n->next) {
    Vector p[3];
    relativeCorners(p, static_cast<const Face*>(n->item), origin);
    const double d = determinant3(p[0], p[1], p[2]);
    weight += d;
    x += d * (p[0].x + p[1].x + p[2].x);
    y += d * (p[0].y + p[1].y + p[2].y);
    z += d * (p[0].z + p[1].z + p[2].z);
  }
  // An empty or flat solid has no volume to weigh: its centroid is the origin.
  if (weight == 0 || !std::isfinite(weight)) {
    *out = Vector{0, 0, 0, 1};
    return;
  }
  *out = Vector{origin->x + x / (4 * weight), origin->y + y / (4 * weight), origin->z + z / (4 * weight), 1};
}

double kwSolidArea(const Solid* solid) {
  double sum = 0;
  for (ListNode* n = solid->faces->first; n; n = n->next) sum += kwFaceArea(static_cast<const Face*>(n->item));
  return sum;
}

// Every directed edge used once and its reverse once. (Counting vertices,
// faces and edges, V + F - E = 2, calls a torus open and two loose triangles
// closed; pairing the edges does not.)
int kwIsSolidClosed(const Solid* solid) {
  if (solid->faces->count == 0) return 0;
  auto edges = countDirectedEdges(solid);
  for (const auto& [edge, uses] : edges) {
    if (uses != 1) return 0;
    auto reverse = edges.find({edge.to, edge.from});
    if (reverse == edges.end() || reverse->second != 1) return 0;
  }
  return 1;
}

// ---- Checker ----------------------------------------------------------------

int kwCheckSolid(const Solid* solid, int options, char* problem, size_t problemSize) {
  if (!solid || !solid->coordinates || !solid->faces) {
    describe(problem, problemSize, "no solid or no lists");
    return 0;
  }
  if (!mmCheckList(solid->coordinates) || !mmCheckList(solid->faces)) {
    describe(problem, problemSize, "a list is inconsistent");
    return 0;
  }
  std::unordered_map<const Coordinate*, int> own;
  for (ListNode* n = solid->coordinates->first; n; n = n->next) {
    const Coordinate* c = static_cast<const Coordinate*>(n->item);
    const Vector& p = c->position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      describe(problem, problemSize, "coordinate not finite (%g, %g, %g)", p.x, p.y, p.z);
      return 0;
    }
    own[c] = 1;
  }
  if (solid->faces->count == 0) {
    if (options & KW_CHECK_ALLOW_EMPTY) return 1;
    describe(problem, problemSize, "no faces");
    return 0;
  }
  for (ListNode* n = solid->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    if (f->solid != solid) {
      describe(problem, problemSize, "face owned by another solid");
      return 0;
    }
    for (int i = 0; i < 3; ++i) {
      if (!own.count(f->vertices[i])) {
        describe(problem, problemSize, "face corner not in the coordinate list");
        return 0;
      }
      if (f->vertices[i] == f->vertices[(i + 1) % 3]) {
        describe(problem, problemSize, "face with a repeated corner");
        return 0;
      }
    }
  }
  // The edges are looked at in the order of the faces, so that the edge
  // reported is the same from run to run (the map's order follows addresses).
  auto edges = countDirectedEdges(solid);
  for (ListNode* n = solid->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    for (int i = 0; i < 3; ++i) {
      const Coordinate* from = f->vertices[i];
      const Coordinate* to = f->vertices[(i + 1) % 3];
      const int uses = edges.find({from, to})->second;
      auto reverse = edges.find({to, from});
      const int back = reverse == edges.end() ? 0 : reverse->second;
      const bool sound = (options & KW_CHECK_SHARED_EDGES) ? uses == back : (uses == 1 && back == 1);
      if (!sound) {
        const Vector& a = from->position;
        describe(problem, problemSize, "open or non-manifold edge from (%g, %g, %g)", a.x, a.y, a.z);
        return 0;
      }
    }
  }
  double volume = kwSolidVolume(solid);
  if (!(volume > 0)) {
    describe(problem, problemSize, "volume %g not positive", volume);
    return 0;
  }
  return 1;
}

// ---- Diagnostics ----------------------------------------------------------------

void kwPrintSolid(const Solid* solid) {
  std::printf("%d coordinates: \n", static_cast<int>(solid->coordinates->count));
  int i = 0;
  for (ListNode* n = solid->coordinates->first; n; n = n->next, ++i) {
    const Vector& p = static_cast<const Coordinate*>(n->item)->position;
    std::printf("Coordinate %d: %f, %f, %f\n", i, p.x, p.y, p.z);
  }
  std::printf("%d Faces: \n", static_cast<int>(solid->faces->count));
  i = 0;
  for (ListNode* n = solid->faces->first; n; n = n->next, ++i)
    std::printf("Face :%d , %d\n", i, static_cast<int>(static_cast<const Face*>(n->item)->status));
}

int kwClassifyPointInSolidBounds(const Solid* solid, const Vector* point) {
  kwClassifyPointInBounds(&solid->bounds, point);
  return 2;
}
