// Stage 6 of the booleans (the table in docs/booleans.md numbers them).
// The surface the booleans assemble, made clean in one stage: after the
// faces' pieces are triangulated (closed by record whatever the positions),
// kwSimplifyCombined repeats one pass until a pass changes nothing:
//   - points within the tolerance of one another are made one (each cluster
//     takes its least point: an operand vertex wins; after the first pass
//     only copies of one point joined by an edge of no length are, as the
//     repair's copies and slits are made where parts must stay apart),
//     faces repeating a corner go and faces on the same corners facing
//     opposite ways cancel;
//   - the manifold property is restored by topology: the uses of an edge used
//     more than once each way are paired (by part, then by their order about
//     the edge), each fan of faces about a point gets its own copy of it, a
//     part meeting itself along an edge is slit there, and closed parts of no
//     volume go;
//   - every thin face (height over its longest edge, in doubles, within the
//     tolerance, or no normal in doubles) is taken away by turning its
//     longest edge or collapsing an edge, whichever keeps the surface within
//     the tolerance and turns no face over; a face with no normal may turn
//     into thin faces that have one, and one whose turn would make an edge
//     the surface has (a flap folded back over the face across) gives way,
//     with the faces folded under that face, to fewer faces on its border;
//   - every point the operation made that carries no shape goes onto a
//     neighbour by an edge collapse that keeps the link condition, turns no
//     face over, makes none thin and moves every face by at most a quarter
//     of the tolerance: a point on a bend only along the bend, any other
//     only onto an operand's vertex or a lesser position (so two results
//     of the same operands choose alike where they share a surface, and an
//     operand applied again adds no faces).
// Passes after the first look only about the points where something changed.
// Each pass that goes on removes a point (the merge, a collapse), a face (a
// cancellation, a fold) or a thin face (a turn makes no thin face, but for
// thin faces with a normal in place of one without), so the loop ends
// without a cap. Faces in line that no turn or collapse takes are split
// with their neighbours, and so, once nothing else changes, are faces with
// no normal in doubles; the repair may slit the edges that makes and the
// next pass take the slits away again, so a split counts only where it
// leaves fewer faces in line, or fewer faces, than any split before: one
// with no such gain is the last, its repair ending the stage. Points are
// renamed onto others, and a slit adds a point in the middle of its edge;
// the only positions written are those of fans that the first merge pinched
// together and the repair parted, each put back where its points were, and,
// as the stage ends, those of copies of a point that the assembly's
// rounding pinched (a made point, or an operand vertex nothing at its very
// position was made one with), of the points of slits left at one
// position and of the copies of the repair's later rounds, each moved a few
// doubles into its own part.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/vector.h"

struct CombinedSolids;

// The tolerance, in units in the last place of the operands' largest
// coordinate.
constexpr double kSimplifyUnits = 8;
// The share of the tolerance by which taking away a point the operation made
// that carries no shape may move the surface (here and in
// kwMergeCoplanarPieces; see madePointsPass in mesh_simplify.cpp).
constexpr double kMadePointReach = 0.25;

// Simplifies `out` (every edge used as often one way as the other, points
// below `firstMade` the operands' vertices) with `tolerance` in length. False
// where an edge use is left without a partner (an open operand).
// `unsnapped` (ascending by point) holds the positions points had before the
// assembly moved them onto a point within the rounding: where fans made one
// there part again, each goes back to where its points were. `made`, where
// given, says how the assembly made each face (see AssemblyMade), so that
// the uses of an edge are first paired as they were made.
// `frozen`, where given, marks per point the points whose faces are not all
// in `out` (the faces given are part of a closed surface, the rest of which
// stays as it is): no rule renames, merges, moves, copies or takes away a
// frozen point, no thin face with a frozen corner is looked at, an edge
// between two frozen points may have its one use here, and a part with a
// frozen point keeps its volume. `positionsShared`, where given, is set
// when two points of the result (as far as `out` shows it) may share a
// position.
// A frozen point marked so in `frozen` is a corner far from what changes
// whose faces not given have only frozen corners, and whose edges to the
// other such corners are all among the faces given: a point may be moved
// onto it where no other neighbour of that point is frozen but such
// corners.
constexpr uint8_t kFrozenFarCorner = 2;
struct AssemblyMade;
bool kwSimplifyCombined(CombinedSolids* out, uint32_t firstMade, double tolerance,
                        const std::vector<std::pair<uint32_t, Vector>>& unsnapped = {},
                        const AssemblyMade* made = nullptr, const std::vector<uint8_t>* frozen = nullptr,
                        bool* positionsShared = nullptr);

// The pieces of the stage, each described where it is defined.
// No partner: an edge used more often one way than the other.
constexpr uint32_t kNoPartner = UINT32_MAX;
// A face no triangulation of several faces made (an uncut face, a needle).
constexpr uint32_t kMadeAlone = UINT32_MAX;
// How the assembly made its faces. `in`: per face, the triangulation of a
// face's pieces that made it, or kMadeAlone. `snapped`: the uses (3 t + k)
// of the edges of a face's pieces that the snap of points a rounding apart
// moved, each with the edge it was before (its lower end, its higher end),
// ascending by use. `roundedOntoVertex` (ascending): the made points whose
// rounded position is that of an operand vertex of their edge or face while
// the exact crossing lies elsewhere, or that lie exactly at a vertex where
// the two surfaces cross (not touch); and, where a vertex of the second
// operand lies at the very position of one of the first and the two solids'
// cones there overlap, that vertex of the second and the crossings there:
// a snap onto the first's vertex is then the operation's, not operands that
// touch there. `lyingOnTheOther`
// (ascending): the first operand's vertices at whose very position a vertex
// of the second lies, where a face of the first about the vertex and a face
// of the second lie on the same three positions facing the same way, and
// those vertices of the second: the two solids overlap behind that face, so
// they do not merely touch at the vertex, and fans the result keeps apart
// there were pinched by the operation (the surfaces of a solid and its copy
// turned by a hair, lying on each other where the turn rounds corners onto
// corners).
struct AssemblyMade {
  std::vector<uint32_t> in;
  std::vector<std::array<uint32_t, 3>> snapped;
  std::vector<uint32_t> roundedOntoVertex;
  std::vector<uint32_t> lyingOnTheOther;
};
// The faces of the first pass traced to the assembly's: `entry` its faces
// (before the first merge), `from` per face the index there.
struct PairAsMade {
  const AssemblyMade& made;
  const std::vector<std::array<uint32_t, 3>>& entry;
  const std::vector<uint32_t>& from;
};
// Faces renamed by `same` (none where null); faces repeating a corner go and
// faces on the same corners facing opposite ways cancel. True when a face went.
bool kwRenameAndCancel(std::vector<std::array<uint32_t, 3>>& tris, const std::vector<uint32_t>* same);
// Each directed use of an edge (3 t + k) paired with a use the other way;
// true when some edge is used by more than two faces. `asMade`, where given,
// says how each face was made (see the definition).
bool kwPairEdgeUses(const CombinedSolids& c, std::vector<uint32_t>& partner, const PairAsMade* asMade = nullptr);
// Each fan of faces about a point given its own copy of the point, but for
// the points marked in `frozen`; `copies`, where given, gets each copy with
// the point it copies.
void kwSplitSharedVertices(CombinedSolids* out, const std::vector<uint32_t>& partner,
                           const std::vector<uint8_t>* frozen = nullptr,
                           std::vector<std::array<uint32_t, 2>>* copies = nullptr);
// A part meeting itself along an edge slit there at a new point.
void kwSlitSharedEdges(CombinedSolids* out, std::vector<uint32_t>& partner);
// Closed parts whose volume is within the rounding of zero go; a part with
// a point marked in `frozen` stays.
void kwDropPartsOfNoVolume(CombinedSolids* out, const std::vector<uint32_t>& partner,
                           const std::vector<uint8_t>* frozen = nullptr);
// The fan about an end of an edge along which the surface folds flat back
// over itself, all on one plane to `tolerance`, replaced by the polygon it
// amounts to; the faces taken away are left with repeated corners. Not
// where the polygon would make an edge the surface has and a point from
// `firstRepairPoint` on (made by the repair) takes part, nor about or next
// to a point marked in `frozen`.
bool kwCancelFlatFolds(CombinedSolids* out, const std::vector<uint32_t>& partner, double tolerance,
                       uint32_t firstRepairPoint = 0, const std::vector<uint8_t>* frozen = nullptr);
// The cell of a grid `width` wide that holds a point: a point within
// `width` of another lies in its cell or one beside it.
struct PointCell {
  int64_t x, y, z;
  bool operator==(const PointCell& o) const { return x == o.x && y == o.y && z == o.z; }
};
PointCell kwCellOf(const Vector& p, double width);
// The bits of a key mixed for a table of open addressing.
uint64_t kwMixBits(uint64_t h);
uint64_t kwCellHash(const PointCell& c);
