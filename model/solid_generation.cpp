// Solid generation: the building elements of the floors become the closed
// meshes of Document.solids (signs and posts, junctions, slabs, beams, walls
// with their openings, layout spaces, task procedures), then the whole list is
// sectioned at the current elevation. Document.solids owns every solid made
// here; the uncut meshes kept for script and imported solids are owned by the
// table in this file.
#include "model/solid_generation.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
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

// Where the builders append: Document.solids, or, while one element is built
// on its own (by a worker thread, or again after an edit), that element's
// own list.
thread_local List *appendTarget = nullptr;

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

uint32_t solidCount() {
  const List *solids = targetList();
  return solids ? solids->count : 0;
}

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
// An element a build no longer meets (removed, or hidden) keeps its entry and
// its solids, held here out of the list, for the next kKeptBuilds builds: the
// undo of a removal then takes them back when the keys match, instead of
// building every element again. An entry is keyed by the element's address,
// which a freed element may hand on to a new one; the key holds every input
// byte, so such an entry is used only when the new element's inputs are the
// old one's, and its solids are then the ones a build would make.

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
  // The bytes of `value` with the pointers `fields` (members of it) as zeros:
  // links its solids are not made from.
  template <class T>
  void rawWithout(const T &value, std::initializer_list<const void *> fields) {
    const size_t at = bytes_.size();
    raw(value);
    for (const void *f : fields)
      std::memset(&bytes_[at + static_cast<size_t>(static_cast<const char *>(f) -
                                                   reinterpret_cast<const char *>(&value))],
                  0, sizeof(void *));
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
  // Its junctions are not read: the mitres they make are in its corners. The
  // undo of a removal joins the walls again at new junctions.
  k.rawWithout(*wall, {&wall->startJunction, &wall->endJunction});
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
  uint32_t at = 0;         // that matrix, as its place in SolidCache::cutMatrices
  ListNode *node = nullptr;  // the node of Document.solids that holds `shown`
};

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

struct CachedElement {
  std::string key;
  std::vector<MadeSolid> solids;  // in the order they join the document
  uint64_t pass = 0;              // the last build that met the element
  // The element's place in the order of the last whole build, kept by the
  // edits: elements are kRankStep apart, and an element an edit adds at the
  // end of its floor list takes the next free rank after that list's last
  // (SolidCache::sections); 0 when not known.
  uint64_t rank = 0;
  uint64_t serial = 0;  // a junction's Junction.serial; 0 for other elements
  bool valid = false;
  // The element was not met by the last build: its solids are held here, in
  // no list (no node, not indexed), until a build takes them back.
  bool parked = false;
};

// The ranks of consecutive elements of a whole build, and of the start of
// each floor list: the ranks between a list's last element and the next
// list's first are free for the elements edits append to the list.
constexpr uint64_t kRankStep = uint64_t{1} << 16;

// The builds an unmet element's entry outlives (undo and redo of a removal
// usually come within a few).
constexpr uint64_t kKeptBuilds = 16;

struct SolidCache {
  std::unordered_map<const void *, CachedElement> entries;
  std::unordered_map<const Solid *, MadeSolid *> shown;  // Document.solids -> entry
  // The building solids taken out of the list for the build under way.
  std::unordered_set<const Solid *> loose;
  std::string key;  // scratch for the key being taken
  uint64_t pass = 0;
  uint64_t ranks = 0;  // the rank given last in the build under way
  // The entries that show transparent solids, by rank: those solids end the
  // list in the reverse of the build's order, so where an element's first
  // transparent solid goes is next to its nearest ranks' here. Made by each
  // whole build (seeThroughKnown, also for `opaque`), then kept by the edits.
  std::map<uint64_t, CachedElement *> seeThrough;
  bool seeThroughKnown = false;
  // The entries that show opaque solids, by rank: those solids come first in
  // the list, in the build's order, so an element that gains its first
  // opaque solid puts it after those of the nearest earlier rank here. Made
  // by each whole build along with seeThrough, kept by the edits.
  std::map<uint64_t, CachedElement *> opaque;
  // Each floor list the last whole build walked: the last rank taken in it
  // and the last it may take (the next list's ranks begin after).
  struct Section {
    uint64_t last = 0, limit = 0;
  };
  std::unordered_map<const List *, Section> sections;
  // Set by a build that met an element it cannot cache (a procedure) or made
  // solids no entry holds (layout spaces, task procedures).
  bool uncached = false;
  // True while Document.solids holds exactly the solids of the entries, as a
  // whole build left them (and edits since kept them): an edit may then
  // regenerate only the elements it touched.
  bool current = false;
  size_t shownCount = 0;  // solids the entries show, as the last sweep counted
  // The state of the last whole cut, for a cut that finds nothing to do.
  struct {
    bool valid = false, cutting = false;
    Matrix at;
    uint32_t count = 0;
  } cutState;
  void stale() {
    current = false;
    cutState.valid = false;
  }
  // The elevation matrices solids were cut at, each once: a made solid
  // names its matrix by its place here rather than holding a copy.
  std::vector<Matrix> cutMatrices;
  uint32_t matrixIndex(const Matrix &m) {
    for (size_t i = 0; i < cutMatrices.size(); i++)
      if (std::memcmp(&cutMatrices[i], &m, sizeof m) == 0) return static_cast<uint32_t>(i);
    cutMatrices.push_back(m);
    return static_cast<uint32_t>(cutMatrices.size() - 1);
  }

  // Forgets the entry's solids, freeing the whole meshes kept here and the
  // solids of a parked entry; the solids of the list are the list's.
  static void release(CachedElement &e) {
    for (MadeSolid &m : e.solids) {
      if (m.made != m.shown) kwFreeSolid(m.made);
      if (e.parked) kwFreeSolid(m.shown);
    }
    e.solids.clear();
    e.valid = false;
    e.parked = false;
  }
  // True when the entry's solids may serve again as they are: those in the
  // list are among the building solids the build took out, those parked are
  // held here, and each is untouched since this file last left it.
  bool intact(const CachedElement &e) const {
    for (const MadeSolid &m : e.solids)
      if (!m.shown || m.hash == 0 || (!e.parked && !loose.count(m.shown)) ||
          contentHash(m.shown) != m.hash)
        return false;
    return true;
  }
  // An entry the last build did not meet: kept, its solids taken out of the
  // build's loose ones (which the caller frees), while it is intact and young
  // enough; else false.
  bool park(CachedElement &e) {
    if (!e.valid || pass - e.pass > kKeptBuilds || (!e.parked && !intact(e))) return false;
    if (e.parked) return true;
    for (MadeSolid &m : e.solids) {
      loose.erase(m.shown);
      m.node = nullptr;
    }
    e.parked = true;
    return true;
  }
  void clear() {
    for (auto &entry : entries) release(entry.second);
    entries.clear();
    shown.clear();
    changed.clear();
    seeThrough.clear();
    seeThroughKnown = false;
    opaque.clear();
    sections.clear();
    cutMatrices.clear();
    stale();
  }
  // Parks or frees the entries of elements the last build did not meet, and
  // indexes the solids of the others.
  void sweep() {
    shown.clear();
    shown.reserve(std::max(shownCount, entries.size()));
    changed.clear();
    shownCount = 0;
    for (auto i = entries.begin(); i != entries.end();) {
      if (i->second.pass != pass) {
        if (park(i->second)) {
          ++i;
          continue;
        }
        release(i->second);
        i = entries.erase(i);
        continue;
      }
      for (MadeSolid &m : i->second.solids) {
        if (!m.shown) continue;
        shown[m.shown] = &m;
        shownCount++;
        if (m.hash == 0) changed.push_back(&m);
      }
      ++i;
    }
  }
  // Records the content of the solids made or cut since the last call.
  void rehash();
  std::vector<MadeSolid *> changed;  // shown solids whose hash is not taken yet
  MadeSolid *find(const Solid *s) {
    auto i = shown.find(s);
    return i == shown.end() ? nullptr : i->second;
  }
};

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

// Appends the element's solids: the ones it has in the list when `makeKey`
// (which fills the key and says whether the element may be cached) gives
// the key of its entry and they are untouched, else those `build` makes,
// which then become the entry.
template <class MakeKey, class Build>
void buildCached(const void *element, MakeKey makeKey, Build build) {
  SolidCache &c = solidCache;
  Key key(c.key);
  if (!makeKey(key)) {
    c.uncached = true;
    build();
    return;
  }
  CachedElement &e = c.entries[element];
  e.pass = c.pass;
  e.rank = c.ranks += kRankStep;
  List *solids = vlVelor->solids;
  if (e.valid && e.key == c.key && c.intact(e)) {
    rejoin(e);
    return;
  }
  SolidCache::release(e);
  ListNode *tail = solids->last;
  build();
  if (!vlVelor) return;
  e.key = std::string(c.key);  // kept with the entry: no room to spare
  e.valid = true;
  size_t made = 0;
  for (ListNode *n = tail ? tail->next : vlVelor->solids->first; n; n = n->next) made++;
  e.solids.reserve(made);
  for (ListNode *n = tail ? tail->next : vlVelor->solids->first; n; n = n->next) {
    if (!n->item) continue;
    MadeSolid m;
    m.made = m.shown = static_cast<Solid *>(n->item);
    m.node = n;
    e.solids.push_back(m);
  }
}

// ---- Parallel builds -----------------------------------------------------------------
// The walls of a floor are independent of one another: each one's solids are
// made from its own record, its openings and the catalogue, which the build
// only reads; so are its junctions, made from their outlines and their first
// members. Those that must be made anew (no entry, or a changed key) are
// built by a few threads, each into the element's own list, and the lists
// then join Document.solids in the order of the floor's wall list, so the
// result is the serial build's, solid for solid. A list holding an element
// with a procedure (which evaluates script text) is built serially.

int requestedThreads = 0;  // vlSetRegenerationThreads

unsigned regenerationThreads() {
  if (requestedThreads > 0) return static_cast<unsigned>(requestedThreads);
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n > 16 ? 16 : n;
}

// Fewer elements to build than this per thread are not worth a thread:
// starting one costs more than it saves.
constexpr size_t kElementsPerThread = 8;
// The same for quick work on each element or solid (a key, a content
// record, a cut that most solids pass).
constexpr size_t kQuickItemsPerThread = 256;

// One element of a parallel batch.
struct Job {
  void *element = nullptr;
  std::string key;           // its key
  int keyed = 0;             // what `keyed` answered: 1 cached, 0 a procedure, -1 passed over
  bool build = false;        // made anew (else its kept solids rejoin the list)
  List *made = nullptr;      // what the build appended, in order
};

// Runs `work(i)` for i in [0, count) on `threads` threads (the caller's
// among them), calling `progress(done)` on the caller's thread now and then.
template <class Work, class Progress>
void runParallel(size_t count, unsigned threads, Work work, Progress progress) {
  std::atomic<size_t> next{0}, done{0};
  auto loop = [&](bool caller) {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      work(i);
      size_t d = done.fetch_add(1, std::memory_order_relaxed) + 1;
      if (caller) progress(d);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; t++) pool.emplace_back(loop, false);
  loop(true);
  for (std::thread &t : pool) t.join();
  progress(count);
}

// Runs `work(i)` for i in [0, count), on as many threads as the
// regeneration may use when there are at least `perThread` items for each.
template <class Work>
void parallelFor(size_t count, size_t perThread, Work work) {
  const unsigned threads =
      requestedThreads == 1
          ? 1u
          : std::max(1u, std::min<unsigned>(regenerationThreads(), static_cast<unsigned>(count / perThread)));
  if (threads == 1) {
    for (size_t i = 0; i < count; i++) work(i);
    return;
  }
  runParallel(count, threads, work, [](size_t) {});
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

}  // namespace

void vlSetRegenerationThreads(int threads) { requestedThreads = threads < 0 ? 0 : threads; }

namespace {

// The progress of a build, shown in the gauge for large models only (a small
// model is built before a gauge could be read).
struct BuildProgress {
  size_t total = 0, done = 0;
  int shown = 0;
  static constexpr size_t kShownFrom = 2000;  // elements
  void step(size_t n = 1) {
    done += n;
    if (total < kShownFrom) return;
    int percent = static_cast<int>(done * 100 / total);
    if (percent > 99) percent = 99;
    if (percent != shown) {
      shown = percent;
      kvSetProgress(percent);
    }
  }
  void finish() {
    if (total >= kShownFrom && shown != 0) kvSetProgress(0);
  }
};

// Builds the elements of one floor list (its walls, its junctions), in
// parallel where enough are to be made; false (nothing done) when the list
// must be built serially (a procedure, or one thread asked for). `keyed(k,
// e)` takes the element's key: 1, 0 when it cannot be cached (the list is
// then built serially), -1 for an element the build passes over (hidden);
// `build(e)` appends its solids.
template <class Keyed, class Build>
bool buildInParallel(List *list, Keyed keyed, Build build, BuildProgress &progress) {
  SolidCache &c = solidCache;
  // One thread asked for: the plain serial build.
  if (requestedThreads == 1 || !list) return false;
  std::vector<Job> jobs;
  jobs.reserve(list->count);
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item) jobs.emplace_back().element = n->item;
  // The keys, and whether each element's kept solids serve, are taken on the
  // threads too: each reads its element, the catalogue and the cache only.
  std::atomic<bool> procedure{false};
  parallelFor(jobs.size(), kQuickItemsPerThread, [&](size_t i) {
    Job &job = jobs[i];
    Key key(job.key);
    job.keyed = keyed(key, job.element);
    if (job.keyed == 0) procedure.store(true, std::memory_order_relaxed);
    if (job.keyed <= 0) return;
    auto found = c.entries.find(job.element);
    const CachedElement *e = found == c.entries.end() ? nullptr : &found->second;
    job.build = !(e && e->valid && e->key == job.key && c.intact(*e));
    // The key is kept with the entry: no room to spare.
    if (job.build) job.key.shrink_to_fit();
  });
  if (procedure) return false;  // a procedure: serial
  std::vector<size_t> order;  // the jobs to build
  for (size_t i = 0; i < jobs.size(); i++)
    if (jobs[i].build) {
      jobs[i].made = mmNewList(nullptr, nullptr);
      if (!jobs[i].made) {
        for (Job &j : jobs) mmFreeList(j.made);
        return false;
      }
      order.push_back(i);
    }
  const unsigned threads =
      std::max(1u, std::min<unsigned>(regenerationThreads(), static_cast<unsigned>(order.size() / kElementsPerThread)));
  const size_t start = progress.done;
  runParallel(
      order.size(), threads,
      [&](size_t i) {
        Job &job = jobs[order[i]];
        appendTarget = job.made;
        build(job.element);
        appendTarget = nullptr;
      },
      [&](size_t done) {
        progress.done = start;
        progress.step(done);
      });
  // In list order: kept solids rejoin, made ones join and become the entry.
  for (Job &job : jobs) {
    if (job.keyed < 0) continue;
    CachedElement &e = c.entries[job.element];
    e.pass = c.pass;
    e.rank = c.ranks += kRankStep;
    if (!job.build) {
      rejoin(e);
      continue;
    }
    SolidCache::release(e);
    e.key.swap(job.key);
    e.valid = true;
    e.solids.reserve(job.made->count);
    for (ListNode *n = job.made->first; n; n = n->next)
      if (n->item) appendMade(e.solids, vlVelor->solids, static_cast<Solid *>(n->item));
    mmFreeList(job.made);
    job.made = nullptr;
  }
  progress.done = start + jobs.size();
  return true;
}

}  // namespace

void vlProcedureFieldName(char *out, size_t size) { kvWideToUtf8(out, size, vlGetText(745)); }

namespace {
void indexByRank();
// Regenerations that built (or took from the cache) every element.
uint64_t wholeRegenerations = 0;
}  // namespace

void vlBuildSolids() {
  Document *d = vlVelor;
  if (!d || !d->solids) return;
  ProcedureField field;
  solidCache.pass++;
  solidCache.ranks = 0;
  solidCache.seeThrough.clear();
  solidCache.seeThroughKnown = false;
  solidCache.opaque.clear();
  solidCache.sections.clear();
  solidCache.uncached = false;
  solidCache.stale();
  BuildProgress progress;
  for (ListNode *fn = d->floors ? d->floors->first : nullptr; fn; fn = fn->next) {
    const Floor *floor = static_cast<const Floor *>(fn->item);
    if (!floor) continue;
    for (const List *list : {floor->signs, floor->columns, floor->junctions, floor->slabs,
                             floor->beams, floor->walls})
      progress.total += list ? list->count : 0;
    if (floor == d->currentFloor) break;
  }
  solidCache.entries.reserve(progress.total);
  for (ListNode *fn = d->floors ? d->floors->first : nullptr; fn; fn = fn->next) {
    Floor *floor = static_cast<Floor *>(fn->item);
    if (!floor) continue;
    const double level = floor->level;
    // Each list begins a step after the last rank of the one before it and
    // keeps the ranks up to the next list's beginning for appended elements.
    SolidCache &c = solidCache;
    auto walk = [&progress](List *list, auto f) {
      for (ListNode *n = list ? list->first : nullptr; n; n = n->next) {
        if (n->item) f(n->item);
        progress.step();
      }
    };
    auto endList = [&c](const List *list) {
      if (list) c.sections[list] = {c.ranks, c.ranks + kRankStep - 1};
    };
    auto each = [&](List *list, auto f) {
      c.ranks += kRankStep;
      walk(list, f);
      endList(list);
    };
    each(floor->signs, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      if (procedureOf(vlHeader(e), field)) solidCache.uncached = true;
      buildSign(static_cast<Sign *>(e), level, field);
    });
    each(floor->columns, [&](void *e) {
      if (!visible(vlHeader(e)) || !vlVelor) return;
      Column *column = static_cast<Column *>(e);
      buildCached(
          e, [&](Key &k) { return columnKey(k, column, level, field); },
          [&] { buildColumn(column, level, field); });
    });
    // Junctions, like walls, are made from their own records and their
    // members', which the build only reads.
    c.ranks += kRankStep;
    auto junctionKeyed = [level](Key &k, void *e) { return junctionKey(k, static_cast<Junction *>(e), level) ? 1 : 0; };
    if (vlVelor && !buildInParallel(floor->junctions, junctionKeyed,
                                    [level](void *e) { buildJunction(static_cast<Junction *>(e), level); },
                                    progress))
      walk(floor->junctions, [&](void *e) {
        if (!vlVelor) return;
        Junction *junction = static_cast<Junction *>(e);
        buildCached(
            e, [&](Key &k) { return junctionKey(k, junction, level); },
            [&] { buildJunction(junction, level); });
      });
    endList(floor->junctions);
    for (ListNode *n = floor->junctions ? floor->junctions->first : nullptr; n; n = n->next)
      if (n->item) c.entries[n->item].serial = static_cast<Junction *>(n->item)->serial;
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
    c.ranks += kRankStep;
    auto wallKeyed = [&](Key &k, void *e) {
      Wall *wall = static_cast<Wall *>(e);
      return !visible(wall) ? -1 : wallKey(k, wall, level, field) ? 1 : 0;
    };
    if (vlVelor && !buildInParallel(floor->walls, wallKeyed,
                                    [&](void *e) { buildWall(static_cast<Wall *>(e), level, field); }, progress))
      walk(floor->walls, [&](void *e) {
        if (!visible(vlHeader(e)) || !vlVelor) return;
        Wall *wall = static_cast<Wall *>(e);
        buildCached(
            e, [&](Key &k) { return wallKey(k, wall, level, field); },
            [&] { buildWall(wall, level, field); });
      });
    endList(floor->walls);
    if (!vlVelor || floor == vlVelor->currentFloor) break;
  }
  progress.finish();
  solidCache.sweep();
  solidCache.rehash();
  if (!vlVelor) return;
  const uint32_t built = solidCount();
  buildLayoutSpaces();
  buildTaskProcedures(field);
  if (!vlVelor) return;
  if (solidCount() != built) solidCache.uncached = true;
  for (ListNode *n = vlVelor->tasks ? vlVelor->tasks->first : nullptr; n; n = n->next)
    if (n->item && procedureOf(static_cast<Task *>(n->item), field)) solidCache.uncached = true;
  transparentLast();
  indexByRank();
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

// Gives the solid's place to `result`, keeping the original aside: the next
// cut puts back those that cannot be made again, and until then
// vlWholeSolid reads every one of them.
void replace(ListNode *node, Solid *original, Solid *result) {
  node->item = result;
  uncutSolids.push_back({result, original, fingerprintOf(result)});
}

}  // namespace

void vlForgetUncutSolids() {
  for (Uncut &u : uncutSolids) kwFreeSolid(u.original);
  uncutSolids.clear();
}

const Solid *vlUncutSolid(const Solid *solid) {
  const Uncut *u = solid && !regenerable(solid) ? findUncut(solid) : nullptr;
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
  made->node = node;
  made->shown = shown;
  made->cut = cut;
  made->at = c.matrixIndex(at);
  made->hash = 0;
  c.shown[shown] = made;
  c.changed.push_back(made);
}

// Puts back the whole mesh of every cached solid cut at another matrix than
// `at` (or at all, without one). A solid of the list is the entry's only when
// its content is the one recorded: a script may have freed the entry's solid
// and made another at its address, which is the script's and stays.
void restoreCachedWhole(List *solids, const Matrix *at) {
  for (ListNode *n = solids->first; n; n = n->next) {
    Solid *s = static_cast<Solid *>(n->item);
    MadeSolid *made = s ? solidCache.find(s) : nullptr;
    if (!made || !made->cut || (at && sameMatrix(solidCache.cutMatrices[made->at], *at))) continue;
    if (made->hash != 0 && made->hash != contentHash(s)) {
      // Not the entry's solid any more: cut as any other, built anew next time.
      solidCache.shown.erase(s);
      kwFreeSolid(made->made);
      made->made = made->shown = nullptr;
      made->node = nullptr;
      solidCache.stale();
      continue;
    }
    const Matrix was = solidCache.cutMatrices[made->at];
    show(n, made, made->made, false, was);
    kwFreeSolid(s);
  }
}

}  // namespace

namespace {

// The plane of the current elevation: false when there is none to cut at.
bool elevationPlane(const Document *d, Matrix *m, Matrix *mi) {
  if (!d->currentElevation) return false;
  vlElevationMatrix(m, d->currentElevation);
  return kwInvertMatrix(mi, m) != 0;
}

// True when the last whole cut left the list as a cut now would: nothing
// changed the solids since (the list holds the entries' solids only, each
// edit since cut what it made) and the elevation is where it was.
bool cutIsCurrent(const Document *d, bool cutting, const Matrix &m) {
  const SolidCache &c = solidCache;
  return c.current && c.cutState.valid && c.cutState.count == d->solids->count &&
         c.cutState.cutting == cutting && (!cutting || sameMatrix(c.cutState.at, m));
}

}  // namespace

void vlCutSolidsAtElevation() {
  Document *d = vlVelor;
  if (!d || !d->solids) return;
  Matrix m, mi;
  const bool cutting = elevationPlane(d, &m, &mi);
  if (cutIsCurrent(d, cutting, m)) return;
  restoreUncut(d->solids);
  restoreCachedWhole(d->solids, cutting ? &m : nullptr);
  if (cutting) cutAt(d->solids, m, mi);
  solidCache.rehash();
  SolidCache &c = solidCache;
  // Only a list of building solids alone may skip the next cut: the
  // script's solids are made anew at every refresh and must be cut again.
  c.cutState.valid = c.current && d->solids->count == c.shownCount;
  c.cutState.cutting = cutting;
  if (cutting) c.cutState.at = m;
  c.cutState.count = d->solids->count;
}

namespace {

// What the cut makes of the solid of one node, found without changing the
// list or the cache (so that the nodes can be cut on several threads).
struct NodeCut {
  ListNode *node = nullptr;
  MadeSolid *made = nullptr;  // the cache's record of the solid, if any
  bool foreign = false;       // `made` no longer holds the solid it made
  Solid *result = nullptr;    // what the node shows from now on; null: as it is
};

void makeCut(NodeCut &cut, const Matrix &m, const Matrix &mi);

// The node shows what the cut made of its solid.
void applyCut(NodeCut &cut, const Matrix &m) {
  Solid *s = static_cast<Solid *>(cut.node->item);
  if (cut.foreign) {
    // Changed since it was made (a script): no longer the entry's solid,
    // it is cut as any other and the element is built at the next build.
    solidCache.shown.erase(s);
    cut.made->made = cut.made->shown = nullptr;
    cut.made->node = nullptr;
    cut.made = nullptr;
    solidCache.stale();
  }
  if (!cut.result) return;
  if (cut.made)
    show(cut.node, cut.made, cut.result, true, m);
  else
    replace(cut.node, s, cut.result);
}

// The cuts are made on the threads; the list and the cache then change in
// the list's order, as one cut after the other would have changed them.
void cutAt(List *solids, const Matrix &m, const Matrix &mi) {
  std::vector<NodeCut> cuts;
  cuts.reserve(solids->count);
  for (ListNode *n = solids->first; n; n = n->next)
    if (n->item) cuts.emplace_back().node = n;
  parallelFor(cuts.size(), kQuickItemsPerThread, [&](size_t i) { makeCut(cuts[i], m, mi); });
  for (NodeCut &cut : cuts) applyCut(cut, m);
}

// Cuts the solid of one node of Document.solids.
void cutNode(ListNode *n, const Matrix &m, const Matrix &mi) {
  NodeCut cut;
  cut.node = n;
  makeCut(cut, m, mi);
  applyCut(cut, m);
}

// Cuts the solid of one node of Document.solids into `cut.result`.
void makeCut(NodeCut &cut, const Matrix &m, const Matrix &mi) {
  const double e = kwEpsilon;
  Solid *s = static_cast<Solid *>(cut.node->item);
  if (!s || !s->coordinates || s->coordinates->count == 0) return;
  MadeSolid *made = regenerable(s) ? solidCache.find(s) : nullptr;
  if (made && made->cut) return;  // already cut at this matrix
  cut.made = made;
  if (made && contentHash(s) != made->hash) {
    cut.foreign = true;
    made = nullptr;
  }
  double lo[3] = {1.7976931348623157e+308, 1.7976931348623157e+308, 1.7976931348623157e+308};
  double hi[3] = {-1.7976931348623157e+308, -1.7976931348623157e+308, -1.7976931348623157e+308};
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
      if (!empty) return;
      copyFields(empty, s);
      cut.result = empty;
    } else {
      Solid *empty = kwCopySolid(s);
      if (!empty) return;
      kwForgetSolidIndex(empty);
      mmClearList(empty->faces);
      mmClearList(empty->coordinates);
      kwForgetSolidIndex(empty);
      cut.result = empty;
    }
    return;
  }
  if (lo[1] >= e || hi[1] <= e) return;
  if (!(hi[0] - lo[0] > e) || !(-lo[1] > e) || !(hi[2] - lo[2] > e)) return;
  Solid *cutter = kwNewBox(hi[0] - lo[0], -lo[1], hi[2] - lo[2], 0);
  if (!cutter) return;
  kwTranslateSolid(cutter, lo[0], lo[1], lo[2]);
  kwTransformSolid(cutter, &mi);
  Solid *result = kwSubtractSolids(s, cutter);
  kwFreeSolid(cutter);
  if (!result) return;  // the boolean gave nothing: keep the solid whole
  result->elementId = s->elementId;
  result->kind = s->kind;
  result->tag = s->tag;
  std::memcpy(result->tagText, s->tagText, sizeof result->tagText);
  std::memcpy(result->colour, s->colour, sizeof result->colour);
  result->texture = s->texture;
  result->textureScale = s->textureScale;
  cut.result = result;
}

}  // namespace

// ---- Regenerating what an edit touched -------------------------------------------------

namespace {

// The elements the edit under way touches, and the joins of its members as
// they were before it: a member moved away from a junction changes the
// solids of the members it left, and the junction it left may be gone.
struct EditScope {
  int depth = 0;
  bool known = true;  // false: an element of a kind whose solids are not followed
  bool leaving = false;  // the elements leave the model (their solids go)
  std::vector<void *> elements;
  std::vector<const void *> oldJunctions;  // addresses only: they may be freed
  std::vector<void *> oldNeighbours;       // the other members of those
};
EditScope editScope;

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

bool makesNoSolid(int32_t type) {
  return type == vlTypeAnchor || type == vlTypeDimension || type == vlTypePath || type == vlTypeText;
}

bool madeOfSolids(int32_t type) {
  return type == vlTypeWall || type == vlTypeBeam || type == vlTypeColumn || type == vlTypeSlab;
}

bool touchedElements(std::vector<Touched> &out) {
  std::unordered_set<void *> seen;
  auto add = [&](void *e, bool junction = false) {
    if (e && seen.insert(e).second) out.push_back({e, junction});
  };
  std::unordered_set<const void *> leaving;
  if (editScope.leaving) leaving.insert(editScope.elements.begin(), editScope.elements.end());
  ProcedureField field;
  for (void *e : editScope.elements) {
    if (!e) continue;
    const int32_t type = vlObjectType(vlHeader(e));
    if (makesNoSolid(type)) continue;
    // A sign makes solids only by its procedure, which no build caches (a
    // build that met one leaves every edit to the whole regeneration): one
    // without a procedure had none and makes none.
    if (type == vlTypeSign) {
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
    if (!editScope.leaving) add(e);
  }
  for (void *e : editScope.oldNeighbours)
    if (!leaving.count(e)) add(e);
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
bool keyOf(Key &k, void *e, double level, const ProcedureField &field, bool junction) {
  if (junction) return junctionKey(k, static_cast<Junction *>(e), level);
  switch (vlObjectType(vlHeader(e))) {
    case vlTypeWall: return wallKey(k, static_cast<Wall *>(e), level, field);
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

bool transparent(const Solid *s) { return s->colour[3] != 1.0; }

// True when the entry shows a transparent (`clear`) or an opaque solid.
bool shows(const CachedElement &e, bool clear) {
  for (const MadeSolid &m : e.solids)
    if (m.shown && transparent(m.shown) == clear) return true;
  return false;
}

// Indexes by rank the entries the whole build just met that show opaque and
// transparent solids, for the edits after it.
// The solids are looked at on the threads, and the indexes filled in the
// order of the ranks, each entry at the end of its index.
void indexByRank() {
  SolidCache &c = solidCache;
  c.opaque.clear();
  c.seeThrough.clear();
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
  std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) { return a.rank < b.rank; });
  for (const Ranked &r : ranked) {
    if (r.opaque) c.opaque.emplace_hint(c.opaque.end(), r.rank, r.entry);
    if (r.clear) c.seeThrough.emplace_hint(c.seeThrough.end(), r.rank, r.entry);
  }
  c.seeThroughKnown = true;
}

// Brings the entry's places in those indexes up to date after its solids
// changed; `leaving`: the entry is about to be erased.
void reindex(CachedElement &e, bool leaving = false) {
  SolidCache &c = solidCache;
  if (!c.seeThroughKnown) return;
  for (std::map<uint64_t, CachedElement *> *index : {&c.opaque, &c.seeThrough}) {
    auto found = index->find(e.rank);
    if (found != index->end() && found->second == &e) index->erase(found);
  }
  if (leaving || !e.rank) return;
  if (shows(e, false)) c.opaque[e.rank] = &e;
  if (shows(e, true)) c.seeThrough[e.rank] = &e;
}

// True when every solid of the entry is where its node says.
bool inPlace(const CachedElement &e) {
  for (const MadeSolid &made : e.solids)
    if (!made.shown || !made.node || made.node->item != made.shown) return false;
  return true;
}

// The node of the entry's transparent (`clear`) or opaque solid made first,
// or (`last`) made last; null when it has none.
ListNode *madeEnd(const CachedElement &e, bool clear, bool last) {
  ListNode *end = nullptr;
  for (const MadeSolid &made : e.solids)
    if (made.shown && transparent(made.shown) == clear) {
      if (!last) return made.node;
      end = made.node;
    }
  return end;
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

// The element's solids are replaced by those just made (in `scratch`, in
// build order), which differ in number or in which of them are transparent,
// or the element has none yet. A whole build puts an element's opaque solids
// in one run, in build order, among the opaque solids in the elements'
// order, and its transparent ones in one run, in reverse order, at the end
// of the list among the others in the reverse of the elements' order: the
// new solids go where the old runs were, and a run the element had none of
// goes next to the run of the same kind of the element of the nearest rank
// that has one. The list, the indexes of shown solids and the count stay
// those of the entries. Takes the new solids out of `scratch`; false
// (nothing done) when their places cannot be known this way.
bool placeSolids(CachedElement &entry, List *scratch, bool cutting, const Matrix &m, const Matrix &mi) {
  Document *d = vlVelor;
  SolidCache &c = solidCache;
  if (!entry.rank || !c.seeThroughKnown) return false;
  std::vector<MadeSolid *> oldOpaque, oldClear;  // in build order
  for (MadeSolid &made : entry.solids) (transparent(made.shown) ? oldClear : oldOpaque).push_back(&made);
  size_t newOpaque = 0, newClear = 0;
  for (ListNode *n = scratch->first; n; n = n->next) {
    if (!n->item) return false;
    (transparent(static_cast<Solid *>(n->item)) ? newClear : newOpaque)++;
  }
  for (size_t i = 1; i < oldOpaque.size(); i++)
    if (oldOpaque[i - 1]->node->next != oldOpaque[i]->node) return false;
  for (size_t i = 1; i < oldClear.size(); i++)
    if (oldClear[i]->node->next != oldClear[i - 1]->node) return false;
  ListNode *opaqueAt = nullptr;  // the new opaque run goes before it; null: at the end
  if (!oldOpaque.empty()) {
    opaqueAt = oldOpaque.front()->node;
  } else if (newOpaque) {
    auto later = c.opaque.upper_bound(entry.rank);
    if (later != c.opaque.begin()) {
      // After the run of the nearest earlier element.
      const CachedElement &earlier = *std::prev(later)->second;
      ListNode *last = madeEnd(earlier, false, true);
      if (&earlier == &entry || !inPlace(earlier) || !last) return false;
      opaqueAt = last->next;
    } else if (later != c.opaque.end()) {
      // Before the run of the nearest later one: no earlier element has one.
      if (!inPlace(*later->second)) return false;
      opaqueAt = madeEnd(*later->second, false, false);
      if (!opaqueAt) return false;
    } else {
      opaqueAt = d->solids->first;  // no opaque solid anywhere: they come first
    }
  }
  ListNode *clearAt = nullptr;  // the new transparent run goes before it; null: at the end
  if (!oldClear.empty()) {
    clearAt = oldClear.back()->node;
  } else if (newClear) {
    auto later = c.seeThrough.upper_bound(entry.rank);
    if (later != c.seeThrough.begin()) {
      // Before the run of the nearest earlier element, which ends the list
      // after every later one's.
      const CachedElement &earlier = *std::prev(later)->second;
      if (&earlier == &entry || !inPlace(earlier)) return false;
      clearAt = madeEnd(earlier, true, true);
      if (!clearAt) return false;
    } else if (later != c.seeThrough.end()) {
      // After the run of the nearest later one (the end of the list when
      // it is last): no earlier element has a transparent solid.
      if (!inPlace(*later->second)) return false;
      ListNode *last = madeEnd(*later->second, true, false);
      if (!last) return false;
      clearAt = last->next;
    } else if (d->solids->last && transparent(static_cast<Solid *>(d->solids->last->item))) {
      return false;  // no entry shows one, yet the list ends with one
    }
  }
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
  // The opaque ones first: `opaqueAt` may be the first transparent solid.
  size_t k = 0;
  for (ListNode *n = scratch->first; n; n = n->next, k++) {
    Solid *solid = static_cast<Solid *>(n->item);
    nodes[k]->item = solid;
    if (!transparent(solid)) mmLinkNodeBefore(d->solids, opaqueAt, nodes[k]);
  }
  std::vector<MadeSolid> made;
  made.reserve(nodes.size());
  k = 0;
  for (ListNode *n = scratch->first; n; n = n->next, k++) {
    Solid *solid = static_cast<Solid *>(n->item);
    if (transparent(solid)) {
      mmLinkNodeBefore(d->solids, clearAt, nodes[k]);
      clearAt = nodes[k];  // the next one made goes before this one
    }
    MadeSolid one;
    one.made = one.shown = solid;
    one.node = nodes[k];
    made.push_back(one);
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
    one.hash = contentHash(one.shown);
    c.shown[one.shown] = &one;
    if (cutting) cutNode(one.node, m, mi);  // a cut solid's hash is taken by the rehash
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

// Gives each arriving element its rank: the edit appended it to its floor
// list, so it takes the next free rank after that list's last. The arriving
// elements of a list must be its last items; they are ranked in its order.
// False when a rank cannot be had this way.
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
    ListNode *n = list->last;
    for (size_t k = 1; k < items.size() && n; k++) n = n->previous;
    size_t ranked = 0;
    for (; n; n = n->next, ranked++) {
      if (!items.count(n->item) || section->second.last >= section->second.limit) return false;
      ranks[n->item] = ++section->second.last;
    }
    if (ranked < items.size()) return false;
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
  std::unordered_set<const void *> leaving(editScope.elements.begin(), editScope.elements.end());
  for (const Touched &t : staying)
    if (leaving.count(t.element)) return false;
  for (void *e : editScope.elements) {
    auto found = c.entries.find(e);
    if (found != c.entries.end() && !inPlace(found->second)) return false;
  }
  for (void *e : editScope.elements) {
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
  if (!editScope.known || !cutIsCurrent(d, cutting, m) || c.shownCount != d->solids->count)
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
  if (editScope.leaving && !dropLeavingSolids(elements)) return false;
  std::unordered_map<const void *, uint64_t> ranks;  // of the arriving elements
  if (!rankArrivals(elements, ranks)) return false;
  ProcedureField field;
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
    if (!keyOf(key, e, level, field, junction)) {
      done = false;
      break;
    }
    if (c.key == entry.key) continue;
    if (!inPlace(entry)) {
      done = false;
      break;
    }
    appendTarget = scratch;
    buildOne(e, level, field, junction);
    appendTarget = nullptr;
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
        entry.key.swap(c.key);
        continue;
      }
      freeScratch(scratch);
      done = false;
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
      made.hash = contentHash(made.shown);
      c.shown[made.shown] = &made;
      if (cutting) cutNode(node, m, mi);  // a cut solid's hash is taken below
    }
    mmClearList(scratch);
    entry.key.swap(c.key);
  }
  mmFreeList(scratch);
  c.rehash();
  c.cutState.count = d->solids->count;
  return done;
}

}  // namespace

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

void vlBeginElementEdit(const List *elements, bool leaving) {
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
}

void vlEndElementEdit() {
  if (editScope.depth > 0) editScope.depth--;
  if (editScope.depth == 0) {
    editScope.leaving = false;
    editScope.elements.clear();
    editScope.oldJunctions.clear();
    editScope.oldNeighbours.clear();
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

void vlRegenerateBuildingSolids() {
  Document *d = vlVelor;
  if (!d || !d->solids) return;
  if (editScope.depth > 0 && regenerateTouched()) return;
  wholeRegenerations++;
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
  SolidCache &c = solidCache;
  c.current = vlVelor && !c.uncached && c.shownCount == vlVelor->solids->count;
}

void vlSetCurrentCamera(Camera *camera) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentCamera = camera;
  if (d->lines) mmClearList(d->lines);
  vlRegenerateBuildingSolids();
  vlCutSolidsAtElevation();
}

const Solid *vlWholeSolid(const Solid *solid) {
  if (!solid) return nullptr;
  if (const MadeSolid *made = solidCache.find(solid))
    if (made->cut && made->made && (made->hash == 0 || made->hash == contentHash(solid))) return made->made;
  if (const Uncut *u = findUncut(solid)) return u->original;
  return solid;
}
