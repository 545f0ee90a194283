// Benchmarks of the solid booleans on the shapes building models make: a
// finely tessellated sphere drilled by a cylinder, a wall cut by a door and
// two windows, one more window cut into a wall of 10 to 1,000 openings
// (cut at once, or one by one from the wall's body kept as read), boxes along a helix united one by one, a thousand walls with two windows
// each, the growth of the cost with the tessellation (a sphere
// of N x N segments minus a cylinder of N segments, N up to 512), the same
// opening cut six times, a chain of twenty unions of a cube turned again
// by a hair before each, a sphere united with its own copy turned by a
// hair six times (memory), and the growth of the cost with the crossings
// along one edge (a rod through a stack of N plates 1e-8 apart), and with
// the face pairs whose boxes meet but do not cross (a slab of N slivers
// across it united with its copy turned by a hair).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/bounds.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/mesh_arrangement.h"
#include "geometry/primitive.h"
#include "geometry/solid_boolean.h"

// The process's peak resident memory (bench/benchmark_memory.cpp).
void kvResetPeakMemory();
double kvPeakMegabytes();

namespace {

// One step of a chain: the operation's result replaces the body; the body
// and the tool are freed.
Solid* Step(Solid* body, Solid* tool, Solid* (*operation)(const Solid*, const Solid*)) {
  Solid* next = operation(body, tool);
  kwFreeSolid(body);
  kwFreeSolid(tool);
  return next;
}

// One untimed subtraction before the timed ones. The first operation of a
// size touches memory the process has not used yet, and the page faults can
// cost several times the operation itself; large sizes run only one or two
// iterations, so without this they would time the faults and small sizes
// (many iterations) would not, which bends the growth.
void WarmUp(const Solid* a, const Solid* b) { kwFreeSolid(kwSubtractSolids(a, b)); }

// Sphere of 64 x 64 segments minus a cylinder of 64 segments through it.
void BM_BooleanSphere64MinusCylinder64(benchmark::State& state) {
  Solid* sphere = kwNewSphere(1, 64, 64);
  Solid* drill = kwNewCylinder(3, 0.3, 64);
  kwTranslateSolid(drill, 0.1, 0.05, -1.5);
  WarmUp(sphere, drill);
  for (auto _ : state) {
    Solid* r = kwSubtractSolids(sphere, drill);
    state.counters["faces"] = r->faces->count;
    kwFreeSolid(r);
  }
  kwFreeSolid(sphere);
  kwFreeSolid(drill);
}
BENCHMARK(BM_BooleanSphere64MinusCylinder64)->Unit(benchmark::kMillisecond);

// A wall 5 x 0.3 x 3 at x0 minus a door through its foot and `windows` windows.
Solid* WallWithDoorAndWindows(double x0, int windows) {
  Solid* wall = kwNewBox(5, 0.3, 3, 0);
  kwTranslateSolid(wall, x0, 0, 0);
  for (int k = 0; k <= windows; ++k) {
    Solid* hole = k == 0 ? kwNewBox(0.9, 0.5, 2.2, 0) : kwNewBox(1, 0.5, 1.2, 0);
    if (k == 0)
      kwTranslateSolid(hole, x0 + 0.4, -0.1, -0.1);
    else
      kwTranslateSolid(hole, x0 + 0.3 + 1.6 * k, -0.1, 0.9);
    wall = Step(wall, hole, kwSubtractSolids);
  }
  return wall;
}

void BM_BooleanWallMinusDoorAndTwoWindows(benchmark::State& state) {
  for (auto _ : state) {
    Solid* wall = WallWithDoorAndWindows(0, 2);
    state.counters["faces"] = wall->faces->count;
    kwFreeSolid(wall);
  }
}
BENCHMARK(BM_BooleanWallMinusDoorAndTwoWindows)->Unit(benchmark::kMicrosecond);

void BM_BooleanThousandWallsTwoWindowsEach(benchmark::State& state) {
  for (auto _ : state) {
    for (int w = 0; w < 1000; ++w) {
      Solid* wall = WallWithDoorAndWindows(w * 6.0, 2);
      benchmark::DoNotOptimize(wall);
      kwFreeSolid(wall);
    }
  }
}
BENCHMARK(BM_BooleanThousandWallsTwoWindowsEach)->Unit(benchmark::kMillisecond);

// A wall 3 m high and 0.3 m thick with n windows 1 x 1.2 m already cut,
// 1.25 m apart, minus one more window: the cost of a window cut into a
// wall of many openings, which should grow with what the cut touches, not
// with the wall. The n windows are united in pairs, then pairs of pairs,
// and cut at once, so that setting up a thousand stays quick.
void BM_BooleanWallOfManyWindowsMinusOneMore(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Solid*> holes;
  for (int k = 0; k < n; ++k) {
    Solid* hole = kwNewBox(1, 0.5, 1.2, 0);
    kwTranslateSolid(hole, 0.25 + 1.25 * k, -0.1, 0.9);
    holes.push_back(hole);
  }
  while (holes.size() > 1) {
    std::vector<Solid*> next;
    for (size_t k = 0; k + 1 < holes.size(); k += 2) next.push_back(Step(holes[k], holes[k + 1], kwUnionSolids));
    if (holes.size() % 2) next.push_back(holes.back());
    holes.swap(next);
  }
  Solid* wall = kwNewBox(1.25 * (n + 1), 0.3, 3, 0);
  wall = Step(wall, holes[0], kwSubtractSolids);
  Solid* window = kwNewBox(1, 0.5, 1.2, 0);
  kwTranslateSolid(window, 0.25 + 1.25 * n, -0.1, 0.9);
  WarmUp(wall, window);
  for (auto _ : state) {
    Solid* cut = kwSubtractSolids(wall, window);
    state.counters["faces"] = cut ? cut->faces->count : 0;
    kwFreeSolid(cut);
  }
  kwFreeSolid(wall);
  kwFreeSolid(window);
}
BENCHMARK(BM_BooleanWallOfManyWindowsMinusOneMore)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same wall with its n windows cut one by one from its body kept as the
// subtraction reads it (as a wall's windows are put in), minus one more
// window: the body's faces are fans from its far corners to every window,
// long faces whose boxes meet the new window's. Windows flush with the
// wall's faces have their corners on the wall's sides, where the rays of
// their winding counts start among the fans' faces.
void KeptWallOfManyWindowsMinusOneMore(benchmark::State& state, bool flush, bool solid = false) {
  const int n = static_cast<int>(state.range(0));
  auto window = [flush](int k) {
    Solid* hole = kwNewBox(1, flush ? 0.3 : 0.5, 1.2, 0);
    kwTranslateSolid(hole, 0.25 + 1.25 * k, flush ? 0 : -0.1, 0.9);
    return hole;
  };
  Solid* wall = kwNewBox(1.25 * (n + 1), 0.3, 3, 0);
  SolidMesh body, next;
  kwReadSolidMesh(wall, &body);
  for (int k = 0; k < n; ++k) {
    Solid* hole = window(k);
    kwSubtractFromRead(body, hole, &next);
    std::swap(body, next);
    kwFreeSolid(hole);
  }
  Solid* last = window(n);
  kwSubtractFromRead(body, last, &next);
  for (auto _ : state) {
    kwSubtractFromRead(body, last, &next);
    state.counters["faces"] = static_cast<double>(next.faces.size());
    // The wall as a solid again, as the model makes it after each window.
    if (solid) kwFreeSolid(kwSolidOfRead(next, KW_SUBTRACTION));
  }
  kwFreeSolid(wall);
  kwFreeSolid(last);
}
void BM_BooleanKeptWallOfManyWindowsMinusOneMore(benchmark::State& state) {
  KeptWallOfManyWindowsMinusOneMore(state, false);
}
BENCHMARK(BM_BooleanKeptWallOfManyWindowsMinusOneMore)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
void BM_BooleanKeptWallOfManyFlushWindowsMinusOneMore(benchmark::State& state) {
  KeptWallOfManyWindowsMinusOneMore(state, true);
}
BENCHMARK(BM_BooleanKeptWallOfManyFlushWindowsMinusOneMore)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
// The same cut with the wall made a solid of it, growing to 4,000 windows
// (the wall of 4,000 takes most of a minute to set up).
void BM_BooleanKeptWallOfManyFlushWindowsMinusOneMoreMadeSolid(benchmark::State& state) {
  KeptWallOfManyWindowsMinusOneMore(state, true, true);
}
BENCHMARK(BM_BooleanKeptWallOfManyFlushWindowsMinusOneMoreMadeSolid)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

// 100 boxes 1 x 0.4 x 0.3 along a helix of radius 2 (a turn every 20 boxes,
// rising 0.1 per box), each turned to follow it, united one after another.
void BM_BooleanUnionOfHundredHelixBoxes(benchmark::State& state) {
  for (auto _ : state) {
    Solid* body = nullptr;
    for (int k = 0; k < 100; ++k) {
      Solid* box = kwNewBox(1, 0.4, 0.3, 0);
      const double angle = k * 2 * kwPi / 20;
      kwTranslateSolid(box, -0.5, -0.2, 0);
      kwRotateSolid(box, 0, 0, angle + kwPi / 2);
      kwTranslateSolid(box, 2 * std::cos(angle), 2 * std::sin(angle), 0.1 * k);
      if (!body) {
        body = box;
        continue;
      }
      body = Step(body, box, kwUnionSolids);
    }
    state.counters["faces"] = body->faces->count;
    kwFreeSolid(body);
  }
}
BENCHMARK(BM_BooleanUnionOfHundredHelixBoxes)->Unit(benchmark::kMillisecond);

// Growth with the tessellation: N x N sphere minus an N-segment cylinder.
void BM_BooleanSphereMinusCylinderGrowth(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Solid* sphere = kwNewSphere(1, n, n);
  Solid* drill = kwNewCylinder(3, 0.3, n);
  kwTranslateSolid(drill, 0.1, 0.05, -1.5);
  WarmUp(sphere, drill);
  for (auto _ : state) {
    Solid* r = kwSubtractSolids(sphere, drill);
    benchmark::DoNotOptimize(r);
    kwFreeSolid(r);
  }
  state.SetComplexityN(sphere->faces->count + drill->faces->count);
  state.counters["operand faces"] = sphere->faces->count + drill->faces->count;
  kwFreeSolid(sphere);
  kwFreeSolid(drill);
}
BENCHMARK(BM_BooleanSphereMinusCylinderGrowth)
    ->RangeMultiplier(2)
    ->Range(16, 512)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// Growth with the crossings along one edge: a stack of N square plates, each
// 5e-9 thick and 1e-8 above the one below (one solid of N closed parts),
// minus a rod through all of them. Each of the rod's edges along its length
// crosses 2 N faces within N 1e-8 of its length, too close for the computed
// parameters to order them, so every comparison of the sort along the edge
// is an exact one.
Solid* NewPlateStack(int n) {
  Solid* stack = kwNewSolid();
  for (int k = 0; k < n; ++k) {
    Solid* plate = kwNewBox(2, 2, 5e-9, 0);
    kwTranslateSolid(plate, -1, -1, 0.1 + k * 1e-8);
    // The plate's points and faces join the stack as they stand (no point
    // is matched with another plate's).
    const uint32_t count = plate->coordinates->count;
    std::vector<Coordinate*> from(count), to(count);
    uint32_t i = 0;
    for (ListNode* node = plate->coordinates->first; node; node = node->next, ++i) {
      from[i] = static_cast<Coordinate*>(node->item);
      to[i] = kwNewCoordinate();
      to[i]->position = from[i]->position;
      mmAppendItem(stack->coordinates, to[i]);
    }
    auto copyOf = [&](const Coordinate* c) { return to[std::find(from.begin(), from.end(), c) - from.begin()]; };
    for (ListNode* node = plate->faces->first; node; node = node->next) {
      const Face* f = static_cast<const Face*>(node->item);
      mmAppendItem(stack->faces, kwNewFace(stack, copyOf(f->vertices[0]), copyOf(f->vertices[1]),
                                           copyOf(f->vertices[2])));
    }
    kwFreeSolid(plate);
  }
  kwComputeBounds(&stack->bounds, stack->coordinates);
  return stack;
}

void BM_BooleanPlateStackMinusRod(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Solid* stack = NewPlateStack(n);
  Solid* rod = kwNewBox(0.2, 0.2, 1, 0);
  kwTranslateSolid(rod, 0.13, 0.27, -0.4);
  WarmUp(stack, rod);
  for (auto _ : state) {
    Solid* r = kwSubtractSolids(stack, rod);
    benchmark::DoNotOptimize(r);
    kwFreeSolid(r);
  }
  state.SetComplexityN(n);
  state.counters["crossings per edge"] = 2 * n;
  kwFreeSolid(stack);
  kwFreeSolid(rod);
}
BENCHMARK(BM_BooleanPlateStackMinusRod)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// Growth with faces whose boxes meet far more faces than they cross: a slab
// 0.01 thick over a parallelogram sheared by 45 degrees, its top and bottom
// each N slivers (two triangles each) across the whole of it from one long
// side to the other, united with its copy turned by 1e-7 of a radian about
// a line through its middle. The box of every sliver of one solid meets
// those of nearly all the other's (about 4 N^2 pairs at each end), while a
// sliver crosses only the few of the other's beside it where the two tops
// (and bottoms) cross.
Solid* NewShearedSliverSlab(int n) {
  Solid* slab = kwNewSolid();
  // Per layer (bottom 0, top 1) the points along the near long side (y = 0)
  // and the far one (y = 1), n + 1 each.
  std::vector<Coordinate*> nearSide[2], farSide[2];
  for (int layer = 0; layer < 2; ++layer)
    for (int k = 0; k <= n; ++k) {
      const double z = 0.01 * layer;
      for (auto [side, x, y] : {std::tuple{&nearSide[layer], double(k) / n, 0.0},
                                std::tuple{&farSide[layer], double(k + n) / n, 1.0}}) {
        Coordinate* c = kwNewCoordinate();
        c->position = Vector{x, y, z, 1};
        mmAppendItem(slab->coordinates, c);
        side->push_back(c);
      }
    }
  auto face = [&](Coordinate* p, Coordinate* q, Coordinate* r) { mmAppendItem(slab->faces, kwNewFace(slab, p, q, r)); };
  const auto &a = nearSide[1], &d = farSide[1], &a0 = nearSide[0], &d0 = farSide[0];
  for (int k = 0; k < n; ++k) {
    face(a[k], a[k + 1], d[k + 1]);  // top, seen from above
    face(a[k], d[k + 1], d[k]);
    face(a0[k], d0[k + 1], a0[k + 1]);  // bottom
    face(a0[k], d0[k], d0[k + 1]);
    face(a0[k], a0[k + 1], a[k + 1]);  // the near long side
    face(a0[k], a[k + 1], a[k]);
    face(d0[k + 1], d0[k], d[k]);  // the far long side
    face(d0[k + 1], d[k], d[k + 1]);
  }
  face(a0[0], a[0], d[0]);  // the short sides
  face(a0[0], d[0], d0[0]);
  face(a0[n], d0[n], d[n]);
  face(a0[n], d[n], a[n]);
  kwComputeBounds(&slab->bounds, slab->coordinates);
  return slab;
}

void BM_BooleanSliverSlabTurnedByAHair(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Solid* a = NewShearedSliverSlab(n);
  Solid* b = NewShearedSliverSlab(n);
  kwTranslateSolid(b, -1, -0.5, -0.005);
  kwRotateSolid(b, 1e-7, 2e-7, 0);
  kwTranslateSolid(b, 1, 0.5, 0.005);
  kwFreeSolid(kwUnionSolids(a, b));
  for (auto _ : state) {
    Solid* r = kwUnionSolids(a, b);
    state.counters["faces"] = r->faces->count;
    state.counters["closed"] = kwIsSolidClosed(r);
    kwFreeSolid(r);
  }
  state.SetComplexityN(n);
  kwFreeSolid(a);
  kwFreeSolid(b);
}
BENCHMARK(BM_BooleanSliverSlabTurnedByAHair)
    ->RangeMultiplier(4)
    ->Range(64, 1024)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same opening cut again and again: a sphere of 32 x 16 segments minus
// its copy moved by (0.3, 0.2, 0.1), then the result minus that copy five
// times more. (A - B) - B is A - B: the faces should stay as they were.
void BM_BooleanSameOperandAgain(benchmark::State& state) {
  Solid* sphere = kwNewSphere(1, 32, 16);
  Solid* tool = kwCopySolid(sphere);
  kwTranslateSolid(tool, 0.3, 0.2, 0.1);
  for (auto _ : state) {
    Solid* r = kwSubtractSolids(sphere, tool);
    state.counters["first faces"] = r->faces->count;
    for (int k = 0; k < 5; ++k) {
      Solid* next = kwSubtractSolids(r, tool);
      kwFreeSolid(r);
      r = next;
    }
    state.counters["faces"] = r->faces->count;
    kwFreeSolid(r);
  }
  kwFreeSolid(sphere);
  kwFreeSolid(tool);
}
BENCHMARK(BM_BooleanSameOperandAgain)->Unit(benchmark::kMillisecond);

// Near-coincident operands: a sphere minus a copy of itself turned about x
// (args: segments around, segments from pole to pole, angle in 1e-6 rad).
void BM_BooleanSphereMinusItselfTurned(benchmark::State& state) {
  Solid* a = kwNewSphere(1, state.range(0), state.range(1));
  Solid* b = kwNewSphere(1, state.range(0), state.range(1));
  kwRotateSolid(b, state.range(2) * 1e-6, 0, 0);
  for (auto _ : state) {
    Solid* r = kwSubtractSolids(a, b);
    state.counters["faces"] = r->faces->count;
    state.counters["closed"] = kwIsSolidClosed(r);
    kwFreeSolid(r);
  }
  kwFreeSolid(a);
  kwFreeSolid(b);
}
// Half a segment of 48 about x, and 1e-3 on 64 x 32.
BENCHMARK(BM_BooleanSphereMinusItselfTurned)
    ->Args({48, 24, 65450})
    ->Args({64, 32, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Chains: a 32 x 16 sphere drilled by twelve cylinders through its centre,
// one after another, and a bar with ten slots cut and ten teeth set flush.
void BM_BooleanDrilledSphereChain(benchmark::State& state) {
  for (auto _ : state) {
    Solid* body = kwNewSphere(1, 32, 16);
    for (int k = 0; k < 12; ++k) {
      const double polar = 0.3 + 1.2 * (k % 4) / 3, azimuth = k * 2.39996;
      const Vector d{std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar), 1};
      const Vector from{-1.5 * d.x, -1.5 * d.y, -1.5 * d.z, 1}, to{1.5 * d.x, 1.5 * d.y, 1.5 * d.z, 1};
      body = Step(body, kwNewCylinderBetween(&from, &to, 0.15, 16), kwSubtractSolids);
    }
    state.counters["faces"] = body->faces->count;
    kwFreeSolid(body);
  }
}
BENCHMARK(BM_BooleanDrilledSphereChain)->Unit(benchmark::kMillisecond);

void BM_BooleanCombChain(benchmark::State& state) {
  for (auto _ : state) {
    Solid* body = kwNewBox(21, 2, 2, 0);
    for (int k = 0; k < 20; ++k) {
      Solid* tool = k < 10 ? kwNewBox(1, 3, 1, 0) : kwNewBox(1, 2, 1, 0);
      if (k < 10)
        kwTranslateSolid(tool, 2 * k + 1, -0.5, 1.5);
      else
        kwTranslateSolid(tool, 2 * (k - 10), 0, 2);
      body = Step(body, tool, k < 10 ? kwSubtractSolids : kwUnionSolids);
    }
    state.counters["faces"] = body->faces->count;
    kwFreeSolid(body);
  }
}
BENCHMARK(BM_BooleanCombChain)->Unit(benchmark::kMillisecond);

// The hair of step k of the near-coincident chain: angles about x, y and z
// whose size runs through 1e-9 .. 1e-6 (even in the exponent), in turns that
// differ from step to step. The same sequence is in manifold_side_by_side.mjs.
void ChainHair(int k, double angles[3]) {
  const double golden = 0.6180339887498949;
  const double size = std::pow(10.0, -9 + 3 * std::fmod(k * golden, 1.0));
  angles[0] = size * std::cos(k * 1.1);
  angles[1] = size * std::sin(k * 1.7);
  angles[2] = size * std::cos(k * 2.3 + 0.5);
}

// A unit cube turned by a hair about its centre before each of twenty unions
// with what came before (the turns add up).
void BM_BooleanNearCoincidentUnionChain(benchmark::State& state) {
  for (auto _ : state) {
    Solid* body = kwNewBox(1, 1, 1, 0);
    Solid* turning = kwNewBox(1, 1, 1, 0);
    for (int k = 0; k < 20; ++k) {
      double a[3];
      ChainHair(k, a);
      kwTranslateSolid(turning, -0.5, -0.5, -0.5);
      kwRotateSolid(turning, a[0], a[1], a[2]);
      kwTranslateSolid(turning, 0.5, 0.5, 0.5);
      body = Step(body, kwCopySolid(turning), kwUnionSolids);
    }
    state.counters["faces"] = body->faces->count;
    state.counters["closed"] = kwIsSolidClosed(body);
    kwFreeSolid(body);
    kwFreeSolid(turning);
  }
}
BENCHMARK(BM_BooleanNearCoincidentUnionChain)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A result united with its own copy turned by a hair, six times: a sphere of
// 32 x 16 segments, then at step k the body united with its copy turned by
// ChainHair(k) about the origin (the sphere's centre). The slivers a hair
// wide between the two surfaces make the faces grow about threefold a step
// (918,400 at the sixth, 1.8 million faces held at once with the operands).
// Counters: each step's faces, and the process's peak resident memory while
// the six steps ran. It takes a minute or two and half a gigabyte, so its
// name leaves it out of --benchmark_filter=Boolean: run it alone,
// build/bench/bench_geometry --benchmark_filter=SelfUnion.
void BM_SelfUnionTurnedByAHair(benchmark::State& state) {
  kvResetPeakMemory();
  for (auto _ : state) {
    Solid* body = kwNewSphere(1, 32, 16);
    for (int k = 1; k <= 6; ++k) {
      double a[3];
      ChainHair(k, a);
      Solid* copy = kwCopySolid(body);
      kwRotateSolid(copy, a[0], a[1], a[2]);
      body = Step(body, copy, kwUnionSolids);
      state.counters["faces " + std::to_string(k)] = body ? body->faces->count : 0;
      if (!body) break;
    }
    kwFreeSolid(body);
  }
  state.counters["peak MB"] = kvPeakMegabytes();
}
BENCHMARK(BM_SelfUnionTurnedByAHair)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
