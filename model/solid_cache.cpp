// The cache of solids per element and the splice of an edit's solids into
// Document.solids: keys of every input an element's solids are made from,
// content hashes of the kept solids, their entries and indexes, and the
// regeneration of only what an edit touched.
#include "model/solid_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/face.h"
#include "geometry/matrix.h"
#include "geometry/numeric.h"
#include "geometry/polyline.h"
#include "geometry/primitive.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "geometry/sweep.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/generation.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/junction.h"
#include "model/layout_domain.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/opening_solids.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/sun_exposure.h"
#include "model/task.h"
#include "model/text_conversion.h"
#include "model/wall.h"
#include "model/solid_builders.h"
#include "model/solid_cache_check.h"
#include "model/solid_generation_internal.h"

using namespace solid_generation;

namespace solid_generation {

// A hash of everything a solid holds but the faces' radiation classes (and
// their normals and bounds, which follow from their corners).
//
// It is taken of every solid a regeneration makes (a wall of many windows at
// each cut), so its cost per record matters: the words go into four lanes,
// each a chain of multiply and shift in the order the words come, which the
// processor runs side by side instead of one long chain of dependent
// multiplications. Each lane sees its words in order, and the lanes are folded
// together at the end, so the hash still tells apart records that changed,
// moved or were swapped.
namespace {

struct ContentHasher {
  uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
  static uint64_t step(uint64_t h, uint64_t w) {
    h = (h ^ w) * 0x100000001B3ull;
    return h ^ (h >> 29);
  }
  static uint64_t bits(double d) {
    uint64_t w;
    std::memcpy(&w, &d, sizeof w);
    return w;
  }
  static uint64_t address(const void *p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
  // Four words, one into each lane.
  void four(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    lane[0] = step(lane[0], a);
    lane[1] = step(lane[1], b);
    lane[2] = step(lane[2], c);
    lane[3] = step(lane[3], d);
  }
  // Any bytes, eight at a time, the last word filled with zeros.
  void bytes(const void *data, size_t size) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; i += 8) {
      uint64_t w = 0;
      std::memcpy(&w, p + i, size - i < 8 ? size - i : 8);
      lane[0] = step(lane[0], w);
    }
  }
  uint64_t value() const {
    uint64_t h = lane[0];
    for (int i = 1; i < 4; i++) h = step(h, lane[i]);
    return h;
  }
};

}  // namespace

uint64_t contentHash(const Solid *s) {
  ContentHasher h;
  h.four(static_cast<uint32_t>(s->elementId), static_cast<uint32_t>(s->kind), static_cast<uint32_t>(s->origin),
         static_cast<uint32_t>(s->tag));
  h.bytes(s->tagText, sizeof s->tagText);
  h.bytes(&s->bounds, sizeof s->bounds);
  h.bytes(&s->inverse, sizeof s->inverse);
  h.bytes(s->colour, sizeof s->colour);
  h.four(static_cast<uint32_t>(s->texture), ContentHasher::bits(s->textureScale), ContentHasher::address(s->material),
         0);
  h.four(ContentHasher::address(s->coordinates), ContentHasher::address(s->faces),
         s->coordinates ? s->coordinates->count : ~0ull, s->faces ? s->faces->count : ~0ull);
  if (s->coordinates) {
    for (ListNode *n = s->coordinates->first; n; n = n->next) {
      const Coordinate *c = static_cast<const Coordinate *>(n->item);
      if (!c) {
        h.four(0, 0, 0, 0);
        continue;
      }
      const Vector &p = c->position;
      h.four(ContentHasher::bits(p.x), ContentHasher::bits(p.y), ContentHasher::bits(p.z), ContentHasher::bits(p.w));
      h.four(ContentHasher::address(c), static_cast<uint32_t>(c->status), c->adjacent ? c->adjacent->count : 0u, 1);
    }
  }
  if (s->faces) {
    for (ListNode *n = s->faces->first; n; n = n->next) {
      const Face *f = static_cast<const Face *>(n->item);
      if (!f) {
        h.four(0, 0, 0, 0);
        continue;
      }
      // Normals and bounds follow from the corners, which are hashed above.
      h.four(ContentHasher::address(f->vertices[0]), ContentHasher::address(f->vertices[1]),
             ContentHasher::address(f->vertices[2]), ContentHasher::address(f));
      h.four(ContentHasher::address(f->solid), static_cast<uint8_t>(f->facing), static_cast<uint8_t>(f->status), 2);
    }
  }
  return h.value();
}

// Each returns false when the element's solids cannot be cached.
bool columnKey(Key &k, const Column *column, double level, const ProcedureField &field) {
  if (procedureOf(column, field)) return false;
  k.raw(*column);
  k.raw(level);
  k.raw(vlCompositeThickness(column->composite));
  k.appearance([&](Solid *s) { colourColumn(s, column, sequenceAlpha(column)); });
  return true;
}

bool junctionKey(Key &k, const Junction *junction, double level) {
  k.raw(*junction);
  k.raw(level);
  if (!junction->members || !junction->members->first || !junction->outline) return true;
  const JunctionMember *first = static_cast<const JunctionMember *>(junction->members->first->item);
  k.raw(first);
  if (!first) return true;
  k.raw(visible(first));
  k.raw(first->id);
  k.raw(vlObjectType(first));
  if (vlObjectType(first) == vlTypeBeam) k.raw(static_cast<const Beam *>(first)->height);
  k.polyline(junction->outline);
  k.appearance([&](Solid *s) { colourJunction(s, junction, first); });
  return true;
}

bool slabKey(Key &k, const Slab *slab, double level) {
  k.raw(*slab);
  k.raw(level);
  k.raw(vlCompositeThickness(slab->composite));
  const List *polylines = slab->region ? slab->region->polylines : nullptr;
  k.raw(polylines ? polylines->count : 0u);
  for (ListNode *n = polylines ? polylines->first : nullptr; n; n = n->next)
    k.polyline(static_cast<const Polyline *>(n->item));
  k.appearance([&](Solid *s) { colourSlab(s, slab); });
  return true;
}

bool beamKey(Key &k, const Beam *beam, double level) {
  k.raw(*beam);
  k.raw(level);
  k.raw(vlCompositeThickness(beam->composite));
  k.appearance([&](Solid *s) { colourMember(s, beam, sequenceAlpha(beam), vlBeamSunHours); });
  return true;
}

namespace {

// A wall's own bytes in its key: all that comes before its openings'.
void wallKeyHead(Key &k, const Wall *wall, double level) {
  // Its junctions are not read: the mitres they make are in its corners. The
  // undo of a removal joins the walls again at new junctions.
  k.rawWithout(*wall, {&wall->startJunction, &wall->endJunction});
  k.raw(level);
  k.raw(vlCompositeThickness(wall->composite));
  k.appearance([&](Solid *s) { colourMember(s, wall, sequenceAlpha(wall), vlWallSunHours); });
}

// The bytes of a shown opening in its wall's key (openingKey).
constexpr size_t kShownOpeningBytes =
    sizeof(const Opening *) + sizeof(bool) + sizeof(Opening) + 4 * sizeof(double) + 2 * Key::kAppearanceBytes;

// An opening's bytes in its wall's key: its address, whether it shows and,
// when it does, what its frame and glazing are made from. False when it has
// a procedure.
bool openingKey(Key &k, const Opening *o, const ProcedureField &field) {
  k.raw(o);
  if (!o) return true;
  k.raw(visible(o));
  if (!visible(o)) return true;
  if (procedureOf(o, field)) return false;
  const size_t at = k.size();
  k.raw(*o);
  k.raw(vlCompositeThickness(o->wall ? o->wall->composite : nullptr));
  k.raw(vlCompositeThickness(o->frameComposite));
  k.raw(vlCompositeThickness(o->glazingComposite));
  const double b = vlSequenceAlpha(o->task);
  k.raw(b);
  k.appearance([&](Solid *s) { vlSetCompositeColour(s, o->frameComposite, b); });
  k.appearance([&](Solid *s) { vlSetCompositeColour(s, o->glazingComposite, 0.5); });
  // The keys read back (wallKeyKeeping, keptParts) step over shown openings
  // by this size.
  return k.size() - at + sizeof o + sizeof(bool) == kShownOpeningBytes;
}

// The elements an edit named, asked about once per opening of a wall: an
// edit names a few, looked for in a list, not hashed, when they are few.
class NamedElements {
 public:
  explicit NamedElements(const std::unordered_set<const void *> &named) : named_(named) {
    if (named.size() <= 8) few_.assign(named.begin(), named.end());
  }
  bool operator()(const void *element) const {
    if (few_.empty()) return !named_.empty() && named_.count(element) > 0;
    for (const void *p : few_)
      if (p == element) return true;
    return false;
  }

 private:
  const std::unordered_set<const void *> &named_;
  std::vector<const void *> few_;
};

// A wall's last key after the edit wrote its new key over it in place
// (wallKeyKeeping): the bytes before `split` are the new key's (but for the
// number of openings, `count` here), the rest were set aside in `tail`. An
// opening's bytes never straddle the split.
struct OldKey {
  const std::string *now = nullptr;
  size_t head = 0;     // where the number of openings is
  size_t split = 0;    // 0 when the wall's own bytes changed: all of it is in `tail`
  uint32_t count = 0;  // the old number of openings
  std::string tail;
  size_t size() const { return split + tail.size(); }
  const char *at(size_t pos) const { return pos < split ? now->data() + pos : tail.data() + (pos - split); }
  // The same bytes as the new key.
  bool sameAs(const std::string &key) const {
    uint32_t n = 0;
    if (key.size() != size() || split < head + sizeof n) return split == 0 && key == tail;
    std::memcpy(&n, key.data() + head, sizeof n);
    return n == count && std::memcmp(key.data() + split, tail.data(), tail.size()) == 0;
  }
  // Puts the old key back where the new one was written.
  void restore(std::string &key) const {
    key.resize(split);
    if (split >= head + sizeof count) std::memcpy(&key[head], &count, sizeof count);
    key.append(tail);
  }
};

// The old key as it stands in `key`, untouched (a wall the edit named).
OldKey wholeKey(const std::string &key, size_t head) {
  OldKey old;
  old.now = &key;
  old.head = head;
  old.split = key.size();
  if (key.size() >= head + sizeof old.count) std::memcpy(&old.count, key.data() + head, sizeof old.count);
  return old;
}

// The size of the opening's bytes that begin at `at` in a wall's key, with
// the address they begin with; 0 when they do not fit in it.
size_t openingBytesAt(const OldKey &key, size_t at, const Opening **opening) {
  const Opening *o = nullptr;
  if (at + sizeof o > key.size()) return 0;
  std::memcpy(&o, key.at(at), sizeof o);
  *opening = o;
  if (!o) return sizeof o;
  bool shown = false;
  if (at + sizeof o + sizeof shown > key.size()) return 0;
  std::memcpy(&shown, key.at(at) + sizeof o, sizeof shown);
  const size_t size = shown ? kShownOpeningBytes : sizeof o + sizeof shown;
  return at + size <= key.size() ? size : 0;
}

}  // namespace

bool wallKey(Key &k, const Wall *wall, double level, const ProcedureField &field, WallKeyLayout *layout) {
  wallKeyHead(k, wall, level);
  if (layout) {
    layout->openingsAt = k.size();
    layout->sections.clear();
  }
  k.raw(wall->openings ? wall->openings->count : 0u);
  for (ListNode *n = wall->openings ? wall->openings->first : nullptr; n; n = n->next) {
    const Opening *o = static_cast<const Opening *>(n->item);
    const size_t at = k.size();
    if (!openingKey(k, o, field)) return false;
    if (layout) layout->sections.push_back({o, at, k.size() - at});
  }
  return true;
}

namespace {

// The key of a wall that an edit touched as the host of openings it named,
// the wall itself not named (a window put in, or taken out, and their undo
// and redo): wallKey's bytes and layout, written over the wall's last key
// (`key`) in place. The bytes of the openings the edit did not name stay
// where they are, as far as the wall's list holds the openings of that key
// in their order; those of the others, from the first that differs on, are
// read, after the old ones from there are set aside in `old`. The edit left
// the openings it did not name as they were, so their bytes are those it
// would read: a window put in at the end costs its own bytes, not those of
// every window of the wall. The wall's own bytes are read every time (into
// `scratch`); where they differ from the old key's, every opening's are read.
// OUT `copied`: the number of openings, the first of the list, whose bytes
// were kept (at the places they had in the old key). False, the old key put
// back, when an opening has a procedure.
bool wallKeyKeeping(std::string &key, std::string &scratch, const Wall *wall, double level,
                    const ProcedureField &field, const std::unordered_set<const void *> &named,
                    WallKeyLayout *layout, size_t *copied, OldKey *old) {
  Key read(scratch);
  wallKeyHead(read, wall, level);
  const size_t head = scratch.size();
  const uint32_t count = wall->openings ? wall->openings->count : 0u;
  layout->openingsAt = head;
  layout->sections.clear();
  layout->sections.reserve(count);
  *copied = 0;
  old->now = &key;
  old->head = head;
  old->count = 0;
  if (key.size() >= head + sizeof count) std::memcpy(&old->count, key.data() + head, sizeof count);
  ListNode *n = wall->openings ? wall->openings->first : nullptr;
  if (old->count > 0 && key.size() >= head + sizeof count && std::memcmp(key.data(), scratch.data(), head) == 0) {
    // The openings kept are the first of the list, at the places they have.
    size_t at = head + sizeof count;
    OldKey whole = wholeKey(key, head);
    const NamedElements isNamed(named);
    for (uint32_t taken = 0; n && taken < old->count; n = n->next, taken++) {
      const Opening *o = static_cast<const Opening *>(n->item);
      const Opening *was = nullptr;
      const size_t size = openingBytesAt(whole, at, &was);
      if (!size || was != o || !o || isNamed(o)) break;
      layout->sections.push_back({o, at, size});
      at += size;
    }
    old->split = at;
    old->tail.assign(key, at, std::string::npos);
    key.resize(at);
    std::memcpy(&key[head], &count, sizeof count);
    *copied = layout->sections.size();
  } else {
    old->split = 0;
    old->tail.swap(key);
    key.assign(scratch);
    key.append(reinterpret_cast<const char *>(&count), sizeof count);
  }
  Key k(key, key.size());
  for (; n; n = n->next) {
    const Opening *o = static_cast<const Opening *>(n->item);
    const size_t here = k.size();
    if (!openingKey(k, o, field)) {
      old->restore(key);
      return false;
    }
    layout->sections.push_back({o, here, k.size() - here});
  }
  return true;
}

// With KV_CHECK_SOLID_CACHE (the sanitizer build of the tests) a wall's key
// that kept the bytes of openings is held to the key read from nothing: an
// edit that changed an opening it did not name stops the program there.
void checkKeptKey([[maybe_unused]] const Wall *wall, [[maybe_unused]] double level,
                  [[maybe_unused]] const ProcedureField &field, [[maybe_unused]] const std::string &kept,
                  [[maybe_unused]] const WallKeyLayout &layout) {
#ifdef KV_CHECK_SOLID_CACHE
  std::string bytes;
  Key read(bytes);
  WallKeyLayout readLayout;
  const bool keyed = wallKey(read, wall, level, field, &readLayout);
  bool same = keyed && bytes == kept && readLayout.openingsAt == layout.openingsAt &&
              readLayout.sections.size() == layout.sections.size();
  for (size_t i = 0; same && i < layout.sections.size(); i++)
    same = readLayout.sections[i].opening == layout.sections[i].opening &&
           readLayout.sections[i].at == layout.sections[i].at && readLayout.sections[i].size == layout.sections[i].size;
  if (!same) {
    std::fprintf(stderr, "the key of wall %d kept the bytes of an opening that changed\n", wall->id);
    std::abort();
  }
#endif
}

}  // namespace

// Puts a made solid at the end of `list` (Document.solids) and records it in
// an element's solids; a solid the list cannot take is freed and not shown.
MadeSolid *appendMade(std::vector<MadeSolid> &made, List *list, Solid *solid) {
  ListNode *node = mmAppendItem(list, solid);
  if (!node) {
    kwFreeSolid(solid);
    return nullptr;
  }
  MadeSolid m;
  m.made = m.shown = solid;
  m.node = node;
  made.push_back(m);
  return &made.back();
}

// Never destroyed: the document's teardown empties it (vlForgetCachedSolids).
SolidCache &solidCache = *new SolidCache;

// The kept solids of an unchanged element go back into the list.
void rejoin(CachedElement &e) {
  e.parked = false;
  for (MadeSolid &m : e.solids) {
    solidCache.loose.erase(m.shown);
    m.node = mmAppendItem(vlVelor->solids, m.shown);
    if (!m.node) {
      // As a build whose append fails: the solid is not shown.
      kwFreeSolid(m.shown);
      e.valid = false;
    }
  }
  if (!e.valid) SolidCache::release(e);
}

// Records the content of the solids made or cut since the last call (each
// solid's hash on its own: on the threads for many).
void SolidCache::rehash() {
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  parallelFor(changed.size(), kQuickItemsPerThread, [this](size_t i) {
    MadeSolid *m = changed[i];
    if (m->shown) m->hash = contentHash(m->shown);
  });
  changed.clear();
}

// Regenerations that built (or took from the cache) every element.
uint64_t wholeRegenerations = 0;

}  // namespace solid_generation

void vlForgetCachedSolids() {
  solidCache.clear();
  vlForgetKeptCuts();
}

namespace solid_generation {

// ---- Regenerating what an edit touched -------------------------------------------------

EditScope editScope;

}  // namespace solid_generation

namespace {

bool isMember(int32_t type) { return type == vlTypeWall || type == vlTypeBeam; }

// The element's floor, for the kinds an edit may be followed for.
Floor *floorOf(void *element) {
  return static_cast<ConstructedObject *>(static_cast<ObjectHeader *>(element))->floor;
}

// The elements whose solids may change with the touched ones: each touched
// wall, beam, post or slab, the host wall of a touched opening (one that
// leaves with its wall changes nothing more), and the junctions of the
// members among them with every member they join. Elements of kinds that
// make no solid change none, nor does a sign without a procedure. False when
// an element of another kind is touched.
struct Touched {
  void *element;
  bool junction;  // a Junction, which has no object header
};

// Kinds no build makes a building solid of. An elevation's edit that moves
// the cut (the current one's) is met by the cut's own check, which leaves it
// to the whole regeneration.
bool makesNoSolid(int32_t type) {
  return type == vlTypeAnchor || type == vlTypeDimension || type == vlTypePath || type == vlTypeText ||
         type == vlTypeCamera || type == vlTypeElevation || type == vlTypeLight || type == vlTypeRaster ||
         type == vlTypeDependency || type == vlTypeView;
}

// The elements that leave the model in the edit: those before its staying ones.
std::unordered_set<const void *> leavingElements() {
  if (!editScope.leaving) return {};
  return {editScope.elements.begin(), editScope.elements.end() - editScope.staying};
}

bool madeOfSolids(int32_t type) {
  return type == vlTypeWall || type == vlTypeBeam || type == vlTypeColumn || type == vlTypeSlab;
}

bool touchedElements(std::vector<Touched> &out) {
  std::unordered_set<void *> seen;
  auto add = [&](void *e, bool junction = false) {
    if (e && seen.insert(e).second) out.push_back({e, junction});
  };
  const std::unordered_set<const void *> leaving = leavingElements();
  // The floors after the current one make no solid, so that nothing on them
  // changes any.
  // (None when the current floor is not in the list: the build made every one.)
  std::unordered_set<const Floor *> above;
  const Document *d = vlVelor;
  for (ListNode *n = d->floors ? d->floors->last : nullptr; n; n = n->previous) {
    if (n->item == d->currentFloor) break;
    above.insert(static_cast<const Floor *>(n->item));
    if (!n->previous) above.clear();
  }
  auto makesNone = [&above](void *e) {
    return e && !above.empty() && above.count(vlGetObjectFloor(vlHeader(e)));
  };
  ProcedureField field;
  for (void *e : editScope.elements) {
    if (!e) continue;
    const int32_t type = vlObjectType(vlHeader(e));
    if (makesNoSolid(type)) continue;
    if ((type == vlTypeSign || type == vlTypeOpening || madeOfSolids(type)) &&
        makesNone(type == vlTypeOpening ? static_cast<Opening *>(e)->wall : e))
      continue;
    // A sign or task makes solids only by its procedure, which no build
    // caches (a build that met one leaves every edit to the whole
    // regeneration): one without a procedure had none and makes none. A
    // space makes one only in the layout the optimal tool found.
    if (type == vlTypeSpace) {
      if (layoutSpacesShown()) return false;
      continue;
    }
    if (type == vlTypeSign || type == vlTypeTask) {
      if (procedureOf(vlHeader(e), field)) return false;
      continue;
    }
    if (type == vlTypeOpening) {
      Wall *wall = static_cast<Opening *>(e)->wall;
      if (!leaving.count(wall)) add(wall);
      continue;
    }
    if (!madeOfSolids(type)) return false;
    // One that leaves the model: only what it was joined to is made again.
    if (!leaving.count(e)) add(e);
  }
  for (void *e : editScope.oldNeighbours)
    if (!leaving.count(e) && !makesNone(e)) add(e);
  const size_t named = out.size();
  for (size_t i = 0; i < named; i++) {
    if (!isMember(vlObjectType(vlHeader(out[i].element)))) continue;
    const JunctionMember *m = static_cast<const JunctionMember *>(out[i].element);
    for (Junction *j : {m->startJunction, m->endJunction}) {
      if (!j) continue;
      add(j, true);
      for (ListNode *n = j->members ? j->members->first : nullptr; n; n = n->next) add(n->item);
    }
  }
  return true;
}

// The key of an element the edit may have changed; false when it cannot be
// cached (a procedure).
// A wall's key gives the place of each opening's bytes in OUT `layout`.
bool keyOf(Key &k, void *e, double level, const ProcedureField &field, bool junction,
           WallKeyLayout *layout = nullptr) {
  if (junction) return junctionKey(k, static_cast<Junction *>(e), level);
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeWall: return wallKey(k, static_cast<Wall *>(e), level, field, layout);
    case vlTypeBeam: return beamKey(k, static_cast<Beam *>(e), level);
    case vlTypeColumn: return columnKey(k, static_cast<Column *>(e), level, field);
    case vlTypeSlab: return slabKey(k, static_cast<Slab *>(e), level);
    default: return false;
  }
}

void buildOne(void *e, double level, const ProcedureField &field, bool junction) {
  if (junction) return buildJunction(static_cast<Junction *>(e), level);
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeWall: return buildWall(static_cast<Wall *>(e), level, field);
    case vlTypeBeam: return buildBeam(static_cast<Beam *>(e), level);
    case vlTypeColumn: return buildColumn(static_cast<Column *>(e), level, field);
    case vlTypeSlab: return buildSlab(static_cast<Slab *>(e), level);
    default: return;
  }
}

// True when the entry shows a transparent (`clear`) or an opaque solid.
bool shows(const CachedElement &e, bool clear) {
  for (const MadeSolid &m : e.solids)
    if (m.shown && transparent(m.shown) == clear) return true;
  return false;
}

}  // namespace

namespace solid_generation {

// The runs of the entries the whole build met, by their places. The solids
// are looked at on the threads, and the index filled in its order, each run
// at its end.
RunIndex freshRunIndex() {
  SolidCache &c = solidCache;
  struct Ranked {
    uint64_t rank;
    CachedElement *entry;
    bool opaque, clear;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(c.entries.size());
  for (auto &entry : c.entries) {
    CachedElement &e = entry.second;
    if (e.pass == c.pass && !e.parked && e.rank) ranked.push_back({e.rank, &e, false, false});
  }
  parallelFor(ranked.size(), kQuickItemsPerThread, [&ranked](size_t i) {
    ranked[i].opaque = shows(*ranked[i].entry, false);
    ranked[i].clear = shows(*ranked[i].entry, true);
  });
  std::vector<std::pair<ShownOrder, CachedElement *>> runs;
  runs.reserve(2 * ranked.size());
  for (const Ranked &r : ranked) {
    if (r.opaque) runs.emplace_back(runOrder(false, r.rank), r.entry);
    if (r.clear) runs.emplace_back(runOrder(true, r.rank), r.entry);
  }
  std::sort(runs.begin(), runs.end());
  RunIndex index;
  for (const auto &run : runs) index.emplace_hint(index.end(), run);
  return index;
}

// Indexes the runs of the entries the whole build just met, for the edits
// after it.
void indexByRank() {
  SolidCache &c = solidCache;
  c.runs = freshRunIndex();
  c.runsKnown = true;
}

void orderShownSolids(List *solids) {
  std::vector<std::pair<ShownOrder, ListNode *>> order;
  order.reserve(solids->count);
  uint64_t place = 0;
  for (ListNode *n = solids->first; n; n = n->next)
    order.emplace_back(shownOrder(transparent(static_cast<Solid *>(n->item)), ++place, 0), n);
  // Most lists are in order already (nothing transparent, or one at the end).
  if (std::is_sorted(order.begin(), order.end())) return;
  std::sort(order.begin(), order.end());
  for (const auto &entry : order) mmMoveToBack(solids, entry.second);
}

}  // namespace solid_generation

namespace {

// Brings the entry's runs in the index up to date after its solids changed;
// `leaving`: the entry is about to be erased.
void reindex(CachedElement &e, bool leaving = false) {
  SolidCache &c = solidCache;
  if (!c.runsKnown) return;
  for (const bool clear : {false, true}) {
    auto found = c.runs.find(runOrder(clear, e.rank));
    if (found != c.runs.end() && found->second == &e) c.runs.erase(found);
  }
  if (leaving || !e.rank) return;
  for (const bool clear : {false, true})
    if (shows(e, clear)) c.runs[runOrder(clear, e.rank)] = &e;
}

// True when every solid of the entry is where its node says.
bool inPlace(const CachedElement &e) {
  for (const MadeSolid &made : e.solids)
    if (!made.shown || !made.node || made.node->item != made.shown) return false;
  return true;
}

// The node of the solid of the entry's transparent (`clear`) or opaque run
// that comes first in the list; null when it has none.
ListNode *runStart(const CachedElement &e, bool clear) {
  ListNode *start = nullptr;
  ShownOrder first;
  for (size_t i = 0; i < e.solids.size(); i++) {
    const MadeSolid &made = e.solids[i];
    if (!made.shown || transparent(made.shown) != clear) continue;
    const ShownOrder order = shownOrder(clear, e.rank, i);
    if (!start || order < first) {
      start = made.node;
      first = order;
    }
  }
  return start;
}

// Takes the entry's solids out of the list and frees them; the caller erases
// the entry. Its solids must be in place.
void unlinkSolids(CachedElement &e) {
  Document *d = vlVelor;
  SolidCache &c = solidCache;
  for (MadeSolid &made : e.solids) {
    std::erase(c.changed, &made);
    c.shown.erase(made.shown);
    mmRemoveNode(d->solids, made.node);
    if (made.made != made.shown) kwFreeSolid(made.made);
    kwFreeSolid(made.shown);
    c.shownCount--;
  }
  e.solids.clear();
  reindex(e, true);
}

// The first node of the run of another entry that follows each of the
// entry's runs (opaque, transparent) in the list, OUT `at` (null: none) and
// that run's place `order`; false when its solids are not in place.
bool runsAfter(const CachedElement &entry, ListNode *at[2], ShownOrder order[2]) {
  const SolidCache &c = solidCache;
  for (const bool clear : {false, true}) {
    auto next = c.runs.upper_bound(runOrder(clear, entry.rank));
    while (next != c.runs.end() && next->second == &entry) ++next;
    if (next == c.runs.end()) continue;
    if (!inPlace(*next->second)) return false;
    at[clear] = runStart(*next->second, next->first.clear);
    order[clear] = next->first;
    if (!at[clear]) return false;
  }
  return true;
}

// The element's solids are replaced by those just made (in `scratch`, in
// build order), which differ in number or in which of them are transparent,
// or the element has none yet. Each new solid goes where shownOrder puts it:
// a run of them (the opaque ones, the transparent ones) before the first
// solid of the run the index puts after it, leaving out the element's own
// old runs, which go (at the end of the list when there is none), and each
// solid of a run before or after the one made before it as their places
// say. The list, the index of runs and the count stay those of the entries.
// Takes the new solids out of `scratch`; false (nothing done) when their
// places cannot be known this way.
bool placeSolids(CachedElement &entry, List *scratch, bool cutting, const Matrix &m, const Matrix &mi) {
  Document *d = vlVelor;
  SolidCache &c = solidCache;
  if (!entry.rank || !c.runsKnown) return false;
  for (ListNode *n = scratch->first; n; n = n->next)
    if (!n->item) return false;
  ListNode *runAt[2] = {nullptr, nullptr};  // each kind's run goes before it; null: at the end
  ShownOrder runAtOrder[2];
  if (!runsAfter(entry, runAt, runAtOrder)) return false;
  // Every node first, so that a failed allocation changes nothing.
  std::vector<ListNode *> nodes;
  nodes.reserve(scratch->count);
  for (uint32_t i = 0; i < scratch->count; i++) {
    ListNode *node = mmNewNode();
    if (!node) {
      for (ListNode *made : nodes) mmFreeNode(made);
      return false;
    }
    nodes.push_back(node);
  }
  // The opaque ones first: the opaque run may go before the first solid of
  // the transparent one.
  std::vector<MadeSolid> made(nodes.size());
  size_t k = 0;
  for (ListNode *n = scratch->first; n; n = n->next, k++) {
    nodes[k]->item = n->item;
    made[k].made = made[k].shown = static_cast<Solid *>(n->item);
    made[k].node = nodes[k];
  }
  for (const bool clear : {false, true}) {
    const MadeSolid *previous = nullptr;
    for (size_t i = 0; i < made.size(); i++) {
      if (transparent(made[i].shown) != clear) continue;
      ListNode *at = runAt[clear];
      if (previous && shownOrder(clear, entry.rank, i) <
                          shownOrder(clear, entry.rank, static_cast<uint64_t>(previous - made.data())))
        at = previous->node;
      mmLinkNodeBefore(d->solids, at, made[i].node);
      previous = &made[i];
    }
  }
  mmClearList(scratch);
  reindex(entry, true);
  const MadeSolid *begin = entry.solids.data(), *end = begin + entry.solids.size();
  std::erase_if(c.changed, [&](const MadeSolid *p) {
    return !std::less<const MadeSolid *>()(p, begin) && std::less<const MadeSolid *>()(p, end);
  });
  for (MadeSolid &old : entry.solids) {
    c.shown.erase(old.shown);
    mmRemoveNode(d->solids, old.node);
    if (old.made != old.shown) kwFreeSolid(old.made);
    kwFreeSolid(old.shown);
  }
  c.shownCount = c.shownCount - entry.solids.size() + made.size();
  entry.solids.swap(made);
  for (MadeSolid &one : entry.solids) {
    c.shown[one.shown] = &one;
    c.changed.push_back(&one);  // hashed once, by the rehash, as the list shows it
    if (cutting) cutNode(one.node, m, mi);
  }
  reindex(entry);
  return true;
}

// ---- A wall's openings kept through an edit of the wall ---------------------------------
//
// A wall's solids are the frame and glazing of each of its openings, in the
// order of its list, then its body less every hole. An edit of the wall (a
// window put in, moved or taken out, and the undo and redo of each) leaves
// most openings as they were: their frames and glazings, which are placed
// in the model by the wall's start, end and level only, are then the very
// solids the list shows. They are kept in their nodes, with their hashes and
// cuts; only the parts of the openings that changed, and the body, are made
// and placed, so that an edit costs about the same whatever the number of
// openings the wall has.

// The frames and glazings of the wall's last build that serve again: those
// of each opening whose bytes in the entry's key (`old`) are those in its new
// key (`now`, laid out as `layout` says), when the wall's own bytes are the
// same too, listed in the order of the wall's list. The old openings and the
// new are walked side by side, each old one matched at most once and in
// order. Those the edit named (`named`: put in, taken out or changed) are
// made again and passed over on both sides; of the others, one met where the
// old list has another is made, an old one passed over when one of the next
// few old ones is the new one, and an opening moved in the list is made
// again. A wall of many openings so costs a walk of its key and its solids,
// with no sort and no set of its openings. The old solids are told apart by opening by their element ids
// (the openings' and, last, the wall's): two shown openings side by side
// with one id, or an opening with the wall's, leave every part to be made
// again. The first `copied` openings of the new key have the bytes of the
// old one at the same places (wallKeyKeeping): they are not compared again.
KeptOpeningParts keptParts(const CachedElement &entry, const OldKey &old, const std::string &now,
                           const WallKeyLayout &layout, const Wall *wall, size_t copied,
                           const std::unordered_set<const void *> &named) {
  KeptOpeningParts kept;
  const size_t prefix = layout.openingsAt;
  if (old.size() < prefix + sizeof(uint32_t) || now.size() < prefix ||
      std::memcmp(old.at(0), now.data(), prefix) != 0)
    return kept;
  // The length of a shown opening's bytes, and where its id is among them
  // (found on an opening the wall shows now: with none, none is kept).
  const size_t shownSize = kShownOpeningBytes;
  const Opening *probe = nullptr;
  for (const WallKeyLayout::Section &section : layout.sections)
    if (section.size == shownSize && section.opening) {
      probe = section.opening;
      break;
    }
  if (!probe) return kept;
  const size_t idAt = sizeof(void *) + sizeof(bool) +
                      static_cast<size_t>(reinterpret_cast<const char *>(&probe->id) -
                                          reinterpret_cast<const char *>(probe));
  // The old openings that showed, in order: address, bytes and their run of
  // the entry's solids.
  struct Old {
    const Opening *opening;
    size_t at;
    size_t first, count;
  };
  std::vector<Old> shown;
  const uint32_t count = old.count;
  shown.reserve(count);
  size_t at = prefix + sizeof count, next = 0;
  int32_t previousId = wall->id;
  for (uint32_t i = 0; i < count; i++) {
    const Opening *o = nullptr;
    const size_t size = openingBytesAt(old, at, &o);
    if (!size) return kept;
    if (size == shownSize) {
      int32_t id = 0;
      std::memcpy(&id, old.at(at) + idAt, sizeof id);
      if (id == previousId || id == wall->id) return kept;
      previousId = id;
      Old one{o, at, next, 0};
      for (; next < entry.solids.size() && entry.solids[next].made && entry.solids[next].made->elementId == id; next++)
        one.count++;
      shown.push_back(one);
    }
    at += size;
  }
  if (at != old.size()) return kept;
  for (; next < entry.solids.size(); next++)
    if (!entry.solids[next].made || entry.solids[next].made->elementId != wall->id) return kept;
  // The openings the edit named are made again: they are passed over on
  // both sides, so that the others, which the edit left in their order, meet
  // one another however many openings it put in or took out.
  const NamedElements isNamed(named);
  // How far ahead in the old list an opening of the new one is looked for
  // when the edit did not name what it put in or took out.
  constexpr size_t kLookAhead = 4;
  size_t j = 0;  // the next old opening to match
  for (size_t i = 0; i < layout.sections.size(); i++) {
    const WallKeyLayout::Section &section = layout.sections[i];
    if (section.size != shownSize || isNamed(section.opening)) continue;
    while (j < shown.size() && isNamed(shown[j].opening)) j++;
    if (j == shown.size()) break;
    size_t match = j;
    while (match < shown.size() && match - j <= kLookAhead && shown[match].opening != section.opening) match++;
    if (match == shown.size() || shown[match].opening != section.opening) continue;  // put in (or moved)
    j = match + 1;  // those passed over were taken out (or moved)
    const Old &o = shown[match];
    // The first `copied` openings' bytes are the old key's at the same places.
    if ((i < copied && o.at == section.at) || std::memcmp(old.at(o.at), now.data() + section.at, shownSize) == 0)
      kept.inOrder.push_back({o.opening, o.first, o.count});
  }
  return kept;
}

// The entry's solids are replaced by those the build just made (`scratch`,
// in build order) and the kept runs it took (kept.taken, each after the
// solids it had made before it), the kept ones shown as they are in their
// nodes: those go nowhere, the others of the entry leave the list, and each
// new one is linked in where shownOrder puts it, between the kept ones of
// its run. The kept runs must come in the order of the entry's solids (the
// wall's list kept its order); false, with nothing done, when they do not or
// the place of a run is not known.
bool spliceKept(CachedElement &entry, List *scratch, const KeptOpeningParts &kept, bool cutting,
                const Matrix &m, const Matrix &mi) {
  Document *d = vlVelor;
  SolidCache &c = solidCache;
  if (!entry.rank || !c.runsKnown || !inPlace(entry)) return false;
  // The kept solids' places among the entry's, in order: no solid is looked up.
  std::vector<char> stays(entry.solids.size(), 0);
  size_t total = scratch->count, keptUpTo = 0;
  uint32_t madeUpTo = 0;
  for (const KeptOpeningParts::Taken &t : kept.taken) {
    if (t.parts >= kept.inOrder.size()) return false;
    const KeptOpeningParts::Parts &parts = kept.inOrder[t.parts];
    if (parts.first < keptUpTo || parts.first + parts.count > entry.solids.size() || t.madeBefore < madeUpTo ||
        t.madeBefore > scratch->count)
      return false;
    for (size_t i = parts.first; i < parts.first + parts.count; i++) stays[i] = 1;
    keptUpTo = parts.first + parts.count;
    madeUpTo = t.madeBefore;
    total += parts.count;
  }
  std::vector<MadeSolid> made;
  made.reserve(total);
  std::vector<size_t> oldPlace;  // of each kept solid among the entry's
  oldPlace.reserve(total);
  std::vector<char> isKept;
  isKept.reserve(total);
  ListNode *n = scratch->first;
  uint32_t taken = 0;  // the made solids of `scratch` met so far
  auto madeUpToHere = [&](uint32_t upTo) {
    for (; taken < upTo; taken++, n = n->next) {
      if (!n || !n->item) return false;
      MadeSolid one;
      one.made = one.shown = static_cast<Solid *>(n->item);
      made.push_back(one);
      oldPlace.push_back(0);
      isKept.push_back(0);
    }
    return true;
  };
  for (const KeptOpeningParts::Taken &t : kept.taken) {
    if (!madeUpToHere(t.madeBefore)) return false;
    const KeptOpeningParts::Parts &parts = kept.inOrder[t.parts];
    for (size_t i = parts.first; i < parts.first + parts.count; i++) {
      made.push_back(entry.solids[i]);
      oldPlace.push_back(i);
      isKept.push_back(1);
    }
  }
  if (!madeUpToHere(scratch->count)) return false;
  // The run of another entry after each run; null: none.
  ListNode *runAt[2] = {nullptr, nullptr};
  ShownOrder runAtOrder[2];
  if (!runsAfter(entry, runAt, runAtOrder)) return false;
  // Every node first, so that a failed allocation changes nothing.
  std::vector<ListNode *> nodes;
  for (size_t i = 0; i < made.size(); i++) {
    if (isKept[i]) continue;
    ListNode *node = mmNewNode();
    if (!node) {
      for (ListNode *n : nodes) mmFreeNode(n);
      return false;
    }
    node->item = made[i].shown;
    made[i].node = node;
    nodes.push_back(node);
  }
  mmClearList(scratch);
  // The entry's solids that are not kept leave.
  const MadeSolid *begin = entry.solids.data(), *end = begin + entry.solids.size();
  std::erase_if(c.changed, [&](const MadeSolid *p) {
    return !std::less<const MadeSolid *>()(p, begin) && std::less<const MadeSolid *>()(p, end);
  });
  for (size_t i = 0; i < entry.solids.size(); i++) {
    MadeSolid &old = entry.solids[i];
    if (stays[i]) continue;
    c.shown.erase(old.shown);
    mmRemoveNode(d->solids, old.node);
    if (old.made != old.shown) kwFreeSolid(old.made);
    kwFreeSolid(old.shown);
  }
  // What is left of each run is its kept solids, in order, before the run
  // after it: each new solid goes before the one that follows it in its run.
  // The entry's own transparent run may be what follows its opaque one: its
  // kept solids (the first in the list is the last made) are still there.
  for (size_t i = made.size(); i-- > 0;)
    if (isKept[i] && transparent(made[i].shown) &&
        (!runAt[false] || runOrder(true, entry.rank) < runAtOrder[false])) {
      runAt[false] = made[i].node;
      runAtOrder[false] = runOrder(true, entry.rank);
    }
  for (const bool clear : {false, true}) {
    ListNode *at = runAt[clear];
    auto link = [&](size_t i) {
      if (transparent(made[i].shown) != clear) return;
      if (!isKept[i]) mmLinkNodeBefore(d->solids, at, made[i].node);
      at = made[i].node;
    };
    // Opaque solids show in the build's order, transparent ones in its reverse.
    if (clear)
      for (size_t i = 0; i < made.size(); i++) link(i);
    else
      for (size_t i = made.size(); i-- > 0;) link(i);
  }
  c.shownCount = c.shownCount - entry.solids.size() + made.size();
  // The records before the first solid that changed its place stay where
  // they are, so the index of shown solids is told only of those after it.
  // The entry's records grow by half again when they must: a wall given one
  // opening after another moves all of them now and then only.
  size_t unmoved = 0;
  while (unmoved < made.size() && isKept[unmoved] && oldPlace[unmoved] == unmoved) unmoved++;
  if (entry.solids.capacity() < made.size()) {
    unmoved = 0;
    entry.solids.reserve(made.size() + made.size() / 2);
  }
  entry.solids.assign(made.begin(), made.end());
  for (size_t i = 0; i < entry.solids.size(); i++) {
    MadeSolid &one = entry.solids[i];
    if (i >= unmoved) c.shown[one.shown] = &one;
    if (isKept[i]) {
      if (one.hash == 0) c.changed.push_back(&one);
      continue;
    }
    c.changed.push_back(&one);  // hashed once, by the rehash, as the list shows it
    if (cutting) cutNode(one.node, m, mi);
  }
  reindex(entry);
  return true;
}

// The floor list an element the edit added is at the end of: its kind's list
// of its floor, the floor's junctions for a junction (whose floor is that of
// `owner`, its first member); null for other kinds.
List *homeList(void *e, bool junction, void *owner) {
  Floor *floor = owner ? floorOf(owner) : nullptr;
  if (!floor) return nullptr;
  if (junction) return floor->junctions;
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeWall: return floor->walls;
    case vlTypeBeam: return floor->beams;
    case vlTypeColumn: return floor->columns;
    case vlTypeSlab: return floor->slabs;
    default: return nullptr;
  }
}

// A junction counts as visible when its first member does; its floor is that
// member's.
void *ownerOf(const Touched &t) {
  if (!t.junction) return t.element;
  const Junction *j = static_cast<Junction *>(t.element);
  return j->members && j->members->first ? j->members->first->item : nullptr;
}

// The element came into the model with the edit: it has no entry, or it is
// a junction made where a freed one was. A hidden element the last build
// did not meet has none either, and needs none.
bool arriving(const Touched &t) {
  auto found = solidCache.entries.find(t.element);
  if (found == solidCache.entries.end()) return t.junction || visible(vlHeader(t.element));
  return t.junction && found->second.serial != static_cast<Junction *>(t.element)->serial;
}

// The rank the last whole build or an edit gave the element; 0 when it has none.
uint64_t rankOf(const void *e) {
  auto found = solidCache.entries.find(e);
  return found == solidCache.entries.end() || found->second.pass != solidCache.pass ? 0 : found->second.rank;
}

// Gives each arriving element its rank, between the ranks of the ranked
// elements before and after it in its floor list: an element the edit
// appended takes the next free rank after that list's last, one put back in
// the middle (the undo of a deletion) a rank in the gap kRankStep leaves
// between its neighbours, arrivals side by side sharing the gap in their
// order. The nodes are found through the list's index, not by a walk. False
// when a rank cannot be had this way.
bool rankArrivals(const std::vector<Touched> &elements, std::unordered_map<const void *, uint64_t> &ranks) {
  SolidCache &c = solidCache;
  std::unordered_map<List *, std::unordered_set<const void *>> byList;
  for (const Touched &t : elements) {
    if (!arriving(t)) continue;
    List *list = homeList(t.element, t.junction, ownerOf(t));
    if (!list) return false;
    byList[list].insert(t.element);
  }
  for (auto &[list, items] : byList) {
    auto section = c.sections.find(list);
    if (section == c.sections.end()) return false;  // a floor the build did not reach
    for (const void *item : items) {
      if (ranks.count(item)) continue;
      ListNode *node = mmFindNode(list, item);
      if (!node) return false;
      // The run of arrivals around it, up to the ranked neighbours (or the
      // list's ends); unranked elements that stay (hidden ones) are passed.
      ListNode *from = node;
      uint64_t low = 0, high = 0;
      for (ListNode *n = node->previous; n; n = n->previous) {
        if (items.count(n->item)) {
          from = n;
          continue;
        }
        if ((low = rankOf(n->item)) != 0) break;
      }
      std::vector<const void *> run;
      for (ListNode *n = from; n; n = n->next) {
        if (items.count(n->item)) {
          run.push_back(n->item);
          continue;
        }
        if ((high = rankOf(n->item)) != 0) break;
      }
      if (high == 0) {  // at the end: the ranks after the list's last
        if (section->second.last < low || section->second.limit - section->second.last < run.size()) return false;
        for (const void *e : run) ranks[e] = ++section->second.last;
        continue;
      }
      // At the front: the list's ranks begin after the step below the rank
      // the build gave its first element (a multiple of kRankStep).
      if (low == 0) low = (high - 1) / kRankStep * kRankStep;
      if (high <= low || high - low - 1 < run.size()) return false;
      const uint64_t gap = high - low;
      for (size_t k = 0; k < run.size(); k++) ranks[run[k]] = low + gap * (k + 1) / (run.size() + 1);
    }
  }
  return true;
}

// The solids of the elements that left the model leave the list: what is
// left keeps its order, which is the order a whole build gives without them.
// False (nothing done) when one of them is not where its entry says, or an
// element that stays is among them.
bool dropLeavingSolids(const std::vector<Touched> &staying) {
  Document *d = vlVelor;
  SolidCache &c = solidCache;
  const std::unordered_set<const void *> leaving = leavingElements();
  for (const Touched &t : staying)
    if (leaving.count(t.element)) return false;
  for (const void *e : leaving) {
    auto found = c.entries.find(e);
    if (found != c.entries.end() && !inPlace(found->second)) return false;
  }
  for (const void *e : leaving) {
    auto found = c.entries.find(e);
    if (found == c.entries.end()) continue;
    unlinkSolids(found->second);
    c.entries.erase(found);
  }
  c.cutState.count = d->solids->count;
  return true;
}

// Frees the solids left in `scratch`.
void freeScratch(List *scratch) {
  while (scratch->first) {
    kwFreeSolid(scratch->first->item);
    mmRemoveNode(scratch, scratch->first);
  }
}

}  // namespace

namespace solid_generation {

// Makes again the solids of the elements the edit touched whose keys
// changed, each in the list nodes of the solids it replaces, puts those of
// the elements it added in their places and takes out those of the elements
// it took away, and cuts them at the elevation: the list is then what a
// whole regeneration and cut would give. False when that cannot be had this
// way (the caller regenerates everything; what was replaced so far is in
// order for that).
bool regenerateTouched() {
  Document *d = vlVelor;
  SolidCache &c = solidCache;
  Matrix m, mi;
  const bool cutting = elevationPlane(d, &m, &mi);
  if (!editScope.known || !cutIsCurrent(d, cutting, m) || c.shownCount != d->solids->count ||
      d->currentFloor != c.builtUpTo)
    return false;
  std::vector<Touched> elements;
  if (!touchedElements(elements)) return false;
  // A junction the edit's members left, which the build now may not meet,
  // leaves with its solids.
  {
    std::unordered_set<const void *> now;
    for (const Touched &t : elements)
      if (t.junction) now.insert(t.element);
    for (const void *j : editScope.oldJunctions) {
      if (now.count(j)) continue;
      auto found = c.entries.find(j);
      if (found == c.entries.end()) continue;
      if (!inPlace(found->second)) return false;
      unlinkSolids(found->second);
      c.entries.erase(found);
    }
  }
  // An element the edit hid (its group's visibility) takes its solids out of
  // the list, as a whole build no longer meets it; shown again, it arrives
  // in its place among the others.
  bool hidden = false;
  for (const Touched &t : elements) {
    if (t.junction || visible(vlHeader(t.element))) continue;
    auto found = c.entries.find(t.element);
    if (found == c.entries.end()) continue;
    if (found->second.parked || !inPlace(found->second)) return false;
    unlinkSolids(found->second);
    c.entries.erase(found);
    hidden = true;
  }
  if (hidden) c.cutState.count = d->solids->count;
  if (editScope.leaving && !dropLeavingSolids(elements)) return false;
  std::unordered_map<const void *, uint64_t> ranks;  // of the arriving elements
  if (!rankArrivals(elements, ranks)) return false;
  ProcedureField field;
  // The elements the edit names: a wall it touched only as the host of some
  // of its openings keeps the key bytes of the others.
  const std::unordered_set<const void *> named(editScope.elements.begin(), editScope.elements.end());
  List *scratch = mmNewList(nullptr, nullptr);
  if (!scratch) return false;
  bool done = true;
  for (const Touched &t : elements) {
    void *e = t.element;
    const bool junction = t.junction;
    void *owner = ownerOf(t);
    if (!owner || !floorOf(owner)) {
      done = false;
      break;
    }
    const double level = floorOf(owner)->level;
    auto found = c.entries.find(e);
    auto rank = ranks.find(e);
    if (rank != ranks.end()) {
      // Added by the edit: a junction made where a freed one was first
      // takes the old one's solids away.
      if (found != c.entries.end()) {
        if (found->second.parked || !inPlace(found->second)) {
          done = false;
          break;
        }
        unlinkSolids(found->second);
        c.entries.erase(found);
      }
      if (!junction && !visible(vlHeader(e))) continue;
      Key key(c.key);
      if (!keyOf(key, e, level, field, junction)) {
        done = false;
        break;
      }
      CachedElement &entry = c.entries[e];
      entry.pass = c.pass;
      entry.rank = rank->second;
      entry.serial = junction ? static_cast<Junction *>(e)->serial : 0;
      entry.valid = true;
      entry.key.swap(c.key);
      appendTarget = scratch;
      buildOne(e, level, field, junction);
      appendTarget = nullptr;
      if (!placeSolids(entry, scratch, cutting, m, mi)) {
        freeScratch(scratch);
        c.entries.erase(e);
        done = false;
        break;
      }
      continue;
    }
    // Hidden and not met by the last build: nothing to make.
    if (found == c.entries.end() && !junction && !visible(vlHeader(e))) continue;
    // Solids held out of the list come back by a whole build, in their order.
    // Only elements the last whole build met (a visible element on a floor up
    // to the current one) have an entry; any other is left to a whole build.
    if (found == c.entries.end() || found->second.parked || !found->second.valid ||
        (!junction && !visible(vlHeader(e)))) {
      done = false;
      break;
    }
    CachedElement &entry = found->second;
    Key key(c.key);
    WallKeyLayout layout;
    const bool hostOnly = !junction && vlObjectType(vlHeader(e)) == vlTypeWall && !named.count(e);
    size_t copied = 0;  // openings whose key bytes were kept from the entry's
    // A wall the edit touched only as a host has its new key written over
    // the entry's in place (the old one is in `old`, put back when the edit
    // fails); any other element's new key is in c.key.
    OldKey old;
    if (hostOnly ? !wallKeyKeeping(entry.key, c.key, static_cast<const Wall *>(e), level, field, named, &layout,
                                   &copied, &old)
                 : !keyOf(key, e, level, field, junction, &layout)) {
      done = false;
      break;
    }
    const std::string &now = hostOnly ? entry.key : c.key;
    auto failed = [&] {
      if (hostOnly) old.restore(entry.key);
      done = false;
    };
    auto keepKey = [&] {
      if (!hostOnly) entry.key.swap(c.key);
    };
    if (hostOnly) checkKeptKey(static_cast<const Wall *>(e), level, field, now, layout);
    if (hostOnly ? old.sameAs(entry.key) : c.key == entry.key) continue;
    if (!inPlace(entry)) {
      failed();
      break;
    }
    // A wall keeps the frames and glazings of the openings that did not change.
    KeptOpeningParts kept;
    if (!junction && vlObjectType(vlHeader(e)) == vlTypeWall) {
      const OldKey whole = hostOnly ? OldKey() : wholeKey(entry.key, layout.openingsAt);
      kept = keptParts(entry, hostOnly ? old : whole, now, layout, static_cast<const Wall *>(e), copied, named);
    }
    keptOpeningParts = kept.empty() ? nullptr : &kept;
    appendTarget = scratch;
    buildOne(e, level, field, junction);
    appendTarget = nullptr;
    keptOpeningParts = nullptr;
    if (!kept.empty()) {
      if (spliceKept(entry, scratch, kept, cutting, m, mi)) {
        keepKey();
        continue;
      }
      freeScratch(scratch);
      failed();
      break;
    }
    // The new solids take the old ones' nodes when a whole build would put
    // them there: as many, each as opaque or transparent as the one it
    // replaces. Otherwise the element's runs of solids are placed anew.
    bool same = scratch->count == entry.solids.size();
    size_t i = 0;
    for (ListNode *n = scratch->first; same && n; n = n->next, i++)
      same = n->item && transparent(static_cast<Solid *>(n->item)) ==
                            transparent(entry.solids[i].shown);
    if (!same) {
      if (placeSolids(entry, scratch, cutting, m, mi)) {
        keepKey();
        continue;
      }
      freeScratch(scratch);
      failed();
      break;
    }
    i = 0;
    for (ListNode *n = scratch->first; n; n = n->next, i++) {
      MadeSolid &made = entry.solids[i];
      ListNode *node = made.node;
      c.shown.erase(made.shown);
      if (made.made != made.shown) kwFreeSolid(made.made);
      kwFreeSolid(made.shown);
      made = MadeSolid();
      made.made = made.shown = static_cast<Solid *>(n->item);
      made.node = node;
      node->item = made.shown;
      c.shown[made.shown] = &made;
      // Hashed once, by the rehash below, as the list shows it (cut or whole).
      c.changed.push_back(&made);
      if (cutting) cutNode(node, m, mi);
    }
    mmClearList(scratch);
    keepKey();
  }
  mmFreeList(scratch);
  c.rehash();
  c.cutState.count = d->solids->count;
  return done;
}

}  // namespace solid_generation

namespace {

// The elements of `elements` and the joins of its members as they are now.
void noteJoins(const List *elements, EditScope &scope) {
  scope.elements.clear();
  scope.oldJunctions.clear();
  scope.oldNeighbours.clear();
  for (ListNode *n = elements ? elements->first : nullptr; n; n = n->next) {
    if (!n->item) continue;
    scope.elements.push_back(n->item);
    if (!isMember(vlObjectType(vlHeader(n->item)))) continue;
    const JunctionMember *m = static_cast<const JunctionMember *>(n->item);
    for (const Junction *j : {m->startJunction, m->endJunction}) {
      if (!j) continue;
      scope.oldJunctions.push_back(j);
      for (ListNode *o = j->members ? j->members->first : nullptr; o; o = o->next)
        if (o->item && o->item != m) scope.oldNeighbours.push_back(o->item);
    }
  }
}

// The joins a gesture's press noted, for the edit its release makes.
struct Prepared {
  const List *list = nullptr;
  EditScope scope;
} prepared;

}  // namespace

void vlPrepareElementEdit(const List *elements) {
  prepared.list = elements;
  noteJoins(elements, prepared.scope);
}

void vlBeginElementEdit(const List *elements, bool leaving, const std::vector<void *> *staying) {
  if (editScope.depth++ > 0) {
    editScope.known = false;  // nested edits: not followed
    return;
  }
  editScope.known = true;
  editScope.leaving = leaving;
  noteJoins(elements, editScope);
  // The same elements as the press noted: the joins they had then count too
  // (the drag may have left and made junctions since).
  if (prepared.list == elements && prepared.scope.elements == editScope.elements) {
    const EditScope &p = prepared.scope;
    editScope.oldJunctions.insert(editScope.oldJunctions.end(), p.oldJunctions.begin(),
                                  p.oldJunctions.end());
    editScope.oldNeighbours.insert(editScope.oldNeighbours.end(), p.oldNeighbours.begin(),
                                   p.oldNeighbours.end());
  }
  prepared = Prepared();
  editScope.staying = 0;
  for (void *e : staying ? *staying : std::vector<void *>())
    if (e) editScope.elements.push_back(e), editScope.staying++;
}

// With KV_CHECK_SOLID_CACHE (the sanitizer build of the tests) every edit
// ends with the cache's checker: a splice that breaks an invariant of the
// cache stops the program there, naming it, instead of leaving a later edit
// to show a wrong list.
static void checkCacheAfterEdit() {
#ifdef KV_CHECK_SOLID_CACHE
  if (!vlCheckSolidCache()) {
    std::fprintf(stderr, "the solid cache is unsound after an edit: %s\n", vlSolidCacheFault());
    std::abort();
  }
#endif
}

void vlEndElementEdit() {
  if (editScope.depth > 0) editScope.depth--;
  if (editScope.depth == 0) {
    editScope.leaving = false;
    editScope.staying = 0;
    editScope.elements.clear();
    editScope.oldJunctions.clear();
    editScope.oldNeighbours.clear();
    checkCacheAfterEdit();
  }
}

void vlNoteJunctionChanged(const Junction *junction) {
  EditScope *scope = editScope.depth > 0 ? &editScope : prepared.list ? &prepared.scope : nullptr;
  if (!scope || !junction || !junction->members) return;
  for (ListNode *n = junction->members->first; n; n = n->next)
    if (n->item) scope->oldNeighbours.push_back(n->item);
}

void vlNoteSolidsChanged() { solidCache.stale(); }

uint64_t vlWholeRegenerations() { return wholeRegenerations; }

bool vlOtherSolidsAtTheEnd(uint32_t *tail) {
  // The cache is current only while the list held just the building solids
  // at the last regeneration (or an edit's, which requires the same) and
  // nothing was handed out since; the script can then only have appended.
  const SolidCache &c = solidCache;
  const Document *d = vlVelor;
  if (!d || !d->solids || !c.current || d->solids->count < c.shownCount) return false;
  *tail = static_cast<uint32_t>(d->solids->count - c.shownCount);
  return true;
}
