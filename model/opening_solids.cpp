// Opening solids: the rectangular, elliptical and arched makers of hole,
// frame and glazing, the style table, and the colour helpers shared with
// solid generation. Every solid made here is handed to the caller.
#include "model/opening_solids.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "model/task.h"
#include "geometry/bounds.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "geometry/sweep.h"
#include "model/composite.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/opening.h"
#include "model/palette.h"
#include "model/settings.h"
#include "model/wall.h"

const OpeningMaker vlMakeOpening[vlOpeningMakerCount] = {
    vlMakeRectangularOpening, vlMakeEllipticalOpening, vlMakeArchedOpening};

void vlMakeOpeningSolids(const Opening *opening, Solid **hole, Solid **frame, Solid **glazing) {
  if (!opening || opening->style < 0 || opening->style >= vlOpeningMakerCount) return;
  vlMakeOpening[opening->style](opening, hole, frame, glazing);
}

// ---- Colours ------------------------------------------------------------------------

double vlSequenceAlpha(const Task *task) {
  if (!vlDefaultSequence || !task) return 1.0;
  return task->completion == 100.0 ? 1.0 : 0.5;  // NaN compares unequal: 0.5
}

void vlSetSelectedColour(Solid *solid, double alpha) {
  solid->colour[0] = vlSelectedRed;
  solid->colour[1] = 1.0;
  solid->colour[2] = 1.0;
  solid->colour[3] = alpha;
}

void vlSetPaletteColour(Solid *solid, int32_t index, double alpha) {
  unsigned char r = 255, g = 255, b = 255;
  vlPaletteColour(index, &r, &g, &b);
  solid->colour[0] = r / 255.0;
  solid->colour[1] = g / 255.0;
  solid->colour[2] = b / 255.0;
  solid->colour[3] = alpha;
}

// The first layer's material of a construction, or null.
static Material *firstMaterial(const Composite *composite) {
  if (!composite || !composite->layers || !composite->layers->first) return nullptr;
  const Layer *layer = static_cast<const Layer *>(composite->layers->first->item);
  return layer ? layer->material : nullptr;
}

Material *vlSetCompositeColour(Solid *solid, const Composite *composite, double alpha) {
  vlSetPaletteColour(solid, vlCompositeColour(composite), alpha);
  Material *material = firstMaterial(composite);
  if (material) {
    // A texture that is not a finite number, or far out of range, never
    // reaches the integer conversion.
    double t = material->texture;
    solid->texture = std::isfinite(t) && std::fabs(t) < 1e9 ? static_cast<int32_t>(t) : 0;
    solid->textureScale = material->scale;
  }
  return material;
}

// ---- Makers -------------------------------------------------------------------------

namespace {

// The sizes every maker reads.
struct Sizes {
  double w, h, f;     // width, height, frame width
  double tw, tf, tg;  // thickness of the wall, frame and glazing constructions
};

Sizes sizesOf(const Opening *o) {
  Sizes s;
  s.w = o->end - o->start;
  s.h = o->height;
  s.f = o->frameWidth;
  s.tw = vlCompositeThickness(o->wall ? o->wall->composite : nullptr);
  s.tf = vlCompositeThickness(o->frameComposite);
  s.tg = vlCompositeThickness(o->glazingComposite);
  return s;
}

// ---- Frames made once per size -------------------------------------------------------
//
// A frame is the opening's outline less its inner outline: a subtraction, the
// larger part of making a window. A building has few sizes of window, so the
// frame of each size is made once, stood up in its wall, and every frame of
// that size is a copy of it (kwCopySolid), also the first: a frame is the same
// solid whatever was made before it and on whichever thread, and a window
// costs one copy, not a copy turned and moved. Only a subtraction that
// succeeded is kept; its key holds every number the frame is made from (the
// sizes and the move into the wall), bit for bit.

struct FrameKey {
  int32_t style;
  uint64_t w, h, f, tf;  // the sizes' bits
  uint64_t x, y, z;      // the move's bits
  auto operator<=>(const FrameKey &) const = default;
};

FrameKey frameKey(int32_t style, const Sizes &s, double x, double y, double z) {
  return FrameKey{style,
                  std::bit_cast<uint64_t>(s.w),
                  std::bit_cast<uint64_t>(s.h),
                  std::bit_cast<uint64_t>(s.f),
                  std::bit_cast<uint64_t>(s.tf),
                  std::bit_cast<uint64_t>(x),
                  std::bit_cast<uint64_t>(y),
                  std::bit_cast<uint64_t>(z)};
}

// A kept frame: the solid as made, and its mesh as the arrays a copy is
// filled from at once (kwFillSolid: one block for the records, where
// kwCopySolid makes them one at a time, which costs a window more than the
// rest of it).
struct KeptFrame {
  Solid *solid = nullptr;  // owned
  std::vector<Vector> points;
  std::vector<std::array<uint32_t, 3>> triangles;  // places in `points`
  KeptFrame() = default;
  KeptFrame(const KeptFrame &) = delete;
  KeptFrame &operator=(const KeptFrame &) = delete;
  ~KeptFrame() { kwFreeSolid(solid); }
};

// The arrays of the mesh of `s` as kwCopySolid reads it: the faces in order,
// each point where a face first names it (its third corner, then its second,
// then its first). False without memory for them.
bool meshOf(const Solid *s, KeptFrame &k) {
  try {
    std::unordered_map<const Coordinate *, uint32_t> place;
    place.reserve(s->coordinates->count);
    k.triangles.reserve(s->faces->count);
    auto at = [&](const Coordinate *c) {
      auto [i, added] = place.emplace(c, static_cast<uint32_t>(k.points.size()));
      if (added) k.points.push_back(c->position);
      return i->second;
    };
    for (ListNode *n = s->faces->first; n; n = n->next) {
      const Face *f = static_cast<const Face *>(n->item);
      const uint32_t c = at(f->vertices[2]), b = at(f->vertices[1]), a = at(f->vertices[0]);
      k.triangles.push_back({a, b, c});
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// What kwCopySolid makes of the kept frame, bit for bit: its fields, its
// points and faces in the same order, its box and its inverse. Null without
// memory.
Solid *remake(const KeptFrame &k) {
  const Solid *source = k.solid;
  Solid *copy = kwNewSolid();
  if (!copy) return nullptr;
  kwCopySolidAttributes(copy, source);
  if (!kwFillSolid(copy, k.points.data(), k.points.size(), k.triangles.data(), k.triangles.size())) {
    kwFreeSolid(copy);
    return nullptr;
  }
  copy->bounds = source->bounds;
  copy->inverse = source->inverse;
  return copy;
}

class FrameProfiles {
 public:
  // A copy of the frame kept under the key; null when none is kept (or the
  // copy ran out of memory). Threads copy at once: a kept frame is only
  // read, and freed when the last holder lets it go.
  Solid *copy(const FrameKey &key) {
    std::shared_ptr<const KeptFrame> kept;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto at = kept_.find(key);
      if (at == kept_.end()) return nullptr;
      kept = at->second;
    }
    return remake(*kept);
  }
  // Keeps the frame made for the key (unless another thread kept one first)
  // and returns a copy of what is kept. Past kMost sizes the kept ones are
  // dropped (a model of that many sizes makes each again now and then).
  // Without memory for a copy nothing is kept and the frame is missing, as
  // when its subtraction fails.
  Solid *keep(const FrameKey &key, Solid *made) {
    std::shared_ptr<KeptFrame> mine(new (std::nothrow) KeptFrame);
    if (!mine) {
      kwFreeSolid(made);
      return nullptr;
    }
    mine->solid = made;
    if (!meshOf(made, *mine)) return nullptr;
    std::shared_ptr<const KeptFrame> kept;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto at = kept_.find(key);
      if (at == kept_.end()) {
        if (kept_.size() >= kMost) kept_.clear();
        at = kept_.emplace(key, std::move(mine)).first;
      }
      kept = at->second;  // `mine` freed below when another thread kept the same frame first
    }
    Solid *copy = remake(*kept);
    if (!copy) {
      std::lock_guard<std::mutex> lock(mutex_);
      kept_.erase(key);
    }
    return copy;
  }

 private:
  static constexpr size_t kMost = 64;
  std::mutex mutex_;
  std::map<FrameKey, std::shared_ptr<const KeptFrame>> kept_;
};

// Never destroyed: the profiles are plain meshes, reachable to the end.
FrameProfiles &frameProfiles = *new FrameProfiles;

// Stands a flat profile (outline in x-y, thickness along z) up in the wall:
// the turn by +90 degrees about x maps (x, y, z) to (x, -z, y); then the move.
// The turn is exact (its matrix holds 0 and 1 only): turned by the rounded
// right angle (its cosine 6e-17), a hole's faces would lie a hair off the
// wall's faces, and cutting it would leave sheets that thin in the wall.
Solid *standUp(Solid *s, double dx, double dy, double dz) {
  if (!s) return nullptr;
  Matrix turn;
  kwRotationMatrix(&turn, kwPi / 2, 0, 0);
  for (auto &row : turn.m)
    for (double &v : row) v = std::round(v);
  kwTransformSolid(s, &turn);
  kwTranslateSolid(s, dx, dy, dz);
  return s;
}

// The frame of the style and sizes stood up in the wall and moved by (dx, dy,
// dz): outer() less inner(), made by the two when no frame of these numbers
// is kept. The kept frame is stood up on a copy of the subtraction's result,
// so that it is, bit for bit, every later frame of its key: a copy of it. A
// subtraction that gives nothing stands up the outer profile (not kept), so
// the frame still shows.
template <class Outer, class Inner>
Solid *frameProfile(int32_t style, const Sizes &s, Outer outer, Inner inner, double dx, double dy, double dz) {
  const FrameKey key = frameKey(style, s, dx, dy, dz);
  if (Solid *kept = frameProfiles.copy(key)) return kept;
  Solid *o = outer();
  if (!o) return nullptr;
  Solid *i = inner();
  if (!i) return standUp(o, dx, dy, dz);
  Solid *result = kwSubtractSolids(o, i);
  kwFreeSolid(i);
  if (!result) return standUp(o, dx, dy, dz);
  kwFreeSolid(o);
  Solid *stood = standUp(kwCopySolid(result), dx, dy, dz);
  kwFreeSolid(result);
  return stood ? frameProfiles.keep(key, stood) : nullptr;
}

void colourParts(const Opening *o, Solid *frame, Solid *glazing) {
  double b = vlSequenceAlpha(o->task);
  if (o->selected) {
    if (frame) vlSetSelectedColour(frame, b);
    if (glazing) vlSetSelectedColour(glazing, 0.5);
    return;
  }
  if (frame) vlSetCompositeColour(frame, o->frameComposite, b);
  if (glazing) vlSetCompositeColour(glazing, o->glazingComposite, 0.5);
}

std::atomic<uint64_t> partsMade{0};

// Stores the parts and colours them.
void deliver(const Opening *o, Solid *h, Solid *f, Solid *g, Solid **hole, Solid **frame,
             Solid **glazing) {
  partsMade.fetch_add((f ? 1 : 0) + (g ? 1 : 0), std::memory_order_relaxed);
  colourParts(o, f, g);
  if (h) *hole = h;
  if (f) *frame = f;
  if (g) *glazing = g;
}

}  // namespace

// ---- Cutting the holes -----------------------------------------------------------------
//
// A subtraction costs in proportion to both operands. Cut one at a time, the
// k-th hole of a wall meets a body that carries the cut faces of every hole
// before it, so a wall of k windows costs k times the whole wall; cut at once,
// the body is read once and each hole once.
//
// The cutter must wrap every point inside it once: the subtraction keeps what
// its operands' winding numbers say, so two holes overlapping (wound twice)
// or touching (a face on a face, an edge on a face) in one cutter would not
// cut their union. Holes are therefore taken in order along the wall and
// gathered into clusters while their boxes overlap or touch in x (closed
// intervals, exactly). The holes that are alone in their cluster, whose boxes
// lie strictly apart, go into one cutter as separate closed shells and are cut
// in one subtraction; the holes of a cluster of several (windows side by side,
// a window over a door) are then cut one at a time, in the order of the wall's
// list, as each hole always was.

namespace {

std::atomic<uint64_t> holesCut{0};

// Moves the faces and coordinates of `from` into `into` (as one more shell of
// it) and frees what is left of `from`. False, with both as they were, only
// when memory ran out.
bool moveShell(Solid *into, Solid *from) {
  const uint32_t coordinates = into->coordinates->count, faces = into->faces->count;
  bool ok = true;
  for (List *Solid::*part : {&Solid::coordinates, &Solid::faces})
    for (ListNode *n = (from->*part)->first; n && ok; n = n->next) ok = mmAppendItem(into->*part, n->item) != nullptr;
  if (!ok) {
    while (into->coordinates->count > coordinates) mmRemoveLast(into->coordinates);
    while (into->faces->count > faces) mmRemoveLast(into->faces);
    return false;
  }
  for (ListNode *n = from->faces->first; n; n = n->next) static_cast<Face *>(n->item)->solid = into;
  for (List *Solid::*part : {&Solid::coordinates, &Solid::faces}) {
    (from->*part)->free = nullptr;  // the items now belong to `into`
    mmClearList(from->*part);
  }
  kwTakeSolidBlocks(into, from);  // and so does the memory that holds them
  kwFreeSolid(from);
  return true;
}

// A wall's body between two cuts, as the subtraction reads it, and whether a
// subtraction made it (one no hole was cut from stands for the wall's body
// itself).
struct CutBody {
  SolidMesh read;
  bool cut = false;
  // What the wall's solid made of this body, or of a body it was cut from,
  // was made of (null where none was made), and what this body shares with
  // that one's read form: a solid made of this body moves and turns only
  // the rest again (kwPlacedSolidOfRead).
  std::shared_ptr<const PlacedRead> placed;
  ReadShared shared;
};

// body - cutter, the cutter freed; a subtraction that gives nothing keeps the
// body whole. `owned`: the body is the caller's to free, and the result is.
Solid *cutFrom(Solid *body, bool &owned, Solid *cutter) {
  Solid *cut = kwSubtractSolids(body, cutter);
  kwFreeSolid(cutter);
  if (!cut) return body;
  if (owned) kwFreeSolid(body);
  owned = true;
  return cut;
}

CutBody *cutFrom(CutBody *body, bool &owned, Solid *cutter) {
  CutBody *cut = new (std::nothrow) CutBody;
  // A body a subtraction made is read with its points in the order of their
  // first use: the faces the cut passes by that lead it are taken over.
  ReadShared shared;
  const bool made = cut && (body->cut ? kwSubtractFromResult(body->read, cutter, &cut->read, &shared)
                                      : kwSubtractFromRead(body->read, cutter, &cut->read));
  kwFreeSolid(cutter);
  if (!made) {
    delete cut;
    return body;
  }
  cut->cut = true;
  if (body->placed && (shared.faces || shared.points)) {
    cut->placed = body->placed;
    cut->shared = ReadShared{std::min(shared.faces, body->shared.faces), std::min(shared.points, body->shared.points)};
  }
  if (owned) delete body;
  owned = true;
  return cut;
}

Solid *copyOf(Solid *body) { return kwCopySolid(body); }
CutBody *copyOf(CutBody *body) { return new (std::nothrow) CutBody(*body); }

// vlCutHoles on a body that is freed (`owned`) or left as it is: the result
// is the same solid either way. A body left as it is and not cut (no hole, or
// memory exhausted) is copied.
// A wall's body cut hole after hole keeps its end corners, which gather
// faces to every hole: the cuts leave corners far from the hole as they are
// (kwFreezeFarCorners), so a cut's work does not grow with the holes before
// it. Every road to a wall's body cuts through here, so all take the same.
struct FarCornersFrozen {
  bool was = kwFreezesFarCorners();
  FarCornersFrozen() { kwFreezeFarCorners(true); }
  ~FarCornersFrozen() { kwFreezeFarCorners(was); }
  FarCornersFrozen(const FarCornersFrozen &) = delete;
  FarCornersFrozen &operator=(const FarCornersFrozen &) = delete;
};

template <class Body>
Body *cutHoles(Body *body, bool owned, std::vector<Solid *> &holes) {
  const FarCornersFrozen frozen;
  std::vector<std::pair<size_t, Solid *>> taken;  // (place in the list, hole)
  for (size_t i = 0; i < holes.size(); i++)
    if (holes[i]) taken.emplace_back(i, holes[i]);
  holes.clear();
  if (!body) {
    for (auto &h : taken) kwFreeSolid(h.second);
    return nullptr;
  }
  holesCut.fetch_add(taken.size(), std::memory_order_relaxed);
  std::stable_sort(taken.begin(), taken.end(), [](const auto &a, const auto &b) {
    return a.second->bounds.minimum.x < b.second->bounds.minimum.x;
  });
  Solid *cutter = kwNewSolid();
  std::vector<std::pair<size_t, Solid *>> clustered;
  for (size_t i = 0; i < taken.size();) {
    double reach = taken[i].second->bounds.maximum.x;
    size_t j = i + 1;
    for (; j < taken.size() && taken[j].second->bounds.minimum.x <= reach; j++)
      reach = std::max(reach, taken[j].second->bounds.maximum.x);
    if (j - i > 1 || !cutter || !moveShell(cutter, taken[i].second))
      clustered.insert(clustered.end(), taken.begin() + static_cast<std::ptrdiff_t>(i),
                       taken.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
  if (cutter && cutter->faces->count) {
    kwComputeBounds(&cutter->bounds, cutter->coordinates);
    body = cutFrom(body, owned, cutter);
  } else {
    kwFreeSolid(cutter);
  }
  std::sort(clustered.begin(), clustered.end());
  for (auto &h : clustered) body = cutFrom(body, owned, h.second);
  return owned ? body : copyOf(body);
}

}  // namespace

Solid *vlCutHoles(Solid *body, std::vector<Solid *> &holes) { return cutHoles(body, true, holes); }

uint64_t vlHolesCut() { return holesCut.load(std::memory_order_relaxed); }

uint64_t vlOpeningPartsMade() { return partsMade.load(std::memory_order_relaxed); }

// ---- A wall's holes, kept from build to build --------------------------------------------
//
// Cut at once, the holes of a wall are all cut again each time a window is
// put in: k windows put in one after the other cost k times a cut of up to
// k holes. A subtraction costs about the faces of its operands and, for
// each separate shell of the cutter, a count along a ray through the body,
// though the faces of a kept body the cut does not reach are only passed
// through, and all of a wall's holes cut again whenever one is put in cost
// the square of their number. So a wall of n holes, n at least
// vlHolesPerCut, is cut by the plan of vlHoleCutStops: blocks of
// vlHolesPerCut holes, each at once from the body before it, then the holes
// left one at a time, in the order of the wall's opening list (a window put
// in joins its end). The body after each subtraction of the plan is one a
// later build may start from: the last two, and the one at the plan's last
// boundary, are kept for the wall (KeptCuts), with the bytes of the body and of what
// the holes each was cut from are made from (WallHole: a hole is a function
// of the numbers its maker reads). A build of the wall whose body and first
// holes are those bytes, and whose plan passes through the kept body's
// holes, starts from the one with the most holes and does not make those
// holes: a window put in at the end makes and cuts that window's hole
// alone, or the block it ends from the boundary before the block; its undo
// and redo cut nothing. A build cannot tell the road the body came by: a
// subtraction reads its operands only and a kept body is read as the one it
// was, so the wall is, bit for bit, what cutting from nothing makes. The
// bodies are kept as the subtraction reads them (SolidMesh), never as
// solids: the next cut reads one without a walk over records, and the wall's
// solid is made once from the last body, by either road, and handed to the
// wall while the body stays kept (it is not a copy of a kept solid). A wall
// of fewer holes is cut at once, as it always was.

namespace {

// What a subtraction reads of a solid, as bytes: its box, its coordinates'
// positions in list order and each face's corners by their places in that
// list (a corner outside it by its position).
template <class Bytes>
void appendMesh(Bytes &out, const Solid *s) {
  auto raw = [&out](const auto &value) {
    const char *bytes = reinterpret_cast<const char *>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
  };
  raw(s->bounds);
  raw(s->coordinates->count);
  std::unordered_map<const Coordinate *, uint32_t> place;
  place.reserve(s->coordinates->count);
  for (ListNode *n = s->coordinates->first; n; n = n->next) {
    const Coordinate *c = static_cast<const Coordinate *>(n->item);
    place.emplace(c, static_cast<uint32_t>(place.size()));
    raw(c->position);
  }
  raw(s->faces->count);
  for (ListNode *n = s->faces->first; n; n = n->next)
    for (const Coordinate *c : static_cast<const Face *>(n->item)->vertices) {
      auto at = place.find(c);
      raw(at == place.end() ? UINT32_MAX : at->second);
      if (at == place.end()) raw(c ? c->position : Vector{});
    }
}

// A wall's body after its first `openings` holes (of which `holes` made a
// hole), and the bytes of the body and of what those were made from.
struct KeptCut {
  const void *wall = nullptr;
  std::vector<char> inputs;
  size_t openings = 0, holes = 0;
  CutBody *body = nullptr;
  uint64_t used = 0;  // when it was kept
};

// The kept bodies of the walls built last, kMost at most (three a wall): a
// wall's are taken out while it is built (each wall is built by one thread
// at a time) and kept again after.
class KeptCuts {
 public:
  // The wall's kept bodies, the one kept last first.
  std::vector<KeptCut> take(const void *wall) {
    std::vector<KeptCut> found;
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < kept_.size();)
      if (kept_[i].wall == wall) {
        found.push_back(std::move(kept_[i]));
        kept_[i] = std::move(kept_.back());
        kept_.pop_back();
      } else {
        i++;
      }
    std::sort(found.begin(), found.end(), [](const KeptCut &a, const KeptCut &b) { return a.used > b.used; });
    return found;
  }
  // Keeps the cuts, the first as the one kept last; past kMost those kept
  // longest ago are freed.
  void keep(std::vector<KeptCut> &cuts) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto c = cuts.rbegin(); c != cuts.rend(); ++c) {
      c->used = ++clock_;
      if (kept_.size() >= kMost) {
        auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                       [](const KeptCut &a, const KeptCut &b) { return a.used < b.used; });
        delete oldest->body;
        *oldest = std::move(*c);
      } else {
        kept_.push_back(std::move(*c));
      }
    }
    cuts.clear();
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (KeptCut &k : kept_) delete k.body;
    kept_.clear();
  }

 private:
  static constexpr size_t kMost = 64;
  std::mutex mutex_;
  std::vector<KeptCut> kept_;
  uint64_t clock_ = 0;
};

// Never destroyed: the kept bodies are plain arrays, reachable to the end.
KeptCuts &keptCuts = *new KeptCuts;

}  // namespace

std::vector<size_t> vlHoleCutStops(size_t n) {
  std::vector<size_t> stops;
  if (n == 0) return stops;
  if (n < vlHolesPerCut) return {n};
  size_t at = 0;
  for (size_t size : {vlHolesPerCut, size_t{1}})
    while (n - at >= size) stops.push_back(at += size);
  return stops;
}

WallHole vlWallHole(const Opening *o) {
  return vlWallHole(o, vlCompositeThickness(o->wall ? o->wall->composite : nullptr));
}

WallHole vlWallHole(const Opening *o, double wallThickness) {
  WallHole hole;
  hole.opening = o;
  hole.sizes = WallHole::Sizes{o->style, o->start, o->end, o->height, o->apron, wallThickness};
  return hole;
}

Solid *vlMakeWallHole(WallHole &h) {
  if (h.made) return h.solid;
  h.solid = nullptr;
  if (h.make) {
    h.solid = h.make();
  } else if (const Opening *o = h.opening) {
    vlMakeOpeningSolids(o, &h.solid, nullptr, nullptr);
    if (h.solid) kwTranslateSolid(h.solid, o->start, 0, o->apron);
  }
  h.made = true;
  return h.solid;
}

Solid *vlCutWallHoles(const void *wall, Solid *body, std::vector<Solid *> &holes) {
  std::vector<WallHole> given;
  for (Solid *h : holes) {
    if (!h) continue;
    WallHole one;
    appendMesh(one.inputs, h);
    one.solid = h;
    one.made = true;
    given.push_back(std::move(one));
  }
  holes.clear();
  return vlCutWallHoles(wall, body, given);
}

namespace {

Solid *cutWallHoles(const void *wall, Solid *body, std::vector<WallHole> &holes, const Matrix *placing,
                    bool *placed);

}  // namespace

Solid *vlCutWallHoles(const void *wall, Solid *body, std::vector<WallHole> &holes, const Matrix &placing,
                      bool *placed) {
  return cutWallHoles(wall, body, holes, &placing, placed);
}

Solid *vlCutWallHoles(const void *wall, Solid *body, std::vector<WallHole> &holes) {
  bool placed = false;
  return cutWallHoles(wall, body, holes, nullptr, &placed);
}

namespace {

// vlCutWallHoles, the wall's solid made at its place by `placing` (when
// given) where it is made from a cut body: OUT `placed`.
Solid *cutWallHoles(const void *wall, Solid *body, std::vector<WallHole> &holes, const Matrix *placing,
                    bool *placed) {
  *placed = false;
  const size_t m = holes.size();
  // The holes of holes[from, to), made, in order, with their places.
  auto madeHoles = [&](size_t from, size_t to) {
    std::vector<std::pair<size_t, Solid *>> out;
    for (size_t i = from; i < to; i++)
      if (Solid *h = vlMakeWallHole(holes[i])) out.emplace_back(i, h);
    return out;
  };
  auto solidsOf = [](const std::vector<std::pair<size_t, Solid *>> &placed) {
    std::vector<Solid *> out;
    for (const auto &p : placed) out.push_back(p.second);
    return out;
  };
  // A hole made and not cut (one a kept body holds already) is freed.
  auto freeUncut = [&holes](size_t to) {
    for (size_t i = 0; i < to; i++)
      if (holes[i].made) kwFreeSolid(holes[i].solid);
  };
  if (!body || m < vlHolesPerCut) {
    std::vector<Solid *> all = solidsOf(madeHoles(0, m));
    holes.clear();
    return vlCutHoles(body, all);
  }
  // The bytes of the body and of what each hole is made from (its length
  // first); ends[i]: after the body and i holes.
  // A hole of an opening is known by its numbers, after a length no bytes
  // have (kOpeningHole), each written on its own (no padding between them).
  constexpr uint64_t kOpeningHole = UINT64_MAX;
  constexpr size_t kOpeningBytes = sizeof kOpeningHole + sizeof(int32_t) + 5 * sizeof(double);
  std::vector<char> inputs;
  std::vector<size_t> ends(m + 1);
  appendMesh(inputs, body);
  ends[0] = inputs.size();
  size_t total = inputs.size();
  for (const WallHole &h : holes)
    total += h.opening && !h.make ? kOpeningBytes : sizeof(uint64_t) + h.inputs.size();
  inputs.resize(total);
  char *at = inputs.data() + ends[0];
  auto put = [&at](const auto &value) {
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
  };
  for (size_t i = 0; i < m; i++) {
    const WallHole &h = holes[i];
    if (h.opening && !h.make) {
      put(kOpeningHole);
      put(h.sizes.style);
      put(h.sizes.start);
      put(h.sizes.end);
      put(h.sizes.height);
      put(h.sizes.apron);
      put(h.sizes.wallThickness);
    } else {
      put(static_cast<uint64_t>(h.inputs.size()));
      if (!h.inputs.empty()) std::memcpy(at, h.inputs.data(), h.inputs.size());
      at += h.inputs.size();
    }
    ends[i + 1] = static_cast<size_t>(at - inputs.data());
  }
  // The kept body to start from: cut from this body and these first holes,
  // one the plan of the wall's holes passes through, the most holes. The
  // holes after it are made to count them; those it holds are not made at
  // all.
  std::vector<KeptCut> kept = keptCuts.take(wall);  // the one kept last first
  std::vector<KeptCut *> byHoles;
  for (KeptCut &k : kept) byHoles.push_back(&k);
  std::stable_sort(byHoles.begin(), byHoles.end(), [](const KeptCut *a, const KeptCut *b) { return a->holes > b->holes; });
  auto matches = [&](const KeptCut &k) {
    return k.openings <= m && k.inputs.size() == ends[k.openings] &&
           std::memcmp(k.inputs.data(), inputs.data(), ends[k.openings]) == 0;
  };
  KeptCut *from = nullptr;
  size_t n = 0;                                  // the holes of the wall
  std::vector<std::pair<size_t, Solid *>> rest;  // the holes after the body started from
  for (KeptCut *k : byHoles) {
    if (!k->body || !matches(*k)) continue;
    std::vector<std::pair<size_t, Solid *>> after = madeHoles(k->openings, m);
    const size_t total = k->holes + after.size();
    const std::vector<size_t> stops = vlHoleCutStops(total);
    if (total >= vlHolesPerCut && std::binary_search(stops.begin(), stops.end(), k->holes)) {
      from = k;
      n = total;
      rest = std::move(after);
      break;
    }
  }
  // The bodies at the stops of the plan, made here or kept: (body, openings, holes).
  std::vector<KeptCut> bodies;
  auto stage = [&](CutBody *s, size_t openings, size_t holesCut) {
    KeptCut k;
    k.wall = wall;
    k.inputs.assign(inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(ends[openings]));
    k.openings = openings;
    k.holes = holesCut;
    k.body = s;
    bodies.push_back(std::move(k));
  };
  CutBody *cut = nullptr;  // the body
  size_t holesIn = 0;      // its holes
  if (from) {
    freeUncut(from->openings);
    cut = from->body;
    holesIn = from->holes;
  } else {
    std::vector<std::pair<size_t, Solid *>> all = madeHoles(0, m);
    n = all.size();
    if (n < vlHolesPerCut) {
      keptCuts.keep(kept);
      std::vector<Solid *> solids = solidsOf(all);
      holes.clear();
      return vlCutHoles(body, solids);
    }
    const size_t atOnce = vlHoleCutStops(n).front();
    std::vector<Solid *> first;
    for (size_t i = 0; i < atOnce; i++) first.push_back(all[i].second);
    CutBody *bare = new (std::nothrow) CutBody;
    if (bare) kwReadSolidMesh(body, &bare->read);
    cut = bare ? cutHoles(bare, true, first) : nullptr;
    if (!bare)
      for (Solid *h : first) kwFreeSolid(h);
    holesIn = atOnce;
    if (cut) stage(cut, all[atOnce - 1].first + 1, atOnce);
    rest.assign(all.begin() + static_cast<std::ptrdiff_t>(atOnce), all.end());
  }
  holes.clear();
  // The rest of the plan: each stop's holes cut at once from the body
  // before it.
  const std::vector<size_t> stops = vlHoleCutStops(n);
  size_t next = 0;
  for (size_t stop : stops) {
    if (stop <= holesIn || !cut) continue;
    std::vector<Solid *> group;
    for (; holesIn < stop; holesIn++, next++) group.push_back(rest[next].second);
    cut = cutHoles(cut, false, group);
    stage(cut, holesIn == n ? m : rest[next - 1].first + 1, holesIn);
  }
  for (; next < rest.size(); next++) kwFreeSolid(rest[next].second);
  // The wall's solid is made from the last body as read; where no hole was
  // cut (or memory ran out), it is the wall's body as it came.
  Solid *wallSolid = nullptr;
  if (cut && cut->cut && placing) {
    // What the solid is made of stays with the body, for the bodies cut from
    // it later.
    auto made = std::make_shared<PlacedRead>();
    wallSolid = kwPlacedSolidOfRead(cut->read, KW_SUBTRACTION, *placing, cut->placed.get(), cut->shared, made.get());
    if (wallSolid) {
      cut->placed = std::move(made);
      cut->shared = ReadShared{cut->read.faces.size(), cut->read.points.size()};
    }
  } else if (cut && cut->cut) {
    wallSolid = kwSolidOfRead(cut->read, KW_SUBTRACTION);
  }
  *placed = wallSolid && placing;
  if (wallSolid)
    kwFreeSolid(body);
  else
    wallSolid = body;
  // Kept: the last body; the last body of the build before (the one kept
  // last), which an undo asks for; the body before the last subtraction; and
  // the body at the plan's last boundary, n less n modulo vlHolesPerCut,
  // from which the block the next windows end is cut.
  if (from) {
    stage(from->body, from->openings, from->holes);
    from->body = nullptr;
  }
  std::stable_sort(bodies.begin(), bodies.end(), [](const KeptCut &a, const KeptCut &b) { return a.holes > b.holes; });
  std::vector<KeptCut> keep;
  auto take = [&keep](KeptCut &k) {
    if (!k.body || std::any_of(keep.begin(), keep.end(), [&k](const KeptCut &c) { return c.body == k.body; }))
      return;
    keep.push_back(std::move(k));
    k.body = nullptr;
  };
  const bool cutHere = bodies.size() > 1 && bodies[0].body == cut;
  for (KeptCut &k : bodies)
    if (k.body == cut) take(k);
  for (KeptCut &k : kept)
    if (k.body && k.body != cut) {
      take(k);
      break;
    }
  if (cutHere) take(bodies[1]);
  // The boundaries, among the bodies made here and those kept that this plan
  // passes through.
  for (KeptCut &k : kept)
    if (k.body && matches(k) && k.holes < n && std::binary_search(stops.begin(), stops.end(), k.holes)) {
      bodies.push_back(std::move(k));
      k.body = nullptr;
    }
  for (KeptCut &k : bodies)
    if (k.body && k.body != cut && k.holes == n - n % vlHolesPerCut) {
      take(k);
      break;
    }
  for (std::vector<KeptCut> *list : {&bodies, &kept})
    for (KeptCut &k : *list)
      delete k.body;
  keptCuts.keep(keep);
  return wallSolid;
}

}  // namespace

void vlForgetKeptCuts() { keptCuts.clear(); }

// A flat outline of the given size and thickness: the rectangle and the arch,
// whose frames are the outline less the same outline inset by the frame
// width, and whose panes are that inset outline.
typedef Solid *(*Outline)(double width, double height, double thickness);

static Solid *rectangle(double width, double height, double thickness) {
  return kwNewBox(width, height, thickness, 0);
}

static Solid *arch(double width, double height, double thickness) {
  return kwNewArch(width, height, thickness, 32);
}

// The flat frame of such an outline, thickness Tf.
static Solid *insetFrame(int32_t style, const Sizes &s, Outline outline) {
  return frameProfile(
      style, s, [&] { return outline(s.w, s.h, s.tf); },
      [&] {
        Solid *inner = outline(s.w - 2 * s.f, s.h - 2 * s.f, s.tf);
        if (inner) kwTranslateSolid(inner, s.f, s.f, 0);
        return inner;
      },
      0, s.tw, 0);
}

// The flat pane of such an outline, thickness Tg, centred in the frame's.
static Solid *insetGlazing(const Sizes &s, Outline outline) {
  Solid *g = outline(s.w - 2 * s.f, s.h - 2 * s.f, s.tg);
  if (g) kwTranslateSolid(g, s.f, s.f, (s.tf - s.tg) / 2);
  return g;
}

void vlMakeRectangularOpening(const Opening *o, Solid **hole, Solid **frame, Solid **glazing) {
  Sizes s = sizesOf(o);
  if (!(s.w > kwEpsilon)) return;
  Solid *h = nullptr, *f = nullptr, *g = nullptr;
  if (s.tw > kwEpsilon && hole) h = kwNewBox(s.w, s.tw, s.h, 0);
  if (s.tf > kwEpsilon && frame) f = insetFrame(0, s, rectangle);
  if (s.tg > kwEpsilon && glazing) g = standUp(insetGlazing(s, rectangle), 0, s.tw, 0);
  deliver(o, h, f, g, hole, frame, glazing);
}

// A unit cylinder of the given height scaled to the half axes (a, b).
static Solid *ellipse(double height, double a, double b) {
  Solid *s = kwNewCylinder(height, 1, 32);
  if (s) kwScaleSolid(s, a, b, 1);
  return s;
}

void vlMakeEllipticalOpening(const Opening *o, Solid **hole, Solid **frame, Solid **glazing) {
  Sizes s = sizesOf(o);
  if (!(s.w > kwEpsilon)) return;
  const double a = s.w / 2, b = s.h / 2;
  // Half axes below the tolerance are raised to it, as the builders do.
  const double ai = kwAtLeast(a - s.f, kwEpsilon), bi = kwAtLeast(b - s.f, kwEpsilon);
  Solid *h = hole ? standUp(ellipse(s.tw, a, b), a, s.tw, b) : nullptr;
  Solid *f = frame ? frameProfile(
                         1, s, [&] { return ellipse(s.tf, a, b); }, [&] { return ellipse(s.tf, ai, bi); }, a, s.tw, b)
                   : nullptr;
  Solid *g = glazing ? ellipse(s.tg, ai, bi) : nullptr;
  if (g) kwTranslateSolid(g, 0, 0, (s.tf - s.tg) / 2);
  g = standUp(g, a, s.tw, b);
  deliver(o, h, f, g, hole, frame, glazing);
}

void vlMakeArchedOpening(const Opening *o, Solid **hole, Solid **frame, Solid **glazing) {
  Sizes s = sizesOf(o);
  if (!(s.w > kwEpsilon)) return;
  Solid *h = hole ? standUp(arch(s.w, s.h, s.tw), 0, s.tw, 0) : nullptr;
  Solid *f = frame ? insetFrame(2, s, arch) : nullptr;
  Solid *g = glazing ? standUp(insetGlazing(s, arch), 0, s.tw, 0) : nullptr;
  deliver(o, h, f, g, hole, frame, glazing);
}
