// Periodic-term tables of the solar position algorithm, shared by the
// algorithm (solar.cpp) and its tests. The data is in solar_terms.cpp.
#pragma once

// One series of Earth periodic terms: rows of A, B, C, each term being
// A cos(B + C JME) with JME the Julian ephemeris millennium.
struct SolarTermSeries {
  const double (*rows)[3];
  int count;
};

// Heliocentric longitude L0..L5, latitude B0..B1 and radius vector R0..R4.
extern const SolarTermSeries L_TERMS[6];
extern const SolarTermSeries B_TERMS[2];
extern const SolarTermSeries R_TERMS[5];

// Nutation: the multipliers of the five lunar and solar arguments, and the
// coefficients a, b (longitude) and c, d (obliquity) of each row, in units of
// 0.0001 arc seconds.
extern const int Y_TERMS[][5];
extern const int kYTermCount;
extern const double PE_TERMS[][4];
extern const int kPETermCount;
