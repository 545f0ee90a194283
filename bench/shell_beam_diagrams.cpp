// The beam stress page's paint with 200 beams (40 lines of five collinear
// spans, one beam selected): the diagrams drawn through a painter that only
// counts, with the analysis kept between paints as the page does, and with
// the analysis run again at every paint for comparison.
#include <benchmark/benchmark.h>

#include "geometry/list.h"
#include "model/beam.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/layer.h"
#include "model/material.h"
#include "pages/beams/beam_chart.h"

namespace {

class CountingPainter : public kvChartPainter {
 public:
  long calls = 0;
  void SetPen(unsigned char, unsigned char, unsigned char, int, bool) override { ++calls; }
  void SetBrush(unsigned char, unsigned char, unsigned char) override { ++calls; }
  void SetTextColour(unsigned char, unsigned char, unsigned char) override {}
  void Line(int, int, int, int) override { ++calls; }
  void Rectangle(int, int, int, int) override { ++calls; }
  void Polygon(const int (*)[2], int) override { ++calls; }
  void Disc(int, int, int) override { ++calls; }
  void Text(const std::wstring &, int, int, double) override { ++calls; }
  void TextSize(const std::wstring &text, int *w, int *h) override { *w = 8 * int(text.size()), *h = 12; }
  void Clip(int, int, int, int) override {}
  void Unclip() override {}
};

struct Storey {
  Storey() {
    vlCreateDocument(0);
    Layer *layer = static_cast<Layer *>(vlVelor->currentComposite->layers->first->item);
    layer->material->density = 2500;
    layer->material->elasticModulus = 30000;
    for (int line = 0; line < 40; ++line)
      for (int span = 0; span < 5; ++span) {
        Beam *beam = vlCopyBeam(vlVelor->prototypes.beam);
        const Vector a{5.0 * span, 4.0 * line, 0, 1}, b{5.0 * (span + 1), 4.0 * line, 0, 1};
        vlPlaceBeam(beam, &a, &b);
        vlLinkBeam(beam);
        vlConnectBeam(beam);
        if (line == 20 && span == 2) beam->selected = 1;
      }
    kvForgetBeamAnalysis();
  }
  ~Storey() { vlDestroyDocument(); }
};

void BM_BeamPagePaint(benchmark::State &state) {
  Storey storey;
  kvBeamChartInput input;
  input.width = 1200;
  input.height = 700;
  CountingPainter painter;
  for (auto _ : state) {
    if (state.range(0)) kvForgetBeamAnalysis();
    kvDrawBeamDiagramsWith(painter, input);
  }
  benchmark::DoNotOptimize(painter.calls);
}
// 0: the analysis kept between paints; 1: analysed at every paint.
BENCHMARK(BM_BeamPagePaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
