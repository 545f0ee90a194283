// Solid generation: the building elements of the floors become the closed
// meshes of Document.solids (signs and posts, junctions, slabs, beams, walls
// with their openings, layout spaces, task procedures), then the whole list is
// sectioned at the current elevation. Document.solids owns every solid made
// here; the uncut meshes kept for script and imported solids are owned by the
// table in this file.
#include "model/solid_generation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/bridge.h"
#include "engineering/layout.h"
#include "engineering/sun_exposure.h"
#include "engineering/task.h"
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
#include "model/group.h"
#include "model/interface_text.h"
#include "model/junction.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/opening_solids.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/text_conversion.h"
#include "model/wall.h"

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

// The name of the "Procedure" field, looked up once per generation.
struct ProcedureField {
  char name[256];
  ProcedureField() { vlProcedureFieldName(name, sizeof name); }
};

// The element's procedure, or null when it has none or an empty one.
const char *procedureOf(const ObjectHeader *element, const ProcedureField &field) {
  const char *value = vlGetAttribute(element, field.name);
  return value && *value ? value : nullptr;
}

bool visible(const ObjectHeader *element) {
  return !element->group || element->group->visible == 1;
}

// The solids appended to the list after its first `before` nodes.
template <class F>
void forNewSolids(uint32_t before, F f) {
  if (!vlVelor || !vlVelor->solids) return;
  for (ListNode *n = mmNthNode(vlVelor->solids, before); n; n = n->next)
    if (n->item) f(static_cast<Solid *>(n->item));
}

uint32_t solidCount() { return vlVelor && vlVelor->solids ? vlVelor->solids->count : 0; }

void append(Solid *solid) {
  if (!solid) return;
  if (!mmAppendItem(vlVelor->solids, solid)) kwFreeSolid(solid);
}

// Marks a solid as made for the element and appends it.
void adopt(Solid *solid, int32_t elementId, int32_t origin) {
  solid->elementId = elementId;
  solid->origin = origin;
  append(solid);
}

// ---- Colours -----------------------------------------------------------------------

double sequenceAlpha(const ObjectHeader *element) {
  return vlSequenceAlpha(vlGetObjectTask(element));
}

// Radiation class colour of a wall, beam or slab: class 11 - sun hours.
void setRadiationColour(Solid *solid, int32_t sunHours, double alpha) {
  int32_t c = 11 - sunHours;
  vlSetPaletteColour(solid, vlRadiationClassColour(c < 0 ? 0 : c > 11 ? 11 : c), alpha);
}

// The colour of a wall's or beam's solid by precedence: selected, then
// radiation (the sun hours are asked for only while that display is on), then
// the construction's first material.
template <class Member>
void colourMember(Solid *solid, const Member *element, double alpha,
                  int32_t (*sunHours)(const Member *)) {
  if (element->selected)
    vlSetSelectedColour(solid, alpha);
  else if (vlDefaultRadiation)
    setRadiationColour(solid, sunHours(element), alpha);
  else
    vlSetCompositeColour(solid, element->composite, alpha);
}

bool isAirComposite(const Composite *composite) {
  if (!composite || !composite->layers || !composite->layers->first || !vlVelor->materials ||
      !vlVelor->materials->first)
    return false;
  const Layer *layer = static_cast<const Layer *>(composite->layers->first->item);
  return layer && layer->material && layer->material == vlVelor->materials->first->item;
}

// ---- Placing -----------------------------------------------------------------------

// Turns by `angle` radians about the vertical and moves by (x, y, z).
void place(Solid *s, double angle, double x, double y, double z) {
  Matrix r, t, m;
  kwRotationMatrix(&r, 0, 0, angle);
  kwTranslationMatrix(&t, x, y, z);
  kwMultiplyMatrices(&m, &r, &t);
  kwTransformSolid(s, &m);
}

// Signed distance of p along the unit direction u from `from`.
double along(const Vector &p, const Vector &from, const Vector &u) {
  return (p.x - from.x) * u.x + (p.y - from.y) * u.y + (p.z - from.z) * u.z;
}

// A kwNewBox(L, T, H) reshaped to the member's mitred outline: coordinates 1
// to 4 (and 5 to 8 above them) take the distance along the axis of corners 0
// to 3; `side` writes their y and `top` the z of the upper four.
template <class Side, class Top>
Solid *memberBody(const JunctionMember *m, double length, double thickness, double height,
                  Side side, Top top) {
  Solid *s = kwNewBox(length, thickness, height, 0);
  if (!s || !s->coordinates || s->coordinates->count != 8) return s;
  Vector u{(m->end.x - m->start.x) / length, (m->end.y - m->start.y) / length,
           (m->end.z - m->start.z) / length, 0};
  ListNode *n = s->coordinates->first;
  Coordinate *c[8];
  for (int i = 0; i < 8; i++, n = n->next) c[i] = static_cast<Coordinate *>(n->item);
  for (int i = 0; i < 4; i++) {
    double d = along(m->corners[i], m->start, u);
    c[i]->position.x = d;
    c[i + 4]->position.x = d;
    side(i, &c[i]->position.y, &c[i + 4]->position.y);
    c[i + 4]->position.z = top(d);
  }
  kwForgetSolidIndex(s);
  kwUpdateFacePlanes(s);
  return s;
}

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
  Solid *s = kwExtrudeSlopedPolygon(junction->outline, junction->size, 0);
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
  Solid *body = memberBody(
      wall, L, T, H, [](int, double *, double *) {},
      [=](double d) { return rising ? H + d * slope : H + (d - L) * slope; });
  if (!body) return;
  const double x = wall->start.x, y = wall->start.y, z = wall->start.z + level;

  // The holes are cut from the body all at once after the loop (vlCutHoles):
  // one at a time, each would meet the faces of every hole before it.
  std::vector<Solid *> holes;
  auto dropAll = [&] {
    for (Solid *h : holes) kwFreeSolid(h);
    kwFreeSolid(body);
  };
  for (ListNode *n = wall->openings ? wall->openings->first : nullptr; n; n = n->next) {
    Opening *o = static_cast<Opening *>(n->item);
    if (!o || !visible(o)) continue;
    const double s0 = o->start, sill = o->apron;
    Solid *hole = nullptr, *frame = nullptr, *glazing = nullptr;
    vlMakeOpeningSolids(o, &hole, &frame, &glazing);
    if (hole) {
      kwTranslateSolid(hole, s0, 0, sill);
      holes.push_back(hole);
    }
    if (const char *p = procedureOf(o, field)) {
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
  body = vlCutHoles(body, holes);
  if (!body) return;
  double b = sequenceAlpha(wall);
  colourMember(body, wall, b, vlWallSunHours);
  place(body, a, x, y, z);
  adopt(body, wall->id, 0);
}

void buildLayoutSpaces() {
  const Chromosome *c = vlVelor->bestChromosome;
  if (vlDefaultOptimalMode != 1 || !c || !c->genes) return;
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

// Completion of a task for its procedure: while the animation runs, the
// time step's place between the task's start (0) and end (100), not clamped;
// a task of no duration is 0 before its date and 100 from it on.
double animatedCompletion(const Task *task) {
  if (!vlDefaultTimer) return task->completion;
  const double t = vlDefaultTimerCount, t0 = task->start.x, t1 = task->end.x;
  if (t0 == t1) return t >= t0 ? 100.0 : 0.0;
  return kwInterpolateLinear(t, t0, t1, 0, 100);
}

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

// Moves every solid that is not opaque to the back, walking from the last.
void transparentLast() {
  List *solids = vlVelor->solids;
  uint32_t left = solids->count;
  ListNode *n = solids->last;
  while (left-- > 0 && n) {
    ListNode *previous = n->previous;
    Solid *s = static_cast<Solid *>(n->item);
    if (s && s->colour[3] != 1.0) mmMoveToBack(solids, n);
    n = previous;
  }
}

// ---- The element cache -------------------------------------------------------------
// A regeneration makes again only the solids of elements whose inputs changed
// since the last one. Every cacheable element has a key: the bytes of every
// input its solids are made from (its own record, the records and thicknesses
// it reads through pointers, the floor level, and the colour its solids would
// get, found by colouring a scratch solid with the very function the builder
// uses). An element whose key equals the key of its entry keeps the solids it
// has in Document.solids; any other element is built and its entry replaced.
// Keys are taken from the model as it is at each regeneration, so undo, redo,
// scripts, files and settings need no bookkeeping: whatever puts an element
// back to an earlier state gives the key of that state, and an element the
// history brings back at another address simply has no entry yet.
// A kept solid must also be the one the entry knows, untouched: a script may
// take a document solid by its index and change or free it, so a solid is
// kept only when it is still among the building solids of the list and the
// hash of its content is the one recorded when this file last left it.
// (The faces' radiation classes are not in that hash: the radiation pass
// writes them over at every pass, from the geometry and the year table.)
// The cut at the elevation keeps the whole mesh of a cached solid aside, so
// the cut can be made again at another elevation, and skips a solid already
// cut at the current one.
// Elements with a procedure (the script may read anything) are always built.

// The copy of every field of a solid but its mesh.
void copyFields(Solid *copy, const Solid *source) {
  copy->elementId = source->elementId;
  copy->kind = source->kind;
  copy->origin = source->origin;
  copy->tag = source->tag;
  std::memcpy(copy->tagText, source->tagText, sizeof copy->tagText);
  copy->bounds = source->bounds;
  copy->inverse = source->inverse;
  std::memcpy(copy->colour, source->colour, sizeof copy->colour);
  copy->texture = source->texture;
  copy->textureScale = source->textureScale;
  copy->material = source->material;
}

// A hash of everything a solid holds but the faces' radiation classes (and
// their normals and bounds, which follow from their corners).
uint64_t contentHash(const Solid *s) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  auto mix = [&h](const void *data, size_t size) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; i += 8) {
      uint64_t w = 0;
      std::memcpy(&w, p + i, size - i < 8 ? size - i : 8);
      h = (h ^ w) * 0x100000001B3ull;
      h ^= h >> 29;
    }
  };
  auto word = [&mix](auto value) { mix(&value, sizeof value); };
  word(s->elementId), word(s->kind), word(s->origin), word(s->tag);
  mix(s->tagText, sizeof s->tagText);
  mix(&s->bounds, sizeof s->bounds);
  mix(&s->inverse, sizeof s->inverse);
  mix(s->colour, sizeof s->colour);
  word(s->texture), word(s->textureScale), word(s->material);
  word(s->coordinates), word(s->faces);
  if (s->coordinates) {
    word(s->coordinates->count);
    for (ListNode *n = s->coordinates->first; n; n = n->next) {
      const Coordinate *c = static_cast<const Coordinate *>(n->item);
      word(c);
      if (!c) continue;
      mix(&c->position, sizeof c->position);
      word(c->status);
      word(c->adjacent ? c->adjacent->count : 0u);
    }
  }
  if (s->faces) {
    word(s->faces->count);
    for (ListNode *n = s->faces->first; n; n = n->next) {
      const Face *f = static_cast<const Face *>(n->item);
      word(f);
      if (!f) continue;
      // Normals and bounds follow from the corners, which are hashed above.
      mix(f->vertices, sizeof f->vertices);
      word(f->solid), word(f->facing), word(f->status);
    }
  }
  return h;
}

// The bytes of an element's inputs, appended field by field.
class Key {
 public:
  explicit Key(std::string &bytes) : bytes_(bytes) { bytes_.clear(); }
  template <class T>
  void raw(const T &value) {
    bytes_.append(reinterpret_cast<const char *>(&value), sizeof value);
  }
  // What `colour` writes into a solid.
  template <class Colour>
  void appearance(Colour colour) {
    Solid s;
    colour(&s);
    raw(s.colour);
    raw(s.texture);
    raw(s.textureScale);
    raw(s.material);
  }
  void polyline(const Polyline *p) {
    raw(p);
    if (!p) return;
    raw(p->open);
    raw(p->coordinates ? p->coordinates->count : 0u);
    for (ListNode *n = p->coordinates ? p->coordinates->first : nullptr; n; n = n->next) {
      const Coordinate *c = static_cast<const Coordinate *>(n->item);
      raw(c ? c->position : Vector{});
      raw(c ? c->status : -1);
    }
  }

 private:
  std::string &bytes_;
};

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

bool wallKey(Key &k, const Wall *wall, double level, const ProcedureField &field) {
  k.raw(*wall);
  k.raw(level);
  k.raw(vlCompositeThickness(wall->composite));
  k.appearance([&](Solid *s) { colourMember(s, wall, sequenceAlpha(wall), vlWallSunHours); });
  k.raw(wall->openings ? wall->openings->count : 0u);
  for (ListNode *n = wall->openings ? wall->openings->first : nullptr; n; n = n->next) {
    const Opening *o = static_cast<const Opening *>(n->item);
    k.raw(o);
    if (!o) continue;
    k.raw(visible(o));
    if (!visible(o)) continue;
    if (procedureOf(o, field)) return false;
    k.raw(*o);
    k.raw(vlCompositeThickness(o->wall ? o->wall->composite : nullptr));
    k.raw(vlCompositeThickness(o->frameComposite));
    k.raw(vlCompositeThickness(o->glazingComposite));
    const double b = vlSequenceAlpha(o->task);
    k.raw(b);
    k.appearance([&](Solid *s) { vlSetCompositeColour(s, o->frameComposite, b); });
    k.appearance([&](Solid *s) { vlSetCompositeColour(s, o->glazingComposite, 0.5); });
  }
  return true;
}

// One solid an element made.
struct MadeSolid {
  Solid *made = nullptr;   // as built; owned here while the list shows its cut
  Solid *shown = nullptr;  // what Document.solids holds for it: `made` or its cut
  uint64_t hash = 0;       // contentHash(shown) when this file last left it; 0 not yet
  bool cut = false;        // `shown` is `made` cut at the elevation matrix `at`
  Matrix at;
};

struct CachedElement {
  std::string key;
  std::vector<MadeSolid> solids;  // in the order they join the document
  uint64_t pass = 0;              // the last build that met the element
  bool valid = false;
};

struct SolidCache {
  std::unordered_map<const void *, CachedElement> entries;
  std::unordered_map<const Solid *, MadeSolid *> shown;  // Document.solids -> entry
  // The building solids taken out of the list for the build under way.
  std::unordered_set<const Solid *> loose;
  std::string key;  // scratch for the key being taken
  uint64_t pass = 0;

  // Forgets the entry's solids, freeing the whole meshes kept here; the
  // solids of the list are the list's.
  static void release(CachedElement &e) {
    for (MadeSolid &m : e.solids)
      if (m.made != m.shown) kwFreeSolid(m.made);
    e.solids.clear();
    e.valid = false;
  }
  void clear() {
    for (auto &entry : entries) release(entry.second);
    entries.clear();
    shown.clear();
    changed.clear();
  }
  // Frees the entries of elements the last build did not meet, and indexes
  // the solids of the others.
  void sweep() {
    shown.clear();
    changed.clear();
    for (auto i = entries.begin(); i != entries.end();) {
      if (i->second.pass != pass) {
        release(i->second);
        i = entries.erase(i);
        continue;
      }
      for (MadeSolid &m : i->second.solids) {
        if (!m.shown) continue;
        shown[m.shown] = &m;
        if (m.hash == 0) changed.push_back(&m);
      }
      ++i;
    }
  }
  // Records the content of the solids made or cut since the last call.
  void rehash() {
    for (MadeSolid *m : changed)
      if (m->shown) m->hash = contentHash(m->shown);
    changed.clear();
  }
  std::vector<MadeSolid *> changed;  // shown solids whose hash is not taken yet
  MadeSolid *find(const Solid *s) {
    auto i = shown.find(s);
    return i == shown.end() ? nullptr : i->second;
  }
};

// Never destroyed: the document's teardown empties it (vlForgetCachedSolids).
SolidCache &solidCache = *new SolidCache;

// Appends the element's solids: the ones it has in the list when `makeKey`
// (which fills the key and says whether the element may be cached) gives
// the key of its entry and they are untouched, else those `build` makes,
// which then become the entry.
template <class MakeKey, class Build>
void buildCached(const void *element, MakeKey makeKey, Build build) {
  SolidCache &c = solidCache;
  Key key(c.key);
  if (!makeKey(key)) {
    build();
    return;
  }
  CachedElement &e = c.entries[element];
  e.pass = c.pass;
  List *solids = vlVelor->solids;
  if (e.valid && e.key == c.key) {
    bool kept = true;
    for (const MadeSolid &m : e.solids)
      kept = kept && c.loose.count(m.shown) && contentHash(m.shown) == m.hash;
    if (kept) {
      for (const MadeSolid &m : e.solids) {
        c.loose.erase(m.shown);
        if (!mmAppendItem(solids, m.shown)) {
          // As a build whose append fails: the solid is not shown.
          kwFreeSolid(m.shown);
          e.valid = false;
        }
      }
      if (!e.valid) SolidCache::release(e);
      return;
    }
  }
  SolidCache::release(e);
  ListNode *tail = solids->last;
  build();
  if (!vlVelor) return;
  e.key.swap(c.key);
  e.valid = true;
  for (ListNode *n = tail ? tail->next : vlVelor->solids->first; n; n = n->next) {
    if (!n->item) continue;
    MadeSolid m;
    m.made = m.shown = static_cast<Solid *>(n->item);
    e.solids.push_back(m);
  }
}

}  // namespace

void vlProcedureFieldName(char *out, size_t size) { kvWideToUtf8(out, size, vlGetText(745)); }

void vlBuildSolids() {
  Document *d = vlVelor;
  if (!d || !d->solids) return;
  ProcedureField field;
  solidCache.pass++;
  for (ListNode *fn = d->floors ? d->floors->first : nullptr; fn; fn = fn->next) {
    Floor *floor = static_cast<Floor *>(fn->item);
    if (!floor) continue;
    const double level = floor->level;
    auto each = [](List *list, auto f) {
      for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
        if (n->item) f(n->item);
    };
    each(floor->signs, [&](void *e) {
      if (visible(vlHeader(e)) && vlVelor) buildSign(static_cast<Sign *>(e), level, field);
    });
    each(floor->columns, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      Column *column = static_cast<Column *>(e);
      buildCached(
          e, [&](Key &k) { return columnKey(k, column, level, field); },
          [&] { buildColumn(column, level, field); });
    });
    each(floor->junctions, [&](void *e) {
      if (!vlVelor) return;
      Junction *junction = static_cast<Junction *>(e);
      buildCached(
          e, [&](Key &k) { return junctionKey(k, junction, level); },
          [&] { buildJunction(junction, level); });
    });
    each(floor->slabs, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      Slab *slab = static_cast<Slab *>(e);
      buildCached(
          e, [&](Key &k) { return slabKey(k, slab, level); }, [&] { buildSlab(slab, level); });
    });
    each(floor->beams, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      Beam *beam = static_cast<Beam *>(e);
      buildCached(
          e, [&](Key &k) { return beamKey(k, beam, level); }, [&] { buildBeam(beam, level); });
    });
    each(floor->walls, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      Wall *wall = static_cast<Wall *>(e);
      buildCached(
          e, [&](Key &k) { return wallKey(k, wall, level, field); },
          [&] { buildWall(wall, level, field); });
    });
    if (!vlVelor || floor == vlVelor->currentFloor) break;
  }
  solidCache.sweep();
  solidCache.rehash();
  if (!vlVelor) return;
  buildLayoutSpaces();
  buildTaskProcedures(field);
  if (vlVelor) transparentLast();
}

void vlForgetCachedSolids() { solidCache.clear(); }

// ---- The cut ---------------------------------------------------------------------------

namespace {

// What a solid looked like right after a cut, to tell it from another solid
// that later took its address.
struct Fingerprint {
  uint32_t faces = 0, coordinates = 0;
  Bounds bounds;
};

Fingerprint fingerprintOf(const Solid *s) {
  Fingerprint f;
  f.faces = s->faces ? s->faces->count : 0;
  f.coordinates = s->coordinates ? s->coordinates->count : 0;
  f.bounds = s->bounds;
  return f;
}

bool same(const Fingerprint &a, const Fingerprint &b) {
  auto eq = [](const Vector &p, const Vector &q) {
    return p.x == q.x && p.y == q.y && p.z == q.z;
  };
  return a.faces == b.faces && a.coordinates == b.coordinates &&
         eq(a.bounds.minimum, b.bounds.minimum) && eq(a.bounds.maximum, b.bounds.maximum);
}

// The uncut meshes of the script and imported solids that the last cut
// changed, each owned here until it goes back into the document.
struct Uncut {
  Solid *cut;       // the solid in Document.solids (not owned)
  Solid *original;  // owned
  Fingerprint print;
};
std::vector<Uncut> uncutSolids;

bool regenerable(const Solid *s) { return s->elementId != 0 && s->elementId != -1; }

const Uncut *findUncut(const Solid *s) {
  for (const Uncut &u : uncutSolids)
    if (u.cut == s && same(u.print, fingerprintOf(s))) return &u;
  return nullptr;
}

// Puts every kept uncut mesh back in place of its cut solid; kept meshes
// whose solid has left the document are freed.
void restoreUncut(List *solids) {
  for (ListNode *n = solids->first; n && !uncutSolids.empty(); n = n->next) {
    Solid *s = static_cast<Solid *>(n->item);
    if (!s || regenerable(s)) continue;
    for (size_t i = 0; i < uncutSolids.size(); i++) {
      Uncut &u = uncutSolids[i];
      if (u.cut != s || !same(u.print, fingerprintOf(s))) continue;
      n->item = u.original;
      kwFreeSolid(s);
      uncutSolids.erase(uncutSolids.begin() + static_cast<ptrdiff_t>(i));
      break;
    }
  }
  for (Uncut &u : uncutSolids) kwFreeSolid(u.original);
  uncutSolids.clear();
}

// Gives the solid's place to `result`, keeping the original aside when it
// cannot be made again, else freeing it.
void replace(ListNode *node, Solid *original, Solid *result) {
  node->item = result;
  if (regenerable(original)) {
    kwFreeSolid(original);
    return;
  }
  uncutSolids.push_back({result, original, fingerprintOf(result)});
}

}  // namespace

const Solid *vlUncutSolid(const Solid *solid) {
  const Uncut *u = solid ? findUncut(solid) : nullptr;
  return u ? u->original : nullptr;
}

namespace {

bool sameMatrix(const Matrix &a, const Matrix &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Cuts every solid of the list by the elevation plane of matrix m (inverse mi).
void cutAt(List *solids, const Matrix &m, const Matrix &mi);

// The list shows `shown` for the cached solid `made` from now on: its cut at
// the elevation matrix `at`, or (`cut` false) the whole mesh itself.
void show(ListNode *node, MadeSolid *made, Solid *shown, bool cut, const Matrix &at) {
  SolidCache &c = solidCache;
  c.shown.erase(made->shown);
  node->item = shown;
  made->shown = shown;
  made->cut = cut;
  made->at = at;
  made->hash = 0;
  c.shown[shown] = made;
  c.changed.push_back(made);
}

// Puts back the whole mesh of every cached solid cut at another matrix than
// `at` (or at all, without one).
void restoreCachedWhole(List *solids, const Matrix *at) {
  for (ListNode *n = solids->first; n; n = n->next) {
    Solid *s = static_cast<Solid *>(n->item);
    MadeSolid *made = s ? solidCache.find(s) : nullptr;
    if (!made || !made->cut || (at && sameMatrix(made->at, *at))) continue;
    show(n, made, made->made, false, made->at);
    kwFreeSolid(s);
  }
}

}  // namespace

void vlCutSolidsAtElevation() {
  Document *d = vlVelor;
  if (!d || !d->solids) return;
  restoreUncut(d->solids);
  Matrix m, mi;
  bool cutting = d->currentElevation != nullptr;
  if (cutting) {
    vlElevationMatrix(&m, d->currentElevation);
    cutting = kwInvertMatrix(&mi, &m);
  }
  restoreCachedWhole(d->solids, cutting ? &m : nullptr);
  if (cutting) cutAt(d->solids, m, mi);
  solidCache.rehash();
}

namespace {

void cutAt(List *solids, const Matrix &m, const Matrix &mi) {
  const double e = kwEpsilon;
  for (ListNode *n = solids->first; n; n = n->next) {
    Solid *s = static_cast<Solid *>(n->item);
    if (!s || !s->coordinates || s->coordinates->count == 0) continue;
    MadeSolid *made = regenerable(s) ? solidCache.find(s) : nullptr;
    if (made && made->cut) continue;  // already cut at this matrix
    if (made && contentHash(s) != made->hash) {
      // Changed since it was made (a script): no longer the entry's solid,
      // it is cut as any other and the element is built at the next build.
      solidCache.shown.erase(s);
      made->made = made->shown = nullptr;
      made = nullptr;
    }
    double lo[3] = {1.7976931348623157e+308, 1.7976931348623157e+308, 1.7976931348623157e+308};
    double hi[3] = {-1.7976931348623157e+308, -1.7976931348623157e+308,
                    -1.7976931348623157e+308};
    for (ListNode *c = s->coordinates->first; c; c = c->next) {
      Vector p = static_cast<Coordinate *>(c->item)->position;
      kwTransformVector(&p, &m);
      const double v[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; k++) {
        if (v[k] < lo[k]) lo[k] = v[k];
        if (v[k] > hi[k]) hi[k] = v[k];
      }
    }
    if (hi[1] < e) {
      // Wholly on the cut side: the solid stays in the list, empty.
      if (made) {
        Solid *empty = kwNewSolid();
        if (!empty) continue;
        copyFields(empty, s);
        show(n, made, empty, true, m);
      } else if (regenerable(s)) {
        kwForgetSolidIndex(s);
        mmClearList(s->faces);
        mmClearList(s->coordinates);
        kwForgetSolidIndex(s);
      } else {
        Solid *empty = kwCopySolid(s);
        if (!empty) continue;
        kwForgetSolidIndex(empty);
        mmClearList(empty->faces);
        mmClearList(empty->coordinates);
        kwForgetSolidIndex(empty);
        replace(n, s, empty);
      }
      continue;
    }
    if (lo[1] >= e || hi[1] <= e) continue;
    if (!(hi[0] - lo[0] > e) || !(-lo[1] > e) || !(hi[2] - lo[2] > e)) continue;
    Solid *cutter = kwNewBox(hi[0] - lo[0], -lo[1], hi[2] - lo[2], 0);
    if (!cutter) continue;
    kwTranslateSolid(cutter, lo[0], lo[1], lo[2]);
    kwTransformSolid(cutter, &mi);
    Solid *result = kwSubtractSolids(s, cutter);
    kwFreeSolid(cutter);
    if (!result) continue;  // the boolean gave nothing: keep the solid whole
    result->elementId = s->elementId;
    result->kind = s->kind;
    result->tag = s->tag;
    std::memcpy(result->tagText, s->tagText, sizeof result->tagText);
    std::memcpy(result->colour, s->colour, sizeof result->colour);
    result->texture = s->texture;
    result->textureScale = s->textureScale;
    if (made)
      show(n, made, result, true, m);
    else
      replace(n, s, result);
  }
}

}  // namespace

void vlRegenerateBuildingSolids() {
  Document *d = vlVelor;
  if (!d || !d->solids) return;
  // The building solids leave the list; the build takes back those of
  // unchanged elements and the rest is freed.
  std::unordered_set<const Solid *> &loose = solidCache.loose;
  loose.clear();
  for (ListNode *n = d->solids->first; n;) {
    ListNode *next = n->next;
    Solid *s = static_cast<Solid *>(n->item);
    if (s && regenerable(s)) {
      mmRemoveNode(d->solids, n);
      loose.insert(s);
    }
    n = next;
  }
  vlBuildSolids();
  for (const Solid *s : loose) kwFreeSolid(const_cast<Solid *>(s));
  loose.clear();
}

void vlSetCurrentCamera(Camera *camera) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentCamera = camera;
  if (d->lines) mmClearList(d->lines);
  vlRegenerateBuildingSolids();
  vlCutSolidsAtElevation();
}
