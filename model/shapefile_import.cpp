// Shapefile import. See model/shapefile_import.h. The records are read in
// full before any element is made, so a damaged record adds nothing.
#include "model/shapefile_import.h"

#include <shapefil.h>

#include "app/bridge.h"
#include "model/exchange_import.h"
#include "model/file_output.h"

bool vlReadShapefile(const char *path, std::vector<ImportedShape> *shapes) {
  SHPHandle file = SHPOpen(path, "rb");
  if (!file) return false;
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
    auto vertex = [&](int k) { return Vector{shape->padfX[k], shape->padfY[k], shape->padfZ ? shape->padfZ[k] : 0, 1}; };
    if (n < 0) {
      ok = false;
    } else if (shape->nSHPType == SHPT_POINT && n >= 1) {
      shapes->push_back({ImportedShape::Sign, {vertex(0)}});
    } else if (shape->nSHPType == SHPT_ARC) {
      ImportedShape path{ImportedShape::Path, {}};
      for (int k = 0; k < n; k++) path.points.push_back(vertex(k));
      shapes->push_back(std::move(path));
    } else if (shape->nSHPType == SHPT_POLYGON) {
      for (int p = 0; ok && p < shape->nParts; p++) {
        const int from = shape->panPartStart[p];
        const int to = p + 1 < shape->nParts ? shape->panPartStart[p + 1] : n;
        if (from < 0 || to > n || from > to) {
          ok = false;
          break;
        }
        ImportedShape ring{ImportedShape::Slab, {}};
        for (int k = from; k < to; k++) ring.points.push_back(vertex(k));
        shapes->push_back(std::move(ring));
      }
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
  if (!vlBytePath(path, bytes) || !vlReadShapefile(bytes, &shapes) ||
      !vlAddImportedShapes(shapes)) {
    kvShowStatus(17, "");
    return 0;
  }
  return 1;
}
