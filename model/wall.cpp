// Walls: records, copies, links, the wall names of the junction machinery
// (junction.cpp does the work) and the quantities.
#include "model/wall.h"

#include <cmath>

#include "geometry/list.h"
#include "model/composite.h"
#include "model/floor.h"
#include "model/opening.h"

// The list is made with vlFreeOpening, so freeing it frees the openings too. On failure vlFreeWall
// gets a wall that may lack this list and was never linked.
Wall *vlNewWall() {
  Wall *wall = mmNew<Wall>();
  if (!wall) return nullptr;
  wall->openings = mmNewList(mmCompareAddresses, vlFreeOpening);
  if (!wall->openings || !vlInitObjectHeader(wall, vlTypeWall)) {
    vlFreeWall(wall);
    return nullptr;
  }
  vlInitWall(wall);
  return wall;
}

// Overwrites floor, group and junction pointers without removing the wall from anything, so it is
// meant for a wall that is neither linked nor joined.
void vlInitWall(Wall *wall) {
  vlInitJunctionMember(wall);
  wall->height = 3.0;
  wall->inclination = 0;
  wall->justification = 0;
}

void vlFreeWall(void *item) {
  Wall *wall = static_cast<Wall *>(item);
  if (!wall) return;
  // Runs again after vlUnlinkWall has already forgotten the ends, and also for walls whose ends
  // were never recorded, such as an unlinked copy.
  vlForgetMemberEnds(wall);
  vlFreeObjectHeader(wall);
  mmFreeList(wall->openings);
  vlUnregisterObject(wall);
  mmDelete(wall);
}

Wall *vlCopyWall(const Wall *source) {
  Wall *copy = vlNewWall();
  if (!copy) return nullptr;
  if (!vlRegisterObject(copy) || !vlCopyObjectHeader(copy, source)) {
    vlFreeWall(copy);
    return nullptr;
  }
  vlCopyJunctionMember(copy, source);
  copy->height = source->height;
  copy->inclination = source->inclination;
  copy->justification = source->justification;
  // The new wall owns its own openings, so each one is copied and its host pointer turned to the
  // copy.
  for (ListNode *node = source->openings->first; node; node = node->next) {
    Opening *opening = vlCopyOpening(static_cast<const Opening *>(node->item));
    if (opening) opening->wall = copy;
    if (!opening || !mmAppendItem(copy->openings, opening)) {
      // This opening is not in the copy's list yet, so vlFreeWall would not reach it; it is null
      // when the copying itself failed.
      vlFreeOpening(opening);
      vlFreeWall(copy);  // frees the openings copied so far with their ids
      return nullptr;
    }
  }
  return copy;
}

// The ends are recorded only once every list has taken the wall, so a failed link leaves no record
// behind.
int vlLinkWall(Wall *wall) {
  if (!vlLinkFloorElement(wall, &Floor::walls)) return 0;
  vlRecordMemberEnds(wall);
  return 1;
}
void vlUnlinkWall(Wall *wall) {
  vlUnlinkFloorElement(wall, &Floor::walls);
  vlForgetMemberEnds(wall);
}

void vlPlaceWall(Wall *wall, const Vector *start, const Vector *end) {
  vlPlaceMember(wall, start, end);
}
int vlJoinWall(Wall *wall) { return vlJoinMember(wall); }
void vlDetachWall(Wall *wall) { vlDetachMember(wall); }
int vlAddWallToJunction(Wall *wall, Junction *junction) {
  return vlAddMemberToJunction(wall, junction);
}
void vlResetJunctionWalls(Junction *junction) { vlResetJunctionMembers(junction); }
int vlMitreJunctionWalls(Junction *junction) { return vlMitreJunctionMembers(junction); }

double vlWallGrossArea(const Wall *wall) {
  return kwDistance(&wall->start, &wall->end) * wall->height;
}

double vlWallGrossVolume(const Wall *wall) {
  return vlWallGrossArea(wall) * vlCompositeThickness(wall->composite);
}

// A wall 4 long and 3 high has a gross area of 12; openings of 2 and 1.5 leave 8.5. With a gross
// area of 3 and an opening of 4 the difference is -1 and the result 0.
double vlWallNetArea(const Wall *wall) {
  double area = vlWallGrossArea(wall);
  for (ListNode *node = wall->openings->first; node; node = node->next)
    if (node->item) area -= vlOpeningArea(static_cast<const Opening *>(node->item));
  // Openings larger than the wall (a wall shortened under its openings, or of
  // length 0) leave no wall, not a negative one.
  return area > 0 ? area : 0;
}

double vlWallNetVolume(const Wall *wall) {
  return vlWallNetArea(wall) * vlCompositeThickness(wall->composite);
}
