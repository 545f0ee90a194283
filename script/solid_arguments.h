// Argument readers shared by the solid primitives, the solid operations and
// the building-model primitives: runs of leading numbers with defaults,
// points, counts, the 1-based solid indexes of Document.solids, and the
// refusal of circular list arguments.
#pragma once

#include "script/cells.h"

struct Solid;
struct Vector;
struct Polyline;

inline bool is_number(const Cell *c) { return c && c->tag == kNumber; }

// True when an argument is a list made circular with set-cdr!. These
// primitives walk their list arguments (index lists, profiles, outlines,
// point lists) to the end, which such a list never reaches: each one refuses
// the call with its failure result before reading or changing anything.
// Elements of those lists (points) are read only a few numbers deep.
bool has_circular_argument(Cell *arguments);
// Sizes, counts, offsets and coordinates: a number that is infinite or NaN
// (reachable by arithmetic: (/ 1 0)) counts as no number, so it takes the
// default and never reaches a solid's coordinates or an integer conversion.
inline bool is_finite_number(const Cell *c) { return is_number(c) && c->number - c->number == 0; }

// Reads at most `count` leading finite numbers of `arguments` from position `from`
// into values (pre-filled with the defaults): the run stops at the first
// missing or non-number argument, later values keep their defaults. Returns
// the position after the run.
int number_run(Cell *arguments, int from, double *values, int count);

// A script count: truncated toward zero, NaN 0, saturated at +-1e9 so that it
// never overflows an integer conversion (builders clamp further).
long long truncate_count(double value);

// The leading numbers of the list (at most three) replace x, y, z of `point`
// in order; the others keep theirs.
void read_point(Cell *list, Vector *point);
// True when the list starts with three numbers, which are then written.
bool read_full_point(Cell *list, Vector *point);
// A list (x y z) of new number cells.
Cell *point_cell(const Vector *point);

// The most points of a profile or outline: checking one for self-crossings
// and triangulating its caps take time growing with the square of its length
// (20,000 points take seconds), so longer ones are refused as unusable, and
// smoothing is lowered to stay within it.
constexpr long long kMaxProfilePoints = 8192;

// A polyline of the flat numbers of `list` read as pairs (z 0) or triples;
// non-numbers are skipped, an incomplete last group ends it. Empty when the
// list holds more than kMaxProfilePoints points. Null when memory is
// exhausted.
Polyline *profile_polyline(Cell *list, int stride);

// Smoothing (samples per span) of profiles of at most `points` points,
// lowered so that the smoothed profiles keep within kMaxProfilePoints.
long long bounded_smoothing(long long steps, long long points);

// The solid of 1-based index `index` in Document.solids; null for none.
Solid *solid_at(double index);
// Appends the solid to Document.solids and returns (n), n the new count; the
// empty list (and the solid freed) when it is null or cannot be appended.
Cell *append_solid(Solid *solid);
