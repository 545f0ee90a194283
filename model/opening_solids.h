// Opening solids: the three makers that turn a door or window into a hole (to
// be subtracted from its wall), a frame and a glazing pane, indexed by the
// opening's style in vlMakeOpening; and the colouring helpers that solid
// generation shares with them. The caller owns every solid a maker returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Matrix;
struct Solid;
struct Opening;
struct Composite;
struct Task;

// A maker: (opening, OUT hole, OUT frame, OUT glazing). The caller sets the
// three to null first; a maker stores a new solid into each part it makes and
// leaves the others untouched. A part whose pointer is null is not made (a
// wall that keeps an opening's frame and glazing from its last build asks
// for the hole alone). Results are in the wall's local frame with the
// opening's lower start corner at the origin: x along the wall (0 .. width),
// y across it (0 at the axis face, wall thickness Tw at the other), z up
// (0 .. height). The caller moves them by (start, 0, apron) and into the model.
typedef void (*OpeningMaker)(const Opening *opening, Solid **hole, Solid **frame,
                             Solid **glazing);

// Rectangular, elliptical and arched openings (styles 0, 1, 2).
void vlMakeRectangularOpening(const Opening *opening, Solid **hole, Solid **frame,
                              Solid **glazing);
void vlMakeEllipticalOpening(const Opening *opening, Solid **hole, Solid **frame,
                             Solid **glazing);
void vlMakeArchedOpening(const Opening *opening, Solid **hole, Solid **frame, Solid **glazing);

inline constexpr int vlOpeningMakerCount = 3;
extern const OpeningMaker vlMakeOpening[vlOpeningMakerCount];

// The maker of the opening's style; a style outside 0..2 (a damaged file, a
// script) makes nothing. Same contract as the makers.
void vlMakeOpeningSolids(const Opening *opening, Solid **hole, Solid **frame, Solid **glazing);

// The wall body less every hole: `body` minus the union of `holes`, the
// solid that subtracting the holes one at a time gives. Holes whose boxes lie
// apart along the wall (x) are cut in one subtraction, as separate shells of
// one cutter; holes whose boxes overlap or touch another's are cut one at a
// time after it, in their order in `holes`. Takes and frees `body` and every
// hole (null holes are skipped) and returns the new body; a subtraction that
// gives nothing (memory exhausted) leaves the body as it was.
Solid *vlCutHoles(Solid *body, std::vector<Solid *> &holes);

// A wall of fewer holes than this has them cut at once; a wall of more has
// them cut in blocks of this many (vlHoleCutStops).
inline constexpr size_t vlHolesPerCut = 8;

// One hole of a wall for vlCutWallHoles: the bytes it is made from, all of
// them (two holes made from the same bytes are the same solid), and `make`,
// which makes it (null: no hole) when it is to be cut; or the hole made
// already (`made`, `solid`). A hole of an opening (vlWallHole) holds the
// opening and the numbers its maker reads instead (`opening`, `sizes`): it
// costs no allocation, as a wall's build names each of its openings' holes.
struct WallHole {
  std::string inputs;
  std::function<Solid *()> make;
  Solid *solid = nullptr;
  bool made = false;
  // The numbers the maker reads for the hole of an opening, bit for bit.
  struct Sizes {
    int32_t style;
    double start, end, height, apron, wallThickness;
  };
  const Opening *opening = nullptr;  // made from this opening when `make` is empty
  Sizes sizes{};
};

// The plan of a wall of n holes, as the holes cut after each subtraction:
// blocks of vlHolesPerCut holes, each at once from the body before it, as
// many as fit in n, then the holes left one at a time: 19 holes are cut as
// 8, 8, 1, 1, 1; a wall of fewer holes than vlHolesPerCut at once. The plan
// of n + 1 holes passes through every body of the plan of n but the holes
// after its last block, and through the body of n itself unless n + 1 ends
// a block: a window put in at the end cuts one hole, or the block it ends.
std::vector<size_t> vlHoleCutStops(size_t n);

// The body of `wall` less its holes (in the order of its opening list), cut
// by the plan of vlHoleCutStops. The last body, the one before it and the
// body at the plan's last boundary (n less n modulo vlHolesPerCut) are kept
// for the wall, and a later call for the same wall
// whose body (byte for byte) and first holes (by the bytes they are made
// from) are those a kept body was cut from, and whose plan passes through
// that body's holes, starts from the one with the most holes, without
// making those holes: the result is the same solid either way. A window put
// in at the end cuts one hole, or one block from the boundary before it.
// Takes and frees `body` and every hole
// made (holes that make nothing are skipped). A wall of fewer than
// vlHolesPerCut holes has them all made and cut at once.
Solid *vlCutWallHoles(const void *wall, Solid *body, std::vector<WallHole> &holes);
// The same, the wall's solid moved by `placing` (from the wall's frame into
// the model) where it is made from a cut body, which OUT `placed` tells: the
// records are then made once, at their place, the very solid the body less
// its holes moved by kwTransformSolid would be. A body given back as it came
// or cut at once (fewer than vlHolesPerCut holes) is the caller's to place.
Solid *vlCutWallHoles(const void *wall, Solid *body, std::vector<WallHole> &holes, const Matrix &placing,
                      bool *placed);
// The hole of `opening` in its wall's frame (moved along the wall to its
// start and up to its apron), known by what the maker reads for it.
WallHole vlWallHole(const Opening *opening);
// The same, the thickness of the opening's wall construction given: a wall's
// build works it out once for all its openings.
WallHole vlWallHole(const Opening *opening, double wallThickness);
// Makes the hole (once: `made`, `solid`) and returns it; null: no hole.
Solid *vlMakeWallHole(WallHole &hole);
// The same for holes made already, each known by its mesh; null ones are skipped.
Solid *vlCutWallHoles(const void *wall, Solid *body, std::vector<Solid *> &holes);

// Frees the bodies kept for walls: the walls are about to go, or the next
// build is to cut every hole from nothing.
void vlForgetKeptCuts();

// The holes cut by vlCutHoles and vlCutWallHoles so far.
uint64_t vlHolesCut();
// The frames and glazings the makers made so far.
uint64_t vlOpeningPartsMade();

// ---- Colours shared with solid generation ---------------------------------------

// Colour of a selected element: (200/255, 1, 1).
inline constexpr double vlSelectedRed = 200.0 / 255.0;

// Transparency of an element in the construction-sequence display: 0.5 while
// vlDefaultSequence is on and the task's completion is not exactly 100
// (NaN included), else 1. An element without a task counts as complete.
double vlSequenceAlpha(const Task *task);
// Writes the selected colour with the given alpha; texture left alone.
void vlSetSelectedColour(Solid *solid, double alpha);
// Writes palette entry `index` (each byte / 255) with the given alpha. An
// index outside the palette gives white.
void vlSetPaletteColour(Solid *solid, int32_t index, double alpha);
// The colour of a construction: palette colour of its first layer's material
// (vlCompositeColour), that material's texture kind (truncated) and texture
// scale, and the alpha. Without a first-layer material only the colour (9)
// and the alpha are written. Returns the material used, or null.
struct Material *vlSetCompositeColour(Solid *solid, const Composite *composite, double alpha);
