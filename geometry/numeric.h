// Numeric helpers: a dense linear system solved by Gauss elimination, linear
// interpolation, the random integer range of the layout optimiser, two small
// integer helpers, and the MD5 text digest (libmd) of the IFC identifiers.
#pragma once

#include <cstdint>

// a x = b. The caller fills rows[i][j] and rightSide directly; the record owns
// its row table, rows and both vectors.
struct LinearSystem {
  uint32_t size = 0;          // n: equations and unknowns
  double** rows = nullptr;    // n separately allocated rows of n doubles
  double* unknowns = nullptr; // x, written by kwSolveSystem
  double* rightSide = nullptr;// b
};

// Calling order: kwNewSystem, kwInitSystem, fill a and b, kwPivotSystem,
// kwSolveSystem, read the unknowns, kwFreeSystem.

LinearSystem* kwNewSystem();  // size 0, all pointers null; null on failure
// size = n, a = identity, x = b = zeros (arrays allocated even for n = 0).
// Returns 1; on allocation failure releases what it made, leaves the system
// empty (size 0, null pointers) and returns 0. Earlier arrays are released.
int kwInitSystem(LinearSystem* system, uint32_t n);
// Makes zero diagonal elements non-zero by row exchanges where a partner row
// exists (one pass, no search for the largest element).
void kwPivotSystem(LinearSystem* system);
// Gauss elimination and back substitution. Returns 0 on success with the
// solution in the unknowns; 1 when a zero pivot (the last one included) stops
// it, the unknowns then untouched.
int kwSolveSystem(LinearSystem* system);
void kwFreeSystem(LinearSystem* system);
void kwPrintSystem(const LinearSystem* system);

// Value at x of the line through (x0, y0) and (x1, y1); extrapolates outside.
// With x0 = x1 the line is vertical: y0 is returned.
double kwInterpolateLinear(double x, double x0, double x1, double y0, double y1);
// An integer of the closed range between lo and hi (either order) from rand().
int32_t kwRandomInteger(int32_t lo, int32_t hi);
// Stores and returns b + a c.
int32_t kwGridIndex(int32_t* out, int32_t a, int32_t b, int32_t c);
// Remainder and quotient of a by b. Returns 1; 0 (nothing written) when b = 0.
int kwDivMod(uint32_t* remainder, uint32_t* quotient, uint32_t a, uint32_t b);

// MD5 of the text's bytes (no terminator) as 32 lowercase hex digits and a
// zero into out, which must hold 33 bytes. Returns out.
char* mmDigestString(const char* text, char* out);
