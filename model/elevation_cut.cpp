// The cut at the elevation: every solid of Document.solids sectioned by the
// plane of the current elevation, the whole meshes kept aside so that the
// next cut starts from them (those of cached building solids in the cache,
// those of script and imported solids in the table of this file).
#include "model/elevation_cut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
#include "model/solid_generation_internal.h"

using namespace solid_generation;

namespace {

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

// ---- The cut ---------------------------------------------------------------------------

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

}  // namespace

namespace solid_generation {

bool regenerable(const Solid *s) { return s->elementId != 0 && s->elementId != -1; }

}  // namespace solid_generation

namespace {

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
  // A solid is cut only at a matrix recorded here: none recorded (a cache
  // new since the model was opened), none is cut and the walk is spared.
  if (solidCache.cutMatrices.empty()) return;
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

namespace solid_generation {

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

}  // namespace solid_generation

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

}  // namespace

namespace solid_generation {

// Cuts the solid of one node of Document.solids.
void cutNode(ListNode *n, const Matrix &m, const Matrix &mi) {
  NodeCut cut;
  cut.node = n;
  makeCut(cut, m, mi);
  applyCut(cut, m);
}

}  // namespace solid_generation

namespace {

// Where a solid whose points lie in `box` is against the plane y = e of the
// elevation matrix m: -1 wholly before it (y < e for every point), 1 wholly
// at or beyond it (y >= e), 0 not told by the box. The corners' y bound the
// points' y; each is worked out with a rounding far below the margin, so a
// box told apart here is the one the points' own walk tells apart.
int sideOfBox(const Bounds &box, const Matrix &m, double e) {
  for (const Vector *v : {&box.minimum, &box.maximum})
    if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) return 0;
  double lo = 1.7976931348623157e+308, hi = -1.7976931348623157e+308, size = 0;
  for (int corner = 0; corner < 8; corner++) {
    Vector p{corner & 1 ? box.maximum.x : box.minimum.x, corner & 2 ? box.maximum.y : box.minimum.y,
             corner & 4 ? box.maximum.z : box.minimum.z, 1};
    size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    kwTransformVector(&p, &m);
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  double scale = 0;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) scale = std::max(scale, std::fabs(m.m[i][j]));
  const double margin = 1e-9 * (1 + size) * (1 + scale);
  if (!(margin < 1e300)) return 0;  // not finite: the points tell
  if (hi < e - margin) return -1;
  if (lo >= e + margin) return 1;
  return 0;
}

// Cuts the solid of one node of Document.solids into `cut.result`.
void makeCut(NodeCut &cut, const Matrix &m, const Matrix &mi) {
  const double e = kwEpsilon;
  Solid *s = static_cast<Solid *>(cut.node->item);
  if (!s || !s->coordinates || s->coordinates->count == 0) return;
  MadeSolid *made = regenerable(s) ? solidCache.find(s) : nullptr;
  if (made && made->cut) return;  // already cut at this matrix
  cut.made = made;
  // A solid of the cache whose box lies wholly beyond the plane stays as it
  // is, and its content is not hashed again to learn that: the cut neither
  // changes it nor records anything of it. Had something changed it since
  // its hash was taken, that hash still tells it at every later reading
  // (the next build's, the next cut's restore, vlWholeSolid).
  if (made && sideOfBox(s->bounds, m, e) > 0) return;
  // A solid whose hash is not taken yet was put in the list by this cut or
  // the splice just before it, with nothing run in between: it is the
  // entry's, and its hash is taken once, after the cut.
  if (made && made->hash != 0 && contentHash(s) != made->hash) {
    cut.foreign = true;
    made = nullptr;
  }
  // A solid the cache made has the box of its points (each builder's last
  // step computes it, and the hash holds it): where the box lies clear of
  // the plane, so do the points, and they need not be walked.
  if (made) {
    const int side = sideOfBox(s->bounds, m, e);
    if (side > 0) return;
    if (side < 0) {
      Solid *empty = kwNewSolid();
      if (!empty) return;
      copyFields(empty, s);
      cut.result = empty;
      return;
    }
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

const Solid *vlWholeSolid(const Solid *solid) {
  if (!solid) return nullptr;
  if (const MadeSolid *made = solidCache.find(solid))
    if (made->cut && made->made && (made->hash == 0 || made->hash == contentHash(solid))) return made->made;
  if (const Uncut *u = findUncut(solid)) return u->original;
  return solid;
}
