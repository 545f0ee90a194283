// The document checker: the invariants of the object table, the document
// lists, the groups' record lists and the prototypes.
#include "model/document_check.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/fault_record.h"
#include "model/group.h"
#include "model/object.h"
#include "model/space.h"
#include "model/user.h"
#include "model/composite.h"
#include "model/floor.h"
#include "model/junction.h"
#include "model/raster.h"
#include "model/wall.h"

// Walks the document under vlVelor and stops at the first broken rule, leaving its message in this
// one shared record. The object table comes first, then the document's lists, then what hangs on
// the floors, since later checks cast and follow pointers that earlier ones have tested. On the
// way the linked elements are gathered in one map, which exposes double links across lists and
// lets the group check find elements missing from their group's records. The volumes of the solids
// are tested last, and only through vlCheckDocument.
static FaultRecord fail;

// The message belongs to the latest check: vlCheckDocumentRecords clears it on entry, so read it
// before checking again.
const char *vlDocumentFault() { return fail.text(); }

static bool isTypeCode(int32_t type) {
  // A power of two has no bit in common with the number below it: 8 & 7 is 0 and passes, 12 & 11
  // is 8 and fails. Zero would pass that test too, hence the sign test in front.
  return type > 0 && (type & (type - 1)) == 0 && (type & vlAllObjectTypes);
}

// The element is alive in the table under its own id.
static bool isRegistered(const ObjectHeader *element) {
  // The sign test keeps id -1, the mark of an unregistered element, from being looked up.
  // Comparing addresses also catches a record whose id now stands for another element.
  return element->id >= 0 && vlObjectById(element->id) == element;
}

// An empty attribute list is fine, a missing one is not. The argument where names the list being
// walked and serves the message alone.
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
    // An empty slot is legal and still counts: if slot 3 is null, the element after it must have
    // id 4. Closing the gaps would therefore break the rule that id equals position.
    if (!element) continue;
    if (element->id != index)
      return fail("object table slot %d holds an element whose id is %d", index, element->id);
    if (!isTypeCode(element->type))
      return fail("object table slot %d holds type %d", index, element->type);
  }
  return 1;
}

namespace {
// One row of the table in vlCheckDocumentRecords: the name used in messages, the list, and the one
// type code that its items must carry.
struct DocumentList {
  const char *name;
  List *list;
  int32_t type;
};
}  // namespace

// Elements seen in some document list, with the group they claim.
using Linked = std::unordered_map<const ObjectHeader *, const char *>;

// Checks one list and adds its elements to linked, each under the name of the list, which
// checkGroups later uses in its message.
static int checkDocumentList(const DocumentList &entry, Linked &linked) {
  if (!entry.list) return fail("%s: list missing", entry.name);
  // The chain is proved sound before it is walked, so the loop below can rely on following next to
  // the end.
  if (!mmCheckList(entry.list)) return fail("%s: not a sound list", entry.name);
  for (ListNode *node = entry.list->first; node; node = node->next) {
    const ObjectHeader *element = vlHeader(node->item);
    if (!element) return fail("%s: null item", entry.name);
    if (element->type != entry.type)
      return fail("%s: element %d has type %d", entry.name, element->id, element->type);
    if (!isRegistered(element))
      return fail("%s: element with id %d is not in the object table", entry.name, element->id);
    // emplace reports false when the key is already there. As the map is shared by the lists, this
    // catches an element that occurs twice in one list as well as one held by two lists; the
    // message names the second place.
    if (!linked.emplace(element, entry.name).second)
      return fail("%s: element %d is linked twice", entry.name, element->id);
    if (!checkAttributes(element, entry.name)) return 0;
  }
  return 1;
}

// Tests membership in both directions: each record must point back to its group, and each linked
// element that claims a group must be among the records. The second half needs linked to be
// complete, so this runs after the document lists and the floors.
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
      // An element in the records of two groups fails here for one of them, because it has a
      // single group pointer.
      if (element->group != group)
        return fail("group \"%s\": record %d belongs to another group", group->name, element->id);
      if (!isRegistered(element))
        return fail("group \"%s\": record with id %d is not in the object table", group->name,
                    element->id);
      // The set spans all groups, so it catches a record repeated within one group and also a
      // group with records that is itself listed twice.
      if (!inRecords.insert(element).second)
        return fail("group \"%s\": record %d appears twice", group->name, element->id);
    }
  }
  // Openings and anchors are in the map too, so they are held to this rule like the elements of
  // the floor lists. An element without a group is passed over.
  for (const auto &[element, listName] : linked)
    if (element->group && !inRecords.count(element))
      return fail("%s: element %d is missing from its group's records", listName, element->id);
  return 1;
}

// ---- Floors: their element lists, the openings of their walls, junctions ----

static int checkFloorList(const Floor *floor, const char *name, const List *list, int32_t type,
                          Linked &linked) {
  // These are the tests of checkDocumentList with one more, the pointer back to the floor. An
  // element moved between floors must have its list and its floor pointer changed together.
  if (!list) return fail("floor %d: %s list missing", floor->id, name);
  if (!mmCheckList(list)) return fail("floor %d: %s list is not sound", floor->id, name);
  for (ListNode *node = list->first; node; node = node->next) {
    const ObjectHeader *element = vlHeader(node->item);
    if (!element) return fail("floor %d: null item among its %s", floor->id, name);
    if (element->type != type)
      return fail("floor %d: element %d among its %s has type %d", floor->id, element->id, name,
                  element->type);
    if (!isRegistered(element))
      return fail("floor %d: %s element with id %d is not in the object table", floor->id, name,
                  element->id);
    if (vlGetObjectFloor(element) != floor)
      return fail("floor %d: element %d among its %s points to another floor", floor->id,
                  element->id, name);
    if (!linked.emplace(element, name).second)
      return fail("floor %d: element %d is linked twice", floor->id, element->id);
    if (!checkAttributes(element, name)) return 0;
  }
  return 1;
}

static int checkOpenings(const Wall *wall, Linked &linked) {
  if (!wall->openings || !mmCheckList(wall->openings))
    return fail("wall %d: openings list missing or broken", wall->id);
  for (ListNode *node = wall->openings->first; node; node = node->next) {
    const OpeningObject *opening = static_cast<const OpeningObject *>(vlHeader(node->item));
    // The cast above proves nothing about the item. The type is settled here, before the wall
    // pointer, which belongs to openings, is read.
    if (!opening || opening->type != vlTypeOpening)
      return fail("wall %d: an opening is null or of another type", wall->id);
    if (!isRegistered(opening))
      return fail("wall %d: opening with id %d is not in the object table", wall->id, opening->id);
    if (opening->wall != wall)
      return fail("wall %d: opening %d points to another wall", wall->id, opening->id);
    // Openings share the map with the floor's own elements, so one opening held by two lists
    // cannot pass.
    if (!linked.emplace(opening, "openings").second)
      return fail("wall %d: opening %d is linked twice", wall->id, opening->id);
    if (!checkAttributes(opening, "openings")) return 0;
  }
  return 1;
}

// The anchors of a raster: alive, of their type, pointing to the raster and
// linked once.
static int checkAnchors(const Raster *raster, Linked &linked) {
  if (!raster->anchors || !mmCheckList(raster->anchors))
    return fail("raster %d: anchors list missing or broken", raster->id);
  for (ListNode *node = raster->anchors->first; node; node = node->next) {
    const AnchorObject *anchor = static_cast<const AnchorObject *>(vlHeader(node->item));
    // A null item and a wrong type share one message, which names the raster because there may be
    // no element to name.
    if (!anchor || anchor->type != vlTypeAnchor)
      return fail("raster %d: an anchor is null or of another type", raster->id);
    if (!isRegistered(anchor))
      return fail("raster %d: anchor with id %d is not in the object table", raster->id, anchor->id);
    if (anchor->raster != raster)
      return fail("raster %d: anchor %d points to another raster", raster->id, anchor->id);
    if (!linked.emplace(anchor, "anchors").second)
      return fail("raster %d: anchor %d is linked twice", raster->id, anchor->id);
    if (!checkAttributes(anchor, "anchors")) return 0;
  }
  return 1;
}

// A member's end at the junction: it points to the junction from the end
// whose point is the junction's point.
static bool endIsAt(const JunctionMember *member, const Junction *junction, bool *atStart) {
  // A comparison result of 0 means equal points. The pointer and the point must agree at the same
  // end: a start that names the junction but lies elsewhere does not count, and the end is then
  // tried. If both ends fit, the start wins. atStart is written only when the result is true.
  if (member->startJunction == junction && !kwCompareVectors(&member->start, &junction->point)) {
    *atStart = true;
    return true;
  }
  if (member->endJunction == junction && !kwCompareVectors(&member->end, &junction->point)) {
    *atStart = false;
    return true;
  }
  return false;
}

// Membership sets of one floor, so that each check is a hashed look-up
// rather than a walk of the floor's lists.
namespace {
struct FloorSets {
  // Bare addresses, so a pointer can be looked up without reading what it points to.
  std::unordered_set<const void *> walls, beams, junctions;
};
}  // namespace

// Expects a list already found sound, since it reads the count and follows the chain untested.
static void fill(std::unordered_set<const void *> &set, const List *list) {
  set.reserve(list->count);
  for (ListNode *node = list->first; node; node = node->next) set.insert(node->item);
}

// A junction joins at least two ends of one kind, walls or beams, that meet at its point and are
// stored in order of direction.
static int checkJunction(const Floor *floor, const Junction *junction, const FloorSets &sets) {
  const List *members = junction->members;
  if (!members || !mmCheckList(members))
    return fail("floor %d: a junction's member list is missing or broken", floor->id);
  // The outline may have no coordinates yet, but the polyline and its list must exist.
  if (!junction->outline || !junction->outline->coordinates ||
      !mmCheckList(junction->outline->coordinates))
    return fail("floor %d: a junction's outline is missing or broken", floor->id);
  if (members->count < 2)
    return fail("floor %d: a junction has %u members", floor->id, members->count);
  // The first member decides the kind for all. A null first item gives 0, which the next test
  // turns into a failure.
  int32_t kind = vlHeader(members->first->item) ? vlHeader(members->first->item)->type : 0;
  if (kind != vlTypeWall && kind != vlTypeBeam)
    return fail("floor %d: a junction holds type %d", floor->id, kind);
  const auto &partners = kind == vlTypeWall ? sets.walls : sets.beams;
  // Lies below any angle the loop can produce, so the first member always passes the order test.
  double previous = -1;
  for (ListNode *node = members->first; node; node = node->next) {
    const JunctionMember *member = static_cast<const JunctionMember *>(node->item);
    if (!member || member->type != kind)
      return fail("floor %d: a junction mixes walls and beams", floor->id);
    // The sets were filled from this floor, so a wall of another floor fails even if it ends at
    // the same point.
    if (!partners.count(member))
      return fail("floor %d: junction member %d is not on the floor", floor->id, member->id);
    bool atStart;
    if (!endIsAt(member, junction, &atStart))
      return fail("floor %d: junction member %d has no end pointing to it at its point",
                  floor->id, member->id);
    // The direction is taken looking away from the junction: a member that meets it with its end
    // is measured from end to start.
    const Vector &from = atStart ? member->start : member->end;
    const Vector &to = atStart ? member->end : member->start;
    double angle = atan2(to.y - from.y, to.x - from.x);
    // Brings the angle into the range from 0 to a full turn, so the order runs counter-clockwise
    // from the x axis. A member pointing along -y gives -1.571 and becomes 4.712, after one along
    // -x at 3.142.
    if (angle < 0) angle += 6.283185307179586;
    // Equal angles are accepted, so members lying in the same direction may stand in either order.
    if (angle < previous)
      return fail("floor %d: junction members are not sorted by angle", floor->id);
    previous = angle;
  }
  return 1;
}

// Every junction pointer of the floor's walls or beams names a junction of
// the floor that holds the member.
static int checkMemberJunctions(const Floor *floor, const List *list, const FloorSets &sets) {
  for (ListNode *node = list->first; node; node = node->next) {
    const JunctionMember *member = static_cast<const JunctionMember *>(node->item);
    for (const Junction *junction : {member->startJunction, member->endJunction}) {
      // A free end has no junction.
      if (!junction) continue;
      // Looked up by address before its members are read, so a pointer left over from a removed
      // junction is reported and not followed.
      if (!sets.junctions.count(junction))
        return fail("floor %d: element %d points to a junction the floor does not hold",
                    floor->id, member->id);
      // The counterpart of endIsAt: there the junction's members must point to it, here the
      // junction a member points to must list it.
      if (mmIndexOf(junction->members, member) < 0)
        return fail("floor %d: element %d points to a junction that does not hold it", floor->id,
                    member->id);
    }
  }
  return 1;
}

// Must follow checkDocumentList on the floors: that call proves the list sound, free of nulls and
// made up of floors, and this one casts without asking again.
static int checkFloors(const Document *d, Linked &linked) {
  for (ListNode *node = d->floors->first; node; node = node->next) {
    const Floor *floor = static_cast<const Floor *>(node->item);
    // Floors ascend by level and equal levels pass: 0, 3, 3, 6 is in order, 0, 6, 3 fails at the
    // second floor.
    if (node->next && static_cast<const Floor *>(node->next->item)->level < floor->level)
      return fail("floors: floor %d is above the next one", floor->id);
    const struct {
      const char *name;
      const List *list;
      int32_t type;
    } lists[] = {{"beams", floor->beams, vlTypeBeam},       {"columns", floor->columns, vlTypeColumn},
                 {"dimensions", floor->dimensions, vlTypeDimension},
                 {"paths", floor->paths, vlTypePath},       {"rasters", floor->rasters, vlTypeRaster},
                 {"slabs", floor->slabs, vlTypeSlab},       {"signs", floor->signs, vlTypeSign},
                 {"texts", floor->texts, vlTypeText},       {"walls", floor->walls, vlTypeWall}};
    for (const auto &entry : lists)
      if (!checkFloorList(floor, entry.name, entry.list, entry.type, linked)) return 0;
    // The casts here and for the rasters rest on the loop above, which has confirmed the type of
    // each item.
    for (ListNode *w = floor->walls->first; w; w = w->next)
      if (!checkOpenings(static_cast<const Wall *>(w->item), linked)) return 0;
    for (ListNode *r = floor->rasters->first; r; r = r->next)
      if (!checkAnchors(static_cast<const Raster *>(r->item), linked)) return 0;
    if (!floor->junctions || !mmCheckList(floor->junctions))
      return fail("floor %d: junctions list missing or broken", floor->id);
    // Built anew for each floor, which is what ties junctions and their members to the same floor.
    FloorSets sets;
    fill(sets.walls, floor->walls);
    fill(sets.beams, floor->beams);
    fill(sets.junctions, floor->junctions);
    for (ListNode *j = floor->junctions->first; j; j = j->next) {
      if (!j->item) return fail("floor %d: null junction", floor->id);
      if (!checkJunction(floor, static_cast<const Junction *>(j->item), sets)) return 0;
    }
    // Runs once all junctions of the floor have passed, because it searches their member lists.
    if (!checkMemberJunctions(floor, floor->walls, sets)) return 0;
    if (!checkMemberJunctions(floor, floor->beams, sets)) return 0;
  }
  return 1;
}

// Every user of a construction is a live element that names it (openings
// through their frame or their glazing) and appears once (an opening whose
// frame and glazing are both this construction, twice).
static int checkCompositeUsers(const Document *d) {
  if (!d->composites || !mmCheckList(d->composites)) return fail("composites: list missing or broken");
  for (ListNode *node = d->composites->first; node; node = node->next) {
    Composite *composite = static_cast<Composite *>(node->item);
    if (!composite) return fail("composites: null item");
    if (!composite->users || !mmCheckList(composite->users))
      return fail("composite \"%s\": users list missing or broken", composite->name);
    // Counted per construction, so an opening with one construction for its frame and another for
    // its glazing may appear under both.
    std::unordered_map<const ObjectHeader *, int> seen;
    for (ListNode *u = composite->users->first; u; u = u->next) {
      ObjectHeader *user = vlHeader(u->item);
      if (!user || !isRegistered(user))
        return fail("composite \"%s\": a user is not in the object table", composite->name);
      // The user is asked for its construction under both numbers, 1 and 2, and either match is
      // enough.
      if (vlGetObjectComposite(user, 1) != composite && vlGetObjectComposite(user, 2) != composite)
        return fail("composite \"%s\": user %d has another construction", composite->name,
                    user->id);
      int allowed = user->type == vlTypeOpening && vlGetObjectComposite(user, 1) == composite &&
                            vlGetObjectComposite(user, 2) == composite
                        ? 2
                        : 1;
      // A new entry starts at 0, so the first sighting counts 1. An ordinary user fails at its
      // second, an opening using this construction for both parts at its third.
      if (++seen[user] > allowed)
        return fail("composite \"%s\": user %d appears twice", composite->name, user->id);
    }
  }
  return 1;
}

static int checkPrototypes(const Document *d) {
  const DocumentPrototypes &p = d->prototypes;
  // The composite, group and resource prototypes are not in this array, so nothing is tested on
  // them.
  void *const headers[] = {p.anchor, p.beam,   p.camera, p.column, p.dependency,
                           p.dimension, p.elevation, p.floor, p.legend, p.light,
                           p.opening, p.path, p.raster, p.sign, p.slab,
                           p.space, p.task, p.text, p.view, p.wall};
  for (void *record : headers) {
    const ObjectHeader *prototype = vlHeader(record);
    // A prototype is a pattern for copies and stays out of the object table, so it keeps id -1. A
    // null prototype passes.
    if (prototype && prototype->id != -1)
      return fail("a prototype of type %d holds id %d", prototype->type, prototype->id);
  }
  return 1;
}

// The space at index n must hold n relation values, the lower triangle of a table of pairs: four
// spaces hold 0, 1, 2 and 3, six in all. Removing or moving a space therefore means adjusting the
// rows of those behind it.
static int checkSpaceRows(const Document *d) {
  uint32_t index = 0;
  for (ListNode *node = d->spaces->first; node; node = node->next, index++) {
    const Space *space = static_cast<const Space *>(vlHeader(node->item));
    // A missing relation list counts as 0 values, which suits the first space and no other.
    uint32_t count = space->relations ? space->relations->count : 0;
    if (count != index)
      return fail("spaces: the space at index %u has %u relation values", index, count);
  }
  return 1;
}

// Every solid of the document encloses a volume that is a number and not
// negative: an inside-out solid (a wall of negative height) or one of NaN
// volume (a size of 1e308) would flow on into quantities and analyses.
// Rounding may leave a flat solid a hair below 0, relative to its size.
static int checkSolids(const Document *d) {
  // No document and no list of solids both pass; vlCheckDocument gets here with a null root
  // because the record check accepts one.
  if (!d || !d->solids) return 1;
  if (!mmCheckList(d->solids)) return fail("solids: not a sound list");
  int32_t index = 0;
  for (ListNode *node = d->solids->first; node; node = node->next, index++) {
    const Solid *solid = static_cast<const Solid *>(node->item);
    if (!solid) return fail("solids: null item at %d", index);
    // Only the solids made from the elements' own geometry: those of the
    // script (element 0), of a procedure and of 3-D files are the user's.
    if (solid->elementId <= 0 || solid->origin == 2) continue;
    // Without faces nothing is enclosed, so there is no volume to judge.
    if (!solid->faces || !solid->faces->first) continue;
    // The box starts inside out, so the first point sets both bounds. fmin and fmax ignore a NaN
    // operand, so a bad coordinate does not spoil the box; the volume test has to catch it.
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (ListNode *c = solid->coordinates ? solid->coordinates->first : nullptr; c; c = c->next) {
      const Vector &p = static_cast<const Coordinate *>(c->item)->position;
      const double xyz[3] = {p.x, p.y, p.z};
      for (int i = 0; i < 3; i++) low[i] = std::fmin(low[i], xyz[i]), high[i] = std::fmax(high[i], xyz[i]);
    }
    double extent = 0;
    // Starting from 0 keeps the extent at 0 for a solid without coordinates, whose bounds are
    // still infinite.
    for (int i = 0; i < 3; i++) extent = std::fmax(extent, high[i] - low[i]);
    const double volume = kwSolidVolume(solid);
    // Must come before the sign test: a comparison with NaN is false, so a NaN volume would slip
    // through there. Infinite volumes are refused here as well.
    if (!std::isfinite(volume))
      return fail("solid %d (element %d) has a volume that is not a number", index, solid->elementId);
    // The allowance grows with the cube of the longest side, as a volume does: with a side of 10
    // it is 1000 times kwEpsilon, with a side of 0.1 a thousandth of it.
    if (volume < -kwEpsilon * extent * extent * extent)
      return fail("solid %d (element %d) is inside out: volume %g", index, solid->elementId, volume);
  }
  return 1;
}

// The solids are measured only after the records have passed. The earlier message is cleared in
// the first call, not in checkSolids.
int vlCheckDocument() { return vlCheckDocumentRecords() && checkSolids(vlVelor); }

int vlCheckDocumentRecords() {
  fail.clear();
  const Document *d = vlVelor;
  // No document counts as a sound one, so the checker may be called before creation and after
  // destruction.
  if (!d) return 1;
  // First because isRegistered, used by nearly all later checks, relies on the table.
  if (!checkObjectTable(d)) return 0;
  // Lists whose items are plain elements of one type. Groups, composites and users have rules of
  // their own and are tested separately below.
  const DocumentList lists[] = {
      {"cameras", d->cameras, vlTypeCamera},       {"lights", d->lights, vlTypeLight},
      {"elevations", d->elevations, vlTypeElevation}, {"floors", d->floors, vlTypeFloor},
      {"tasks", d->tasks, vlTypeTask},             {"dependencies", d->dependencies, vlTypeDependency},
      {"spaces", d->spaces, vlTypeSpace},          {"views", d->views, vlTypeView},
  };
  Linked linked;
  for (const DocumentList &entry : lists)
    if (!checkDocumentList(entry, linked)) return 0;
  // Needs the floors checked in the loop above and adds their elements to linked, which
  // checkGroups then reads; keep these three in this order.
  if (!checkFloors(d, linked)) return 0;
  if (!checkCompositeUsers(d)) return 0;
  if (!checkGroups(d, linked)) return 0;
  if (!checkPrototypes(d)) return 0;
  if (!checkSpaceRows(d)) return 0;
  // The index check gives just a yes or no, so the message is supplied here.
  if (!vlCheckUserIndex(d)) return fail("the index of the users does not match Document.users");
  return 1;
}
