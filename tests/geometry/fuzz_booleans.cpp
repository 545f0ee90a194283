// Fuzz target of the solid booleans: the input is read as a sequence of
// steps, each a builder solid with a placement and an operation applied to
// the solid built so far. After every step all three operations are computed,
// every result must pass the solid checker, and the volumes must add up:
// vol(A u B) + vol(A n B) = vol(A) + vol(B) and vol(A - B) = vol(A) - vol(A n B).
// A failure prints what went wrong and aborts, which libFuzzer records as a
// finding (and the corpus replay in ctest as a failed test).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  Solid* current = ReadSolid(in);
  for (int step = 0; step < kMaxSteps && !in.done(); ++step) {
    const uint8_t op = in.next();
    Solid* other = ReadSolid(in);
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
    current = keep;
  }
  kwFreeSolid(current);
  return 0;
}
