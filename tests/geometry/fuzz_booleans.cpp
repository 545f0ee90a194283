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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "geometry/matrix.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"

namespace {

// Reads bytes one at a time; zeros when the input runs out.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
  bool done() const { return at >= size; }
};

constexpr int kMaxSteps = 6;
constexpr int kMaxChainSteps = 20;
constexpr char kChainPrefix[4] = {'k', 'v', 'c', 'h'};

// A builder solid, its sizes and placement read from the input. Placements
// come on a coarse grid (steps of 1/8 and 15 degrees) when the first byte is
// even, so that shared faces, shared edges and nested solids are frequent;
// otherwise they are fine-grained.
Solid* ReadSolid(Reader& in) {
  const uint8_t shape = in.next();
  const bool coarse = (shape & 0x80) == 0;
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
  return s;
}

void Fail(const char* what, int step, const char* detail) {
  std::fprintf(stderr, "boolean fuzz: %s at step %d: %s\n", what, step, detail);
  std::abort();
}

void Check(const Solid* s, const char* what, int step) {
  char why[256] = "";
  if (!kwCheckSolid(s, KW_CHECK_ALLOW_EMPTY | KW_CHECK_SHARED_EDGES, why, sizeof why)) Fail(what, step, why);
}

// All three operations on current and other, checked; returns the result
// that `op` keeps and frees the others and both operands.
Solid* Step(Solid* current, Solid* other, uint8_t op, int step) {
  Solid* u = kwUnionSolids(current, other);
  Solid* i = kwIntersectSolids(current, other);
  Solid* d = kwSubtractSolids(current, other);
  if (!u || !i || !d) Fail("no result", step, "null solid");
  Check(u, "union", step);
  Check(i, "intersection", step);
  Check(d, "subtraction", step);
  const double va = kwSolidVolume(current), vb = kwSolidVolume(other);
  const double vu = kwSolidVolume(u), vi = kwSolidVolume(i), vd = kwSolidVolume(d);
  const double tolerance = 1e-6 * (std::fabs(va) + std::fabs(vb)) + 1e-9;
  char detail[160];
  if (std::fabs(vu + vi - va - vb) > tolerance) {
    std::snprintf(detail, sizeof detail, "union %.12g + intersection %.12g != %.12g + %.12g", vu, vi, va, vb);
    Fail("volumes", step, detail);
  }
  if (std::fabs(vd - (va - vi)) > tolerance) {
    std::snprintf(detail, sizeof detail, "difference %.12g != %.12g - %.12g", vd, va, vi);
    Fail("volumes", step, detail);
  }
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
  return s;
}

void RunChain(Reader& in) {
  Solid* first = ReadSolid(in);
  Solid* current = kwCopySolid(first);
  Solid* turning = kwCopySolid(first);  // the operand whose turns add up
  for (int step = 0; step < kMaxChainSteps && !in.done(); ++step) {
    const uint8_t op = in.next();
    Solid* other = nullptr;
    switch ((op >> 2) & 3) {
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
    current = Step(current, other, op, step);
  }
  kwFreeSolid(turning);
  kwFreeSolid(first);
  kwFreeSolid(current);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= sizeof kChainPrefix && std::memcmp(data, kChainPrefix, sizeof kChainPrefix) == 0) {
    Reader in{data + sizeof kChainPrefix, size - sizeof kChainPrefix};
    RunChain(in);
    return 0;
  }
  Reader in{data, size};
  Solid* current = ReadSolid(in);
  for (int step = 0; step < kMaxSteps && !in.done(); ++step) {
    const uint8_t op = in.next();
    current = Step(current, ReadSolid(in), op, step);
  }
  kwFreeSolid(current);
  return 0;
}
