// Plan renderers of the linear members and their openings: wall faces, layer
// lines, end caps and joint steps; beam outlines with their dashed axis; door
// leaves with their swings and window sills with their frame and glass lines.
#include <GL/gl.h>

#include <cmath>

#include "geometry/list.h"
#include "geometry/matrix.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/layer.h"
#include "model/opening.h"
#include "model/wall.h"
#include "views/floor_canvas.h"
#include "views/plan_scene.h"

// Draws walls, beams and openings in plan as OpenGL lines, from corner points already stored on
// the members. A wall draws its faces, layer lines and ends, then its openings, which blank out
// their part of the wall in the background colour before drawing their own lines. Small vector
// helpers build the points. The segment helper only sends vertex pairs, so it and the helpers that
// call it must run between glBegin(GL_LINES) and glEnd.
static void vertex(const Vector &v) { glVertex3f((float)v.x, (float)v.y, (float)v.z); }

static void segment(const Vector &a, const Vector &b) {
  vertex(a);
  vertex(b);
}

static double thickness(const Composite *c) { return c ? vlCompositeThickness(c) : 0; }

static Vector lerp(const Vector &a, const Vector &b, double t) {
  return Vector{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 1};
}

static Vector plus(const Vector &a, const Vector &b) { return Vector{a.x + b.x, a.y + b.y, a.z + b.z, 1}; }
static Vector minus(const Vector &a, const Vector &b) { return Vector{a.x - b.x, a.y - b.y, a.z - b.z, 1}; }
static Vector times(const Vector &a, double s) { return Vector{a.x * s, a.y * s, a.z * s, 1}; }
static double length(const Vector &a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The point at `distance` from a towards b (a itself when they coincide).
static Vector towards(const Vector &a, const Vector &b, double distance) {
  Vector d = minus(b, a);
  double l = length(d);
  return l > 0 ? plus(a, times(d, distance / l)) : a;
}

// End caps and the joint step of a wall or a beam, as segments of a GL_LINES batch.
static void capsAndStep(const JunctionMember *m) {
  const Vector *c = m->corners;
  // Corners 0 and 3 lie at the start, 1 and 2 at the end. An end gets a cap when it has no
  // junction or its mitre is above 0.
  if (!m->startJunction || m->startMitre > 0) segment(c[0], c[3]);
  if (!m->endJunction || m->endMitre > 0) segment(c[1], c[2]);
  const Junction *j = m->endJunction;
  if (!j || !j->members || j->members->count != 2) return;
  const JunctionMember *first = static_cast<const JunctionMember *>(mmNthItem(j->members, 0));
  const JunctionMember *other =
      first == m ? static_cast<const JunctionMember *>(mmNthItem(j->members, 1)) : first;
  // Only a member whose end meets the other's start goes on, so the other does not repeat the step
  // from its own start.
  if (!other || other == m || other->startJunction != j) return;
  // Vector a runs back from the joint and b runs onward, so members in one straight line give an
  // angle of pi.
  Vector a = minus(m->start, m->end), b = minus(other->end, other->start);
  double la = length(a), lb = length(b);
  if (la == 0 || lb == 0) return;
  double cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
  // Rounding can push the cosine just past -1 or 1, where acos would yield NaN.
  double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
  if (!(angle > M_PI - 1e-10)) return;
  if (thickness(m->composite) == thickness(other->composite)) return;
  segment(m->corners[2], other->corners[3]);
  segment(m->corners[1], other->corners[0]);
}

void kvFloorCanvas::DrawBeam(const Beam *beam) {
  if (!kvPlanVisible(beam)) return;
  kvPlanElementColour(beam, beam->floor, beam->task, -1);
  const Vector *c = beam->corners;
  glBegin(GL_LINES);
  segment(c[0], c[1]);
  segment(c[2], c[3]);
  capsAndStep(beam);
  glEnd();
  // Stippling cannot be switched inside a glBegin batch, so the axis gets its own. Factor 3 with
  // alternating bits makes dashes and gaps of 3 pixels.
  glLineStipple(3, 0xAAAA);
  glEnable(GL_LINE_STIPPLE);
  glBegin(GL_LINES);
  segment(beam->start, beam->end);
  glEnd();
  glDisable(GL_LINE_STIPPLE);
}

void kvFloorCanvas::DrawWall(const Wall *wall) {
  if (!kvPlanVisible(wall)) return;
  kvPlanElementColour(wall, wall->floor, wall->task, -1);
  const Vector *c = wall->corners;
  // Selection widens only the face from corner 0 to corner 1. Line width cannot change inside a
  // batch either, hence the separate one.
  if (wall->selected) glLineWidth(2);
  glBegin(GL_LINES);
  segment(c[0], c[1]);
  glEnd();
  glLineWidth(1);

  glBegin(GL_LINES);
  segment(c[2], c[3]);
  const double total = thickness(wall->composite);
  const List *layers = wall->composite ? wall->composite->layers : nullptr;
  if (layers && total > 0) {
    double sum = 0;
    // Stops before the last layer, whose far boundary is the face already drawn. Layers of 0.1,
    // 0.2 and 0.1 give t = 0.25 and 0.75, counted from the face of corners 0 and 1.
    for (ListNode *n = layers->first; n && n->next; n = n->next) {
      const Layer *layer = static_cast<const Layer *>(n->item);
      if (!layer) continue;
      sum += layer->thickness;
      double t = sum / total;
      segment(lerp(c[0], c[3], t), lerp(c[1], c[2], t));
    }
  }
  capsAndStep(wall);
  glEnd();

  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  for (ListNode *n = wall->openings ? wall->openings->first : nullptr; n; n = n->next)
    if (n->item) DrawOpening(static_cast<const Opening *>(n->item));
}

// The point p turned about `pivot` by `degrees` about the z axis.
static Vector turn(const Vector &p, const Vector &pivot, double degrees) {
  Matrix m;
  kwRotationMatrix(&m, 0, 0, degrees * M_PI / 180);
  Vector v = minus(p, pivot);
  v.w = 1;
  kwTransformVector(&v, &m);
  return Vector{v.x + pivot.x, v.y + pivot.y, v.z + pivot.z, 1};
}

// Swing arc about `pivot` from the leaf's end x, 12 spans; `sign` -1 for the
// arc about G1, +1 for the one about G2.
static void swingArc(const Vector &pivot, const Vector &x, double degrees, int sign) {
  const double r = std::hypot(x.x - pivot.x, x.y - pivot.y);
  const double a0 = std::atan2(x.y - pivot.y, x.x - pivot.x);
  const double step = degrees * M_PI / 180 / 12;
  Vector previous = x;
  for (int i = 0; i <= 12; i++) {
    double theta = a0 + sign * i * step;
    Vector p{pivot.x + r * std::cos(theta), pivot.y + r * std::sin(theta), 0, 1};
    segment(previous, p);
    previous = p;
  }
}

void kvFloorCanvas::DrawOpening(const Opening *opening) {
  const Wall *w = opening->wall;
  if (!w || !kvPlanVisible(opening)) return;
  const Vector s = w->start, d = minus(w->end, w->start);
  const double l = length(d);
  if (!(l > 0) || !std::isfinite(l)) return;  // a zero-length wall has no direction to place it along
  const double tf = thickness(opening->frameComposite), tg = thickness(opening->glazingComposite);
  // The opening's start and end are distances along the wall: on a wall from (0, 0) to (4, 0), 1
  // and 2 give p1 = (1, 0) and p2 = (2, 0).
  const Vector p1 = plus(s, times(d, opening->start / l)), p2 = plus(s, times(d, opening->end / l));
  const Vector unit = times(d, 1 / l);
  auto foot = [&](const Vector &p) {  // foot on the line through corner 3 along d
    Vector q = minus(p, w->corners[3]);
    double t = q.x * unit.x + q.y * unit.y + q.z * unit.z;
    return plus(w->corners[3], times(unit, t));
  };
  const Vector q1 = foot(p1), q2 = foot(p2);
  const Vector r1 = towards(q1, p1, tf), r2 = towards(q2, p2, tf);
  // A negative distance steps away from the other point, so u1 and u2 lie 0.1 outside the opening,
  // at x = 0.9 and 2.1 in that example.
  const Vector u1 = towards(p1, p2, -0.1), u2 = towards(p2, p1, -0.1);
  Vector n = minus(p1, q1);
  double nl = length(n);
  n = nl > 0 ? times(n, 0.1 / nl) : Vector{0, 0, 0, 1};
  const Vector v1 = plus(u1, n), v2 = plus(u2, n);
  const Vector g1 = towards(q1, q2, 0.1), g2 = towards(q2, q1, 0.1);
  const Vector f1 = towards(r1, r2, 0.1), f2 = towards(r2, r1, 0.1);
  const Vector m1 = lerp(f1, g1, 0.5), m2 = lerp(f2, g2, 0.5);
  // The free end of the closed leaf: hinge 1 pivots at g2 and reaches g1, hinge 0 the reverse, and
  // with hinge 2 two half leaves meet in the middle.
  const Vector h = opening->hinge == 1 ? g1 : opening->hinge == 0 ? g2 : lerp(g1, g2, 0.5);
  // The leaf about g1 turns by +angle and its arc is drawn with sign -1, the one about g2 the
  // opposite; turn and arc sign must be changed together.
  const Vector k = turn(h, g1, opening->angle), j = turn(h, g2, -opening->angle);

  glColor3dv(vlDefaultBackgroundColour);
  glBegin(GL_QUADS);
  // Two quads, each listed round its outline: the gap in the wall, then the sill strip outside it.
  for (const Vector *v : {&p1, &p2, &q2, &q1, &u1, &v1, &v2, &u2}) vertex(*v);
  glEnd();

  kvPlanElementColour(opening, w->floor, opening->task, -1);
  glBegin(GL_LINES);
  segment(p2, q2);
  segment(p1, q1);
  segment(p1, u1);
  segment(p2, u2);
  if (tf > 1e-10) {
    segment(q2, g2), segment(g2, f2), segment(f2, r2);
    segment(q1, g1), segment(g1, f1), segment(f1, r1);
  }
  // An apron of 0 or less gives a door with leaf and swing, above 0 a window with sill and glass
  // line. Without glazing thickness neither leaf nor glass line is drawn.
  if (opening->apron <= 0) {
    if (tg > 1e-10) {
      if (opening->hinge == 1 || opening->hinge == 2) {
        if (opening->hinge == 2) {
          segment(g1, k);
          swingArc(g1, k, opening->angle, -1);
        }
        segment(g2, j);
        swingArc(g2, j, opening->angle, 1);
      } else if (opening->hinge == 0) {
        segment(g1, k);
        swingArc(g1, k, opening->angle, -1);
      }
    }
  } else {
    segment(q2, q1);
    segment(u1, v1), segment(v1, v2), segment(v2, u2);
    if (tf > 1e-10) segment(f1, f2);
    if (tg > 1e-10) segment(m1, m2);
  }
  glEnd();
}
