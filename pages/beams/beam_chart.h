// The beam diagrams: shear force, bending moment, rotation and deflection of
// the continuous beam through the one selected beam, against the length along
// its chain of collinear beams, drawn through the charts' painter. The chain
// and its samples are gathered here without any window; the beam analysis is
// run again only when the model has changed since the last one.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/matrix.h"
#include "pages/charts/chart_painter.h"

// The four quantities, in the order of kvBeamChart's arrays.
enum kvBeamQuantity { kvBeamShear = 0, kvBeamMoment = 1, kvBeamRotation = 2, kvBeamDeflection = 3 };

// One beam of the chain: its samples every centimetre, turned to run along the
// chain (a beam drawn from its far end has its shear and rotation negated).
struct kvBeamSpan {
  bool selected = false;
  std::vector<double> values[4];  // samples + 1 values of each quantity, or none
  uint32_t samples() const { return values[0].empty() ? 0 : uint32_t(values[0].size() - 1); }
};

// The range R (the scale runs from -R to +R) and the unit u of its graduations.
struct kvBeamRange {
  double range = 1, unit = 1;
};

// The range of a quantity from its extremes. Small quantities (rotation,
// deflection) are rounded up in their first significant decimal, large ones
// (shear, moment) in their leading digit; R is the larger of the two rounded
// extremes. A quantity that is zero everywhere gets a range of one unit, so its
// scale stays finite; extremes that are not normal numbers (subnormal, not
// finite) count as zero, and extremes whose rounding overflows give the unit
// scale (range 1, unit 1).
kvBeamRange kvBeamRangeOf(double minimum, double maximum, bool small);

// Everything one drawing needs besides the chain.
struct kvBeamChartInput {
  int width = 0, height = 0;
  int language = 2;                // 1 Arabic, 2 English, 3 French, 4 Spanish
  unsigned char colour[4][3] = {};  // curve colours by kvBeamQuantity
};

// The plot of a chain: the pixel scales and the two view transforms (pair 9
// maps (s, shear, moment) and pair 10 (s, rotation, -deflection) to pixels,
// s in centimetres along the chain; each with its inverse).
struct kvBeamPlot {
  bool drawn = false;
  uint32_t total = 0;  // N, samples of the whole chain
  kvBeamRange range[4];
  Matrix pair9[2], pair10[2];
};

// Draws the title, and when the chain has samples the frame, scales, curves,
// supports and beam bands. chain may be null (no single selected beam): the
// title alone.
kvBeamPlot kvDrawBeamChart(kvChartPainter& painter, const std::vector<kvBeamSpan>* chain,
                           const kvBeamChartInput& input);

// The chain through the one selected beam of the document, analysed. False
// (and an empty chain) when not exactly one beam is selected.
bool kvGatherBeamChain(std::vector<kvBeamSpan>* chain);

// Gathers, draws and stores the plot's transforms in the document (pairs 9
// and 10 of Document.viewTransforms) when a chain was drawn.
kvBeamPlot kvDrawBeamDiagramsWith(kvChartPainter& painter, const kvBeamChartInput& input);

// The analysis is kept while the model stays the same (same regeneration,
// same history position, same structural settings); this forgets it, so the
// next drawing analyses again (for changes made outside the history).
void kvForgetBeamAnalysis();
// How many times the drawings have analysed the beams (for the tests).
unsigned kvBeamAnalysisCount();

// Maps a pixel through the inverse of a pair: (x, y, z) -> model point.
void kvBeamUnmap(const Matrix pair[2], double x, double y, double z, double out[3]);
