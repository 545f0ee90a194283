// Beam analysis and column loads: permanent loads (the weights of the
// elements' composites, times 1.35 under the ultimate limit state) taken by
// simply supported spans, the support moments of a chain of collinear beams
// by the three-moment equations, the column loads taken down the storeys, and
// the full analysis of one beam with its section design.
//
// Units: lengths in metres, weights in newtons, moments in N m (the two
// stored maxima in kN m). Sign convention: a sagging moment is positive, the
// shear is positive at the left support, the deflection is negative downward
// and the slope is its derivative; a positive support moment hogs.
#pragma once

#include <cstdint>

struct List;
struct Beam;
struct Column;

// depth x length x the composite's weight per square metre.
double vlBeamWeight(const Beam *beam);
// b h^3 / 12 with b the composite's thickness and h the beam's depth.
double vlBeamInertia(const Beam *beam);
// height x section length x the composite's weight per square metre.
double vlColumnWeight(const Column *column);
// The load the post brings to its foot: its own weight and, when its top
// meets the next floor's level exactly, its share of what arrives there: the
// loads of the posts of that floor standing exactly on it and the end
// reactions of that floor's beams ending exactly on it (without the posts on
// those beams that stand exactly on a post below: they are counted as
// posts). What arrives at a place is shared equally by the posts meeting it
// there, so every load reaches the ground once. Each post's load is computed
// once per call, however many paths lead to it through the storeys above.
double vlColumnLoad(const Column *column);

// The beam as a simply supported span under its self-weight, the posts
// standing on it and its part of each rectangular slab bearing on it along a
// side (half the slab's weight when at most two beams carry it, else the
// weight shared by the lengths of the sides they carry): deflection, slope, bending moment and shear at distance x
// from the start point. 0 when the beam has no length or x lies outside it;
// the deflection and the slope are also 0 when the beam has no stiffness
// (E I is 0 or not a number).
double vlBeamDeflection(const Beam *beam, double x);
double vlBeamRotation(const Beam *beam, double x);
double vlBeamMoment(const Beam *beam, double x);
double vlBeamShear(const Beam *beam, double x);

// Fills three lists given empty: OUT beams, the chain of collinear beams
// joined end to end through the beam, in order along it; OUT supports, the
// chain's support points (one more than beams; pointers to the beams' own end
// points, not owned); OUT moments, one newly allocated double per support
// (the list should free them with mmRelease): the support moments by the
// three-moment equations, 0 at both ends of the chain.
void vlSupportMoments(const Beam *beam, List *beams, List *supports, List *moments);

// The full analysis: both limit states in turn (the one in force last), each
// writing its largest moment (kN m) into the beam; the samples every 0.01 m
// (sampleCount + 1 of each) of the pass in force are kept; then the section
// is designed for the ultimate moment. A beam shorter than 1e-10 is left as
// it is. vlDefaultLimitStateDesign ends as it was.
void vlAnalyseBeam(Beam *beam);
// When the type mask holds the beam bit (vlTypeBeam), runs the reinforced-
// concrete analysis (vlAnalyseBeam above) on every beam of every floor of the
// document, floors and beams in list order; any other mask does nothing.
void vlAnalyseBeams(int32_t mask);

// While one lives, loads computed for one beam or post (post take-downs,
// the loads of each span, per limit state) are kept for the next, so that
// analysing every beam of a building computes each once. The model must not
// change while one lives. Nested ones share the outermost's memo.
class BeamLoadCache {
 public:
  BeamLoadCache();
  ~BeamLoadCache();
  BeamLoadCache(const BeamLoadCache &) = delete;
  BeamLoadCache &operator=(const BeamLoadCache &) = delete;
};
