// Helpers shared by the solid, builder and boolean tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"

// The checker's verdict with its reason, for EXPECT_TRUE(...) << reason.
inline ::testing::AssertionResult SolidIsSound(const Solid* solid, int options = 0) {
  char why[256] = "";
  if (kwCheckSolid(solid, options, why, sizeof why)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

inline Coordinate* NthCoordinate(const Solid* s, uint32_t i) {
  return static_cast<Coordinate*>(mmNthItem(s->coordinates, i));
}
inline Face* NthFace(const Solid* s, uint32_t i) {
  return static_cast<Face*>(mmNthItem(s->faces, i));
}

// Owns a solid for the length of a test.
struct SolidPtr {
  Solid* s;
  explicit SolidPtr(Solid* solid) : s(solid) {}
  ~SolidPtr() { kwFreeSolid(s); }
  SolidPtr(const SolidPtr&) = delete;
  SolidPtr& operator=(const SolidPtr&) = delete;
  Solid* operator->() const { return s; }
  Solid* get() const { return s; }
};
