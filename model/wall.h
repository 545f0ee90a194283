// Walls: straight elements between two plan points with a height, a
// construction whose total thickness is the wall's thickness, a justification
// and the openings set into it; their placing, their junctions with the other
// walls of the floor (mitred corners) and their quantities. The floor owns
// its walls (Floor.walls, vlFreeWall); a wall owns its openings.
#pragma once

#include <cstdint>

#include "model/junction.h"

struct List;
struct Opening;
struct Junction;

// Type code vlTypeWall. The task, floor, composite, end points, mitre states,
// junctions and corners come from JunctionMember (junction.h).
// Only the ends of walls of justification 0 are mitred; the others are joined
// to junctions but keep their placed corners and mitre states 0.
struct Wall : JunctionMember {
  double height = 3.0;         // metres
  double inclination = 0;      // used by solid generation
  int32_t justification = 0;   // 0 thickness left of the axis, 1 centred, 2 right
  List *openings = nullptr;    // Opening, compare by address, vlFreeOpening
};

// An unregistered wall with its attribute and opening lists and the defaults
// of vlInitWall; null when allocation fails (nothing is left).
Wall *vlNewWall();
// Every field to its default: not selected; no group, task, floor, composite
// or junctions; points and corners (0, 0, 0, 1); mitre states 0; height 3,
// inclination 0, justification 0. The lists are left as they are.
void vlInitWall(Wall *wall);
// Frees the attribute list and the openings with their records, gives the id
// back and releases the wall. It neither unlinks nor detaches. Null is
// ignored. Free function of Floor.walls.
void vlFreeWall(void *wall);
// A registered copy: same group, attribute copies, task, floor, composite,
// end points, corners, height, inclination and justification, and a copy of
// each opening whose host is the new wall. No junctions, mitre states 0. Not
// linked. Null when allocation fails (nothing is then left registered).
Wall *vlCopyWall(const Wall *source);
// Appends the wall to its group's records, its task's elements, its floor's
// walls and its composite's users, in that order (each when present).
// Returns 1, or 0 when a node cannot be allocated: the lists are then left
// exactly as they were (linked into all of them or into none).
int vlLinkWall(Wall *wall);
// Removes the wall from the same four lists. Openings and junctions stay.
void vlUnlinkWall(Wall *wall);

// Sets the wall's x and y of start and end (z and w kept), both mitre states
// to 0 and the four unmitred corners from the thickness of its composite
// (0 without a composite or layers) and its justification.
void vlPlaceWall(Wall *wall, const Vector *start, const Vector *end);
// Joins a placed wall's ends to the coinciding ends of the other walls of its
// floor, making junctions where none are, and mitres them. A wall whose ends
// coincide joins nothing. An end that meets another wall's end but not the
// point of the junction already there (ends chained within the tolerance)
// stays as placed. Returns 1, or 0 only when an allocation failed: the
// wall is then in no junction it was not in before, and the other walls have
// their junctions and corners as before.
int vlJoinWall(Wall *wall);
// Takes the wall out of its junctions, re-mitres what remains and frees a
// junction left with one member. The wall's own corners stay as they are.
void vlDetachWall(Wall *wall);
// Inserts the wall into the junction's members by away angle (after members
// of equal angle), resets and mitres the junction. Nothing when neither end
// of the wall lies at the junction's point. Returns 1 when the wall was
// added; 0 when it was not (also when an allocation failed: the junction and
// its members are then as they were).
int vlAddWallToJunction(Wall *wall, Junction *junction);
// Gives every mitred member end at the junction its placed corners back and
// mitre state 0.
void vlResetJunctionWalls(Junction *junction);
// Recomputes the mitred corners of the members' ends at the junction, the
// junction's outline and its size (the largest member height). Returns 1, or
// 0 when an outline point could not be allocated (the corners are mitred all
// the same; the outline lacks that point).
int vlMitreJunctionWalls(Junction *junction);

// Quantities, metres: gross area = |end - start| (all three coordinates) x
// height; gross volume = gross area x composite thickness; net area = gross
// area minus the area of each opening (never below 0); net volume = net area
// x composite thickness. A wall of length 0 has all four 0.
double vlWallGrossArea(const Wall *wall);
double vlWallGrossVolume(const Wall *wall);
double vlWallNetArea(const Wall *wall);
double vlWallNetVolume(const Wall *wall);
