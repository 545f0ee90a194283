// Vectors, coordinates and angles: the homogeneous point/direction type of the
// whole system and the shared vertex of the geometry kernel.
#pragma once

struct List;

// A point (w = 1) or a direction. Embedded by value in most records.
struct Vector {
  double x = 0;
  double y = 0;
  double z = 0;
  double w = 1;
};
