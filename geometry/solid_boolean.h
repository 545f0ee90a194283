// Solid booleans: union, difference and intersection of two closed meshes,
// each returned as a new Solid owned by the caller (kwFreeSolid). The operands
// are never changed: the work happens on copies.
//
// Method of the three operations: the surfaces of the two operands are cut
// along each other with every decision an exact orientation sign, the second
// operand thought of as moved by an infinitely small amount so that no vertex
// lies exactly on the other surface (mesh_arrangement.h); each piece is
// inside or outside the other operand; the result takes the pieces the
// operation keeps, joins points at one position, and removes faces of no
// area without opening the surface. The steps below (splitting face against
// face, ray-cast classification, assembly) are exported so that each can be
// used (and tested) alone; the operations no longer go through them.
#pragma once

#include <cstdint>

#include "geometry/face.h"
#include "geometry/solid.h"

class PositionHash;

// Face and Coordinate statuses of the booleans.
enum : int32_t {
  KW_INSIDE = 1,
  KW_OUTSIDE = 2,
  KW_SAME = 3,      // a Face: on the other surface, same orientation
  KW_BOUNDARY = 3,  // a Coordinate: on the intersection curve
  KW_OPPOSITE = 4,
};

// The work record of one operation.
struct SolidBoolean {
  Solid* first = nullptr;   // kwCopySolid of the first operand; owned
  Solid* second = nullptr;  // kwCopySolid of the second operand; owned
  List* vertices = nullptr;  // Coordinates of the kept faces, one per position; owns nothing
  List* indices = nullptr;   // three int32_t per kept face, indexes into vertices; owned
  PositionHash* vertexHash = nullptr;  // finds a position in `vertices` quickly; owned
};

// The part of a face that lies on the line where its plane meets the plane of
// a face of the other solid. Types: 0 at a vertex, 1 on an edge, 2 inside
// the face (middle type: 0 both ends at one vertex, 1 along an edge, 2 across).
struct Segment {
  Coordinate* startCoordinate = nullptr;  // the vertex, or the first vertex of the edge
  Coordinate* endCoordinate = nullptr;
  Coordinate startPoint;  // only the position is used
  Coordinate endPoint;
  const Line* line = nullptr;
  double startDistance = 0;  // signed distance along the line
  double endDistance = 0;    // never below startDistance once both ends are set
  int32_t startType = 0;
  int32_t middleType = 0;
  int32_t endType = 0;
  int32_t endsFound = 0;
};

// ---- The operations ---------------------------------------------------------------

// Faces of a outside b or on b facing the same way, and faces of b outside a.
Solid* kwUnionSolids(const Solid* a, const Solid* b);
// a minus b: faces of a outside b or on b facing the opposite way, and the
// faces of b inside a, reversed.
Solid* kwSubtractSolids(const Solid* a, const Solid* b);
// Faces of a inside b or on b facing the same way, and faces of b inside a.
Solid* kwIntersectSolids(const Solid* a, const Solid* b);

// ---- Steps ----------------------------------------------------------------------------

// Copies both operands, splits each against the other and classifies each
// against the other. Null when memory is exhausted.
SolidBoolean* kwNewSolidBoolean(const Solid* a, const Solid* b);
void kwFreeSolidBoolean(SolidBoolean* record);
// Splits the faces of s along the surface of t.
void kwSplitFaces(Solid* s, const Solid* t);
// Replaces the face of s by smaller faces along the overlap of the two
// segments: 1 when it added the replacing faces (the caller removes the face),
// 0 when the face is left as it is.
int kwSplitFace(Solid* s, Face* face, Segment* own, const Segment* other);

// The split cases: each adds its new points (status 3) and its faces to s and
// leaves the removal of the split face to kwSplitFaces. Edges are numbered
// 1 (a, b), 2 (b, c), 3 (c, a); a vertex number n is 1 a, 2 b, 3 c.
void kwSplitEdgeInTwo(Solid* s, Face* face, const Vector* p, int edge);
void kwSplitEdgeInThree(Solid* s, Face* face, const Vector* p, const Vector* q, int edge);
void kwSplitFaceAtVertexInTwo(Solid* s, Face* face, const Vector* p, const Coordinate* vertex);
void kwSplitFaceAtVertexInThree(Solid* s, Face* face, const Vector* p, const Coordinate* vertex);
void kwSplitFaceAroundPoint(Solid* s, Face* face, const Vector* p);
void kwSplitFaceInFour(Solid* s, Face* face, const Vector* p, const Vector* q,
                       const Coordinate* vertex);
void kwSplitFaceInThree(Solid* s, Face* face, const Vector* p, const Vector* q,
                        const Coordinate* u, const Coordinate* w);
void kwSplitFaceInFive(Solid* s, Face* face, const Vector* p, const Vector* q, int vertex);

// Segments.
void kwInitSegment(Segment* segment, const Line* line, Face* face, int sa, int sb, int sc);
void kwAddSegmentVertexEnd(Segment* segment, Coordinate* vertex);
void kwAddSegmentEdgeEnd(Segment* segment, Coordinate* u, Coordinate* w);
void kwSwapSegmentEnds(Segment* segment);
// 1 when the two segments overlap by at least 1e-5 along their line.
int kwSegmentsOverlap(const Segment* own, const Segment* other);

// Classification.
void kwClassifyFaces(Solid* s, const Solid* t);
// Status 1 to 4 of the face against t by a ray cast from its centroid along
// its normal.
int32_t kwClassifyFace(const Face* face, const Solid* t);
// Reverses every face of status 1.
void kwFlipInsideFaces(Solid* s);

// Assembly.
void kwCollectBooleanFaces(SolidBoolean* record, const Solid* solid, int32_t status1,
                           int32_t status2);
// The result solid: faces of the first copy of status k1 or k2, of the second
// copy of status k3; equal positions of both become one vertex; seams mended.
Solid* kwBuildBooleanSolid(SolidBoolean* record, int32_t k1, int32_t k2, int32_t k3);
