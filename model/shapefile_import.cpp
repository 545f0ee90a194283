// Shapefile import. See model/shapefile_import.h. The records are read in
// full before any element is made, so a damaged record adds nothing.
//
// A polygon's rings are sorted by nesting, not by their turning sense:
// writers do not all keep the ESRI convention (outer rings clockwise, holes
// counter-clockwise), while a hole always lies inside the ring it cuts. A
// ring inside an odd number of the shape's other rings is a hole of the
// innermost of them; the others are outlines of slabs of their own.
#include "model/shapefile_import.h"

#include <shapefil.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "app/bridge.h"
#include "model/exchange_import.h"
#include "model/file_output.h"

namespace {

// -1 when the point lies on the ring's boundary, else 1 inside and 0 outside
// (crossings of a ray towards +x, in the xy plane).
int pointInRing(const Vector &p, const std::vector<Vector> &ring) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Vector &a = ring[i], &b = ring[j];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
        p.y <= std::max(a.y, b.y))
      return -1;
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box boxOf(const std::vector<Vector> &ring) {
  Box b{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
  for (const Vector &p : ring) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// True when ring `a` lies inside ring `b`: decided by the first vertex of a
// that is not on b's boundary (rings that share every vertex are not nested).
bool ringInside(const std::vector<Vector> &a, const Box &boxA, const std::vector<Vector> &b, const Box &boxB) {
  if (boxA.x0 < boxB.x0 || boxA.y0 < boxB.y0 || boxA.x1 > boxB.x1 || boxA.y1 > boxB.y1) return false;
  for (const Vector &p : a) {
    const int where = pointInRing(p, b);
    if (where >= 0) return where == 1;
  }
  return false;
}

// The slabs of one polygon shape's rings: outlines with their holes.
void polygonSlabs(std::vector<std::vector<Vector>> rings, std::vector<ImportedShape> *shapes) {
  rings.erase(std::remove_if(rings.begin(), rings.end(), [](const auto &r) { return r.size() < 3; }),
              rings.end());
  const size_t n = rings.size();
  std::vector<Box> boxes;
  for (const auto &r : rings) boxes.push_back(boxOf(r));
  std::vector<int> depth(n, 0);
  std::vector<std::vector<size_t>> containers(n);
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < n; j++)
      if (i != j && ringInside(rings[i], boxes[i], rings[j], boxes[j])) containers[i].push_back(j);
  for (size_t i = 0; i < n; i++) depth[i] = static_cast<int>(containers[i].size());
  std::vector<long> slabOf(n, -1);
  for (size_t i = 0; i < n; i++)
    if (depth[i] % 2 == 0) {
      slabOf[i] = static_cast<long>(shapes->size());
      shapes->push_back({ImportedShape::Slab, rings[i], {}});
    }
  for (size_t i = 0; i < n; i++) {
    if (depth[i] % 2 == 0) continue;
    // The innermost container is the one nested deepest.
    for (size_t j : containers[i])
      if (depth[j] == depth[i] - 1 && slabOf[j] >= 0) {
        (*shapes)[slabOf[j]].holes.push_back(std::move(rings[i]));
        break;
      }
  }
}

// The name a left-out shape type is counted under.
const char *typeName(int type) {
  switch (type) {
    case SHPT_MULTIPOINT: return "MultiPoint";
    case SHPT_MULTIPOINTZ: return "MultiPointZ";
    case SHPT_MULTIPOINTM: return "MultiPointM";
    case SHPT_MULTIPATCH: return "MultiPatch";
    default: return nullptr;
  }
}

}  // namespace

// The name of the index file that goes with the shape file at `path` when
// neither spelling of it (".shx", ".SHX") is there; "" when one is.
static std::string missingIndex(const char *path) {
  std::string base = path;
  const size_t dot = base.rfind('.'), slash = base.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
  for (const char *extension : {".shx", ".SHX"})
    if (access((base + extension).c_str(), F_OK) == 0) return "";
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return base.substr(start) + ".shx";
}

bool vlReadShapefile(const char *path, std::vector<ImportedShape> *shapes, ImportNotes *notes) {
  SHPHandle file = SHPOpen(path, "rb");
  if (!file) {
    // The records are found through the index: without it shapelib reads
    // nothing, and the user is told which file to put next to it.
    if (access(path, R_OK) == 0)
      if (const std::string index = missingIndex(path); !index.empty())
        notes->refusal = vlImportText(vlTextNoShapeIndex, {index});
    return false;
  }
  int count = 0, type = 0;
  SHPGetInfo(file, &count, &type, nullptr, nullptr);
  bool ok = true;
  for (int i = 0; ok && i < count; i++) {
    SHPObject *shape = SHPReadObject(file, i);
    if (!shape) {
      ok = false;
      break;
    }
    const int n = shape->nVertices;
    // shapelib gives z (0 for shapes without it) for every type.
    auto vertex = [&](int k) { return Vector{shape->padfX[k], shape->padfY[k], shape->padfZ ? shape->padfZ[k] : 0, 1}; };
    bool within = true;
    for (int k = 0; within && k < n; k++) within = vlWithinImportLimit(vertex(k));
    const int kind = shape->nSHPType;
    if (n < 0) {
      ok = false;
    } else if (kind == SHPT_NULL) {
      // A record without geometry.
    } else if (const char *name = typeName(kind)) {
      notes->leaveOut(name);
    } else if (!within) {
      notes->farShape(vlTextAtRecord, std::to_string(i + 1));
    } else if ((kind == SHPT_POINT || kind == SHPT_POINTZ || kind == SHPT_POINTM) && n >= 1) {
      shapes->push_back({ImportedShape::Sign, {vertex(0)}, {}});
    } else if (kind == SHPT_ARC || kind == SHPT_ARCZ || kind == SHPT_ARCM) {
      ImportedShape path{ImportedShape::Path, {}, {}};
      for (int k = 0; k < n; k++) path.points.push_back(vertex(k));
      shapes->push_back(std::move(path));
    } else if (kind == SHPT_POLYGON || kind == SHPT_POLYGONZ || kind == SHPT_POLYGONM) {
      std::vector<std::vector<Vector>> rings;
      for (int p = 0; ok && p < shape->nParts; p++) {
        const int from = shape->panPartStart[p];
        const int to = p + 1 < shape->nParts ? shape->panPartStart[p + 1] : n;
        if (from < 0 || to > n || from > to) {
          ok = false;
          break;
        }
        std::vector<Vector> ring;
        for (int k = from; k < to; k++) ring.push_back(vertex(k));
        // A ring that would make no solid is neither a slab nor a hole of one.
        if (vlNormaliseOutline(&ring, notes)) rings.push_back(std::move(ring));
      }
      if (ok) polygonSlabs(std::move(rings), shapes);
    }
    SHPDestroyObject(shape);
  }
  SHPClose(file);
  return ok;
}

// The path is converted with the process locale, whose character type the
// application keeps UTF-8, so shapelib gets the UTF-8 path.
int vlImportShapefile(const wchar_t *path) {
  char bytes[vlPathSize];
  std::vector<ImportedShape> shapes;
  ImportNotes notes;
  size_t added = 0;
  if (!vlBytePath(path, bytes) || !vlReadShapefile(bytes, &shapes, &notes) ||
      !vlAddImportedShapes(shapes, &added, &notes)) {
    vlShowImportRefusal(path, notes);
    return 0;
  }
  vlShowImportNotes(path, notes, added == 0, notes.leftOutOutlines() ? 0 : vlTextNoDrawing);
  return 1;
}
