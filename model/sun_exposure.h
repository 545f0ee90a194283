// The document's year table of sun positions and the sun exposure of walls,
// slabs, beams and faces read from it. vlComputeSolarTable fills
// Document.solarTable (13 days of 27 records: the 21st of each month and the
// date of vlDefaultSolar, each with its 24 whole hours, then sunrise, transit
// and sunset); the face azimuths, sun-hour counts and face sun classes read
// the table and never run the solar algorithm themselves.
#pragma once

#include <cstdint>

struct Beam;
struct Face;
struct Slab;
struct SolarTable;
struct Wall;

// Recomputes vlDefaultSolar with its own inputs, then every record of the
// table from the site of vlDefaultSolar and vlDefaultAltitude. Returns the
// sum of the validation codes of the 351 table records (0 when all were
// valid). A record whose inputs are refused keeps the outputs it had, as the
// sunrise, transit and sunset records of a day on which the sun does not rise
// or set do. Nothing is done without a document (result 0).
int32_t vlComputeSolarTable();

// Azimuth in radians, clockwise from north (+y), in [0, 2 pi), of the
// horizontal normal on the right of the direction from the element's start
// point to its end point: a wall drawn from west to east faces south (pi).
// pi / 2 for an element whose ends coincide.
double vlBeamAzimuth(const Beam *beam);
double vlWallAzimuth(const Wall *wall);
// Azimuth of the horizontal normal on the left of the first edge (first to
// second point) of the slab's outer boundary; 0 without a boundary of at
// least two points or for an edge not longer than 1e-10.
double vlSlabAzimuth(const Slab *slab);

// Mean daily sun hours of the face: over the 21st of each month, the whole
// hours after sunrise up to sunset at which the sun's azimuth lies within 75
// degrees of the face's (a plain difference of the two azimuths in degrees,
// without wrapping at north), summed and divided by 12, truncated. A slab
// whose inclination is exactly 0 counts every one of those hours.
int32_t vlBeamSunHours(const Beam *beam);
int32_t vlWallSunHours(const Wall *wall);
int32_t vlSlabSunHours(const Slab *slab);

// Sun-exposure class of the face from the document's solar table (pass
// &vlVelor->solarTable): 11 minus the mean number of hours per day of the
// twelve monthly days in which the sun lies in front of the face, clamped to
// 0..11; stored in Face.sunClass and returned. No table: no sun, class 11.
int kwFaceSunExposure(Face *face, const SolarTable *table);
