// Simplex noise in three dimensions (the 2002 reference formulation with the
// bit-manipulation hash), the source of the ray tracer's procedural textures.
// The working values live in module variables: one caller at a time.
#pragma once

// Noise at (x, y, z): roughly in -1..1, exactly 0 at every lattice point of
// the skewed grid, and 0 where a coordinate is not finite.
double kwSimplexNoise(double x, double y, double z);
// The contribution of one simplex corner (a = 0, 1 or 2 names the axis whose
// offset advances); called only by kwSimplexNoise, in its working state.
double kwSimplexCorner(int a);
