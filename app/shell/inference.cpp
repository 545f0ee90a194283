/*
 * Runs one pass of the rules and reports what they concluded, then undoes it. The entry point
 * notes the working memory's starting count and appends the conclusions of each matching rule at
 * the list's tail. It then unwinds that tail to the noted count, turning a displayed fact into its
 * report line just before the fact's node is removed.
 */
#include "app/shell/inference.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/bridge.h"
#include "geometry/list.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/fact.h"
#include "model/interface_text.h"
#include "model/report_buffer.h"
#include "model/rule.h"
#include "model/settings.h"

namespace {

const char *const kOperatorSigns[] = {"=", "<", "<=", ">", ">=", "<>"};

// 1 when some fact of the working memory matches the premise.
bool matched(const Fact *premise, const List *memory) {
  for (ListNode *n = memory->first; n; n = n->next)
    if (vlCompareFacts(static_cast<Fact *>(n->item), premise) == 0) return true;
  return false;
}

// Appends the rule's conclusions; false when memory ran out (the facts
// appended so far stay, and are taken away with the others).
bool fire(const Rule *rule, List *memory) {
  for (ListNode *n = rule->conclusions ? rule->conclusions->first : nullptr; n; n = n->next)
    if (!mmAppendItem(memory, n->item)) return false;
  return true;
}

std::string conclusion_line(const Fact *fact) {
  // Clamped to 0..20: the longest finite double then takes a sign, 309 digits, a point and 20
  // decimals, 331 characters, which fits the 400-byte buffer.
  int precision = vlDefaultPrecision < 0 ? 0 : vlDefaultPrecision > 20 ? 20 : vlDefaultPrecision;
  const char *sign = fact->operator_ >= 0 && fact->operator_ < 6 ? kOperatorSigns[fact->operator_] : "?";
  char value[400];
  // A text concept's value is shown as the text it is.
  if (fact->concept_->type == 0) std::snprintf(value, sizeof value, "%.*s", 255, fact->value);
  else std::snprintf(value, sizeof value, "%.*f", precision, std::strtod(fact->value, nullptr));
  return std::string(fact->concept_->name) + " " + sign + " " + value + "\n";
}

}  // namespace

void kvRunInference() {
  if (!vlVelor || !vlVelor->workingMemory) return;
  List *memory = vlVelor->workingMemory;
  const uint32_t initial = memory->count;
  bool complete = true;
  for (ListNode *r = vlVelor->rules ? vlVelor->rules->first : nullptr; r && complete; r = r->next) {
    const Rule *rule = static_cast<Rule *>(r->item);
    // Without premises, 0 matches would equal a count of 0 and the rule would fire on nothing.
    if (!rule->premises || rule->premises->count == 0) continue;
    uint32_t count = 0;
    for (ListNode *p = rule->premises->first; p; p = p->next)
      if (matched(static_cast<Fact *>(p->item), memory)) count++;
    // A premise adds at most one, however many facts match it, so equality means all matched. A
    // failed append ends the pass, but the conclusions already added are still listed and removed.
    if (count == rule->premises->count) complete = fire(rule, memory);
  }

  std::string text;
  if (memory->count > initial) {
    char header[256];
    kvWideToUtf8(header, sizeof header, vlGetText(635));
    text = std::string(header) + ":\n";
  }
  while (memory->count > initial) {
    const Fact *fact = static_cast<Fact *>(memory->last->item);
    if (fact && fact->concept_ && fact->concept_->display) text += conclusion_line(fact);
    mmRemoveLast(memory);
  }
  vlReplaceReport(text.c_str(), text.size());
}
