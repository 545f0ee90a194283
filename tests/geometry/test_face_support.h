// A face on three points for the tests of faces and of what is measured on them.
#pragma once

#include "geometry/face.h"
#include "geometry/list.h"

// Three Coordinates and a Face on them; the Coordinates are freed with it.
struct Triangle {
  Coordinate corners[3];
  Face* face;
  Triangle(Vector a, Vector b, Vector c) {
    corners[0].position = a;
    corners[1].position = b;
    corners[2].position = c;
    face = kwNewFace(nullptr, &corners[0], &corners[1], &corners[2]);
  }
  ~Triangle() { kwFreeFace(face); }
};
