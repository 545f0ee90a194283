// Test fixture: a Document root with every list made (compare by address, no
// free function: the fixture owns what tests create through it and frees it
// at the end), bound to vlVelor for the length of one test. It stands in for
// the document's creation and freeing until those exist; swap SetUp and
// TearDown for vlCreateDocument / vlDestroyDocument then.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "geometry/list.h"
#include "model/document.h"
#include "model/document_check.h"
#include "model/group.h"
#include "model/object.h"

// The headers of what a collecting function (vlCollectSelection and the
// like) appends to a fresh list, in order.
template <class Collect>
std::vector<ObjectHeader *> kvCollectedHeaders(Collect collectInto) {
  List *list = mmNewList(mmCompareAddresses, nullptr);
  collectInto(list);
  std::vector<ObjectHeader *> got;
  for (ListNode *node = list->first; node; node = node->next) got.push_back(vlHeader(node->item));
  mmFreeList(list);
  return got;
}

// A bare Document with all its lists and a script buffer; prototypes null.
inline Document *kvNewTestDocument() {
  Document *d = mmNew<Document>();
  if (!d) return nullptr;
  List **lists[] = {&d->users,      &d->transactions, &d->cameras,      &d->lights,
                    &d->elevations, &d->floors,       &d->tasks,        &d->dependencies,
                    &d->spaces,     &d->resources,    &d->views,        &d->objects,
                    &d->solids,     &d->lines,        &d->materials,    &d->generations,
                    &d->groups,     &d->composites,   &d->thermalZones, &d->recordLines,
                    &d->concepts,   &d->workingMemory, &d->rules};
  for (List **list : lists) *list = mmNewList(mmCompareAddresses, nullptr);
  d->scriptText = static_cast<char *>(mmAllocate(vlScriptTextSize));
  d->hitIndex = -1;
  return d;
}

// Frees the lists (not their items), the script buffer and the root.
inline void kvFreeTestDocument(Document *d) {
  if (!d) return;
  List *lists[] = {d->users,      d->transactions, d->cameras,      d->lights,
                   d->elevations, d->floors,       d->tasks,        d->dependencies,
                   d->spaces,     d->resources,    d->views,        d->objects,
                   d->solids,     d->lines,        d->materials,    d->generations,
                   d->groups,     d->composites,   d->thermalZones, d->recordLines,
                   d->concepts,   d->workingMemory, d->rules};
  for (List *list : lists) mmFreeList(list);
  mmRelease(d->scriptText);
  mmDelete(d);
}

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vlVelor = kvNewTestDocument();
    ASSERT_NE(vlVelor, nullptr);
  }

  void TearDown() override {
    // Elements first (they give their ids back), then groups, then the root.
    for (auto it = releases_.rbegin(); it != releases_.rend(); ++it) (*it)();
    releases_.clear();
    kvFreeTestDocument(vlVelor);
    vlVelor = nullptr;
  }

  // A new, unregistered element of the given layout and type code, with an
  // empty attribute list; freed by the fixture.
  template <class Layout = ObjectHeader>
  Layout *newElement(int32_t type) {
    Layout *element = mmNew<Layout>();
    EXPECT_NE(element, nullptr);
    EXPECT_EQ(vlInitObjectHeader(element, type), 1);
    releases_.push_back([element] {
      vlUnregisterObject(element);
      vlFreeObjectHeader(element);
      mmDelete(element);
    });
    return element;
  }

  // newElement, registered.
  template <class Layout = ObjectHeader>
  Layout *newRegistered(int32_t type) {
    Layout *element = newElement<Layout>(type);
    EXPECT_EQ(vlRegisterObject(element), 1);
    return element;
  }

  // A group appended to Document.groups with the given field names; freed by
  // the fixture.
  Group *newGroup(const char *name, std::initializer_list<const char *> fields) {
    Group *group = mmNew<Group>();
    EXPECT_NE(group, nullptr);
    strncpy(group->name, name, sizeof group->name - 1);
    group->visible = 1;
    group->fieldNames = mmNewList(mmCompareStrings, mmRelease);
    group->records = mmNewList(mmCompareAddresses, nullptr);
    for (const char *field : fields) {
      char *copy = static_cast<char *>(mmAllocate(strlen(field) + 1));
      strcpy(copy, field);
      mmAppendItem(group->fieldNames, copy);
    }
    mmAppendItem(vlVelor->groups, group);
    releases_.push_back([group] {
      mmFreeList(group->fieldNames);
      mmFreeList(group->records);
      mmDelete(group);
    });
    return group;
  }

  // Sets the element's group and attribute strings and appends it to the
  // group's records and to `documentList` (when given), as a Link does.
  void link(ObjectHeader *element, Group *group, std::initializer_list<const char *> values,
            List *documentList = nullptr) {
    element->group = group;
    for (const char *value : values) EXPECT_NE(vlAppendAttribute(element, value), nullptr);
    if (group) mmAppendItem(group->records, element);
    if (documentList) mmAppendItem(documentList, element);
  }

 private:
  std::vector<std::function<void()>> releases_;
};
