// Junctions: the node where the ends of two or more walls, or of two or more
// beams, of one floor coincide. A junction keeps its members sorted by the
// angle of their direction away from the point and the polygon of its mitre
// points. Walls and beams share the leading fields of JunctionMember, so that
// one piece of code places, joins, detaches and mitres both (wall.h and
// beam.h name the per-kind entry points). The floor owns its junctions
// (Floor.junctions, vlFreeJunction); a junction owns its outline but not its
// members.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "geometry/spatial_hash.h"
#include "geometry/vector.h"
#include "model/object.h"

struct List;
struct Polyline;
struct Junction;
struct Floor;

// The fields that walls and beams have in common after the construction: the
// two end points with their mitre states and junctions, and the plan outline.
// Corners 0 and 3 lie at the start, 1 and 2 at the end; corners 0 and 1 are on
// the right-hand face (seen from start to end), 2 and 3 on the left-hand face.
// Mitre state of an end: 0 joined (no end face drawn), 1 or 2 end face drawn.
struct JunctionMember : ConstructedObject {
  Vector start;                      // x and y set by placing, z and w kept
  int32_t startMitre = 0;
  Junction *startJunction = nullptr;  // not owned
  Vector end;
  int32_t endMitre = 0;
  Junction *endJunction = nullptr;    // not owned
  Vector corners[4];
};

struct Junction {
  Vector point;                // where the member ends coincide
  List *members = nullptr;     // walls or beams sorted by away angle; owns nothing
  Polyline *outline = nullptr; // the mitre points, open; rebuilt by every mitre
  double size = 0;             // beams: smallest height; walls: largest height
  // Distinct for every junction made in the process: a junction made where a
  // freed one was (at its address) is still told from it.
  uint64_t serial = 0;
};

// A junction at (0, 0, 0, 1) with an empty member list (compare by address,
// no free function), an empty open outline and size 0; null when allocation
// fails (nothing is left allocated).
Junction *vlNewJunction();
// Frees the member list (not the members), the outline with its coordinates,
// then the junction. Null is ignored. Free function of Floor.junctions.
void vlFreeJunction(void *junction);

// ---- The machinery shared by walls and beams ------------------------------------
// A member is a Wall (type vlTypeWall) or a Beam (vlTypeBeam); the kind decides
// which floor list holds its partners (Floor.walls or Floor.beams), which ends
// are mitred (walls of justification 0, beams of alignment 1) and how the
// junction's size is kept (largest wall height, smallest beam height). wall.h
// and beam.h give these the names of their kind.

// The Init of walls and beams for the shared fields: not selected; no group,
// task, floor, composite or junctions; points and corners (0, 0, 0, 1);
// mitre states 0.
void vlInitJunctionMember(JunctionMember *member);
// The Copy of walls and beams for the shared fields: task, floor, composite,
// end points and corners of `source`; no junctions, mitre states 0.
void vlCopyJunctionMember(JunctionMember *copy, const JunctionMember *source);
// Places the member: x and y of both points, mitre states 0, the unmitred
// corners from the construction's thickness and the justification (walls) or
// alignment (beams): 0 the thickness left of the axis, 1 centred, 2 right of
// it; any other value counts as 0.
void vlPlaceMember(JunctionMember *member, const Vector *start, const Vector *end);
// The unmitred corners the member would get from vlPlaceMember with its
// current points, without changing it. OUT: corners.
void vlPlacedCorners(const JunctionMember *member, Vector corners[4]);
// The rest are documented under their wall names (wall.h).
int vlJoinMember(JunctionMember *member);
void vlDetachMember(JunctionMember *member);
int vlAddMemberToJunction(JunctionMember *member, Junction *junction);
void vlResetJunctionMembers(Junction *junction);
int vlMitreJunctionMembers(Junction *junction);

// The index of member ends by place that vlJoinMember searches instead of
// walking a floor list (kept for the lists it searched): a member linked into
// its floor list or joined is recorded with its ends as they are then (the
// joins record themselves); one unlinked or freed is forgotten, and a freed
// floor's lists with it.
void vlRecordMemberEnds(JunctionMember *member);
void vlForgetMemberEnds(const JunctionMember *member);
void vlForgetFloorEnds(const Floor *floor);
// Indexes the walls and beams of the floors in the list now, each list in one
// pass sized for it (the reader calls it once it has filled them), instead of
// at the first join that searches them: the first edit after opening a file
// then costs what it touches. A list already indexed is left as it is.
void vlIndexFloorEnds(const List *floors);

// vlJoinMember with the partners already found by the caller (from an index
// of the floor list's ends kept by a tool that moves many members): for each
// unjoined end, the other member whose start (atOtherStart) or end it meets,
// or null, and that end's rank (2 x the other's list position, + 1 for its
// end), which orders the two joins as vlJoinMember orders them.
int vlJoinMemberTo(JunctionMember *member, JunctionMember *startOther, bool startAtOtherStart,
                   uint64_t startRank, JunctionMember *endOther, bool endAtOtherStart, uint64_t endRank);

// The ends of the members of one floor list, hashed by position, for joining
// a whole list without scanning it once per member (the reader and floor
// copies). join(m) is vlJoinMember(m) for a list that holds exactly the
// members given to join before, in that order, then m: the same partners,
// junctions and results, in time independent of the list's length.
class MemberEnds {
 public:
  // Joins the member (see vlJoinWall) and records its ends for the next ones.
  int join(JunctionMember *member);
  // Records the ends of a member already in the list, joined or not, without
  // joining it: the undo of a removal indexes the members that stayed, then
  // joins those that come back.
  void add(JunctionMember *member);

 private:
  PositionHash hash_;                    // ranks: 2 x position, + 1 for an end
  std::vector<JunctionMember *> members_;  // by position
  std::deque<Coordinate> ends_;          // stable addresses for the hash
  uint64_t added_ = 0;
};
