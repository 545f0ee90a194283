// Test fixture for the planning records and computations: a document root
// (tests/model/document_fixture.h) whose tasks, dependencies and resources
// made through the helpers are freed with it.
#pragma once

#include <gtest/gtest.h>

#include "model/assignment.h"
#include "model/dependency.h"
#include "engineering/planning.h"
#include "model/resource.h"
#include "model/task.h"
#include "geometry/list.h"
#include "tests/model/document_fixture.h"

class PlanTest : public DocumentTest {
 protected:
  void TearDown() override {
    // The fixture's document lists free nothing: release what the plan holds.
    for (ListNode *node = vlVelor->dependencies->first; node; node = node->next)
      vlFreeDependency(node->item);
    for (ListNode *node = vlVelor->tasks->first; node; node = node->next) vlFreeTask(node->item);
    for (ListNode *node = vlVelor->resources->first; node; node = node->next)
      vlFreeResource(node->item);
    DocumentTest::TearDown();
  }

  // A registered task from day `start` to day `end` under `parent` (the root
  // when null), linked into the parent's children and Document.tasks.
  Task *task(Task *parent, double start = 0, double end = 0) {
    Task *t = vlNewTask();
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(vlRegisterObject(t), 1);
    t->parent = parent;
    t->start.x = start;
    t->end.x = end;
    vlLinkTask(t);
    return t;
  }

  // A linked dependency of the given kind.
  Dependency *link(Task *from, Task *to, int32_t kind = vlFinishToStart) {
    Dependency *d = vlNewDependency();
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(vlRegisterObject(d), 1);
    d->predecessor = from;
    d->successor = to;
    d->kind = kind;
    vlLinkDependency(d);
    return d;
  }

  // A resource in Document.resources with the four rates.
  Resource *resource(double standard, double overtime = 0, double perUse = 0, double occurrence = 0) {
    Resource *r = vlNewResource();
    EXPECT_NE(r, nullptr);
    r->rates[0] = standard;
    r->rates[1] = overtime;
    r->rates[2] = perUse;
    r->rates[3] = occurrence;
    mmAppendItem(vlVelor->resources, r);
    return r;
  }

  // An assignment of the resource to the task, appended to both lists.
  Assignment *assign(Resource *r, Task *t, double quantity, double rateKind = 0) {
    Assignment *a = vlNewAssignment();
    EXPECT_NE(a, nullptr);
    a->resource = r;
    a->task = t;
    a->quantity = quantity;
    a->rateKind = rateKind;
    mmAppendItem(r->assignments, a);
    mmAppendItem(t->assignments, a);
    return a;
  }
};
