// Test helper: a snapshot of every membership list of the document (object
// table, document lists, group records, construction users, task lists, each
// floor's ten lists, openings, anchors, junction members, space rows) and of
// the shape of every wall and beam (corners, mitre states, junctions), so that
// a test can check that an operation which failed left the model exactly as
// it found it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/task.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/junction.h"
#include "model/raster.h"
#include "model/space.h"
#include "model/wall.h"

// Flattens the live document into two maps keyed by readable names, so that a state taken before
// an operation can be compared with one taken after it. `of` walks the document and hands each
// floor to `floor`; both file their findings through `list` and `member`. `kvSameModel` then
// compares two finished snapshots. List items are kept as bare addresses that the comparison never
// follows, so a snapshot stays usable after the records are freed, but a change inside a record
// shows only where its values are copied into `numbers`.
struct ModelSnapshot {
  std::map<std::string, std::vector<const void *>> items;  // by list name
  std::map<std::string, std::vector<double>> numbers;      // by element name

  void list(const std::string &name, const List *list) {
    // The entry is made before the null test, so a null list and an empty one compare equal. Items
    // are appended, so each list needs a name of its own.
    std::vector<const void *> &out = items[name];
    if (!list) return;
    for (ListNode *node = list->first; node; node = node->next) out.push_back(node->item);
  }

  void member(const std::string &name, const JunctionMember *m) {
    items[name + " junctions"] = {m->startJunction, m->endJunction};
    std::vector<double> &out = numbers[name];
    // Two mitre states come first, then three numbers per corner. They are later compared with ==,
    // without tolerance, so a NaN corner would count as a change even if untouched.
    out = {double(m->startMitre), double(m->endMitre)};
    for (const Vector &c : m->corners) out.insert(out.end(), {c.x, c.y, c.z});
  }

  static ModelSnapshot of(const Document *d) {
    ModelSnapshot s;
    s.list("objects", d->objects);
    const std::pair<const char *, const List *> documentLists[] = {
        {"floors", d->floors},       {"cameras", d->cameras}, {"lights", d->lights},
        {"elevations", d->elevations}, {"tasks", d->tasks},   {"dependencies", d->dependencies},
        {"spaces", d->spaces},       {"views", d->views},     {"groups", d->groups},
        {"composites", d->composites}};
    for (auto [name, list] : documentLists) s.list(name, list);
    // Names carry the position in the list, not the record's own name, so records with equal names
    // cannot share an entry.
    int i = 0;
    for (ListNode *n = d->groups->first; n; n = n->next, i++)
      s.list("group " + std::to_string(i) + " records", static_cast<Group *>(n->item)->records);
    i = 0;
    for (ListNode *n = d->composites->first; n; n = n->next, i++)
      s.list("composite " + std::to_string(i) + " users", static_cast<Composite *>(n->item)->users);
    i = 0;
    for (ListNode *n = d->tasks->first; n; n = n->next, i++) {
      const Task *task = static_cast<Task *>(n->item);
      std::string name = "task " + std::to_string(i);
      s.list(name + " children", task->children);
      s.list(name + " dependencies", task->dependencies);
      s.list(name + " elements", task->elements);
    }
    i = 0;
    for (ListNode *n = d->spaces->first; n; n = n->next, i++) {
      const Space *space = static_cast<Space *>(n->item);
      std::string name = "space " + std::to_string(i) + " relations";
      s.list(name, space->relations);
      // Copies the leading 32-bit integer of each row, because the address alone would not show a
      // row rewritten in place. A space without rows gets no `numbers` entry.
      for (ListNode *r = space->relations->first; r; r = r->next)
        s.numbers[name].push_back(*static_cast<int32_t *>(r->item));
    }
    i = 0;
    for (ListNode *n = d->floors->first; n; n = n->next, i++) s.floor(std::to_string(i), n->item);
    return s;
  }

  void floor(const std::string &index, const void *item) {
    const Floor *f = static_cast<const Floor *>(item);
    std::string name = "floor " + index + " ";
    const std::pair<const char *, const List *> lists[] = {
        {"beams", f->beams}, {"columns", f->columns}, {"dimensions", f->dimensions},
        {"junctions", f->junctions}, {"paths", f->paths}, {"rasters", f->rasters},
        {"slabs", f->slabs}, {"signs", f->signs}, {"texts", f->texts}, {"walls", f->walls}};
    // `this->` is needed because the loop's own `list` hides the method.
    for (auto [kind, list] : lists) this->list(name + kind, list);
    int j = 0;
    for (ListNode *n = f->walls->first; n; n = n->next, j++) {
      const Wall *wall = static_cast<Wall *>(n->item);
      this->list(name + "wall " + std::to_string(j) + " openings", wall->openings);
      member(name + "wall " + std::to_string(j), wall);
    }
    j = 0;
    // The untyped item is cast straight to `JunctionMember`, which holds only while that part lies
    // at the very start of a beam record.
    for (ListNode *n = f->beams->first; n; n = n->next, j++)
      member(name + "beam " + std::to_string(j), static_cast<JunctionMember *>(n->item));
    j = 0;
    for (ListNode *n = f->rasters->first; n; n = n->next, j++)
      this->list(name + "raster " + std::to_string(j) + " anchors", static_cast<Raster *>(n->item)->anchors);
    j = 0;
    for (ListNode *n = f->junctions->first; n; n = n->next, j++)
      this->list(name + "junction " + std::to_string(j) + " members", static_cast<Junction *>(n->item)->members);
  }
};

// Success when the two snapshots agree; else names the first list or element
// that differs.
inline ::testing::AssertionResult kvSameModel(const ModelSnapshot &before, const ModelSnapshot &after) {
  // The loops below look up only the names in `before`; equal sizes are what rule out extra names
  // in `after`. A first row in an empty space is therefore reported here, without its name.
  if (before.items.size() != after.items.size() || before.numbers.size() != after.numbers.size())
    return ::testing::AssertionFailure() << "lists or elements appeared or vanished";
  // The map goes in text order, so "group 10 records" is compared before "group 2 records".
  for (const auto &[name, items] : before.items) {
    auto it = after.items.find(name);
    if (it == after.items.end() || it->second != items)
      return ::testing::AssertionFailure() << name << " changed";
  }
  // Reached only when all lists agree, so a moved wall is named only if no membership changed.
  for (const auto &[name, numbers] : before.numbers) {
    auto it = after.numbers.find(name);
    if (it == after.numbers.end() || it->second != numbers)
      return ::testing::AssertionFailure() << name << " changed";
  }
  return ::testing::AssertionSuccess();
}
