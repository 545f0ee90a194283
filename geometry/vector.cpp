// Vectors, coordinates and angles.
#include "geometry/vector.h"
