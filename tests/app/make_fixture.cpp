// Writes the fixture document of the interface tests: an L of two walls with a
// door, a slab, and a script that defines `fixture` as 42.
//   velor_app_fixture <path.vlf>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/native_file.h"
#include "model/opening.h"
#include "model/slab.h"
#include "model/wall.h"

// Builds the document in memory, each element starting as a copy of one of its prototypes that
// gets its geometry and is then linked in. The document must be created first, since the
// prototypes and the current floor are reached through vlVelor. The exit status is 2 for a wrong
// argument count, 1 for a failed step and 0 once the file is written.
static Wall *wall(double x1, double y1, double x2, double y2) {
  Wall *w = vlCopyWall(vlVelor->prototypes.wall);
  if (!w) return nullptr;
  Vector a{x1, y1, 0, 1}, b{x2, y2, 0, 1};
  vlPlaceWall(w, &a, &b);
  vlLinkWall(w);
  vlJoinWall(w);
  return w;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fputs("usage: velor_app_fixture <path.vlf>\n", stderr);
    return 2;
  }
  if (!vlCreateDocument(0) || !vlVelor->currentFloor) return 1;
  Wall *first = wall(-3, -2, 3, -2);
  if (!first || !wall(3, -2, 3, 2)) return 1;
  Opening *door = vlCopyOpening(vlVelor->prototypes.opening);
  if (!door) return 1;
  door->wall = first;
  door->start = 1;
  door->end = 2;
  door->apron = 0;
  door->angle = 90;
  vlLinkOpening(door);

  Slab *slab = vlCopySlab(vlVelor->prototypes.slab);
  if (!slab) return 1;
  // The copy's own region gives way to a new one, so that the square outline below is all it
  // holds.
  kwFreeRegion(slab->region);
  slab->region = kwNewRegion();
  Polyline *outline = kwNewPolyline();
  outline->open = 0;
  for (auto [x, y] : {std::pair{-2.0, 3.0}, {0.0, 3.0}, {0.0, 5.0}, {-2.0, 5.0}}) {
    Vector v{x, y, 0, 1};
    kwAppendPolylinePoint(outline, &v);
  }
  mmAppendItem(slab->region->polylines, outline);
  vlLinkSlab(slab);

  std::snprintf(vlVelor->scriptText, vlScriptTextSize, "(state fixture 42)");
  std::wstring path;
  // Widens byte by byte; the unsigned step keeps 0xE9 at 233 where a signed char would go
  // negative.
  for (const char *p = argv[1]; *p; p++) path += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  int written = vlWriteDocument(path.c_str());
  vlDestroyDocument();
  return written == 1 ? 0 : 1;
}
