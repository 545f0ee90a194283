// Points of a combined surface that carry no shape (every face about them on
// one plane, or on two planes meeting along a straight edge through them) go,
// and the faces about each are triangulated again from the points around it:
// the pieces of one face that an operation cut are one face's triangles again.
// Called last by kwCombineSolids.
#pragma once

#include <cstdint>
#include <vector>

struct CombinedSolids;

// The rounding within which a point lies on the plane of the faces about it,
// or on the line of a straight edge, in units in the last place of the
// largest coordinate of the points concerned: as far as a cut point computed
// from one plane lies from it.
constexpr double kMergeUnits = 8;

// Removes, from the closed surface `out` (every edge used once each way), each
// point numbered `keepBelow` or later whose faces lie on one plane (all its
// neighbours within kMergeUnits of the plane through it: the plane of the
// faces' summed normal, or where the faces fold back over one another and
// their normals cancel in the sum, the plane of the largest face, and where
// long arms about thin faces turn the sum by the rounding, the sum turned to
// the plane nearest the neighbours in least squares, where the whole fan
// is replaced), or on two
// planes that meet along a straight line through it (its two neighbours along the
// bend in line with it, within the same rounding; where the faces' normals
// show no such bend, as on a side of slivers a hair wide whose normals the
// rounding turns, each side is held to the plane through the line and its
// point furthest from it). The points about it are
// triangulated again with kwTriangulateLoops; where that breaks a rule below
// (a needle or a face folded back among its faces, a bend with one face on
// one side), the point is collapsed onto one of its neighbours instead (on a
// bend, onto one of the bend's two ends), where the two share no neighbour
// but the far corners of the faces on the edge between them and every face
// keeps its facing. A point goes only where the new faces are no thinner
// than half the thinnest of the faces they replace (or fair in shape; a face
// of three vertices of the first solid, which it may have had, held only to
// a height of a millionth of its length), none
// lies in line or turns over, none makes an edge the surface already has,
// also by position where a point about it shares its position with another
// (parts touching there; not the point itself, nor one about it twice, nor
// a pocket's point): so every
// edge stays used once each way, by record and by position, no other point
// moves, and the surface moves by at most the rounding (on average over the
// faces made, or over the point's faces where they fold and are larger, by
// kMadePointReach of it, as a made point's collapse in the simplification:
// a point on a real bend shallower than the rounding stays; the edges inside
// the faces made are turned first where that brings them closer to the
// point's faces, and the volume is then taken exactly term by term, whose
// rounding in doubles on long faces is as large as the reach). A made point
// of its neighbours whose only faces are three that fold over a face of its
// fan (a pocket, which a repeated cut leaves beside a cut point on an edge
// of the first result, closing a needle through it or folding over one side
// of a bend) goes with it where it cannot go
// alone, its faces with the fan's (their area counted in the fan's, over
// which the volume is spread). Where v's fan folds back over itself and
// neither goes alone, a made neighbour u goes with it: the two fans but the
// faces on u - v replaced as one about v (their link a disc), u on the plane
// or the bend as well, the volume spread over the faces of both (two made
// points on a long thin face, folded into a flap of two sheets). A made
// point of three faces that close, with a face on its three neighbours, a
// part of four faces lying on one plane (its volume within the reach of its
// area) goes with that part, which meets the rest only at points; a vertex
// of the first solid among them keeps its other faces. Points below
// `keepBelow` (the first solid's vertices) always stay. Each point that goes makes the surface smaller,
// so the stage ends; points about one that went are asked again.
// `frozen`, where given, marks the points whose faces are not all in `out`
// (see kwSimplifyCombined): a point next to one stays.
void kwMergeCoplanarPieces(CombinedSolids* out, uint32_t keepBelow, const std::vector<uint8_t>* frozen = nullptr);
