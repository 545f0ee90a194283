// Fuzz target of the solid booleans: the input is read as a sequence of
// steps, each a builder solid with a placement and an operation applied to
// the solid built so far. After every step all three operations are computed,
// every result must pass the solid checker, and the volumes must add up:
// vol(A u B) + vol(A n B) = vol(A) + vol(B) and vol(A - B) = vol(A) - vol(A n B).
// A failure prints what went wrong and aborts, which libFuzzer records as a
// finding (and the corpus replay in ctest as a failed test).
//
// An input that starts with the four bytes "kvch" is a chain instead: after
// a first builder solid, up to twenty steps, each taking as its second
// operand a new builder solid, the first solid turned by a hair, the result
// so far turned by a hair, or the last hair-turned operand turned once more
// (turns that add up), and keeping one of the three results as the next
// first operand. Hairs are 1e-9 .. 1e-6 radians about an axis read from the
// input, through the centre of the turned solid's bounds. Inputs without the
// prefix are read as before, so the saved corpus replays unchanged.
//
// An input that starts with the four bytes "kvfr" is placed far from the
// origin: two bytes give an offset of 1e3 .. 1e7 (site coordinates of a
// georeferenced model) and the rest is read as any other input (plain or
// chain), every solid it reads moved by that offset after its own placement.
// The volume checks then allow for the rounding at that distance (see
// RoundingSlack).
//
// With the environment variable KV_FUZZ_COMBINE set to 1 (read once, at the
// first input; 2 allows a fault already known, see CombineMode), every
// operation runs through kwCombineSolids directly instead of the public
// operations, and each result is held to the combined surface's own
// promise: every edge used exactly once in each direction, no triangle whose
// corners lie exactly on one line, with vertices matched by position no
// triangle with two corners at one place and every edge used as often each
// way (crossings that do not pair up or loops that do not close give no
// result, which fails), no negative volume, the
// two identities within a slack of the operands' size, and, where the second operand is the first turned by a
// hair, vol(A - B) - vol(B - A) = vol(A) - vol(B) to a slack of the
// differences' own size. The result kept becomes the next operand as it
// stands (no vertex merged, no triangle dropped).
//
// With KV_FUZZ_POSITIONS also set to 1 (and KV_FUZZ_COMBINE to 1), what
// KV_FUZZ_NOTES only counts fails as well: a triangle whose normal in doubles
// is zero, and a position held by several points that triangles use where
// the exact result is a manifold. No check here can see the exact result, so
// a position counts as such only in a union or an intersection of two solids
// that each hold one point per position, and only where touching would take
// a coincidence: the second operand is the first turned by a hair, or every
// solid the input has read so far was placed off the coarse grid, no two of
// them with a corner at one position and no operand one used before (coarse
// placements make shared faces and edges, and parts that really touch, on
// purpose; see PlacedApart). Near a point that the turn
// leaves in place, each solid's surface is a graph over one plane, and so
// are their lower and upper envelopes, the union's and the intersection's;
// a difference there can be slivers meeting at that one point (two ridges
// crossing on the axis), so differences are left out. Fine placements lie
// on a grid too (1/97 and 360/256 degrees), so an input can still place two
// different solids alike: a cone and a cylinder of one size placed alike
// share their base centre and their base's plane, and really touch
// there. The failure says which of the two reasons it rests on, and one
// resting on the placements wants a look at the solids before it counts as
// a fault.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <algorithm>
#include <unordered_map>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"
#include "tests/geometry/test_combined_support.h"

namespace {

// Reads bytes one at a time; zeros when the input runs out. `offset` moves
// every solid read (zero unless the input asks for a far placement).
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  double offset[3] = {0, 0, 0};
  bool coarseSeen = false;  // a solid was read with a placement on the coarse grid
  bool touching = false;    // two solids read have a corner at one position
  bool usedAgain = false;   // an operand is, corner for corner, one used before
  std::set<std::tuple<double, double, double>> corners = {};     // of every solid read so far
  std::vector<std::vector<std::tuple<double, double, double>>> operands = {};  // each operand's corners
  uint8_t next() { return at < size ? data[at++] : 0; }
  bool done() const { return at >= size; }
};

constexpr int kMaxSteps = 6;
constexpr int kMaxChainSteps = 20;
constexpr char kChainPrefix[4] = {'k', 'v', 'c', 'h'};
constexpr char kFarPrefix[4] = {'k', 'v', 'f', 'r'};

bool StartsWith(const uint8_t* data, size_t size, const char (&prefix)[4]) {
  return size >= sizeof prefix && std::memcmp(data, prefix, sizeof prefix) == 0;
}

// The far placement: the first byte gives the distance, 10^(3 + 4 b / 255),
// the second the direction, x at plus or minus the distance, y and z each at
// plus or minus the distance, 3/8 of it or on the axis.
void ReadFarOffset(Reader& in) {
  const double distance = std::pow(10.0, 3 + 4 * in.next() / 255.0);
  const uint8_t d = in.next();
  constexpr double kShare[4] = {1, -1, 0.375, 0};
  in.offset[0] = distance * kShare[d & 1];
  in.offset[1] = distance * kShare[(d >> 1) & 3];
  in.offset[2] = distance * kShare[(d >> 3) & 3];
}

// The positions of a solid's corners, sorted, -0 read as 0.
std::vector<std::tuple<double, double, double>> CornersOf(const Solid* s) {
  std::vector<std::tuple<double, double, double>> corners;
  for (ListNode* n = s->coordinates->first; n; n = n->next) {
    const Vector& p = static_cast<const Coordinate*>(n->item)->position;
    corners.emplace_back(p.x + 0.0, p.y + 0.0, p.z + 0.0);
  }
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  return corners;
}

// An operand about to be used: noted as used again where an operand before
// had all its corners at the same positions. Returns its corners.
std::vector<std::tuple<double, double, double>> NoteOperand(Reader& in, const Solid* s) {
  auto corners = CornersOf(s);
  in.usedAgain = in.usedAgain || std::find(in.operands.begin(), in.operands.end(), corners) != in.operands.end();
  in.operands.push_back(corners);
  return corners;
}

// A builder solid, its sizes and placement read from the input. Placements
// come on a coarse grid (steps of 1/8 and 15 degrees) when the first byte is
// even, so that shared faces, shared edges and nested solids are frequent;
// otherwise they are fine-grained.
Solid* ReadSolid(Reader& in) {
  const uint8_t shape = in.next();
  const bool coarse = (shape & 0x80) == 0;
  in.coarseSeen = in.coarseSeen || coarse;
  auto size = [&] { return 0.25 + in.next() / 128.0; };  // 0.25 .. 2.24
  // The sizes are read into locals first, in order: the order in which a
  // call's arguments are evaluated differs from compiler to compiler, and an
  // input must give the same solids in the fuzzer and in the replay.
  const int kind = shape % 6;
  const int count = kind <= 1 ? 3 : (kind == 3 || kind == 4 ? 2 : 1);
  double sizes[3] = {0, 0, 0};
  for (int k = 0; k < count; ++k) sizes[k] = size();
  Solid* s = nullptr;
  switch (kind) {
    case 0: s = kwNewBox(sizes[0], sizes[1], sizes[2], 0); break;
    case 1: s = kwNewPrism(sizes[0], sizes[1], sizes[2], 0.3); break;
    case 2: s = kwNewSphere(sizes[0] / 2, 8, 6); break;
    case 3: s = kwNewCylinder(sizes[0], sizes[1] / 2, 8); break;
    case 4: s = kwNewCone(sizes[0], sizes[1] / 2, 7); break;
    default: s = kwNewOctahedron(sizes[0] / 2); break;
  }
  double angle[3], move[3];
  for (double& a : angle) {
    uint8_t b = in.next();
    a = coarse ? (b % 24) * kwPi / 12 : b * 2 * kwPi / 256;
  }
  for (double& m : move) {
    uint8_t b = in.next();
    m = coarse ? (static_cast<int>(b % 17) - 8) / 8.0 : (b - 128) / 97.0;
  }
  if (coarse && (shape & 0x40)) angle[0] = angle[1] = angle[2] = 0;  // axis-aligned
  kwRotateSolid(s, angle[0], angle[1], angle[2]);
  kwTranslateSolid(s, move[0], move[1], move[2]);
  // Moved apart from the placement, so that a near input's solids are
  // exactly what they were before far placements existed.
  if (in.offset[0] != 0 || in.offset[1] != 0 || in.offset[2] != 0)
    kwTranslateSolid(s, in.offset[0], in.offset[1], in.offset[2]);
  const auto corners = NoteOperand(in, s);
  for (const auto& p : corners) in.touching = in.touching || in.corners.count(p) > 0;
  in.corners.insert(corners.begin(), corners.end());
  return s;
}

// Every solid read so far placed off the coarse grid, no two of them with a
// corner at one position, and no operand one used before. A solid read
// again, or a copy turned by a hair exactly as one before, is an operand
// applied again: what was made with it has faces cut from its surface,
// which lie on that surface only to the rounding, so a result with the
// solid once more can really touch itself there (an octahedron minus a
// cylinder, united with the same cylinder again, meets it along an edge
// from a corner they share, the two on either side of one plane through
// it). Two different solids with a corner at one place (a cone and a
// cylinder placed alike: base centre and base plane shared) touch
// there exactly.
bool PlacedApart(const Reader& in) { return !in.coarseSeen && !in.touching && !in.usedAgain; }

void Fail(const char* what, int step, const char* detail) {
  std::fprintf(stderr, "boolean fuzz: %s at step %d: %s\n", what, step, detail);
  std::abort();
}

void Check(const Solid* s, const char* what, int step) {
  char why[256] = "";
  if (!kwCheckSolid(s, KW_CHECK_ALLOW_EMPTY | KW_CHECK_SHARED_EDGES, why, sizeof why)) Fail(what, step, why);
}

// ---- The combined surface, checked directly --------------------------------

// 0 the public operations, 1 the combined surface held to every check, 2 the
// combined surface allowed triangles of no area (a fault already known, so
// that a run finds others).
int CombineMode() {
  static const int mode = [] {
    const char* v = std::getenv("KV_FUZZ_COMBINE");
    return v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "2") == 0) ? v[0] - '0' : 0;
  }();
  return mode;
}

struct Combination {
  const char* name;
  int grow, first, second, both;
};
constexpr Combination kUnion{"union", 1, 1, 1, -1}, kIntersection{"intersection", -1, 0, 0, 1},
    kDifference{"difference", 1, 1, 0, -1};

// Signed volume of the triangles, about their first corner.
double EnclosedVolume(const CombinedSolids& c) {
  if (c.triangles.empty()) return 0;
  const Vector& o = c.points[c.triangles[0][0]];
  double sum = 0;
  for (const auto& t : c.triangles) {
    Vector p[3];
    for (int i = 0; i < 3; ++i) kwSubtractVectors(&p[i], &c.points[t[i]], &o);
    sum += p[0].x * (p[1].y * p[2].z - p[1].z * p[2].y) - p[0].y * (p[1].x * p[2].z - p[1].z * p[2].x) +
           p[0].z * (p[1].x * p[2].y - p[1].y * p[2].x);
  }
  return sum / 6;
}

// The result as readers of exchange files see it, its vertices matched by
// position: no triangle with two corners at one position, and every edge
// used as often one way as the other (more than once each way only where
// parts of the result really touch, which no check here can tell).
void CheckByPosition(const CombinedSolids& c, const char* what, int step) {
  std::map<std::tuple<double, double, double>, uint32_t> id;
  auto idOf = [&](uint32_t v) {
    const Vector& p = c.points[v];
    return id.emplace(std::tuple{p.x + 0.0, p.y + 0.0, p.z + 0.0}, static_cast<uint32_t>(id.size())).first->second;
  };
  std::unordered_map<uint64_t, int> edges;
  for (const auto& t : c.triangles) {
    const uint32_t v[3] = {idOf(t[0]), idOf(t[1]), idOf(t[2])};
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) Fail(what, step, "triangle with two corners at one position");
    for (int i = 0; i < 3; ++i) ++edges[(uint64_t(v[i]) << 32) | v[(i + 1) % 3]];
  }
  for (const auto& [key, uses] : edges) {
    auto back = edges.find((key << 32) | (key >> 32));
    if (back == edges.end() || back->second != uses) Fail(what, step, "edge by position used more one way than the other");
  }
}

// What the checks above let pass but a reader of an exchange file may still
// see: triangles whose normal in doubles is zero (an STL file says "facet
// normal 0 0 0") and positions held by more than one point that triangles
// use (two fans of one point: a pinch where the exact result is a manifold,
// or parts that really touch).
struct PositionSurvey {
  int zeroNormals = 0;
  int sharedPositions = 0;
  Vector firstZeroNormal{}, firstShared{};
};

PositionSurvey SurveyPositions(const std::vector<Vector>& points,
                               const std::vector<std::array<uint32_t, 3>>& triangles) {
  PositionSurvey survey;
  std::map<std::tuple<double, double, double>, int> records;
  std::vector<uint8_t> seen(points.size(), 0);
  for (const auto& t : triangles) {
    // The normal a face of a solid gets (and an STL file is written with).
    Vector n;
    kwTriangleNormal(&n, &points[t[0]], &points[t[1]], &points[t[2]]);
    if (n.x == 0 && n.y == 0 && n.z == 0 && !survey.zeroNormals++) survey.firstZeroNormal = points[t[0]];
    for (uint32_t v : t)
      if (!seen[v]) {
        seen[v] = 1;
        const Vector& p = points[v];
        ++records[std::tuple{p.x + 0.0, p.y + 0.0, p.z + 0.0}];
      }
  }
  for (const auto& [place, count] : records)
    if (count > 1 && !survey.sharedPositions++)
      survey.firstShared = {std::get<0>(place), std::get<1>(place), std::get<2>(place)};
  return survey;
}

// A solid's faces as the points and triangles of a combined result.
PositionSurvey SurveyPositions(const Solid* s) {
  std::vector<Vector> points;
  std::vector<std::array<uint32_t, 3>> triangles;
  std::unordered_map<const Coordinate*, uint32_t> index;
  for (ListNode* n = s->faces->first; n; n = n->next) {
    const Face* f = static_cast<const Face*>(n->item);
    std::array<uint32_t, 3> t;
    for (int k = 0; k < 3; ++k) {
      auto [it, added] = index.emplace(f->vertices[k], static_cast<uint32_t>(points.size()));
      if (added) points.push_back(f->vertices[k]->position);
      t[k] = it->second;
    }
    triangles.push_back(t);
  }
  return SurveyPositions(points, triangles);
}

// With KV_FUZZ_SIMPLIFIED also set to 1 (and KV_FUZZ_COMBINE to 1), each
// step after the first reads its first operand as the simplified surface the
// step before kept (a SolidMesh that knows its tolerance), as a wall's body
// is kept between cuts: the operations then simplify only about their cuts
// where they may.
bool AsSimplified() {
  static const bool on = [] {
    const char* v = std::getenv("KV_FUZZ_SIMPLIFIED");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}
// The tolerance the result kept by the step before was simplified at (0:
// none, or not known).
double keptSimplifiedAt = 0;

bool PositionsChecked() {
  static const bool on = [] {
    const char* v = std::getenv("KV_FUZZ_POSITIONS");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

// With KV_FUZZ_NOTES set, the survey is written to stderr, one line per
// result, for a run to count; with KV_FUZZ_POSITIONS a zero normal fails,
// and so does a shared position where `manifold` (why the exact result is
// taken to be a manifold, or null) is given.
void NoteCombined(const CombinedSolids& c, const char* what, int step, const char* manifold) {
  static const bool notes = std::getenv("KV_FUZZ_NOTES") != nullptr;
  if (!notes && !PositionsChecked()) return;
  const PositionSurvey survey = SurveyPositions(c.points, c.triangles);
  if (notes && (survey.zeroNormals || survey.sharedPositions))
    std::fprintf(stderr, "boolean fuzz note: %s at step %d: %d zero normals, %d positions with several records\n",
                 what, step, survey.zeroNormals, survey.sharedPositions);
  if (!PositionsChecked()) return;
  char detail[200];
  if (survey.zeroNormals) {
    const Vector& p = survey.firstZeroNormal;
    std::snprintf(detail, sizeof detail, "%d triangles with a zero normal, the first at (%.17g, %.17g, %.17g)",
                  survey.zeroNormals, p.x, p.y, p.z);
    Fail(what, step, detail);
  }
  if (manifold && survey.sharedPositions) {
    const Vector& p = survey.firstShared;
    std::snprintf(detail, sizeof detail, "%d positions with several records, the first (%.17g, %.17g, %.17g) (%s)",
                  survey.sharedPositions, p.x, p.y, p.z, manifold);
    Fail(what, step, detail);
  }
}

// With KV_FUZZ_HASH set (and KV_FUZZ_COMBINE), each combined result's
// points (every bit of each coordinate) and triangles are hashed and the
// hash written to stdout, one line per result: two builds that should give
// the same results bit for bit are compared by the lines they print. With
// KV_FUZZ_HASH=canonical only the surface is hashed, each triangle as its
// corners' positions from its least corner on (its turn kept) and the
// triangles sorted, so that two ways of making a result that should give
// one surface are compared whatever order they number points and faces in.
void PrintHash(const CombinedSolids& c, const char* what, int step) {
  static const char* mode = std::getenv("KV_FUZZ_HASH");
  if (!mode) return;
  static const bool canonical = std::strcmp(mode, "canonical") == 0;
  uint64_t hash = 1469598103934665603u;  // FNV-1a
  auto add = [&](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < size; ++k) hash = (hash ^ bytes[k]) * 1099511628211u;
  };
  if (canonical) {
    using Corner = std::array<double, 3>;
    std::vector<std::array<Corner, 3>> tris;
    tris.reserve(c.triangles.size());
    for (const auto& t : c.triangles) {
      std::array<Corner, 3> q;
      for (int k = 0; k < 3; ++k) {
        const Vector& p = c.points[t[k]];
        q[k] = {p.x + 0.0, p.y + 0.0, p.z + 0.0};
      }
      std::rotate(q.begin(), std::min_element(q.begin(), q.end()), q.end());
      tris.push_back(q);
    }
    std::sort(tris.begin(), tris.end());
    for (const auto& q : tris) add(q.data(), sizeof q);
  } else {
    for (const Vector& p : c.points) {
      const double xyz[3] = {p.x, p.y, p.z};
      add(xyz, sizeof xyz);
    }
    for (const auto& t : c.triangles) add(t.data(), sizeof t);
  }
  std::printf("hash %s %d %zu %zu %016llx\n", what, step, c.points.size(), c.triangles.size(),
              static_cast<unsigned long long>(hash));
  // A check failing later aborts: the lines so far are not lost with it.
  std::fflush(stdout);
}

// The checks of one combined result; aborts with the first fault.
// `manifold`: why the exact result is taken to be a manifold (see above), or
// null.
void CheckCombined(const CombinedSolids& c, const char* what, int step, const char* manifold) {
  PrintHash(c, what, step);
  char detail[200];
  std::unordered_map<uint64_t, int> edges;
  for (const auto& t : c.triangles) {
    if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) Fail(what, step, "triangle with a repeated corner");
    if (CombineMode() == 1 && kwPointsInLine(&c.points[t[0]], &c.points[t[1]], &c.points[t[2]])) {
      const Vector& p = c.points[t[0]];
      std::snprintf(detail, sizeof detail, "triangle of no area at (%.17g, %.17g, %.17g)", p.x, p.y, p.z);
      Fail(what, step, detail);
    }
    for (int i = 0; i < 3; ++i) ++edges[(uint64_t(t[i]) << 32) | t[(i + 1) % 3]];
  }
  for (const auto& [key, uses] : edges) {
    const uint64_t reverse = (key << 32) | (key >> 32);
    auto back = edges.find(reverse);
    const int backUses = back == edges.end() ? 0 : back->second;
    if (uses != 1 || backUses != 1) {
      const Vector& p = c.points[key >> 32];
      std::snprintf(detail, sizeof detail, "edge from (%.17g, %.17g, %.17g) used %d times and %d times back", p.x,
                    p.y, p.z, uses, backUses);
      Fail(what, step, detail);
    }
  }
  if (CombineMode() == 1) CheckByPosition(c, what, step);
  NoteCombined(c, what, step, manifold);
}

// The largest extent of the two solids' bounds together.
double JointSize(const Solid* a, const Solid* b) {
  const Bounds &p = a->bounds, &q = b->bounds;
  return std::max({std::max(p.maximum.x, q.maximum.x) - std::min(p.minimum.x, q.minimum.x),
                   std::max(p.maximum.y, q.maximum.y) - std::min(p.minimum.y, q.minimum.y),
                   std::max(p.maximum.z, q.maximum.z) - std::min(p.minimum.z, q.minimum.z)});
}

// The largest coordinate of the two solids' bounds, in magnitude.
double JointReach(const Solid* a, const Solid* b) {
  double reach = 0;
  for (const Bounds* bounds : {&a->bounds, &b->bounds})
    for (const Vector* v : {&bounds->minimum, &bounds->maximum})
      reach = std::max({reach, std::fabs(v->x), std::fabs(v->y), std::fabs(v->z)});
  return reach;
}

// What the rounding of the results' points may move a volume. A point the
// operation makes is an exact crossing rounded to the nearest double: half a
// unit in the last place of each coordinate, at most sqrt(3)/2 units away,
// and a unit there is at most DBL_EPSILON times the largest coordinate. A
// face whose corners move that far changes the volume by at most its area
// times the distance (to first order), and every result's surface is a part
// of the two operands' surfaces, so the operands' area bounds each result's
// and each sum of two results in the identities (union and intersection
// share out A's and B's surface, and so do the two differences). Two units
// leave room for the second order and the volume sums' own rounding. Near the
// origin this is ~1e-15 and the size-based slack governs; at 1e7 one unit
// is ~2e-9, and a solid of size 1 is allowed ~1e-7.
constexpr double kRoundingUnits = 2;
double RoundingSlack(const Solid* a, const Solid* b) {
  return kRoundingUnits * DBL_EPSILON * JointReach(a, b) * (kwSolidArea(a) + kwSolidArea(b));
}

// The result as the operations hand it on: read as they read it (its points
// numbered as they number them) and made into a solid of `kind`, so the next
// step triangulates the faces it cuts from the points in the order a chain
// of operations gives them.
Solid* ToSolid(const CombinedSolids& c, int32_t kind) {
  SolidMesh read;
  kwReadCombination(c, &read);
  Solid* s = kwSolidOfRead(read, kind);
  if (!s) Fail("no result", 0, "null solid");
  return s;
}

// The volume identities of one step: vol(A u B) + vol(A n B) = vol(A) +
// vol(B) and vol(A - B) = vol(A) - vol(A n B), within `tolerance`.
void CheckIdentities(double va, double vb, double vu, double vi, double vd, double tolerance, int step) {
  char detail[240];
  if (std::fabs(vu + vi - va - vb) > tolerance) {
    std::snprintf(detail, sizeof detail, "union %.17g + intersection %.17g != %.17g + %.17g (off by %.3g, slack %.3g)",
                  vu, vi, va, vb, vu + vi - va - vb, tolerance);
    Fail("volumes", step, detail);
  }
  if (std::fabs(vd - (va - vi)) > tolerance) {
    std::snprintf(detail, sizeof detail, "difference %.17g != %.17g - %.17g (off by %.3g, slack %.3g)", vd, va, vi,
                  vd - (va - vi), tolerance);
    Fail("volumes", step, detail);
  }
}

Solid* StepCombined(Solid* current, Solid* other, uint8_t op, int step, bool equalOperands, bool allFine) {
  // Only surveyed with the positions checked.
  const char* manifold = nullptr;
  if (PositionsChecked() && (allFine || equalOperands) && !SurveyPositions(current).sharedPositions &&
      !SurveyPositions(other).sharedPositions)
    manifold = equalOperands ? "the second operand is the first turned by a hair"
                             : "every solid placed off the coarse grid, no two sharing a corner, none used twice";
  CombinedSolids u, i, d, back;
  const struct {
    const Solid *a, *b;
    Combination op;
    CombinedSolids* out;
  } runs[] = {{current, other, kUnion, &u},
              {current, other, kIntersection, &i},
              {current, other, kDifference, &d},
              {other, current, {"reverse difference", 1, 1, 0, -1}, &back}};
  SolidMesh read;
  if (AsSimplified() && keptSimplifiedAt > 0) {
    kwReadSolidMesh(current, &read);
    read.simplifiedAt = keptSimplifiedAt;
  }
  for (const auto& r : runs) {
    const bool made = r.a == current && read.simplifiedAt > 0
                          ? kwCombineSolids(read, r.b, r.op.grow, r.op.first, r.op.second, r.op.both, r.out)
                          : kwCombineSolids(r.a, r.b, r.op.grow, r.op.first, r.op.second, r.op.both, r.out);
    if (!made) Fail("no result", step, r.op.name);
    CheckCombined(*r.out, r.op.name, step, r.out != &d && r.out != &back ? manifold : nullptr);
  }
  const double va = kwSolidVolume(current), vb = kwSolidVolume(other);
  const double vu = EnclosedVolume(u), vi = EnclosedVolume(i), vd = EnclosedVolume(d), vback = EnclosedVolume(back);
  // Each result's points lie within a few roundings of their exact places;
  // near the origin a slack of 1e-9 of the operands' size cubed is far above
  // what that moves, far from it the rounding there is added.
  const double size = JointSize(current, other);
  const double rounding = RoundingSlack(current, other);
  const double tolerance = 1e-9 * size * size * size + rounding;
  char detail[240];
  for (double v : {vu, vi, vd, vback})
    if (v < -tolerance) {
      std::snprintf(detail, sizeof detail, "negative volume %.12g", v);
      Fail("volumes", step, detail);
    }
  CheckIdentities(va, vb, vu, vi, vd, tolerance, step);
  if (std::fabs(vback - (vb - vi)) > tolerance) {
    std::snprintf(detail, sizeof detail, "reverse difference %.17g != %.17g - %.17g (off by %.3g, slack %.3g)", vback,
                  vb, vi, vback - (vb - vi), tolerance);
    Fail("volumes", step, detail);
  }
  // Two equal solids, one turned by a hair: each difference is a sliver of
  // the hair's size, and the two must agree to within their own size.
  if (equalOperands) {
    const double slack = 1e-2 * std::max(std::fabs(vd), std::fabs(vback)) + 1e-13 * size * size * size + rounding;
    if (std::fabs(vd - vback - (va - vb)) > slack) {
      std::snprintf(detail, sizeof detail,
                    "A - B %.17g against B - A %.17g (A %.17g, B %.17g; off by %.3g, slack %.3g, rounding %.3g)", vd,
                    vback, va, vb, vd - vback - (va - vb), slack, rounding);
      Fail("volumes", step, detail);
    }
  }
  const CombinedSolids& keep = op % 3 == 0 ? u : (op % 3 == 1 ? i : d);
  keptSimplifiedAt = keep.simplifiedAt;
  Solid* result = ToSolid(keep, op % 3 == 0 ? KW_UNION : (op % 3 == 1 ? KW_INTERSECTION : KW_SUBTRACTION));
  kwFreeSolid(current);
  kwFreeSolid(other);
  return result;
}

// All three operations on current and other, checked; returns the result
// that `op` keeps and frees the others and both operands. `equalOperands`
// says that other is current turned by a hair, `allFine` that every solid
// read so far was placed off the coarse grid.
Solid* Step(Solid* current, Solid* other, uint8_t op, int step, bool equalOperands, bool allFine) {
  if (CombineMode()) return StepCombined(current, other, op, step, equalOperands, allFine);
  Solid* u = kwUnionSolids(current, other);
  Solid* i = kwIntersectSolids(current, other);
  Solid* d = kwSubtractSolids(current, other);
  if (!u || !i || !d) Fail("no result", step, "null solid");
  Check(u, "union", step);
  Check(i, "intersection", step);
  Check(d, "subtraction", step);
  const double va = kwSolidVolume(current), vb = kwSolidVolume(other);
  const double vu = kwSolidVolume(u), vi = kwSolidVolume(i), vd = kwSolidVolume(d);
  const double tolerance = 1e-6 * (std::fabs(va) + std::fabs(vb)) + 1e-9 + RoundingSlack(current, other);
  CheckIdentities(va, vb, vu, vi, vd, tolerance, step);
  Solid* keep = op % 3 == 0 ? u : (op % 3 == 1 ? i : d);
  for (Solid* s : {u, i, d})
    if (s != keep) kwFreeSolid(s);
  kwFreeSolid(current);
  kwFreeSolid(other);
  return keep;
}

// A copy of the solid turned by a hair read from the input: two bytes give the
// axis (longitude and height on the unit sphere), one the angle, even in its
// exponent from 1e-9 to 1e-6.
Solid* TurnedByAHair(const Solid* source, Reader& in) {
  const double longitude = in.next() * 2 * kwPi / 256;
  const double z = in.next() / 127.5 - 1;
  const double angle = std::pow(10.0, -9 + 3 * in.next() / 255.0);
  const double r = std::sqrt(std::fmax(0, 1 - z * z));
  const Bounds& b = source->bounds;
  const double cx = (b.minimum.x + b.maximum.x) / 2, cy = (b.minimum.y + b.maximum.y) / 2,
               cz = (b.minimum.z + b.maximum.z) / 2;
  Solid* s = kwCopySolid(source);
  if (!s) Fail("no copy", 0, "null solid");
  Matrix m;
  kwAxisRotationMatrix(&m, cx, cy, cz, cx + r * std::cos(longitude), cy + r * std::sin(longitude), cz + z, angle);
  kwTransformSolid(s, &m);
  NoteOperand(in, s);
  return s;
}

void RunChain(Reader& in) {
  Solid* first = ReadSolid(in);
  Solid* current = kwCopySolid(first);
  Solid* turning = kwCopySolid(first);  // the operand whose turns add up
  for (int step = 0; step < kMaxChainSteps && !in.done(); ++step) {
    const uint8_t op = in.next();
    Solid* other = nullptr;
    const int kind = (op >> 2) & 3;
    switch (kind) {
      case 0: other = ReadSolid(in); break;
      case 1: other = TurnedByAHair(first, in); break;
      case 2: other = TurnedByAHair(current, in); break;
      default: {
        Solid* again = TurnedByAHair(turning, in);
        kwFreeSolid(turning);
        turning = again;
        other = kwCopySolid(turning);
        break;
      }
    }
    // The first solid and the turned one are the current one until a step
    // has made something else of it.
    current = Step(current, other, op, step, kind == 2 || (step == 0 && kind != 0), PlacedApart(in));
  }
  kwFreeSolid(turning);
  kwFreeSolid(first);
  kwFreeSolid(current);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  keptSimplifiedAt = 0;
  if (StartsWith(data, size, kFarPrefix)) {
    in.at = sizeof kFarPrefix;
    ReadFarOffset(in);
  }
  if (StartsWith(data + in.at, size - in.at, kChainPrefix)) {
    in.at += sizeof kChainPrefix;
    RunChain(in);
    return 0;
  }
  Solid* current = ReadSolid(in);
  for (int step = 0; step < kMaxSteps && !in.done(); ++step) {
    const uint8_t op = in.next();
    Solid* other = ReadSolid(in);
    current = Step(current, other, op, step, false, PlacedApart(in));
  }
  kwFreeSolid(current);
  return 0;
}
