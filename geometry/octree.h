// The octree of the ray tracer: sorts the scene's triangles by space so that a
// ray is tested only against the objects of the boxes it passes through.
// A node owns its children and its object list, never the objects.
#pragma once

#include <cstdint>

#include "geometry/bounds.h"

struct List;
struct Line;

// Children 0..3 are the lower half in z (low x low y, high x low y, high x
// high y, low x high y), 4..7 the same quadrants in the upper half.
struct OctreeNode {
  Bounds bounds;                           // both corners (0, 0, 0, 1) when new
  OctreeNode* parent = nullptr;            // null for the root
  OctreeNode* children[8] = {};            // null until subdivided; owned
  List* objects = nullptr;                 // mmCompareAddresses, no free function
  int32_t subdivided = 0;                  // 1 once the node has its children
};

// A new node with an empty object list; null when memory is exhausted.
OctreeNode* kwNewOctree();
// Frees the object list (not the objects), the children, then the node.
void kwFreeOctree(OctreeNode* node);
// Gives the node eight children and each of them depth - 1 further levels;
// nothing when depth <= 0 or the node is already subdivided. Returns 1, or 0
// when memory ran out (the children made so far stay and are freed with
// the tree).
int kwSubdivideOctree(OctreeNode* node, int depth);
// The deepest node at or below the given one whose box strictly contains
// the box (margin kwEpsilon on every side), children tried in order 0..7.
OctreeNode* kwFindOctreeLeaf(OctreeNode* node, const Bounds* bounds);
// Appends, in depth-first pre-order, every node of the subtree that the line
// reaches and that holds at least one object. The list is not cleared.
void kwCollectOctreeNodes(List* list, const Line* line, OctreeNode* node);
