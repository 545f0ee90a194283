// The elevation's edge lines through a kept edge-to-faces map (see
// section_edges.h).
#include "views/scene/section_edges.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"

namespace {

// One solid's topology: its faces in list order (to recognise the same solid
// again), its vertices numbered, and each undirected edge with the first two
// faces that use it and how many do.
struct EdgeMap {
  std::vector<const Face *> faces;
  std::vector<const Coordinate *> vertices;
  std::vector<int> faceVertices;  // three vertex numbers per face
  struct Edge {
    int a, b;
    int first, second;  // face numbers, -1 when absent
    int count;
  };
  std::vector<Edge> edges;
  bool used = true;
};

std::unordered_map<const Solid *, EdgeMap> maps;
size_t made = 0;

// True when the live solid still has the kept faces on the kept vertices.
// Only the live records are read, the kept pointers are compared as values,
// so a solid freed and made again at the same address is recognised as new.
bool sameFaces(const EdgeMap &map, const Solid *solid) {
  if (map.faces.size() != solid->faces->count) return false;
  size_t k = 0;
  for (const ListNode *n = solid->faces->first; n; n = n->next, k++) {
    const Face *face = static_cast<const Face *>(n->item);
    if (k >= map.faces.size() || map.faces[k] != face) return false;
    for (int c = 0; c < 3 && face; c++)
      if (map.vertices[map.faceVertices[k * 3 + c]] != face->vertices[c]) return false;
  }
  return k == map.faces.size();
}

void build(EdgeMap &map, const Solid *solid) {
  map = EdgeMap{};
  made++;
  std::unordered_map<const Coordinate *, int> numbers;
  struct PairHash {
    size_t operator()(const std::pair<int, int> &p) const { return (size_t)p.first * 1000003u ^ (size_t)p.second; }
  };
  std::unordered_map<std::pair<int, int>, int, PairHash> edgeNumbers;
  for (const ListNode *n = solid->faces->first; n; n = n->next) {
    const Face *face = static_cast<const Face *>(n->item);
    map.faces.push_back(face);
    const int f = (int)map.faces.size() - 1;
    int v[3];
    for (int k = 0; k < 3; k++) {
      const Coordinate *c = face ? face->vertices[k] : nullptr;
      auto [it, fresh] = numbers.emplace(c, (int)map.vertices.size());
      if (fresh) map.vertices.push_back(c);
      v[k] = it->second;
      map.faceVertices.push_back(v[k]);
    }
    if (!face || !face->vertices[0] || !face->vertices[1] || !face->vertices[2]) continue;
    for (int k = 0; k < 3; k++) {
      int a = v[k], b = v[(k + 1) % 3];
      if (a == b) continue;
      if (a > b) std::swap(a, b);
      auto [it, fresh] = edgeNumbers.emplace(std::pair{a, b}, (int)map.edges.size());
      if (fresh) {
        map.edges.push_back({a, b, f, -1, 1});
        continue;
      }
      EdgeMap::Edge &e = map.edges[it->second];
      if (e.first == f || e.second == f) continue;  // a face counts once per edge
      if (e.count == 1) e.second = f;
      e.count++;
    }
  }
}

}  // namespace

bool kvFaceInSection(const Face *face, const Vector &d, double offset) {
  Vector c;
  kwFaceCentroid(&c, face);
  return std::fabs(kwDotVectors(&d, &c) - offset) < kwEpsilon;
}

void kvSectionEdgeLines(const Solid *solid, const Vector &d, const Vector &shift, std::vector<Vector> *out) {
  if (!solid || !out || !solid->faces || !solid->coordinates || solid->faces->count == 0 ||
      solid->coordinates->count == 0)
    return;
  EdgeMap &map = maps[solid];
  if (!sameFaces(map, solid)) build(map, solid);
  map.used = true;

  // A vertex is on the far side when some face that uses it is turned against d.
  std::vector<char> against(map.vertices.size(), 0);
  for (size_t f = 0; f < map.faces.size(); f++) {
    const Face *face = map.faces[f];
    if (!face || kwAngleBetween(&d, &face->normal) < kwPi / 2 + kwEpsilon) continue;
    for (int k = 0; k < 3; k++) against[map.faceVertices[f * 3 + k]] = 1;
  }
  for (const EdgeMap::Edge &e : map.edges) {
    if (!against[e.a] || !against[e.b]) continue;
    bool draw = e.count == 1;
    if (e.count >= 2)
      draw = kwAngleBetween(&map.faces[e.first]->normal, &map.faces[e.second]->normal) > kvCreaseAngle;
    if (!draw) continue;
    for (int v : {e.a, e.b}) {
      Vector p = map.vertices[v]->position;
      p.x += shift.x;
      p.y += shift.y;
      out->push_back(p);
    }
  }
}

void kvTrimSectionEdgeMaps() {
  for (auto it = maps.begin(); it != maps.end();) {
    if (!it->second.used) {
      it = maps.erase(it);
      continue;
    }
    it->second.used = false;
    ++it;
  }
}

size_t kvSectionEdgeMapsMade() { return made; }
