// The actions of the knowledge base: concepts, facts and rules, and their
// performers. See editing/table_actions.h.
#include "editing/table_actions.h"

#include <cstring>

#include "app/bridge.h"
#include "editing/table_action_support.h"
#include "geometry/list.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/fact.h"
#include "model/rule.h"
#include "model/settings.h"
#include "model/transaction.h"

using namespace table_actions;

// Turns releases in the knowledge tables into transactions on the document's concepts, facts and
// rules, and carries them out or back. An action takes its row from py(), and its column or fact
// list from px(), checks the request and commits under a numbered type. The matching performer
// finds the records by their position among the transaction's objects and values, so the order in
// which an action adds them must agree with the order in which the performer reads them. Where a
// performer calls failed(t), it returns before the status text and the repaint.
static void repaintKnowledge() { kvRefreshViews(0x40000, 1); }

// A concept or rule record named with a copy of the query.
template <class T>
static T *named(T *record) {
  // A null record passes through unchanged, and without a copy of the query the record keeps the
  // name it was created with. The copy moves textSize bytes whatever the length of the text, so
  // the name field of T must hold that many.
  if (record) {
    char *name = nameCopy();
    if (name) memcpy(record->name, name, textSize);
    mmRelease(name);
  }
  return record;
}

int vlInsertConcept() {
  if (!released() || connected()) return 0;
  Builder b(130);
  b.value(named(vlNewConcept()), vlFreeConcept);
  return b.commit();
}

void vlPerformConceptInsertion(Transaction *t) {
  Concept *concept_ = val<Concept>(t, 0);
  if (!appendOrRemove(t, doc()->concepts, concept_)) return;
  status(t, 1006);
  repaintKnowledge();
}

int vlRenameConcept() {
  if (!released()) return 0;
  Concept *concept_ = at<Concept>(doc()->concepts, py());
  if (!concept_ || connected()) return 0;
  return commitText(131, concept_);
}

void vlPerformConceptRename(Transaction *t) {
  exchangeName<Concept>(t);
  status(t, 1009);
  repaintKnowledge();
}

int vlUpdateConcept() {
  if (!released()) return 0;
  Concept *c = at<Concept>(doc()->concepts, py());
  const int x = px();
  // Columns 0, 1 and 2 edit the type, request and display fields; another column, or a row without
  // a concept, leaves the address null.
  int *address = !c ? nullptr : x == 0 ? &c->type : x == 1 ? &c->request : x == 2 ? &c->display : nullptr;
  return commitInt(132, address);
}

void vlPerformConceptUpdate(Transaction *t) {
  exchangeInt(t);
  status(t, 1012);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlRemoveConcept() {
  if (!released()) return 0;
  const int y = py();
  Concept *concept_ = at<Concept>(doc()->concepts, y);
  if (!concept_) return 0;
  // The first concept cannot be removed. This refusal and the next come before the connection
  // test, so they are shown while connected too.
  if (y == 0) {
    refuse(1017, 0x40000);
    return 0;
  }
  // Facts that speak of the concept would keep pointing at it once freed.
  if (concept_->facts->count > 0) {
    refuse(textConceptHasFacts, 0x40000);
    return 0;
  }
  if (connected()) return 0;
  Builder b(133);
  b.object(concept_);
  // The row is stored as value 0, so the transaction still knows the concept's place once it has
  // left the list.
  b.value(newInt(y), mmRelease);
  return b.commit();
}

void vlPerformConceptRemove(Transaction *t) {
  Concept *concept_ = obj<Concept>(t, 0);
  if (!concept_) return;
  if (!removeOrInsert(t, doc()->concepts, concept_)) return;
  status(t, 1015);
  repaintKnowledge();
}

// The fact list chosen by the grid: 1 the working memory, 2 the current
// rule's premises, 4 its conclusions; null for anything else.
static List *factList(int x) {
  Document *d = doc();
  switch (x) {
    case 1: return d->workingMemory;
    case 2: return d->currentRule ? d->currentRule->premises : nullptr;
    case 4: return d->currentRule ? d->currentRule->conclusions : nullptr;
    default: return nullptr;
  }
}

int vlInsertFact() {
  if (!released()) return 0;
  Document *d = doc();
  Concept *concept_ = nameInList<Concept>(d->concepts, vlDefaultSelectQuery);
  const int x = px();
  // A fact outside the three lists would belong to nothing.
  List *list = factList(x);
  if (connected() || !list) return 0;
  Fact *fact = vlNewFact();
  if (!fact) return 0;
  // Set before the comparison below, so that the new fact is compared with its concept in place.
  // It is null when no concept has the queried name.
  fact->concept_ = concept_;
  for (ListNode *n = list->first; n; n = n->next)
    if (n->item && vlCompareFacts(static_cast<Fact *>(n->item), fact) == 0) {
      // No transaction holds the duplicate yet, so it has to be freed here.
      vlFreeFact(fact);
      refuse(1021, 0x40000);
      return 0;
    }
  // The flags are 8 plus the column: 1 gives 9, 2 gives 10, 4 gives 12. The default case can only
  // be column 1, since factList returned null for the others. The flags and the rule pointer must
  // be set before the commit, because the performer links the fact without being told the list.
  switch (x) {
    case 2: fact->flags = 10; fact->premiseOf = d->currentRule; break;
    case 4: fact->flags = 12; fact->conclusionOf = d->currentRule; break;
    default: fact->flags = 9; break;
  }
  Builder b(134);
  b.object(fact, vlFreeFact);
  return b.commit();
}

void vlPerformFactInsertion(Transaction *t) {
  Fact *fact = obj<Fact>(t, 0);
  if (!fact) return;
  if (t->done) {
    // Linking can fail, and then neither the status nor the views are touched; unlinking gives no
    // result to test.
    if (!vlLinkFact(fact)) return failed(t);
  } else {
    vlUnlinkFact(fact);
  }
  status(t, 1019);
  kvUpdateParameters();
  repaintKnowledge();
}

// For a column without a list, or a rule column while no rule is current, the list handed to at()
// is null, and the callers rely on getting a null fact back.
static Fact *factAt(int x, int y) { return at<Fact>(factList(x), y); }

int vlSetFactConcept() {
  if (!released()) return 0;
  Concept *concept_ = nameInList<Concept>(doc()->concepts, vlDefaultSelectQuery);
  Fact *fact = factAt(px(), py());
  if (!fact || connected()) return 0;
  Builder b(135);
  b.object(fact);
  // The old concept becomes object 1, after the fact, and the new one value 0. Either may be null
  // and still needs its place, since the performer reads by position.
  b.putMaybeNull(&Transaction::objects, fact->concept_);
  b.putMaybeNull(&Transaction::values, concept_);
  return b.commit();
}

void vlPerformFactConcept(Transaction *t) {
  Fact *fact = obj<Fact>(t, 0);
  if (!fact) return;
  Concept *old = obj<Concept>(t, 1), *next = val<Concept>(t, 0);
  // For a fact changed from concept A to B, doing gives from = A and to = B, and undoing gives
  // from = B and to = A.
  Concept *from = t->done ? old : next, *to = t->done ? next : old;
  // A concept that is none has no list to touch.
  if (to && !appendTo(to->facts, fact)) return failed(t);
  // Reached only once the new list holds the fact, so a failed append leaves it in its old list
  // and still naming its old concept.
  fact->concept_ = to;
  if (from) removeExact(from->facts, fact);
  status(t, 1022);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlSetFactOperator() {
  if (!released()) return 0;
  Fact *fact = factAt(px(), py());
  return commitInt(136, fact ? &fact->operator_ : nullptr);
}

void vlPerformFactOperator(Transaction *t) {
  exchangeInt(t);
  status(t, 1022);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlSetFactValue() {
  if (!released()) return 0;
  Fact *fact = factAt(px(), py());
  if (!fact || connected()) return 0;
  return commitText(137, fact);
}

void vlPerformFactValue(Transaction *t) {
  Fact *fact = obj<Fact>(t, 0);
  char *value = val<char>(t, 0);
  // The swap leaves the replaced text in the transaction, so the same line serves both directions:
  // doing puts "5" in place of "3", undoing puts "3" back.
  if (fact && value) swapTexts(fact->value, value);
  status(t, 1022);
  repaintKnowledge();
}

int vlSetFactCertainty() {
  if (!released()) return 0;
  Fact *fact = factAt(px(), py());
  return commitInt(138, fact ? &fact->certainty : nullptr);
}

void vlPerformFactCertainty(Transaction *t) {
  exchangeInt(t);
  status(t, 1022);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlRemoveFact() {
  if (!released()) return 0;
  Fact *fact = factAt(px(), py());
  if (!fact || connected()) return 0;
  Builder b(139);
  b.object(fact);
  return b.commit();
}

void vlPerformFactRemove(Transaction *t) {
  Fact *fact = obj<Fact>(t, 0);
  if (!fact) return;
  // The mirror of vlPerformFactInsertion: here it is the undo that links, and so the undo that can
  // fail.
  if (t->done) {
    vlUnlinkFact(fact);
  } else if (!vlLinkFact(fact)) {
    return failed(t);
  }
  status(t, 1025);
  kvUpdateParameters();
  repaintKnowledge();
}

int vlInsertRule() {
  if (!released() || connected()) return 0;
  Builder b(140);
  b.value(named(vlNewRule()), vlFreeRule);
  return b.commit();
}

void vlPerformRuleInsertion(Transaction *t) {
  Rule *rule = val<Rule>(t, 0);
  if (!appendOrRemove(t, doc()->rules, rule)) return;
  status(t, 1029);
  repaintKnowledge();
}

int vlRenameRule() {
  if (!released()) return 0;
  Rule *rule = at<Rule>(doc()->rules, py());
  if (!rule || connected()) return 0;
  return commitText(141, rule);
}

void vlPerformRuleRename(Transaction *t) {
  exchangeName<Rule>(t);
  status(t, 1032);
  repaintKnowledge();
}

int vlRemoveRule() {
  if (!released()) return 0;
  Document *d = doc();
  const int y = py();
  Rule *rule = at<Rule>(d->rules, y);
  if (!rule || connected()) return 0;
  // The page always has a current rule to show and edit.
  if (d->rules->count <= 1) {
    refuse(textLastRule, 0x40000);
    return 0;
  }
  Builder b(142);
  b.object(rule);
  // The current rule before the removal, given back by undo.
  b.putMaybeNull(&Transaction::objects, d->currentRule);
  // Value 0 is the row that insertAt uses on undo, so a rule taken from row 2 returns to row 2.
  b.value(newInt(y), mmRelease);
  return b.commit();
}

// The facts of the rule in its concepts' fact lists and in the working
// memory: a removed rule's facts leave them (they are freed with the rule
// when the removal is forgotten) and come back on undo.
static bool linkRuleFacts(Rule *rule, bool link) {
  Document *d = doc();
  for (List *list : {rule->premises, rule->conclusions})
    for (ListNode *n = list->first; n; n = n->next) {
      Fact *fact = static_cast<Fact *>(n->item);
      if (!fact) continue;
      // A null list means the fact has no concept, or is not in the working memory. Both helpers
      // are called with it all the same, so appendTo must report success for null, or such a fact
      // would make the undo fail.
      List *concepts = fact->concept_ ? fact->concept_->facts : nullptr;
      List *memory = (fact->flags & vlFactInWorkingMemory) ? d->workingMemory : nullptr;
      if (!link) {
        removeExact(concepts, fact);
        removeExact(memory, fact);
      } else if (!appendTo(concepts, fact) || !appendTo(memory, fact)) {
        // Facts linked before the failure stay linked; the caller has to take them out again.
        return false;
      }
    }
  return true;
}

void vlPerformRuleRemove(Transaction *t) {
  Document *d = doc();
  Rule *rule = obj<Rule>(t, 0);
  if (!rule) return;
  if (t->done) {
    // The rule leaves the list before a new current rule is chosen, otherwise row 0 could be the
    // removed rule itself.
    removeExact(d->rules, rule);
    linkRuleFacts(rule, false);
    // The current rule never names a rule outside the list.
    if (d->currentRule == rule) d->currentRule = at<Rule>(d->rules, 0);
  } else {
    if (!insertAt(d->rules, rule, intAt(t->values, 0))) return failed(t);
    if (!linkRuleFacts(rule, true)) {
      // Undoes a partial relinking. Some facts may not have been reached, so removeExact is also
      // asked for facts that are not in the list.
      linkRuleFacts(rule, false);
      removeExact(d->rules, rule);
      return failed(t);
    }
    // Set last, when the rule and its facts are back. It replaces whichever rule has become
    // current since the removal.
    d->currentRule = obj<Rule>(t, 1);
  }
  status(t, 1035);
  repaintKnowledge();
}
