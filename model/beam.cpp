// Beams: records, copies, links and the beam names of the junction machinery
// (junction.cpp does the work).
#include "model/beam.h"

#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"

Beam *vlNewBeam() {
  Beam *beam = mmNew<Beam>();
  if (!beam) return nullptr;
  if (!vlInitObjectHeader(beam, vlTypeBeam)) {
    vlFreeBeam(beam);
    return nullptr;
  }
  vlInitBeam(beam);
  return beam;
}

// Leaves the four sample pointers alone because the beam owns those arrays: clearing the pointers
// of an analysed beam would lose them.
void vlInitBeam(Beam *beam) {
  vlInitJunctionMember(beam);
  beam->height = 0.3;
  beam->alignment = 1;
  beam->ultimateMoment = 10.0;
  beam->serviceMoment = 10.0;
  beam->reinforcement[0] = 0;
}

void vlFreeBeam(void *item) {
  Beam *beam = static_cast<Beam *>(item);
  if (!beam) return;
  // Freeing does not go through vlUnlinkBeam, so the ends recorded by vlLinkBeam are dropped here
  // too, while the beam still exists.
  vlForgetMemberEnds(beam);
  vlFreeObjectHeader(beam);
  mmRelease(beam->shears);
  mmRelease(beam->moments);
  mmRelease(beam->rotations);
  mmRelease(beam->deflections);
  vlUnregisterObject(beam);
  mmDelete(beam);
}

Beam *vlCopyBeam(const Beam *source) {
  Beam *copy = vlNewBeam();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeBeam(copy);
    return nullptr;
  }
  // The samples are not taken over: with the pointers shared, both beams would release the same
  // arrays in vlFreeBeam.
  vlCopyJunctionMember(copy, source);
  copy->height = source->height;
  copy->alignment = source->alignment;
  copy->ultimateMoment = source->ultimateMoment;
  copy->serviceMoment = source->serviceMoment;
  return copy;
}

int vlLinkBeam(Beam *beam) {
  if (!vlLinkFloorElement(beam, &Floor::beams)) return 0;
  // Reached only once the lists have taken the beam, so a failed link records no ends.
  vlRecordMemberEnds(beam);
  return 1;
}
// Undoes both halves of vlLinkBeam: the list entries and the recorded ends.
void vlUnlinkBeam(Beam *beam) {
  vlUnlinkFloorElement(beam, &Floor::beams);
  vlForgetMemberEnds(beam);
}

void vlPlaceBeam(Beam *beam, const Vector *start, const Vector *end) {
  vlPlaceMember(beam, start, end);
}
int vlConnectBeam(Beam *beam) { return vlJoinMember(beam); }
void vlDisconnectBeam(Beam *beam) { vlDetachMember(beam); }
int vlAddBeamToJunction(Beam *beam, Junction *junction) {
  return vlAddMemberToJunction(beam, junction);
}
void vlResetJunctionBeams(Junction *junction) { vlResetJunctionMembers(junction); }
int vlMitreJunctionBeams(Junction *junction) { return vlMitreJunctionMembers(junction); }
