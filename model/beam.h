// Beams: straight structural members between two plan points with a
// rectangular section (width = thickness of the construction, height of
// their own), joined and mitred with the other beams of the floor like walls,
// and carrying the results of the last reinforced-concrete analysis. The
// floor owns its beams (Floor.beams, vlFreeBeam); a beam owns its sample
// arrays.
#pragma once

#include <cstdint>

#include "model/junction.h"

struct Junction;

// Number of section-design results and size of the bar text.
inline constexpr int vlBeamDesignCount = 16;
inline constexpr int vlBeamReinforcementSize = 260;

// Type code vlTypeBeam. The task, floor, composite, end points, mitre states,
// junctions and corners come from JunctionMember (junction.h), with the
// meaning they have for walls. Only the ends of centred beams (alignment 1)
// are mitred.
struct Beam : JunctionMember {
  double height = 0.3;          // section height, metres
  int32_t alignment = 1;        // 0 width left of the axis, 1 centred, 2 right
  double ultimateMoment = 10.0; // largest moment of the last analysis, ultimate limit state
  double serviceMoment = 10.0;  // the same under the service limit state
  double design[vlBeamDesignCount] = {};         // section-design results
  char reinforcement[vlBeamReinforcementSize] = {};  // text of the chosen bars
  // The analysis's samples every 0.01 m along the beam, allocated with
  // mmAllocate and replaced by the analysis; owned by the beam.
  double *shears = nullptr;
  double *moments = nullptr;
  double *rotations = nullptr;
  double *deflections = nullptr;
  uint32_t sampleCount = 0;     // n: each array holds n + 1 samples, x = 0.01 i
};

// An unregistered beam with its attribute list and the defaults of
// vlInitBeam; null when allocation fails.
Beam *vlNewBeam();
// Not selected; no group, task, floor, composite or junctions; points and
// corners (0, 0, 0, 1); mitre states 0; height 0.3, alignment 1, both moments
// 10; the bar text empty. The sample arrays are left as they are.
void vlInitBeam(Beam *beam);
// Frees the attribute list and the four sample arrays, gives the id back and
// releases the beam. It neither unlinks nor detaches. Null is ignored. Free
// function of Floor.beams.
void vlFreeBeam(void *beam);
// A registered copy: same group, attribute copies, task, floor, composite,
// end points, corners, height, alignment and both moments. No junctions,
// mitre states 0, design results 0, empty bar text, no samples. Not linked.
// Null when allocation fails (nothing is then left registered).
Beam *vlCopyBeam(const Beam *source);
// Appends the beam to its group's records, its task's elements, its floor's
// beams and its composite's users, in that order (each when present).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkBeam(Beam *beam);
// Removes the beam from the same four lists.
void vlUnlinkBeam(Beam *beam);

// As vlPlaceWall, with the alignment in place of the justification; the width
// is the thickness of the beam's composite (0 without one or its layers).
void vlPlaceBeam(Beam *beam, const Vector *start, const Vector *end);
// The beam twins of vlJoinWall, vlDetachWall, vlAddWallToJunction,
// vlResetJunctionWalls and vlMitreJunctionWalls: the other members are the
// floor's beams, an end is mitred when the alignment is 1, and the size of a
// junction is the smallest beam height among its members.
int vlConnectBeam(Beam *beam);
void vlDisconnectBeam(Beam *beam);
int vlAddBeamToJunction(Beam *beam, Junction *junction);
void vlResetJunctionBeams(Junction *junction);
int vlMitreJunctionBeams(Junction *junction);
