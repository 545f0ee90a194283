// Solid operations of the script language: booleans, copies, mirror images,
// linear and radial arrays, transforms of solids and points, measures, colour,
// texture kind and tags, on solids of Document.solids named by their 1-based
// indexes. No solid ever leaves the list: one that an operation consumes is
// emptied in place, so every index stays valid until the list is rebuilt.
#include <cmath>
#include <cstring>

#include "app/bridge.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/solid.h"
#include "geometry/solid_boolean.h"
#include "model/document.h"
#include "model/palette.h"
#include "script/primitives.h"
#include "script/solid_arguments.h"

namespace {

// The most copies one array makes of one solid: a script count of billions
// (a negative count read as unsigned, a typing slip) must not fill memory.
constexpr long long kMaxArrayCopies = 1024;

Cell *nth(Cell *arguments, int index) {
  Cell *c = argument(arguments, index);
  return c ? c : nil_cell;
}

// Clears the faces and coordinates; the solid keeps its place in the list.
void empty_solid(Solid *solid) {
  if (!solid) return;
  mmClearList(solid->faces);
  mmClearList(solid->coordinates);
  kwForgetSolidIndex(solid);
  solid->bounds = Bounds();
}

// Calls visit(index, solid) for every number of the index list that names a
// solid; other elements are skipped.
template <class Visit>
void for_each_solid(Cell *list, Visit visit) {
  for (; is_pair(list); list = cdr(list))
    if (is_number(car(list)))
      if (Solid *s = solid_at(car(list)->number)) visit(s);
}

// Appends a copy of the solid; its index cell, or null when it could not be made.
Cell *append_copy(const Solid *solid, Solid **copy = nullptr) {
  Solid *c = kwCopySolid(solid);
  Cell *index = append_solid(c);
  if (index == nil_cell) return nullptr;
  if (copy) *copy = c;
  return car(index);
}

typedef Solid *(*SolidOperation)(const Solid *, const Solid *);

Cell *boolean(Cell *arguments, SolidOperation operation) {
  if (has_circular_argument(arguments)) return nil_cell;
  Cell *first = nth(arguments, 0);
  if (!is_pair(first) || !is_number(car(first))) return nil_cell;
  Solid *result = solid_at(car(first)->number);
  if (!result) return nil_cell;
  bool listed = true;  // result is still the first solid, which the list owns
  for (Cell *rest = cdr(arguments); is_pair(rest) && is_pair(car(rest)); rest = cdr(rest)) {
    Cell *reference = car(car(rest));
    Solid *other = is_number(reference) ? solid_at(reference->number) : nullptr;
    if (!other) continue;
    Solid *combined = operation(result, other);
    if (!combined) break;
    if (listed)
      empty_solid(result);
    else
      kwFreeSolid(result);
    listed = false;
    empty_solid(other);
    result = combined;
  }
  // A single reference combines nothing: its own index, not a second entry.
  if (listed) return cons(make_number(car(first)->number), nil_cell);
  return append_solid(result);
}

// Transforms every target: a number names a solid, which is transformed in
// place; a point (a list of three numbers) is moved into new cells. The
// result is a new list in the target list's order with the moved points, so
// the caller's own list (perhaps a constant of a procedure) is not written.
Cell *transform_targets(Cell *targets, const Matrix *m) {
  ListBuilder result;
  for (Cell *rest = targets; is_pair(rest); rest = cdr(rest)) {
    Cell *element = car(rest);
    Vector p;
    if (is_number(element)) {
      if (Solid *s = solid_at(element->number)) kwTransformSolid(s, m);
      result.add(element);
    } else if (read_full_point(element, &p)) {
      p.w = 1;
      kwTransformVector(&p, m);
      result.add(point_cell(&p));
    } else {
      result.add(element);
    }
  }
  return result.head;
}

double degrees(double a) { return a * kwPi / 180; }

}  // namespace

Cell *knUnionProc(Cell *a) { return boolean(a, kwUnionSolids); }
Cell *knSubtractionProc(Cell *a) { return boolean(a, kwSubtractSolids); }
Cell *knIntersectionProc(Cell *a) { return boolean(a, kwIntersectSolids); }

Cell *knDestroyProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  for_each_solid(nth(a, 0), [](Solid *s) { empty_solid(s); });
  return nil_cell;
}

Cell *knDuplicateProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Cell *result = nil_cell;
  // Copies appended while walking are past the end of the indexes read, so
  // the walk never meets them.
  for_each_solid(nth(a, 0), [&](Solid *s) {
    if (Cell *index = append_copy(s)) result = cons(index, result);
  });
  return result;
}

Cell *knSymmetricProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  double v[4] = {0, 0, 0, 0};
  int end = number_run(a, 0, v, 4);
  double f[3];
  for (int i = 0; i < 3; i++) f[i] = truncate_count(v[i]) != 0 ? -1 : 1;
  bool remove = v[3] != 0;
  Cell *result = nil_cell;
  for_each_solid(nth(a, end), [&](Solid *s) {
    Solid *copy = nullptr;
    Cell *index = append_copy(s, &copy);
    if (!index) return;
    kwScaleSolid(copy, f[0], f[1], f[2]);
    if (remove) empty_solid(s);
    result = cons(index, result);
  });
  return result;
}

namespace {
// Translation and scale: up to three numbers over their defaults, then targets.
Cell *transform_by_run(Cell *a, double fallback, void (*make)(Matrix *, double, double, double)) {
  if (has_circular_argument(a)) return nil_cell;
  double v[3] = {fallback, fallback, fallback};
  int end = number_run(a, 0, v, 3);
  Matrix m;
  make(&m, v[0], v[1], v[2]);
  return transform_targets(nth(a, end), &m);
}
}  // namespace

Cell *knTranslateProc(Cell *a) { return transform_by_run(a, 0, kwTranslationMatrix); }

// A factor 0 counts as 1 (kwScaleMatrix).
Cell *knScaleProc(Cell *a) { return transform_by_run(a, 1, kwScaleMatrix); }

Cell *knRotateProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Matrix m;
  if (is_pair(nth(a, 0))) {
    Vector p1, p2;
    double angle[1] = {0};
    int end = number_run(a, 2, angle, 1);
    if (read_full_point(nth(a, 0), &p1) && read_full_point(nth(a, 1), &p2))
      kwAxisRotationMatrix(&m, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, degrees(angle[0]));
    else
      kwIdentityMatrix(&m);
    return transform_targets(nth(a, end), &m);
  }
  double v[3] = {0, 0, 0};
  int end = number_run(a, 0, v, 3);
  kwRotationMatrix(&m, degrees(v[0]), degrees(v[1]), degrees(v[2]));
  return transform_targets(nth(a, end), &m);
}

Cell *knDuplicateLinearProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  double v[3] = {1, 1, 1};
  int end = number_run(a, 0, v, 3);
  Cell *indexes = nth(a, end);
  if (!is_pair(indexes)) return nil_cell;
  long long count = truncate_count(v[0]);
  if (count > kMaxArrayCopies + 1) count = kMaxArrayCopies + 1;
  int axis = static_cast<int>(truncate_count(v[1]));
  Cell *result = nil_cell;
  for (Cell *rest = indexes; is_pair(rest); rest = cdr(rest)) {
    if (!is_number(car(rest))) continue;
    result = cons(car(rest), result);
    Solid *s = solid_at(car(rest)->number);
    if (!s) continue;
    for (long long i = 1; i < count; i++) {
      Solid *copy = nullptr;
      Cell *index = append_copy(s, &copy);
      if (!index) break;
      double d = static_cast<double>(i) * v[2];
      kwTranslateSolid(copy, axis == 2 || axis == 3 ? 0 : d, axis == 2 ? d : 0, axis == 3 ? d : 0);
      result = cons(index, result);
    }
  }
  return result;
}

Cell *knDuplicateRadialProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  double v[5] = {1, 1, 10, 1, 0};
  int end = number_run(a, 0, v, 5);
  if (end < 5) v[4] = v[3];  // radius b defaults to radius a
  Cell *indexes = nth(a, end);
  if (!is_pair(indexes)) return nil_cell;
  long long count = truncate_count(v[0]);
  if (count > kMaxArrayCopies + 1) count = kMaxArrayCopies + 1;
  int axis = static_cast<int>(truncate_count(v[1]));
  if (axis != 2 && axis != 3) axis = 1;
  double step = degrees(v[2]), ra = v[3], rb = v[4];
  if (!(ra >= 1e-10) || !(rb >= 1e-10)) ra = rb = 0;
  Vector away = axis == 1 ? Vector{0, ra, 0, 1} : Vector{ra, 0, 0, 1};
  Cell *result = nil_cell;
  for (Cell *rest = indexes; is_pair(rest); rest = cdr(rest)) {
    if (!is_number(car(rest))) continue;
    Solid *s = solid_at(car(rest)->number);
    result = cons(car(rest), result);
    if (!s) continue;
    kwTranslateSolid(s, away.x, away.y, away.z);
    for (long long i = 1; i < count; i++) {
      Solid *copy = nullptr;
      Cell *index = append_copy(s, &copy);
      if (!index) break;
      kwTranslateSolid(copy, -away.x, -away.y, -away.z);
      double t = static_cast<double>(i) * step, angle = t, u = ra * std::cos(t), w = std::sin(t);
      if (ra != 0 && rb != 0) {
        Vector direction{rb * std::cos(t), ra * std::sin(t), 0, 1};
        angle = kwDirectionAngle(&direction, 1);
      }
      if (axis == 2) {
        kwRotateSolid(copy, 0, angle, 0);
        kwTranslateSolid(copy, u, 0, -rb * w);
      } else if (axis == 3) {
        kwRotateSolid(copy, 0, 0, angle);
        kwTranslateSolid(copy, u, rb * w, 0);
      } else {
        kwRotateSolid(copy, angle, 0, 0);
        kwTranslateSolid(copy, 0, u, rb * w);
      }
      result = cons(index, result);
    }
  }
  return result;
}

Cell *knCentroidProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  Cell *result = nil_cell;
  for_each_solid(nth(a, 0), [&](Solid *s) {
    Vector c;
    kwSolidCentroid(&c, s);
    result = cons(make_number(c.x), cons(make_number(c.y), cons(make_number(c.z), result)));
  });
  return result;
}

Cell *knVolumeProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  double sum = 0;
  for_each_solid(nth(a, 0), [&](Solid *s) { sum += kwSolidVolume(s); });
  return make_number(sum);
}

Cell *knAreaProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  double sum = 0;
  for_each_solid(nth(a, 0), [&](Solid *s) { sum += kwSolidArea(s); });
  return make_number(sum);
}

Cell *knDistanceProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  double length = 0;
  Vector previous, p;
  bool first = true;
  for (Cell *rest = nth(a, 0); is_pair(rest); rest = cdr(rest)) {
    if (!is_pair(car(rest))) continue;
    if (!read_full_point(car(rest), &p)) break;
    if (!first) length += kwDistance(&previous, &p);
    previous = p;
    first = false;
  }
  return make_number(length);
}

Cell *knPaintProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  double v[2] = {1, 0};
  int end = number_run(a, 0, v, 2);
  long long colour = truncate_count(v[0]);
  if (colour < 1 || colour > 249) colour = 1;
  double percentage = v[1];
  if (!(percentage >= 0 && percentage <= 100)) percentage = 100;
  unsigned char red = 0, green = 0, blue = 0;
  vlPaletteColour(static_cast<int>(colour), &red, &green, &blue);
  Cell *indexes = nth(a, end);
  for_each_solid(indexes, [&](Solid *s) {
    s->colour[0] = red / 256.0;
    s->colour[1] = green / 256.0;
    s->colour[2] = blue / 256.0;
    s->colour[3] = percentage / 100;
  });
  return indexes;
}

Cell *knTagProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  int position = 0;
  long long tag = 0;
  if (is_number(nth(a, position))) {
    tag = truncate_count(std::fabs(nth(a, position++)->number));
    if (tag >= 67) tag = 0;
  }
  char text[256] = "";
  if (nth(a, position)->tag == kString) kvWideToUtf8(text, sizeof text, nth(a, position++)->string);
  Cell *indexes = nth(a, position);
  for_each_solid(indexes, [&](Solid *s) {
    s->tag = static_cast<int32_t>(tag);
    std::memcpy(s->tagText, text, sizeof text);
  });
  return indexes;
}

Cell *knMaterialProc(Cell *a) {
  if (has_circular_argument(a)) return nil_cell;
  double v[1] = {0};
  int end = number_run(a, 0, v, 1);
  long long texture = truncate_count(v[0]);
  if (texture < 0 || texture > 7) texture = 0;
  Cell *indexes = nth(a, end);
  for_each_solid(indexes, [&](Solid *s) { s->texture = static_cast<int32_t>(texture); });
  return indexes;
}
