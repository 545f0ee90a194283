// Solid builders: the closed meshes of the building elements (signs and
// posts, junctions, slabs, beams, walls with their openings), of the layout
// spaces and of the tasks' procedures, with their colours, appended to
// Document.solids or to the list of the element being built on its own.
#include "model/solid_builders.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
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

using namespace solid_generation;

namespace {

// ---- Procedure calls ---------------------------------------------------------------

// A procedure call composed piece by piece; numbers are written with a dot
// whatever the process locale. A call that does not fit is refused.
class Call {
 public:
  Call &text(const char *s) {
    size_t n = std::strlen(s);
    if (length_ + n >= sizeof buffer_) overflow_ = true;
    if (overflow_) return *this;
    std::memcpy(buffer_ + length_, s, n);
    length_ += n;
    buffer_[length_] = 0;
    return *this;
  }
  // " %.2f"
  Call &number(double v) {
    char digits[64];
    auto r = std::to_chars(digits, digits + sizeof digits - 1, v, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) {
      overflow_ = true;
      return *this;
    }
    *r.ptr = 0;
    return text(" ").text(digits);
  }
  // Evaluates the call without echo; nothing when it did not fit.
  void evaluate() {
    if (!overflow_) kvEvaluateText(buffer_, 0);
  }

 private:
  char buffer_[1024] = "";
  size_t length_ = 0;
  bool overflow_ = false;
};

}  // namespace

namespace solid_generation {

// The element's procedure, or null when it has none or an empty one.
const char *procedureOf(const ObjectHeader *element, const ProcedureField &field) {
  const char *value = vlGetAttribute(element, field.name);
  return value && *value ? value : nullptr;
}

bool visible(const ObjectHeader *element) {
  return !element->group || element->group->visible == 1;
}

// Where the builders append: Document.solids, or, while one element is built
// on its own (by a worker thread, or again after an edit), that element's
// own list.
thread_local List *appendTarget = nullptr;
thread_local KeptOpeningParts *keptOpeningParts = nullptr;

}  // namespace solid_generation

namespace {

List *targetList() {
  if (appendTarget) return appendTarget;
  return vlVelor ? vlVelor->solids : nullptr;
}

// The solids appended to the list after its first `before` nodes. They are
// found from the tail, so the cost is that of the new solids, not of the list
// (a procedure may have removed solids too: counting from the tail is as safe
// as counting from the head).
template <class F>
void forNewSolids(uint32_t before, F f) {
  List *solids = targetList();
  if (!solids || solids->count <= before) return;
  ListNode *n = solids->last;
  for (uint32_t back = solids->count - before; back > 1 && n; back--) n = n->previous;
  for (; n; n = n->next)
    if (n->item) f(static_cast<Solid *>(n->item));
}

}  // namespace

namespace solid_generation {

uint32_t solidCount() {
  const List *solids = targetList();
  return solids ? solids->count : 0;
}

}  // namespace solid_generation

namespace {

void append(Solid *solid) {
  if (!solid) return;
  if (!mmAppendItem(targetList(), solid)) kwFreeSolid(solid);
}

// Marks a solid as made for the element and appends it.
void adopt(Solid *solid, int32_t elementId, int32_t origin) {
  solid->elementId = elementId;
  solid->origin = origin;
  append(solid);
}

}  // namespace

namespace solid_generation {

// ---- Colours -----------------------------------------------------------------------

double sequenceAlpha(const ObjectHeader *element) {
  return vlSequenceAlpha(vlGetObjectTask(element));
}

// Radiation class colour of a wall, beam or slab: class 11 - sun hours.
void setRadiationColour(Solid *solid, int32_t sunHours, double alpha) {
  int32_t c = 11 - sunHours;
  vlSetPaletteColour(solid, vlRadiationClassColour(c < 0 ? 0 : c > 11 ? 11 : c), alpha);
}

}  // namespace solid_generation

namespace {

bool isAirComposite(const Composite *composite) {
  if (!composite || !composite->layers || !composite->layers->first || !vlVelor->materials ||
      !vlVelor->materials->first)
    return false;
  const Layer *layer = static_cast<const Layer *>(composite->layers->first->item);
  return layer && layer->material && layer->material == vlVelor->materials->first->item;
}

// ---- Placing -----------------------------------------------------------------------

// The turn by `angle` radians about the vertical followed by the move by (x, y, z).
Matrix placing(double angle, double x, double y, double z) {
  Matrix r, t, m;
  kwRotationMatrix(&r, 0, 0, angle);
  kwTranslationMatrix(&t, x, y, z);
  kwMultiplyMatrices(&m, &r, &t);
  return m;
}

// Turns by `angle` radians about the vertical and moves by (x, y, z).
void place(Solid *s, double angle, double x, double y, double z) {
  const Matrix m = placing(angle, x, y, z);
  kwTransformSolid(s, &m);
}

// Signed distance of p along the unit direction u from `from`.
double along(const Vector &p, const Vector &from, const Vector &u) {
  return (p.x - from.x) * u.x + (p.y - from.y) * u.y + (p.z - from.z) * u.z;
}

// A kwNewBox(L, T, H) reshaped to the member's mitred outline: coordinates 1
// to 4 (and 5 to 8 above them) take the distance along the axis of corners 0
// to 3; `side` writes their y and `top` the z of the upper four.
// The distances along the member's axis, from its start, of corners 0 to 3.
void cornerDistances(const JunctionMember *m, double length, double d[4]) {
  Vector u{(m->end.x - m->start.x) / length, (m->end.y - m->start.y) / length,
           (m->end.z - m->start.z) / length, 0};
  for (int i = 0; i < 4; i++) d[i] = along(m->corners[i], m->start, u);
}

template <class Side, class Top>
Solid *memberBody(const JunctionMember *m, double length, double thickness, double height,
                  Side side, Top top) {
  Solid *s = kwNewBox(length, thickness, height, 0);
  if (!s || !s->coordinates || s->coordinates->count != 8) return s;
  double distances[4];
  cornerDistances(m, length, distances);
  ListNode *n = s->coordinates->first;
  Coordinate *c[8];
  for (int i = 0; i < 8; i++, n = n->next) c[i] = static_cast<Coordinate *>(n->item);
  for (int i = 0; i < 4; i++) {
    const double d = distances[i];
    c[i]->position.x = d;
    c[i + 4]->position.x = d;
    side(i, &c[i]->position.y, &c[i + 4]->position.y);
    c[i + 4]->position.z = top(d);
  }
  kwForgetSolidIndex(s);
  kwUpdateFacePlanes(s);
  return s;
}


// ---- Wall cuts and junction extrusions kept within a whole build -----------------
//
// A wall's solid is its body (a box reshaped to its mitred outline, in the
// wall's own frame) less the holes of its openings, cut in that frame before
// the solid is placed. The cut reads nothing but the body and the holes, so
// walls whose bodies and holes are the same bytes get the same solid from it,
// record for record. The floors of a building repeat their plans, and most
// walls of a large model are then cut as one built before them: while a whole
// build runs, the cut of each wall of a few holes of openings is kept, known
// by those bytes, and a wall of the same bytes takes a copy of it made record
// by record as the cut made its own (the points in order, the faces on them
// in order, every field), which is the solid its cut would make. A
// junction's solid is likewise its outline extruded (in the model's frame,
// then raised to its floor): junctions of the same outline and size take a
// copy of the extrusion. Edits build their elements as before.

// A kept solid: its own fields (its lists and private pointers null)
// and its mesh.
struct KeptSolid {
  Solid fields;
  std::vector<Vector> points;
  std::vector<int32_t> status;
  std::vector<std::array<uint32_t, 3>> triangles;
  std::vector<Vector> normals;
  std::vector<std::array<int8_t, 3>> flags;  // sun class, facing, status
  size_t bytes() const {
    return sizeof *this + points.size() * (sizeof(Vector) + sizeof(int32_t)) +
           triangles.size() * (sizeof(std::array<uint32_t, 3>) + sizeof(Vector) + sizeof(std::array<int8_t, 3>));
  }
};

// The solids kept by the whole build under way, shared by its threads. Never
// destroyed: a worker may still be leaving it as the process ends.
struct KeptSolids {
  std::mutex lock;
  int depth = 0;  // builds under way (a procedure may start one within another)
  std::atomic<bool> on{false};
  std::unordered_map<std::string, KeptSolid> kept;
  size_t bytes = 0;
  std::atomic<uint64_t> reused{0};
};

KeptSolids &keptSolids() {
  static KeptSolids *r = new KeptSolids;
  return *r;
}

// The memory the kept solids may take: one per distinct wall or junction of a
// building.
constexpr size_t kKeptSolidBytes = size_t{64} << 20;

template <class T>
void putBytes(std::string &k, const T &value) {
  k.append(reinterpret_cast<const char *>(&value), sizeof value);
}

#ifdef KV_CHECK_SOLID_CACHE
// The bytes of a solid's own fields, for the check of kept solids.
void putFields(std::string &k, const Solid *s) {
  putBytes(k, s->elementId);
  putBytes(k, s->kind);
  putBytes(k, s->origin);
  putBytes(k, s->tag);
  k.append(s->tagText, sizeof s->tagText);
  for (const Vector *v : {&s->bounds.minimum, &s->bounds.maximum}) putBytes(k, *v);
  putBytes(k, s->bounds.flag);
  putBytes(k, s->inverse);
  putBytes(k, s->colour);
  putBytes(k, s->texture);
  putBytes(k, s->textureScale);
  putBytes(k, s->material);
}
#endif

// The bytes a wall's cut is made from, read before its body is made: the
// numbers its body is made of (memberBody: the box's sizes, the corners'
// distances along the axis and the heights above them) and those each hole
// of an opening is made from (vlWallHole), in the order the build meets
// them. False when no solid is kept now, or the cut is not one to keep: no
// hole, as many as are cut in stages, or an opening with a procedure (whose
// script may change what the build reads next).
template <class Top>
bool wallCutKey(std::string &k, const Wall *wall, double L, double T, double H, Top top,
                const ProcedureField &field) {
  if (!keptSolids().on.load(std::memory_order_acquire) || keptOpeningParts) return false;
  k.assign(1, 'w');
  double d[4];
  cornerDistances(wall, L, d);
  for (double v : {L, T, H, d[0], d[1], d[2], d[3], top(d[0]), top(d[1]), top(d[2]), top(d[3])}) putBytes(k, v);
  size_t holes = 0;
  for (ListNode *n = wall->openings ? wall->openings->first : nullptr; n; n = n->next) {
    const Opening *o = static_cast<const Opening *>(n->item);
    if (!o || !visible(o)) continue;
    if (procedureOf(o, field) || ++holes >= vlHolesPerCut) return false;
    const WallHole h = o->wall == wall ? vlWallHole(o, T) : vlWallHole(o);
    putBytes(k, h.sizes.style);
    putBytes(k, h.sizes.start);
    putBytes(k, h.sizes.end);
    putBytes(k, h.sizes.height);
    putBytes(k, h.sizes.apron);
    putBytes(k, h.sizes.wallThickness);
  }
  putBytes(k, holes);
  return holes > 0;
}

// The solid as it is to be kept; false when it holds what a copy would not
// give back (an adjacency list, a face on a corner of another solid).
bool recordsOf(KeptSolid &out, const Solid *s) {
  out.fields = *s;
  out.fields.coordinates = out.fields.faces = nullptr;
  out.fields.vertexIndex = nullptr;
  out.fields.blocks = nullptr;
  std::unordered_map<const Coordinate *, uint32_t> index;
  index.reserve(s->coordinates->count);
  for (ListNode *n = s->coordinates->first; n; n = n->next) {
    const Coordinate *c = static_cast<const Coordinate *>(n->item);
    if (!c || c->adjacent || !index.emplace(c, static_cast<uint32_t>(out.points.size())).second) return false;
    out.points.push_back(c->position);
    out.status.push_back(c->status);
  }
  for (ListNode *n = s->faces->first; n; n = n->next) {
    const Face *f = static_cast<const Face *>(n->item);
    if (!f || f->solid != s) return false;
    std::array<uint32_t, 3> t;
    for (int i = 0; i < 3; i++) {
      auto found = index.find(f->vertices[i]);
      if (found == index.end()) return false;
      t[i] = found->second;
    }
    out.triangles.push_back(t);
    out.normals.push_back(f->normal);
    out.flags.push_back({f->sunClass, f->facing, f->status});
  }
  return true;
}

// A new solid, record for record the one kept; null when memory ran out.
Solid *copyOfRecords(const KeptSolid &k) {
  Solid *s = kwNewSolid();
  if (!s) return nullptr;
  if (!kwFillSolid(s, k.points.data(), k.points.size(), k.triangles.data(), k.triangles.size())) {
    kwFreeSolid(s);
    return nullptr;
  }
  size_t i = 0;
  for (ListNode *n = s->coordinates->first; n; n = n->next, i++) static_cast<Coordinate *>(n->item)->status = k.status[i];
  i = 0;
  for (ListNode *n = s->faces->first; n; n = n->next, i++) {
    Face *f = static_cast<Face *>(n->item);
    f->normal = k.normals[i];
    f->sunClass = k.flags[i][0];
    f->facing = k.flags[i][1];
    f->status = k.flags[i][2];
  }
  List *coordinates = s->coordinates, *faces = s->faces;
  SolidVertexIndex *vertexIndex = s->vertexIndex;
  SolidBlock *blocks = s->blocks;
  *s = k.fields;
  s->coordinates = coordinates;
  s->faces = faces;
  s->vertexIndex = vertexIndex;
  s->blocks = blocks;
  return s;
}

#ifdef KV_CHECK_SOLID_CACHE
// With KV_CHECK_SOLID_CACHE (the sanitizer build of the tests) an element
// that took a kept solid makes its own as well, and the two must be the same
// records: `made` (freed here) against `copy`; else the program stops.
void checkReused(const char *what, long long id, const Solid *copy, Solid *made) {
  KeptSolid a, b;
  bool same = made && recordsOf(a, copy) && recordsOf(b, made);
  auto equal = [](const auto &x, const auto &y) {
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
  };
  if (same) {
    std::string fa, fb;
    putFields(fa, &a.fields);
    putFields(fb, &b.fields);
    same = fa == fb && equal(a.points, b.points) && equal(a.status, b.status) && equal(a.triangles, b.triangles) &&
           equal(a.normals, b.normals) && equal(a.flags, b.flags);
  }
  kwFreeSolid(made);
  if (!same) {
    std::fprintf(stderr, "the kept %s given to element %lld is not the one it makes\n", what, id);
    std::abort();
  }
}

// The wall's own cut of `body` (taken), checked against the copy.
void checkReusedCut(const Wall *wall, const Solid *copy, Solid *body, std::vector<WallHole> &holes,
                    const Matrix &at) {
  bool placed = false;
  Solid *cut = body ? vlCutWallHoles(wall, body, holes, at, &placed) : nullptr;
  if (placed) {
    kwFreeSolid(cut);
    cut = nullptr;
  }
  checkReused("cut", wall->id, copy, cut);
}
#endif

// Takes a kept solid under `key`: a copy, or null when none is kept (or
// memory ran out).
Solid *copyKept(const std::string &key) {
  KeptSolids &r = keptSolids();
  const KeptSolid *kept = nullptr;
  {
    std::lock_guard<std::mutex> hold(r.lock);
    auto found = r.kept.find(key);
    if (found != r.kept.end()) kept = &found->second;  // not erased before the build ends
  }
  return kept ? copyOfRecords(*kept) : nullptr;
}

// Keeps `made` under `key` for the rest of the build, within the bound.
void keep(const std::string &key, const Solid *made) {
  KeptSolids &r = keptSolids();
  KeptSolid records;
  if (!recordsOf(records, made)) return;
  const size_t bytes = records.bytes() + key.size();
  std::lock_guard<std::mutex> hold(r.lock);
  if (r.on.load(std::memory_order_relaxed) && r.bytes + bytes <= kKeptSolidBytes &&
      r.kept.emplace(key, std::move(records)).second)
    r.bytes += bytes;
}

// vlCutWallHoles; the cut is kept under `key` when one is given.
Solid *cutWallBody(const Wall *wall, Solid *body, std::vector<WallHole> &holes, const Matrix &at, bool *placed,
                   const std::string *key) {
  const Solid *uncut = body;
  Solid *cut = vlCutWallHoles(wall, body, holes, at, placed);
  // The body comes back as it was when no hole could be cut: nothing to keep.
  if (key && cut && cut != uncut && !*placed) keep(*key, cut);
  return cut;
}

// kwExtrudeSlopedPolygon(outline, size, 0), or, while a whole build keeps
// solids, a copy of the extrusion of a junction of the same outline and size.
Solid *junctionBody(const Junction *junction) {
  const Polyline *outline = junction->outline;
  KeptSolids &r = keptSolids();
  thread_local std::string key;
  if (!r.on.load(std::memory_order_acquire) || !outline->coordinates)
    return kwExtrudeSlopedPolygon(outline, junction->size, 0);
  key.assign(1, 'j');
  putBytes(key, junction->size);
  putBytes(key, outline->open);
  putBytes(key, outline->coordinates->count);
  for (ListNode *n = outline->coordinates->first; n; n = n->next) {
    const Coordinate *c = static_cast<const Coordinate *>(n->item);
    if (!c) return kwExtrudeSlopedPolygon(outline, junction->size, 0);
    putBytes(key, c->position);
  }
  if (Solid *copy = copyKept(key)) {
#ifdef KV_CHECK_SOLID_CACHE
    checkReused("extrusion", static_cast<long long>(junction->serial), copy, kwExtrudeSlopedPolygon(outline, junction->size, 0));
#endif
    r.reused.fetch_add(1, std::memory_order_relaxed);
    return copy;
  }
  Solid *made = kwExtrudeSlopedPolygon(outline, junction->size, 0);
  if (made) keep(key, made);
  return made;
}
}  // namespace

namespace solid_generation {

// ---- Elements ----------------------------------------------------------------------

void buildSign(Sign *sign, double level, const ProcedureField &field) {
  const char *p = procedureOf(sign, field);
  if (!p) return;
  uint32_t before = solidCount();
  Call().text("(").text(p).text(")").evaluate();
  double b = sequenceAlpha(sign);
  forNewSolids(before, [&](Solid *s) {
    kwTranslateSolid(s, sign->position.x, sign->position.y, sign->position.z + level);
    s->elementId = sign->id;
    s->origin = 2;
    if (sign->selected)
      vlSetSelectedColour(s, b);
    else
      vlSetPaletteColour(s, sign->colour, b);
  });
}

void colourColumn(Solid *s, const Column *column, double alpha) {
  if (column->selected)
    vlSetSelectedColour(s, alpha);
  else
    s->material = vlSetCompositeColour(s, column->composite, alpha);
}

void buildColumn(Column *column, double level, const ProcedureField &field) {
  const double L = column->length, T = vlCompositeThickness(column->composite);
  const double H = column->height;
  // A post of no length has no section (and the scale T / L would divide by 0).
  if (!(std::fabs(L) > kwEpsilon) || !std::isfinite(L)) return;
  uint32_t before = solidCount();
  int32_t origin = 1;
  if (const char *p = procedureOf(column, field)) {
    Call().text("(").text(p).number(L).number(T).number(H).text(")").evaluate();
    origin = 2;
  } else {
    Solid *s = kwNewCylinder(H, L / 2, 32);
    if (s) {
      kwScaleSolid(s, 1, T / L, 1);
      kwTranslateSolid(s, L / 2, T / 2, 0);
    }
    append(s);
  }
  double b = sequenceAlpha(column);
  forNewSolids(before, [&](Solid *s) {
    kwTranslateSolid(s, -L / 2, -T / 2, 0);
    place(s, column->angle * kwPi / 180, column->position.x, column->position.y,
          column->position.z + level);
    s->elementId = column->id;
    s->origin = origin;
    colourColumn(s, column, b);
  });
}

// Selected when any of its members is, else the first member's construction.
void colourJunction(Solid *s, const Junction *junction, const JunctionMember *first) {
  double b = sequenceAlpha(first);
  bool selected = false;
  for (ListNode *n = junction->members->first; n; n = n->next)
    if (n->item && vlHeader(n->item)->selected) selected = true;
  if (selected)
    vlSetSelectedColour(s, b);
  else
    vlSetCompositeColour(s, first->composite, b);
}

void buildJunction(Junction *junction, double level) {
  if (!junction->members || !junction->members->first || !junction->outline) return;
  JunctionMember *first = static_cast<JunctionMember *>(junction->members->first->item);
  if (!first || !visible(first)) return;
  Solid *s = junctionBody(junction);
  if (!s) return;
  double z = level;
  if (vlObjectType(first) == vlTypeBeam) z -= static_cast<Beam *>(first)->height;
  kwTranslateSolid(s, 0, 0, z);
  colourJunction(s, junction, first);
  adopt(s, first->id, 1);
}

void colourSlab(Solid *s, const Slab *slab) {
  double b = sequenceAlpha(slab);
  if (slab->selected)
    vlSetSelectedColour(s, b);
  else if (vlDefaultRadiation)
    setRadiationColour(s, vlSlabSunHours(slab), b);
  else if (isAirComposite(slab->composite))
    vlSetPaletteColour(s, slab->fillColour, b);
  else
    vlSetCompositeColour(s, slab->composite, b);
}

void buildSlab(Slab *slab, double level) {
  if (!slab->region) return;
  const double T = vlCompositeThickness(slab->composite), h = std::fabs(slab->height);
  Solid *s = kwExtrudeRegion(slab->region, slab->smoothing, T + h, slab->inclination);
  if (!s) return;
  kwTranslateSolid(s, 0, 0, level - T);
  colourSlab(s, slab);
  adopt(s, slab->id, 1);
}

void buildBeam(Beam *beam, double level) {
  if (kwCompareVectors(&beam->start, &beam->end) == 0) return;
  const double L = kwDistance(&beam->start, &beam->end);
  const double T = vlCompositeThickness(beam->composite), D = beam->height;
  Vector axis;
  kwSubtractVectors(&axis, &beam->end, &beam->start);
  const double a = kwDirectionAngle(&axis, 1);
  Solid *s = memberBody(
      beam, L, T, D,
      [T](int i, double *bottom, double *top) { *bottom = *top = i < 2 ? -T / 2 : T / 2; },
      [D](double) { return D; });
  if (!s) return;
  double b = sequenceAlpha(beam);
  colourMember(s, beam, b, vlBeamSunHours);
  place(s, a, beam->start.x, beam->start.y, level - D);
  adopt(s, beam->id, 1);
}

void buildWall(Wall *wall, double level, const ProcedureField &field) {
  if (kwCompareVectors(&wall->start, &wall->end) == 0) return;
  const double L = kwDistance(&wall->start, &wall->end);
  const double T = vlCompositeThickness(wall->composite), H = wall->height;
  Vector axis;
  kwSubtractVectors(&axis, &wall->end, &wall->start);
  const double a = kwDirectionAngle(&axis, 1);
  const double slope = std::tan(wall->inclination * kwPi / 180);
  const bool rising = wall->inclination >= 0;
  auto top = [=](double d) { return rising ? H + d * slope : H + (d - L) * slope; };
  auto noSide = [](int, double *, double *) {};
  // While a whole build keeps solids, a wall of the bytes of one cut before
  // it takes a copy of that cut, and its body is not made.
  std::string key;
  const bool keyed = wallCutKey(key, wall, L, T, H, top, field);
  Solid *reused = keyed ? copyKept(key) : nullptr;
  Solid *body = reused ? nullptr : memberBody(wall, L, T, H, noSide, top);
  if (!body && !reused) return;
  const double x = wall->start.x, y = wall->start.y, z = wall->start.z + level;

  // The holes are cut from the body after the loop (vlCutWallHoles): at once
  // when they are few; for many, the first ones at once and the others one at
  // a time from a body kept from the wall's last build, so that a window put
  // in does not cut every hole again (nor make the holes the body has).
  std::vector<WallHole> holes;
  holes.reserve(wall->openings ? wall->openings->count : 0);
  bool eager = false;
  auto dropAll = [&] {
    for (WallHole &h : holes)
      if (h.made) kwFreeSolid(h.solid);
    kwFreeSolid(body);
    kwFreeSolid(reused);
  };
  size_t nextKept = 0;  // in keptOpeningParts->inOrder
  if (keptOpeningParts) keptOpeningParts->taken.clear();
  for (ListNode *n = wall->openings ? wall->openings->first : nullptr; n; n = n->next) {
    Opening *o = static_cast<Opening *>(n->item);
    if (!o || !visible(o)) continue;
    const double s0 = o->start, sill = o->apron;
    Solid *frame = nullptr, *glazing = nullptr;
    // The wall's construction is the opening's (worked out once) unless the
    // opening names another wall.
    holes.push_back(o->wall == wall ? vlWallHole(o, T) : vlWallHole(o));
    // A procedure may change or free the openings: from the first one met,
    // each hole is made when its opening is reached, as it is then.
    const bool procedure = procedureOf(o, field) != nullptr;
    if (procedure && !eager) {
      eager = true;
      for (WallHole &h : holes) vlMakeWallHole(h);
    }
    if (eager) vlMakeWallHole(holes.back());
    // An opening whose frame and glazing are kept makes neither: the splice
    // puts the kept parts, which the list shows already, among the solids
    // made here (the kept openings come in the order of the wall's list).
    if (keptOpeningParts && nextKept < keptOpeningParts->inOrder.size() &&
        keptOpeningParts->inOrder[nextKept].opening == o) {
      keptOpeningParts->taken.push_back({nextKept++, solidCount()});
      continue;
    }
    vlMakeOpeningSolids(o, nullptr, &frame, &glazing);
    if (procedure) {
      const char *p = procedureOf(o, field);
      kwFreeSolid(frame);
      kwFreeSolid(glazing);
      uint32_t before = solidCount();
      Call().text("(").text(p).number(o->end - o->start).text(" 0.05").number(o->height)
          .text(" 0.05)").evaluate();
      if (!vlVelor) {
        dropAll();
        return;
      }
      const double tf = vlCompositeThickness(o->frameComposite);
      const double b = sequenceAlpha(o);
      forNewSolids(before, [&](Solid *s) {
        kwTranslateSolid(s, s0, T - tf, sill);
        place(s, a, x, y, z);
        s->elementId = o->id;
        s->origin = 2;
        if (o->selected) vlSetSelectedColour(s, b);
      });
      continue;
    }
    for (Solid *part : {frame, glazing}) {
      if (!part) continue;
      kwTranslateSolid(part, s0, 0, sill);
      place(part, a, x, y, z);
      adopt(part, o->id, 1);
    }
  }
  // A body cut from a kept one is made at its place: its records are not
  // made and then all moved again.
  const Matrix at = placing(a, x, y, z);
  bool placed = false;
  if (reused) {
#ifdef KV_CHECK_SOLID_CACHE
    checkReusedCut(wall, reused, memberBody(wall, L, T, H, noSide, top), holes, at);
#endif
    holes.clear();  // none was made
    body = reused;
    keptSolids().reused.fetch_add(1, std::memory_order_relaxed);
  } else {
    body = cutWallBody(wall, body, holes, at, &placed, keyed ? &key : nullptr);
  }
  if (!body) return;
  double b = sequenceAlpha(wall);
  colourMember(body, wall, b, vlWallSunHours);
  if (!placed) kwTransformSolid(body, &at);
  adopt(body, wall->id, 0);
}

void beginSolidReuse() {
  KeptSolids &r = keptSolids();
  std::lock_guard<std::mutex> hold(r.lock);
  if (r.depth++ > 0) return;
  r.reused.store(0, std::memory_order_relaxed);
  r.on.store(true, std::memory_order_release);
}

void endSolidReuse() {
  KeptSolids &r = keptSolids();
  std::unordered_map<std::string, KeptSolid> gone;
  std::lock_guard<std::mutex> hold(r.lock);
  if (r.depth == 0 || --r.depth > 0) return;
  r.on.store(false, std::memory_order_release);
  gone.swap(r.kept);
  r.bytes = 0;
}

uint64_t solidsReused() { return keptSolids().reused.load(std::memory_order_relaxed); }

bool layoutSpacesShown() {
  const Chromosome *c = vlVelor->bestChromosome;
  return vlDefaultOptimalMode == 1 && c && c->genes;
}

void buildLayoutSpaces() {
  if (!layoutSpacesShown()) return;
  const Chromosome *c = vlVelor->bestChromosome;
  double area = 0;
  int32_t sx = 0, sy = 0;
  Bounds box;
  vlLayoutDomain(&area, &sx, &sy, &box);
  const double u = vlDefaultSpaceUnitLength;
  int64_t i = 0;
  for (ListNode *n = vlVelor->spaces ? vlVelor->spaces->first : nullptr; n; n = n->next, i++) {
    // A chromosome shorter than the spaces is read as far as it goes.
    if (4 * i + 3 >= c->length) break;
    const Space *space = static_cast<const Space *>(n->item);
    if (!space) continue;
    const int32_t *g = c->genes + 4 * i;
    const double W = g[2] * u, D = g[3] * u, Z = space->height;
    if (W * D * Z == 0) continue;
    Solid *s = kwNewBox(W, D, Z, 0);
    if (!s) continue;
    kwTranslateSolid(s, box.minimum.x + g[0] * u, box.minimum.y + g[1] * u, 0);
    vlSetPaletteColour(s, space->colour, 0.5);
    s->elementId = space->id;
    append(s);
  }
}

}  // namespace solid_generation

namespace {

// Completion of a task for its procedure: while the animation runs, the
// time step's place between the task's start (0) and end (100), not clamped;
// a task of no duration is 0 before its date and 100 from it on.
double animatedCompletion(const Task *task) {
  if (!vlDefaultTimer) return task->completion;
  const double t = vlDefaultTimerCount, t0 = task->start.x, t1 = task->end.x;
  if (t0 == t1) return t >= t0 ? 100.0 : 0.0;
  return kwInterpolateLinear(t, t0, t1, 0, 100);
}

}  // namespace

namespace solid_generation {

void buildTaskProcedures(const ProcedureField &field) {
  for (ListNode *n = vlVelor->tasks ? vlVelor->tasks->first : nullptr; n; n = n->next) {
    Task *task = static_cast<Task *>(n->item);
    const char *p = task ? procedureOf(task, field) : nullptr;
    if (!p) continue;
    uint32_t before = solidCount();
    const int32_t id = task->id;
    Call().text("(").text(p).number(animatedCompletion(task)).text(")").evaluate();
    if (!vlVelor) return;
    forNewSolids(before, [id](Solid *s) {
      s->elementId = id;
      s->origin = 2;
    });
    // The procedure may have changed the task list; stop rather than follow a
    // node that went away.
    if (mmIndexOf(vlVelor->tasks, task) < 0) return;
  }
}

}  // namespace solid_generation

void vlProcedureFieldName(char *out, size_t size) { kvWideToUtf8(out, size, vlGetText(745)); }
