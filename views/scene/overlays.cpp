// Snap marker and rubber band state (see overlays.h).
#include "views/scene/overlays.h"

#include <cmath>
#include <map>

#include "model/document.h"

// At most this many shapes per view: a caller that draws without ever erasing
// cannot grow the list without end; the oldest shape goes first.
static const size_t kMaxShapes = 64;

// A static inside a function is built on the first call, so the map exists even when another
// file's static initialiser gets here first.
static std::map<int, std::vector<kvOverlayShape>> &overlays() {
  static std::map<int, std::vector<kvOverlayShape>> shown;
  return shown;
}

static bool overlayView(int viewKind) {
  return viewKind == 1 || viewKind == 2 || viewKind == 0x10 || viewKind == 0x200;
}

// The comparison is exact, so erasing a shape takes the very coordinates it was drawn with; 0.1 +
// 0.2 does not find 0.3.
static bool samePoint(const Vector &a, const Vector &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The corners are compared in order: a band drawn from a to b is not removed by one from b to a.
static void toggle(int viewKind, const kvOverlayShape &shape) {
  std::vector<kvOverlayShape> &list = overlays()[viewKind];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->kind == shape.kind && samePoint(it->first, shape.first) && samePoint(it->second, shape.second)) {
      list.erase(it);
      return;
    }
  if (list.size() >= kMaxShapes) list.erase(list.begin());
  list.push_back(shape);
}

bool kvToggleSnapMarker(const Vector &point, int kind) {
  Document *d = vlVelor;
  if (!d || !overlayView(d->viewKind)) return false;
  // Kind 4 is resolved before markerKind is overwritten below. Since 4 itself is then stored, a
  // second 4 in a row resolves to 4 and draws nothing.
  const int resolved = kind == 4 ? d->markerKind : kind;
  const bool drawn = resolved == 0 || resolved == 1 || resolved == 2 || resolved == 5;
  if (drawn) toggle(d->viewKind, kvOverlayShape{resolved, point, point});
  d->markerPoint = point;
  d->markerKind = kind;
  return drawn;
}

bool kvToggleRubberBand(const Vector &first, const Vector &second) {
  Document *d = vlVelor;
  if (!d || !overlayView(d->viewKind)) return false;
  toggle(d->viewKind, kvOverlayShape{-1, first, second});
  return true;
}

// The lookup uses find, so asking about a view adds no entry to the map. For a view that has a
// list the result is that live list: a later toggle changes it and kvClearOverlays destroys it.
const std::vector<kvOverlayShape> &kvOverlayShapes(int viewKind) {
  static const std::vector<kvOverlayShape> none;
  auto it = overlays().find(viewKind);
  return it == overlays().end() ? none : it->second;
}

void kvClearOverlays() { overlays().clear(); }

kvMarkerStrokes kvMarkerStrokesFor(int kind, int px, int py) {
  kvMarkerStrokes s;
  auto line = [&s](int x1, int y1, int x2, int y2) {
    int *l = s.lines[s.lineCount++];
    l[0] = x1, l[1] = y1, l[2] = x2, l[3] = y2;
  };
  switch (kind) {
    case 0:
      s.circle = true;
      line(px - 5, py - 5, px + 6, py + 6);
      line(px - 5, py + 5, px + 6, py - 6);
      break;
    case 1: s.square = true; break;
    case 2: s.circle = true; break;
    case 5:
      line(px - 5, py, px + 6, py);
      line(px, py + 5, px, py - 6);
      break;
    default: break;
  }
  return s;
}

int kvWindowCoordinate(double value) {
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return int(value);  // toward zero
}
