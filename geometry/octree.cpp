// The ray tracer's octree. See geometry/octree.h.
#include "geometry/octree.h"

#include "geometry/face.h"
#include "geometry/list.h"

// Builds, frees and searches a tree of boxes in which a subdivided node splits its box into eight
// octants. The root's bounds must be set before subdividing, because child boxes are computed from
// the parent's at that moment. The leaf search and the line walk then descend through those boxes.
OctreeNode* kwNewOctree() {
  OctreeNode* node = mmNew<OctreeNode>();
  if (!node) return nullptr;
  node->objects = mmNewList(mmCompareAddresses, nullptr);
  if (!node->objects) {
    mmDelete(node);
    return nullptr;
  }
  return node;
}

void kwFreeOctree(OctreeNode* node) {
  if (!node) return;
  mmFreeList(node->objects);
  for (OctreeNode* child : node->children) kwFreeOctree(child);
  mmDelete(node);
}

// Octant n of the parent's box, split at its centre.
static void octantBounds(Bounds* out, const Bounds* box, int n) {
  const Vector& lo = box->minimum;
  const Vector& hi = box->maximum;
  Vector c;
  c.x = (lo.x + hi.x) / 2;
  c.y = (lo.y + hi.y) / 2;
  c.z = (lo.z + hi.z) / 2;
  // For n = 6, n % 4 is 2, so x and y take their upper halves, and n >= 4 takes the upper z half.
  const bool highX = n % 4 == 1 || n % 4 == 2, highY = n % 4 >= 2, highZ = n >= 4;
  out->minimum.x = highX ? c.x : lo.x;
  out->maximum.x = highX ? hi.x : c.x;
  out->minimum.y = highY ? c.y : lo.y;
  out->maximum.y = highY ? hi.y : c.y;
  out->minimum.z = highZ ? c.z : lo.z;
  out->maximum.z = highZ ? hi.z : c.z;
  out->minimum.w = out->maximum.w = 1;
}

int kwSubdivideOctree(OctreeNode* node, int depth) {
  if (!node || depth <= 0 || node->subdivided) return 1;
  node->subdivided = 1;
  int ok = 1;
  for (int n = 0; n < 8; n++) {
    OctreeNode* child = kwNewOctree();
    // The node already counts as subdivided here, with its remaining children null, so code
    // walking the children must accept null entries.
    if (!child) return 0;
    child->parent = node;
    octantBounds(&child->bounds, &node->bounds, n);
    node->children[n] = child;
    if (!kwSubdivideOctree(child, depth - 1)) ok = 0;
  }
  return ok;
}

OctreeNode* kwFindOctreeLeaf(OctreeNode* node, const Bounds* bounds) {
  while (node && node->subdivided) {
    OctreeNode* next = nullptr;
    for (OctreeNode* child : node->children)
      if (child && kwBoundsContainStrictly(&child->bounds, bounds)) {
        next = child;
        break;
      }
    // A box that straddles or touches a centre plane fits no child and stays at this node. The
    // starting node itself is not tested.
    if (!next) break;
    node = next;
  }
  return node;
}

void kwCollectOctreeNodes(List* list, const Line* line, OctreeNode* node) {
  // A miss prunes the whole subtree, since the children's boxes lie within this one.
  if (!node || kwLineHitsBounds(line, &node->bounds) != 1) return;
  if (node->objects && node->objects->count) mmAppendItem(list, node);
  if (node->subdivided)
    for (OctreeNode* child : node->children) kwCollectOctreeNodes(list, line, child);
}
