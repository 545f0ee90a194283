// Labels, pictures and the geometral query of the model browser. See
// panels/topics/browser_model.h.
#include "panels/topics/browser_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/list.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/object.h"
#include "model/text_conversion.h"
#include "model/user.h"

// Turns the document's lists into browser entries and the choice of one into a query text. A kind
// selects the list; kvBranchEntries walks it, numbers the items and asks for the label and picture
// of each. Floors are walked backwards and numbered from kvTopFloorNumber, the other kinds
// forwards from 0. Entries keep plain pointers into the document, so kvBrowserObjectAlive has to
// be asked before an older one is used.
static const List *branchList(const Document *d, int32_t kind) {
  switch (kind) {
    case kvBrowserFloor: return d->floors;
    case kvBrowserElevation: return d->elevations;
    case kvBrowserPerspective: return d->cameras;
    case kvBrowserUser: return d->users;
    default: return nullptr;
  }
}

// Looks the pointer up in the list for its kind. A null document or object, a missing list or an
// unknown kind counts as not alive.
bool kvBrowserObjectAlive(const Document *d, int32_t kind, const void *object) {
  const List *list = d ? branchList(d, kind) : nullptr;
  return list && object && mmIndexOf(list, object) >= 0;
}

int kvTopFloorNumber(const Document *d) {
  if (!d || !d->floors || !d->floors->count) return 0;
  int nearest = 0, i = 0;
  double best = INFINITY;
  for (ListNode *n = d->floors->first; n; n = n->next, i++) {
    const double level = std::fabs(static_cast<Floor *>(n->item)->level);
    // The strict comparison keeps the first of two equally near floors. With levels -3, 0, 3 and 6
    // the nearest is index 1, so the top floor is 4 - 1 - 1 = 2 and the numbers run 2, 1, 0, -1
    // downwards.
    if (level < best) best = level, nearest = i;
  }
  return (int)d->floors->count - nearest - 1;
}

// The first attribute serves as the name; an element without attributes gets an empty one.
static std::wstring nameOf(const void *object) {
  const ObjectHeader *e = static_cast<const ObjectHeader *>(object);
  std::wstring name;
  if (e->attributes && e->attributes->first) kvUtf8ToWide(static_cast<const char *>(e->attributes->first->item), name);
  return name;
}

std::wstring kvBrowserLabel(const Document *d, int32_t kind, const void *object, int number) {
  if (kind == kvBrowserUser) {
    std::wstring name;
    kvUtf8ToWide(static_cast<const User *>(object)->name, name);
    return name;
  }
  // The suffix is sized from its text: a floor at level 1e300 has 300 digits.
  std::vector<char> text;
  // Formats twice: the first pass only measures, the second writes. The added 1 is for the
  // terminator, and a failed measurement counts as length 0.
  auto format = [&text](const char *f, auto... values) {
    text.resize((size_t)std::max(std::snprintf(nullptr, 0, f, values...), 0) + 1);
    std::snprintf(text.data(), text.size(), f, values...);
  };
  if (kind == kvBrowserFloor) {
    // Levels are shown relative to the current user's origin: level 3 with origin 0.5 reads 2.50.
    const double z = d->currentUser ? d->currentUser->origin.z : 0;
    // The Arabic comma (U+060C) separates the number from the level.
    format(" [%d\xD8\x8C %3.2f]", number, static_cast<const Floor *>(object)->level - z);
  } else {
    format("_%d", number);
  }
  std::wstring suffix;
  kvUtf8ToWide(text.data(), suffix);
  return nameOf(object) + suffix;
}

bool kvIsCurrentInBrowser(const Document *d, int32_t kind, const void *object) {
  switch (kind) {
    case kvBrowserFloor: return object == d->currentFloor;
    case kvBrowserElevation: return object == d->currentElevation;
    case kvBrowserPerspective: return object == d->currentCamera;
    default: return false;
  }
}

int kvBrowserPicture(const Document *d, int32_t kind, const void *object) {
  const bool current = kvIsCurrentInBrowser(d, kind, object);
  switch (kind) {
    case kvBrowserFloor: return current ? 5 : 4;
    case kvBrowserElevation: return current ? 9 : 8;
    case kvBrowserPerspective: return current ? 13 : 12;
    case kvBrowserUser: return static_cast<const User *>(object)->state != 0 ? 22 : 21;
    default: return 18;
  }
}

std::vector<kvBrowserEntry> kvBranchEntries(const Document *d, int32_t kind) {
  std::vector<kvBrowserEntry> entries;
  const List *list = d ? branchList(d, kind) : nullptr;
  if (!list) return entries;
  if (kind == kvBrowserFloor) {
    int number = kvTopFloorNumber(d);
    // The list holds the lowest floor first, so going from last to first while counting down keeps
    // the numbers right.
    for (ListNode *n = list->last; n; n = n->previous, number--)
      entries.push_back({kvBrowserLabel(d, kind, n->item, number), kvBrowserPicture(d, kind, n->item), kind, n->item});
  } else {
    int number = 0;
    for (ListNode *n = list->first; n; n = n->next, number++)
      entries.push_back({kvBrowserLabel(d, kind, n->item, number), kvBrowserPicture(d, kind, n->item), kind, n->item});
  }
  return entries;
}

// The id of a current element; -1 when there is none.
static int32_t idOf(const void *element) {
  return element ? static_cast<const ObjectHeader *>(element)->id : -1;
}

// The document must not be null here. An unconnected floor choice with id 17, while floor 12 is
// current, gives "0 128 17 12".
std::string kvGeometralQuery(const Document *d, int32_t kind, const void *object) {
  int32_t user = 0;
  if (d->connected && d->users && d->currentUser) user = mmIndexOf(d->users, d->currentUser);
  const void *current = nullptr;
  switch (kind) {
    case kvBrowserFloor: current = d->currentFloor; break;
    case kvBrowserElevation: current = d->currentElevation; break;
    case kvBrowserPerspective: current = d->currentCamera; break;
    default: break;
  }
  // Four 32-bit numbers take at most 11 characters each, so with three spaces and the terminator
  // 48 bytes are enough.
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d", user, kind, idOf(object), idOf(current));
  return text;
}
