// Beam analysis benchmarks: every beam of a 10-storey floor plan (200 beams in
// chains of five collinear spans, posts at every node carrying the storeys
// above, slabs bearing on the beams), and one column load taken down from the
// top storey.
#include <benchmark/benchmark.h>

#include <vector>

#include "engineering/beam_analysis.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/settings.h"
#include "model/slab.h"

namespace {

constexpr int kStoreys = 10;
constexpr double kSpan = 5, kBay = 4, kStorey = 3;

// A bare document holding the building; freed by the destructor.
struct Building {
  // These defaults are overridden by the constructor's initialisers, and its own defaults give the
  // same plan: 4 lines of 5 spans on 10 storeys make 200 beams.
  int kLines = 4, kSpans = 5;
  // One composite and one material serve every beam, post and slab, so they are freed once, after
  // all the floors.
  Composite *concrete;
  Material *material;
  std::vector<Floor *> floors;
  // A junction is shared by two beams, so it is kept here to be freed exactly once.
  std::vector<Junction *> junctions;

  // Sets the global document before adding storeys, since addStorey appends to its floor list. Two
  // buildings cannot live at once: the second would replace the first's document.
  explicit Building(int lines = 4, int spans = 5) : kLines(lines), kSpans(spans) {
    vlVelor = mmNew<Document>();
    // The list gets no free function because the destructor deletes the floors itself, after their
    // member lists.
    vlVelor->floors = mmNewList(mmCompareAddresses, nullptr);
    material = vlNewMaterial();
    material->density = 2500;
    material->elasticModulus = 30000;
    concrete = vlNewComposite();
    Layer *layer = vlNewLayer();
    layer->composite = concrete;
    layer->material = material;
    layer->thickness = 0.25;
    mmAppendItem(concrete->layers, layer);
    for (int s = 0; s < kStoreys; s++) addStorey(s);
  }

  void addStorey(int s) {
    Floor *floor = mmNew<Floor>();
    floor->level = kStorey * s;
    floor->beams = mmNewList(mmCompareAddresses, vlFreeBeam);
    floor->columns = mmNewList(mmCompareAddresses, vlFreeColumn);
    floor->slabs = mmNewList(mmCompareAddresses, vlFreeSlab);
    mmAppendItem(vlVelor->floors, floor);
    floors.push_back(floor);
    for (int line = 0; line < kLines; line++) {
      // Reset for each line, so that the last beam of one line is not joined to the first of the
      // next.
      Beam *previous = nullptr;
      for (int span = 0; span < kSpans; span++) {
        Beam *beam = vlNewBeam();
        beam->floor = floor;
        beam->composite = concrete;
        beam->height = 0.5;
        beam->start = Vector{kSpan * span, kBay * line, 0, 1};
        beam->end = Vector{kSpan * (span + 1), kBay * line, 0, 1};
        mmAppendItem(floor->beams, beam);
        // Joins this beam's start to the end of the one before. Both points come from the same
        // product, so they match exactly. Five spans get four junctions, and the chain's two outer
        // ends get none here.
        if (previous) {
          Junction *j = vlNewJunction();
          j->point = beam->start;
          mmAppendItem(j->members, previous);
          mmAppendItem(j->members, beam);
          previous->endJunction = beam->startJunction = j;
          junctions.push_back(j);
        }
        previous = beam;
      }
    }
    for (int line = 0; line < kLines; line++)
      for (int node = 0; node <= kSpans; node++) {
        // There is one more post than spans in a line: 4 lines of 6 nodes give 24 posts per
        // storey. The positions repeat on each storey, so the posts stand above one another.
        Column *post = vlNewColumn();
        post->floor = floor;
        post->composite = concrete;
        post->position = Vector{kSpan * node, kBay * line, 0, 1};
        post->height = kStorey;
        mmAppendItem(floor->columns, post);
      }
    // Slabs fill the bays between neighbouring lines, 3 x 5 = 15 per storey by default; a single
    // line would get none.
    for (int line = 0; line + 1 < kLines; line++)
      for (int span = 0; span < kSpans; span++) {
        Slab *slab = vlNewSlab();
        slab->floor = floor;
        slab->composite = concrete;
        Polyline *outline = kwNewPolyline();
        outline->open = 0;
        double x0 = kSpan * span, y0 = kBay * line;
        for (Vector p : {Vector{x0, y0, 0, 1}, Vector{x0 + kSpan, y0, 0, 1}, Vector{x0 + kSpan, y0 + kBay, 0, 1},
                         Vector{x0, y0 + kBay, 0, 1}})
          kwAppendPolylinePoint(outline, &p);
        mmAppendItem(slab->region->polylines, outline);
        mmAppendItem(floor->slabs, slab);
      }
  }

  ~Building() {
    for (Floor *floor : floors) {
      mmFreeList(floor->beams);
      mmFreeList(floor->columns);
      mmFreeList(floor->slabs);
      mmDelete(floor);
    }
    for (Junction *j : junctions) vlFreeJunction(j);
    vlFreeComposite(concrete);
    vlFreeMaterial(material);
    mmFreeList(vlVelor->floors);
    mmDelete(vlVelor);
    // Cleared so that the global does not point at the deleted document.
    vlVelor = nullptr;
  }
};

// Each iteration calls the analysis separately for all 200 beams; the building is set up outside
// the timed loop.
void BM_AnalyseAllBeams(benchmark::State &state) {
  Building building;
  for (auto _ : state)
    for (Floor *floor : building.floors)
      for (ListNode *node = floor->beams->first; node; node = node->next) vlAnalyseBeam(static_cast<Beam *>(node->item));
  state.counters["beams"] = kStoreys * building.kLines * building.kSpans;
}
BENCHMARK(BM_AnalyseAllBeams)->Unit(benchmark::kMillisecond);

// The document's beam pass over every beam of 10 storeys of `lines` lines of
// 20 spans (320 beams per floor at 16 lines): the loads are computed once.
void BM_AnalyseBeamsPass(benchmark::State &state) {
  // The argument sets the lines per storey, so 4 to 32 lines give 800 to 6,400 beams in all.
  Building building(static_cast<int>(state.range(0)), 20);
  for (auto _ : state) vlAnalyseBeams(vlTypeBeam);
  state.counters["beams"] = kStoreys * building.kLines * building.kSpans;
}
BENCHMARK(BM_AnalyseBeamsPass)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_GroundColumnLoad(benchmark::State &state) {
  Building building;
  const Column *post = static_cast<const Column *>(mmNthItem(building.floors[0]->columns, 8));
  for (auto _ : state) benchmark::DoNotOptimize(vlColumnLoad(post));
}
BENCHMARK(BM_GroundColumnLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
