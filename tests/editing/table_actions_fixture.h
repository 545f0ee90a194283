// Test fixture of the table pages' actions: fires an action with the raw
// grid point, query text and value the pages pass, and takes a text of every
// catalogue the actions edit (groups with their fields and attributes,
// planning, construction catalogue, knowledge base, the current records and
// the prototypes' attributes) together with the membership snapshot, so that
// a test can check that undo gives back exactly the document it started from.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "model/assignment.h"
#include "model/resource.h"
#include "model/task.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/fact.h"
#include "model/group.h"
#include "model/layer.h"
#include "model/material.h"
#include "model/rule.h"
#include "model/settings.h"
#include "model/wall.h"
#include "model/transaction.h"
#include "tests/model/link_failure_snapshot.h"

class TableActionsTest : public EditingTest {
 protected:
  // Fires the action as the pages do: a release at the grid column x and row y.
  int fire(int action, int x = 0, int y = 0, const char *query = nullptr, double value = 0) {
    if (query) {
      snprintf(vlDefaultSelectQuery, sizeof vlDefaultSelectQuery, "%s", query);
    }
    vlDefaultSelectValue = value;
    doc()->currentAction = action;
    return vlPointerEvent(x, y, vlPhaseRelease);
  }

  static int indexIn(const List *list, const void *item) {
    int i = 0;
    for (ListNode *n = list ? list->first : nullptr; n; n = n->next, i++)
      if (n->item == item) return i;
    return -1;
  }
  template <class T>
  static T *nth(const List *list, int i) {
    return static_cast<T *>(mmNthItem(list, static_cast<uint32_t>(i)));
  }
  static std::string texts(const List *list) {
    std::string out = "[";
    for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
      out += std::string(n->item ? static_cast<const char *>(n->item) : "<null>") + "|";
    return out + "]";
  }

  std::string catalogue() const {
    const Document *d = vlVelor;
    std::ostringstream o;
    o.precision(17);
    for (ListNode *n = d->groups->first; n; n = n->next) {
      const Group *g = static_cast<Group *>(n->item);
      o << "group " << g->name << " visible " << g->visible << " fields " << texts(g->fieldNames) << "\n";
      for (ListNode *r = g->records->first; r; r = r->next) {
        ObjectHeader *e = vlHeader(r->item);
        o << "  record " << e->id << " " << texts(e->attributes) << "\n";
      }
    }
    o << "current group " << indexIn(d->groups, d->currentGroup) << " prototype wall "
      << texts(d->prototypes.wall->attributes) << "\n";
    for (ListNode *n = d->resources->first; n; n = n->next) {
      const Resource *r = static_cast<Resource *>(n->item);
      o << "resource " << r->name << " " << r->style << " " << r->unit;
      for (double rate : r->rates) o << " " << rate;
      o << "\n";
      for (ListNode *a = r->assignments->first; a; a = a->next) {
        const Assignment *x = static_cast<Assignment *>(a->item);
        o << "  assignment " << indexIn(d->tasks, x->task) << " " << x->rateKind << " " << x->quantity << "\n";
      }
    }
    o << "current resource " << indexIn(d->resources, d->currentResource) << "\n";
    for (ListNode *n = d->tasks->first; n; n = n->next) {
      const Task *t = static_cast<Task *>(n->item);
      o << "task " << t->id << " parent " << (t->parent ? t->parent->id : -2) << " assignments";
      for (ListNode *a = t->assignments->first; a; a = a->next) o << " " << a->item;
      o << "\n";
    }
    for (ListNode *n = d->materials->first; n; n = n->next) {
      const Material *m = static_cast<Material *>(n->item);
      o << "material " << m->name << " " << m->density << " " << m->conductivity << " " << m->specificHeat
        << " " << m->colour << " " << m->xi << " users";
      for (ListNode *u = m->users->first; u; u = u->next) o << " " << u->item;
      o << "\n";
    }
    for (ListNode *n = d->composites->first; n; n = n->next) {
      const Composite *c = static_cast<Composite *>(n->item);
      o << "composite " << c->name << "\n";
      for (ListNode *l = c->layers->first; l; l = l->next) {
        const Layer *layer = static_cast<Layer *>(l->item);
        o << "  layer " << l->item << " " << indexIn(d->materials, layer->material) << " " << layer->thickness
          << "\n";
      }
    }
    o << "current composite " << indexIn(d->composites, d->currentComposite) << "\n";
    for (ListNode *n = d->concepts->first; n; n = n->next) {
      const Concept *c = static_cast<Concept *>(n->item);
      o << "concept " << c->name << " " << c->type << " " << c->request << " " << c->display << " facts";
      // Undo appends a fact back to its concept's facts: compared as a set.
      std::vector<const void *> facts;
      for (ListNode *f = c->facts->first; f; f = f->next) facts.push_back(f->item);
      std::sort(facts.begin(), facts.end());
      for (const void *f : facts) o << " " << f;
      o << "\n";
    }
    auto fact = [&](const void *item) {
      const Fact *f = static_cast<const Fact *>(item);
      o << "  fact " << item << " " << indexIn(d->concepts, f->concept_) << " " << f->operator_ << " "
        << f->certainty << " " << f->flags << " " << f->value << "\n";
    };
    for (ListNode *n = d->rules->first; n; n = n->next) {
      const Rule *r = static_cast<Rule *>(n->item);
      o << "rule " << r->name << "\n";
      for (ListNode *f = r->premises->first; f; f = f->next) fact(f->item);
      o << " then\n";
      for (ListNode *f = r->conclusions->first; f; f = f->next) fact(f->item);
    }
    o << "memory\n";
    for (ListNode *f = d->workingMemory->first; f; f = f->next) fact(f->item);
    o << "current rule " << indexIn(d->rules, d->currentRule) << "\n";
    return o.str();
  }

  struct State {
    std::string text;
    ModelSnapshot model;
  };
  // Undo appends an element back to a construction's users, wherever it
  // was: those lists are compared as sets.
  State state() const {
    State s{catalogue(), ModelSnapshot::of(vlVelor)};
    for (auto &[name, items] : s.model.items)
      if (name.rfind("composite ", 0) == 0) std::sort(items.begin(), items.end());
    return s;
  }
  static ::testing::AssertionResult same(const State &a, const State &b) {
    if (a.text != b.text)
      return ::testing::AssertionFailure() << "catalogue differs:\n" << a.text << "----\n" << b.text;
    return kvSameModel(a.model, b.model);
  }

  // The action changes the model and shows its done text; undo gives back
  // the document as it was and shows the undone text; redo the changed one.
  // `check` looks at the model after the action.
  void expectRoundTrip(const std::string &name, const std::function<void()> &act, int doneText,
                       const std::function<void()> &check = nullptr) {
    SCOPED_TRACE(name);
    const State before = state();
    const uint32_t history = doc()->transactions->count;
    bridge().statuses.clear();
    act();
    EXPECT_EQ(doc()->transactions->count, history + 1) << "one transaction";
    EXPECT_EQ(lastStatus(), doneText);
    expectSound();
    if (check) check();
    const State after = state();
    EXPECT_FALSE(same(before, after)) << "the action changed nothing";
    ASSERT_EQ(vlUndo(), 1);
    EXPECT_EQ(lastStatus(), doneText + 1);
    expectSound();
    EXPECT_TRUE(same(before, state())) << "undo";
    ASSERT_EQ(vlRedo(), 1);
    EXPECT_EQ(lastStatus(), doneText);
    expectSound();
    EXPECT_TRUE(same(after, state())) << "redo";
  }

  // The action is refused: the status shows `text` (-1: no new status), no
  // transaction is recorded and the document is as it was.
  void expectRefused(const std::string &name, const std::function<void()> &act, int text) {
    SCOPED_TRACE(name);
    const State before = state();
    const uint32_t history = doc()->transactions->count;
    bridge().statuses.clear();
    act();
    EXPECT_EQ(lastStatus(), text);
    EXPECT_EQ(doc()->transactions->count, history);
    EXPECT_TRUE(same(before, state()));
    expectSound();
  }

  // One row of a table of edits: the action with what the page passes, its
  // done text and what the model must show afterwards.
  struct EditCase {
    const char *name;
    int action, x, y;
    const char *query;
    double value;
    int doneText;
    std::function<void()> check = nullptr;
  };
  void expectEdit(const EditCase &c) {
    expectRoundTrip(c.name, [&] { fire(c.action, c.x, c.y, c.query, c.value); }, c.doneText, c.check);
  }
  // One row of a table of refusals: the text shown (-1 for none).
  struct RefusalCase {
    const char *name;
    int action, x, y;
    const char *query;
    double value;
    int text;
  };
  void expectRefusals(const std::vector<RefusalCase> &cases, const std::function<void()> &before = nullptr) {
    for (const RefusalCase &c : cases) {
      if (before) before();
      expectRefused(c.name, [&] { fire(c.action, c.x, c.y, c.query, c.value); }, c.text);
    }
  }

  Wall *drawWall(double x0, double y0, double x1, double y1) {
    draw(30, x0, y0, x1, y1);
    return static_cast<Wall *>(floor()->walls->last->item);
  }
};
