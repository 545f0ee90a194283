// The rotation and symmetry tools (see editing/rotation.h). Points are row
// vectors: p' = p x M, so T(-c) x Rz(a) x T(c) turns about c.
#include "editing/rotation.h"

#include "app/bridge.h"
#include "editing/action.h"
#include "editing/displacement.h"
#include "editing/element_points.h"
#include "editing/tool_support.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/light.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "model/text.h"
#include "model/transaction.h"
#include "model/wall.h"

namespace {

// The kinds each tool takes from the selection.
constexpr int32_t rotatedKinds = 0x87a6e;
// mirrorCopy has a case for every kind listed here. A kind added to this mask without a case there
// would be copied and linked but would stay lying on its source. Openings are left out because the
// wall case places them together with their wall.
constexpr int32_t mirroredKinds = vlTypeBeam | vlTypeCamera | vlTypeColumn | vlTypeDimension | vlTypeElevation |
                                  vlTypeLight | vlTypePath | vlTypeSign | vlTypeSlab | vlTypeText | vlTypeWall;

Vector transformed(const Vector &p, const Matrix *m) {
  Vector v = p;
  kwTransformVector(&v, m);
  return v;
}

// T(-centre) x Rz(angle) x T(centre): a turn about the vertical through centre.
void turnAbout(Matrix *out, const Vector &centre, double angle) {
  Matrix to, turn, back, half;
  kwTranslationMatrix(&to, -centre.x, -centre.y, -centre.z);
  kwRotationMatrix(&turn, 0, 0, angle);
  kwTranslationMatrix(&back, centre.x, centre.y, centre.z);
  // The left factor acts first on a row vector, so the order of the two products matters. With
  // centre (2, 0) and a half turn, the point (3, 0) goes to (1, 0), then to (-1, 0), and ends at
  // (1, 0).
  kwMultiplyMatrices(&half, &to, &turn);
  kwMultiplyMatrices(out, &half, &back);
}

// T(-centre) x Rz(-2 theta) x Scale(1, -1, 1) x T(centre): the mirror in the
// vertical plane through centre along the azimuth theta.
void mirrorAbout(Matrix *out, const Vector &centre, double theta) {
  Matrix to, turn, flip, back, a, b;
  kwTranslationMatrix(&to, -centre.x, -centre.y, -centre.z);
  kwRotationMatrix(&turn, 0, 0, -2 * theta);
  kwScaleMatrix(&flip, 1, -1, 1);
  kwTranslationMatrix(&back, centre.x, centre.y, centre.z);
  // A point at azimuth alpha from the centre is turned to alpha - 2 theta, and the flip negates
  // that to 2 theta - alpha, its mirror image. With theta 45 degrees, a point at 10 goes to -80
  // and then to 80.
  kwMultiplyMatrices(&a, &to, &turn);
  kwMultiplyMatrices(&b, &a, &flip);
  kwMultiplyMatrices(out, &b, &back);
}

// State kept from the press to the release. The transaction belongs to the tool until the release
// pushes or frees it. The angle is the pointer direction up to which the elements have been turned
// so far.
struct Rotation {
  Transaction *transaction = nullptr;
  double angle = 0;
} rotation;

// Unlike the rotation's, this transaction is already committed when it is stored, so the tool
// drops the pointer without freeing it. The sources list is the tool's own and has to be freed.
struct Symmetry {
  Transaction *transaction = nullptr;
  List *sources = nullptr;
} symmetry;

// Each point of the copy's polyline from the source's, in reverse order, so
// that a mirrored outline keeps its turning sense.
void mirrorPolylineReversed(Polyline *copy, const Polyline *source, const Matrix *s) {
  if (!copy || !source || copy->coordinates->count != source->coordinates->count) return;
  // A mirror turns a counter-clockwise outline A B C D into a clockwise one. Writing D' C' B' A'
  // into the copy's nodes makes it counter-clockwise again.
  ListNode *from = source->coordinates->last;
  for (ListNode *to = copy->coordinates->first; to && from; to = to->next, from = from->previous)
    static_cast<Coordinate *>(to->item)->position =
        transformed(static_cast<Coordinate *>(from->item)->position, s);
}

// Rebuilds the copy as the mirror of its source by s.
void mirrorCopy(void *copy, void *source, const Matrix *s) {
  // The copy is computed from its untouched source, not from its own last place, so repeated drags
  // don't add up and no rounding error gathers. Copy and source must be of the same kind, as both
  // are cast by the type of the copy.
  switch (vlObjectType(vlHeader(copy))) {
    case vlTypeBeam: {
      Beam *c = static_cast<Beam *>(copy);
      const Beam *src = static_cast<Beam *>(source);
      Vector a = transformed(src->start, s), b = transformed(src->end, s);
      // The beam leaves its joints while it still has its old ends, and is connected again only
      // when the new ones are in place. Start and end keep their roles here, unlike those of a
      // wall.
      vlDisconnectBeam(c);
      vlPlaceBeam(c, &a, &b);
      vlConnectBeam(c);
      break;
    }
    case vlTypeCamera: {
      const Camera *src = static_cast<Camera *>(source);
      Vector v = transformed(src->viewer, s), t = transformed(src->target, s);
      vlPlaceCamera(static_cast<Camera *>(copy), &v, &t);
      break;
    }
    case vlTypeColumn:
      static_cast<Column *>(copy)->position = transformed(static_cast<Column *>(source)->position, s);
      break;
    case vlTypeDimension: {
      Dimension *c = static_cast<Dimension *>(copy);
      const Dimension *src = static_cast<Dimension *>(source);
      // The ends change places because a mirror swaps left and right. A line run from (0, 0) to
      // (4, 0) has +y on its left; mirrored in the x axis and run from (4, 0) to (0, 0), it has -y
      // there. An offset counted to one side of the run can therefore be kept unchanged.
      Vector a = transformed(src->end, s), b = transformed(src->start, s);
      vlPlaceDimension(c, &a, &b, c->offset);
      break;
    }
    case vlTypeElevation: {
      Elevation *c = static_cast<Elevation *>(copy);
      const Elevation *src = static_cast<Elevation *>(source);
      // Swapped as for a dimension, so that what lay to the left of the source line lies,
      // mirrored, to the left of the copy.
      c->start = transformed(src->end, s);
      c->end = transformed(src->start, s);
      break;
    }
    case vlTypeLight:
      static_cast<Light *>(copy)->position = transformed(static_cast<Light *>(source)->position, s);
      break;
    case vlTypeSign: static_cast<Sign *>(copy)->position = transformed(static_cast<Sign *>(source)->position, s); break;
    case vlTypeText: static_cast<Text *>(copy)->position = transformed(static_cast<Text *>(source)->position, s); break;
    case vlTypePath: {
      Polyline *c = static_cast<Path *>(copy)->polyline;
      const Polyline *src = static_cast<Path *>(source)->polyline;
      if (!c || !src) break;
      // The points keep their order here; the reversal is applied to the outlines of slabs.
      ListNode *from = src->coordinates->first;
      for (ListNode *to = c->coordinates->first; to && from; to = to->next, from = from->next)
        static_cast<Coordinate *>(to->item)->position =
            transformed(static_cast<Coordinate *>(from->item)->position, s);
      break;
    }
    case vlTypeSlab: {
      Region *c = static_cast<Slab *>(copy)->region, *src = static_cast<Slab *>(source)->region;
      if (!c || !src) break;
      // Outlines are paired by their position in the two lists, and an outline whose point count
      // differs from its partner's is left as it is.
      ListNode *from = src->polylines->first;
      for (ListNode *to = c->polylines->first; to && from; to = to->next, from = from->next)
        mirrorPolylineReversed(static_cast<Polyline *>(to->item), static_cast<Polyline *>(from->item), s);
      break;
    }
    case vlTypeWall: {
      Wall *c = static_cast<Wall *>(copy);
      const Wall *src = static_cast<Wall *>(source);
      Vector a = transformed(src->end, s), b = transformed(src->start, s);
      // Detach, place and join have to run in this order, so that the wall lets go of its
      // neighbours at the old ends before it looks for new ones.
      vlDetachWall(c);
      vlPlaceWall(c, &a, &b);
      vlJoinWall(c);
      // The copy runs from the mirror of the source's end: an opening keeps
      // its place on the mirrored wall when its distances are counted from
      // that end.
      const double length = kwDistance(&src->start, &src->end);
      ListNode *from = src->openings->first;
      for (ListNode *to = c->openings->first; to && from; to = to->next, from = from->next) {
        Opening *o = static_cast<Opening *>(to->item);
        const Opening *so = static_cast<Opening *>(from->item);
        // On a wall of length 10, an opening from 2 to 3 comes to lie from 7 to 8 on the copy. The
        // source's end gives the copy's start, which keeps start below end. Reading from the
        // source makes a second drag give the same 7 to 8 instead of turning it back.
        o->start = length - so->end;
        o->end = length - so->start;
      }
      break;
    }
    default: break;
  }
}

}  // namespace

void vlTransformElement(void *element, const Matrix *m) {
  vlMapElementPoints(element, [m](const Vector &p) { return transformed(p, m); });
}

int vlTurnInProgress() { return rotation.transaction || symmetry.transaction ? 1 : 0; }

void vlPerformRotation(Transaction *t) {
  // The index relies on the order in which the release appends the matrices: 0 applies, 1
  // reverses. The done flag must already hold the wanted state when this runs.
  const Matrix *m = static_cast<Matrix *>(mmNthItem(t->values, t->done ? 0 : 1));
  if (m) vlEachItem<ObjectHeader>(t->objects, [&](ObjectHeader *e) { vlTransformElement(e, m); });
  kvShowStatus(t->done ? 81 : 82, "");
  kvRefreshViews(0x24307, 6);
}

int vlRotateTool() {
  Document *doc = vlVelor;
  Rotation &s = rotation;
  switch (doc->phase) {
    case vlPhaseHover: kvShowStatus(79, ""); break;
    case vlPhasePress: {
      if (doc->viewKind != 1) break;
      // A transaction is still here only if an earlier press got no release; it is freed before
      // its pointer is overwritten.
      if (s.transaction) vlFreeTransaction(s.transaction);
      s.angle = 0;
      s.transaction = vlNewTransaction();
      if (!s.transaction) break;
      s.transaction->type = 47;
      vlCollectSelectedOfTypes(s.transaction->objects, rotatedKinds);
      // This has to come before the first drag, while the elements still stand where their present
      // solids were made. The release uses what is prepared here when it refreshes.
      vlPrepareElementEdit(s.transaction->objects);
      kvShowStatus(s.transaction->objects->count ? 80 : 64, "");
      break;
    }
    case vlPhaseDrag: {
      Transaction *t = s.transaction;
      if (!t || !t->objects->count) break;
      Vector towards;
      kwSubtractVectors(&towards, &doc->pointer, &doc->startPoint);
      const double a = kwDirectionAngle(&towards, 1);
      // The elements already stand turned by s.angle, so a drag adds just the difference. Pointer
      // directions of 0.2 and then 0.5 turn them by 0.2 and then 0.3. As the press sets the angle
      // to 0, the first drag turns by the whole direction.
      const double delta = a - s.angle;
      s.angle = a;
      Matrix m;
      turnAbout(&m, doc->startPoint, delta);
      vlEachItem<ObjectHeader>(t->objects, [&](ObjectHeader *e) { vlTransformElement(e, &m); });
      kvShowPointerInfo(&doc->drag);
      break;
    }
    case vlPhaseRelease: {
      ForgetPreparedEdit forget;
      Transaction *t = s.transaction;
      // The shared state is cleared ahead of all the exits below, so vlTurnInProgress reports 0
      // again whichever of them is taken.
      s.transaction = nullptr;
      const double angle = s.angle;
      s.angle = 0;
      // The angle is 0 when there was no drag, or when the last one brought the elements back to
      // where they began; either way there is nothing to undo.
      if (!t || !t->objects->count || angle == 0) {
        if (t) vlFreeTransaction(t);
        kvShowStatus(64, "");
        break;
      }
      Matrix *apply = kwNewMatrix(), *reverse = kwNewMatrix();
      // The tests stop at the first failure, so apply is in the list only if all three pass. In
      // this branch neither matrix belongs to the transaction and both are freed by hand.
      if (!apply || !reverse || !mmAppendItem(t->values, apply)) {
        // The turn stays as dragged; it cannot be recorded.
        kwFreeMatrix(apply);
        kwFreeMatrix(reverse);
        vlFreeTransaction(t);
        break;
      }
      // apply is in t->values from here on, so just reverse is freed separately.
      if (!mmAppendItem(t->values, reverse)) {
        kwFreeMatrix(reverse);
        vlFreeTransaction(t);
        break;
      }
      // The list holds the pointers, so the matrices can be filled after they were appended. One
      // matrix stands for the whole drag because all its partial turns had the same centre and
      // their angles add up to this one.
      turnAbout(apply, doc->startPoint, angle);
      turnAbout(reverse, doc->startPoint, -angle);
      // The drags have already turned the elements, so the transaction enters the history as done.
      t->done = 1;
      if (!vlPushTransaction(t)) break;
      if (!doc->connected) {
        vlRefreshElementEdit(t->objects, 0x24307, 6);
        kvShowStatus(81, "");
      }
      break;
    }
    default: break;
  }
  return 0;
}

void vlPerformSymmetry(Transaction *t) {
  // If the copies can't be linked or unlinked, neither the browser nor the views are refreshed.
  if (!vlLinkCopies(t)) return;
  vlEachItem<ObjectHeader>(t->objects, [](ObjectHeader *e) {
    if (vlObjectType(e) == vlTypeCamera) kvUpdateBrowser(vlTypeCamera, 1);
    if (vlObjectType(e) == vlTypeElevation) kvUpdateBrowser(vlTypeElevation, 1);
  });
  kvShowStatus(t->done ? 95 : 96, "");
  kvRefreshViews(0x317, 2);
}

int vlSymmetryTool() {
  Document *doc = vlVelor;
  Symmetry &s = symmetry;
  switch (doc->phase) {
    case vlPhaseHover: kvShowStatus(93, ""); break;
    case vlPhasePress: {
      if (s.sources) mmFreeList(s.sources);
      s.sources = nullptr;
      s.transaction = nullptr;
      // While connected no copies are made, and the null transaction makes the drag and the
      // release do nothing.
      if (doc->connected) {
        kvShowStatus(94, "");
        break;
      }
      List *sources = mmNewList(mmCompareAddresses, nullptr);
      if (!sources) break;
      vlCollectSelectedOfTypes(sources, mirroredKinds);
      // Copies and sources correspond one to one.
      Transaction *t = vlCommitCopies(sources, 49);
      if (!t) {
        mmFreeList(sources);
        break;
      }
      s.transaction = t;
      s.sources = sources;
      // The release makes again the solids of the copies and of what they
      // were joined to here, on their sources, and are joined to there.
      vlPrepareElementEdit(t->objects);
      kvShowStatus(94, "");
      break;
    }
    case vlPhaseDrag: {
      Transaction *t = s.transaction;
      if (!t || !t->objects->count || !s.sources) break;
      Vector towards;
      kwSubtractVectors(&towards, &doc->pointer, &doc->startPoint);
      Matrix m;
      mirrorAbout(&m, doc->startPoint, kwDirectionAngle(&towards, 1));
      ListNode *source = s.sources->first;
      // Copies and sources are matched by position alone, so neither list may be reordered between
      // press and release.
      for (ListNode *copy = t->objects->first; copy && source; copy = copy->next, source = source->next)
        mirrorCopy(copy->item, source->item, &m);
      kvShowPointerInfo(&doc->drag);
      break;
    }
    case vlPhaseRelease: {
      ForgetPreparedEdit forget;
      Transaction *t = s.transaction;
      s.transaction = nullptr;
      if (s.sources) mmFreeList(s.sources);
      s.sources = nullptr;
      // Nothing is recorded here, as the copies were committed at the press. Without a drag they
      // stay lying on their sources.
      if (!t || !t->objects->count) break;
      if (!doc->connected) {
        vlRefreshElementEdit(t->objects, 0x317, 2);
        kvShowStatus(95, "");
      }
      break;
    }
    default: break;
  }
  return 0;
}
