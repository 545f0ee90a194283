// The document checker: the invariants of the object table, the document
// lists, the groups' record lists and the prototypes.
#include "model/document_check.h"

#include <cstdarg>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "geometry/list.h"
#include "model/document.h"
#include "model/group.h"
#include "model/object.h"
#include "model/space.h"

static char fault[256] = "";

const char *vlDocumentFault() { return fault; }

// Records the broken invariant and returns 0, so checks read `return fail(...)`.
static int fail(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(fault, sizeof fault, format, arguments);
  va_end(arguments);
  return 0;
}

static bool isTypeCode(int32_t type) {
  return type > 0 && (type & (type - 1)) == 0 && (type & vlAllObjectTypes);
}

// The element is alive in the table under its own id.
static bool isRegistered(const ObjectHeader *element) {
  return element->id >= 0 && vlObjectById(element->id) == element;
}

static int checkAttributes(const ObjectHeader *element, const char *where) {
  if (!element->attributes) return fail("%s: element %d has no attribute list", where, element->id);
  if (!mmCheckList(element->attributes))
    return fail("%s: attribute list of element %d is broken", where, element->id);
  for (ListNode *node = element->attributes->first; node; node = node->next)
    if (!node->item) return fail("%s: element %d has a null attribute", where, element->id);
  return 1;
}

static int checkObjectTable(const Document *d) {
  if (!d->objects) return fail("the object table is missing");
  if (!mmCheckList(d->objects)) return fail("the object table is not a sound list");
  int32_t index = 0;
  for (ListNode *node = d->objects->first; node; node = node->next, index++) {
    const ObjectHeader *element = vlHeader(node->item);
    if (!element) continue;
    if (element->id != index)
      return fail("object table slot %d holds an element whose id is %d", index, element->id);
    if (!isTypeCode(element->type))
      return fail("object table slot %d holds type %d", index, element->type);
  }
  return 1;
}

namespace {
struct DocumentList {
  const char *name;
  List *list;
  int32_t type;
};
}  // namespace

// Elements seen in some document list, with the group they claim.
using Linked = std::unordered_map<const ObjectHeader *, const char *>;

static int checkDocumentList(const DocumentList &entry, Linked &linked) {
  if (!entry.list) return fail("%s: list missing", entry.name);
  if (!mmCheckList(entry.list)) return fail("%s: not a sound list", entry.name);
  for (ListNode *node = entry.list->first; node; node = node->next) {
    const ObjectHeader *element = vlHeader(node->item);
    if (!element) return fail("%s: null item", entry.name);
    if (element->type != entry.type)
      return fail("%s: element %d has type %d", entry.name, element->id, element->type);
    if (!isRegistered(element))
      return fail("%s: element with id %d is not in the object table", entry.name, element->id);
    if (!linked.emplace(element, entry.name).second)
      return fail("%s: element %d is linked twice", entry.name, element->id);
    if (!checkAttributes(element, entry.name)) return 0;
  }
  return 1;
}

static int checkGroups(const Document *d, const Linked &linked) {
  if (!d->groups) return fail("groups: list missing");
  if (!mmCheckList(d->groups)) return fail("groups: not a sound list");
  std::unordered_set<const ObjectHeader *> inRecords;
  for (ListNode *node = d->groups->first; node; node = node->next) {
    const Group *group = static_cast<const Group *>(node->item);
    if (!group) return fail("groups: null item");
    if (!group->records || !mmCheckList(group->records))
      return fail("group \"%s\": records list missing or broken", group->name);
    if (!group->fieldNames || !mmCheckList(group->fieldNames))
      return fail("group \"%s\": field names missing or broken", group->name);
    for (ListNode *r = group->records->first; r; r = r->next) {
      const ObjectHeader *element = vlHeader(r->item);
      if (!element) return fail("group \"%s\": null record", group->name);
      if (element->group != group)
        return fail("group \"%s\": record %d belongs to another group", group->name, element->id);
      if (!isRegistered(element))
        return fail("group \"%s\": record with id %d is not in the object table", group->name,
                    element->id);
      if (!inRecords.insert(element).second)
        return fail("group \"%s\": record %d appears twice", group->name, element->id);
    }
  }
  for (const auto &[element, listName] : linked)
    if (element->group && !inRecords.count(element))
      return fail("%s: element %d is missing from its group's records", listName, element->id);
  return 1;
}

static int checkPrototypes(const Document *d) {
  const DocumentPrototypes &p = d->prototypes;
  void *const headers[] = {p.anchor, p.beam,   p.camera, p.column, p.dependency,
                           p.dimension, p.elevation, p.floor, p.legend, p.light,
                           p.opening, p.path, p.raster, p.sign, p.slab,
                           p.space, p.task, p.text, p.view, p.wall};
  for (void *record : headers) {
    const ObjectHeader *prototype = vlHeader(record);
    if (prototype && prototype->id != -1)
      return fail("a prototype of type %d holds id %d", prototype->type, prototype->id);
  }
  return 1;
}

static int checkSpaceRows(const Document *d) {
  uint32_t index = 0;
  for (ListNode *node = d->spaces->first; node; node = node->next, index++) {
    const Space *space = static_cast<const Space *>(vlHeader(node->item));
    uint32_t count = space->relations ? space->relations->count : 0;
    if (count != index)
      return fail("spaces: the space at index %u has %u relation values", index, count);
  }
  return 1;
}

int vlCheckDocument() {
  fault[0] = '\0';
  const Document *d = vlVelor;
  if (!d) return 1;
  if (!checkObjectTable(d)) return 0;
  const DocumentList lists[] = {
      {"cameras", d->cameras, vlTypeCamera},       {"lights", d->lights, vlTypeLight},
      {"elevations", d->elevations, vlTypeElevation}, {"floors", d->floors, vlTypeFloor},
      {"tasks", d->tasks, vlTypeTask},             {"dependencies", d->dependencies, vlTypeDependency},
      {"spaces", d->spaces, vlTypeSpace},          {"views", d->views, vlTypeView},
  };
  Linked linked;
  for (const DocumentList &entry : lists)
    if (!checkDocumentList(entry, linked)) return 0;
  if (!checkGroups(d, linked)) return 0;
  if (!checkPrototypes(d)) return 0;
  if (!checkSpaceRows(d)) return 0;
  return 1;
}
