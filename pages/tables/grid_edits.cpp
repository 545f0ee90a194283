// The table pages' cell edits (see grid_edits.h).
#include "pages/tables/grid_edits.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "app/bridge.h"
#include "editing/action.h"
#include "model/assignment.h"
#include "model/resource.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/fact.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/object.h"
#include "model/rule.h"
#include "model/settings.h"
#include "model/text_conversion.h"
#include "pages/planning/gantt_chart.h"
#include "panels/topics/topic.h"

// Turns the text of a changed grid cell into an edit and carries it out. Each edit function lets
// begin fill in the query and the number, then chooses an action from the row, the column and the
// document in vlVelor, ending in fire, refuse or an edit without an action. They only prepare the
// edit; kvApplyCellEdit then hands it over through the global query and value and one pointer
// event. Choices travel as positions in their lists, so the order of the texts here is part of the
// meaning: "<>" is sent as 5.
const wchar_t *const kvOperatorTexts[6] = {L"=", L"<", L"<=", L">", L">=", L"<>"};

static const int textTooLong = 1106;

bool kvApplyCellEdit(const kvCellEdit &edit) {
  // Message and veto are independent, so an edit can be vetoed silently when refusal stays at -1.
  if (edit.refusal >= 0) kvShowStatus(edit.refusal, "");
  if (edit.veto) return false;
  Document *d = vlVelor;
  // An edit without an action, such as one on the header row, counts as accepted, so the caller
  // does not veto it.
  if (!edit.action || !d) return true;
  std::snprintf(vlDefaultSelectQuery, sizeof vlDefaultSelectQuery, "%s", edit.query.c_str());
  vlDefaultSelectValue = edit.value;
  if (edit.currentTask) vlSetCurrentTask(edit.currentTask);
  const int32_t action = d->currentAction;
  d->currentAction = edit.action;
  vlPointerEvent(edit.x, edit.y, vlPhaseRelease);
  // The global is read again after the event instead of using d, which might no longer be the open
  // document.
  if (vlVelor) vlVelor->currentAction = action;
  return true;
}

// ---- Shared steps -----------------------------------------------------------------

// The stripped text as UTF-8 and its leading number; a text that does not fit
// the 256-byte query is refused (never cut inside the buffer).
static bool begin(kvCellEdit &e, const std::wstring &text, std::wstring *stripped) {
  *stripped = kvStrip(text);
  char buffer[sizeof vlDefaultSelectQuery];
  if (!kvWideToUtf8(buffer, sizeof buffer, stripped->c_str())) {
    e.refusal = textTooLong;
    e.veto = true;
    return false;
  }
  e.query = buffer;
  // Reads the leading number only: "12 m" gives 12 and "abc" gives 0. It also accepts "inf" and
  // "nan", which is why kvResourceEdit tests the result again.
  e.value = stripped->empty() ? 0 : std::wcstod(stripped->c_str(), nullptr);
  return true;
}

static kvCellEdit fire(kvCellEdit e, int action, int x, int y) {
  // Query, value and current task stay as gathered so far; only the action and its point are
  // added.
  e.action = action, e.x = x, e.y = y;
  return e;
}

static kvCellEdit refuse(kvCellEdit e, int text) {
  e.refusal = text;
  e.veto = true;
  return e;
}

static int count(const List *list) { return list ? (int)list->count : 0; }

template <class T>
static T *nth(const List *list, int index) {
  // An index outside the list gives null. The edit functions rely on this to tell the header
  // (index -1) and the entry row (index equal to the count) from a record.
  return index >= 0 && index < count(list) ? static_cast<T *>(mmNthItem(list, (uint32_t)index)) : nullptr;
}

// The index of the first interface text of `numbers` equal to `text`, else -1.
static int choice(const std::wstring &text, std::initializer_list<int> numbers) {
  int i = 0;
  for (int n : numbers) {
    if (text == vlGetText(n)) return i;
    i++;
  }
  return -1;
}

template <class T>
static bool nameTaken(const List *list, const std::string &name) {
  // The comparison is byte for byte, so names that differ in case are different names. The record
  // being edited is in the list too, so its own present name counts as taken.
  for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
    if (n->item && std::strcmp(static_cast<T *>(n->item)->name, name.c_str()) == 0) return true;
  return false;
}

// ---- Tasks --------------------------------------------------------------------------

std::wstring kvTaskLabel(const Task *task, const std::string &number) {
  std::string text = "[" + number + "] ";
  std::wstring wide;
  kvUtf8ToWide(text.c_str(), wide);
  const char *name = task->attributes && task->attributes->first
                         ? static_cast<const char *>(task->attributes->first->item)
                         : nullptr;
  std::wstring tail;
  // The name is the task's first attribute; a task without one shows interface text 1091 in its
  // place.
  if (name) tail = kvFieldText(name, 256);
  else tail = vlGetText(1091);
  return wide + tail;
}

std::vector<std::wstring> kvTaskLabels(const List *tasks) {
  std::vector<std::wstring> labels;
  const auto figures = kvComputeTaskFigures(tasks);
  for (ListNode *n = tasks ? tasks->first : nullptr; n; n = n->next) {
    const Task *t = static_cast<const Task *>(n->item);
    // A null item gets no label, so label positions can fall behind list positions;
    // kvAssignmentEdit skips null items in the same way.
    if (!t) continue;
    const auto f = figures.find(t);
    // A task without computed figures still gets a label, with empty brackets, which keeps the
    // labels in step with the tasks.
    labels.push_back(kvTaskLabel(t, f != figures.end() ? f->second.number : std::string()));
  }
  return labels;
}

// ---- Resources ----------------------------------------------------------------------

kvCellEdit kvResourceEdit(int row, int column, const std::wstring &text) {
  kvCellEdit e;
  std::wstring stripped;
  Document *d = vlVelor;
  // When the text is too long, begin has already put the refusal into e, so e is returned as it
  // stands.
  if (!d || !begin(e, text, &stripped)) return e;
  const int k = row - 1, n = count(d->resources);
  Resource *resource = nth<Resource>(d->resources, k);
  if (!resource && row != n + 1) return e;  // the header
  // The value is the position of the chosen text, here 0 to 2. An unknown text becomes 0 instead
  // of -1, which the test for negative values below would refuse.
  if (column == 1) e.value = std::max(0, choice(stripped, {692, 665, 803}));
  if (column == 2) e.value = std::max(0, choice(text, {596, 571, 581, 583, 585, 577, 595}));
  // All columns but the first share action 112 and are told apart by x: column 3 of row 2 fires it
  // with x 2 and y 1.
  if (column != 0) {
    if (!resource) return e;  // the entry row's other cells are read-only
    // A rate is a finite number of 0 or more: "inf", "1e999" and "nan" are
    // refused here, so the cell takes its old text back.
    return e.value >= 0 && std::isfinite(e.value) ? fire(e, 112, column - 1, k) : refuse(e, 947);
  }
  const bool taken = nameTaken<Resource>(d->resources, e.query);
  if (!resource) return taken ? refuse(e, 941) : fire(e, 110, 0, 0);
  if (!e.query.empty()) return taken ? refuse(e, 944) : fire(e, 111, 0, k);
  // An emptied name reaches action 113 only for a resource that is not the first in the list and
  // has no assignments.
  if (row == 1 || count(resource->assignments) > 0) return refuse(e, 950);
  return fire(e, 113, 0, k);
}

kvCellEdit kvAssignmentEdit(int row, int column, const std::wstring &text) {
  kvCellEdit e;
  std::wstring stripped;
  Document *d = vlVelor;
  if (!d || !d->currentResource || !begin(e, text, &stripped)) return e;
  const int k = row - 1, m = count(d->currentResource->assignments);
  Assignment *a = nth<Assignment>(d->currentResource->assignments, k);
  // Beyond the records only the first cell of the entry row leads to an action.
  if (!a && (row != m + 1 || column != 0)) return e;
  if (column == 1) {
    const int kind = choice(stripped, {794, 733, 737});
    // The three known texts give 0 to 2 and any other text gives 3, so here an unknown choice
    // keeps a value of its own.
    e.value = kind < 0 ? 3 : kind;
  }
  // The task whose label the cell now shows becomes the current task.
  int index = 0;
  const std::vector<std::wstring> labels = kvTaskLabels(d->tasks);
  for (ListNode *n = d->tasks ? d->tasks->first : nullptr; n; n = n->next) {
    // Skipping must match kvTaskLabels: advancing index for a null item would pair the following
    // tasks with the wrong labels.
    if (!n->item) continue;
    // The first matching label wins. Without a match currentTask stays null, and kvApplyCellEdit
    // then makes no task current before it fires.
    if (kvStrip(labels[(size_t)index++]) == stripped) {
      e.currentTask = static_cast<Task *>(n->item);
      break;
    }
  }
  if (column == 0) return a ? fire(e, 115, 0, k) : fire(e, 114, 0, 0);
  if (column == 1) return fire(e, 116, 0, k);
  // An emptied cell fires 117 instead of sending 0 as a quantity. A filled one shares action 116
  // with column 1, set apart by x 1.
  if (column == 2) return e.query.empty() ? fire(e, 117, 0, k) : fire(e, 116, 1, k);
  return e;
}

// ---- Groups ----------------------------------------------------------------------------

kvCellEdit kvGroupEdit(int row, int column, const std::wstring &text) {
  kvCellEdit e;
  std::wstring stripped;
  Document *d = vlVelor;
  if (!d || !begin(e, text, &stripped)) return e;
  const int k = row - 1, n = count(d->groups);
  Group *group = nth<Group>(d->groups, k);
  if (!group) return row == n + 1 && column == 0 ? fire(e, 98, 0, 0) : e;
  if (column == 0) return e.query.empty() ? fire(e, 102, 0, k) : fire(e, 100, 0, k);
  if (column == 1) {
    // Any text other than "1", an empty one included, counts as 0.
    e.value = stripped == L"1" ? 1 : 0;
    return fire(e, 103, 0, k);
  }
  // With 2 field names, columns 2 and 3 hold the fields, column 4 is the cell for a new one, and
  // columns from 5 on do nothing. The x sent is column - 1, so the first field has x 1, not the 0
  // that kvGroupFieldAt returns for it.
  const int fields = count(group->fieldNames);
  if (column == fields + 2) return fire(e, 104, column - 1, k);
  if (column > fields + 2) return e;
  return e.query.empty() ? fire(e, 106, column - 1, k) : fire(e, 105, column - 1, k);
}

int kvGroupFieldAt(int row, int column) {
  Document *d = vlVelor;
  Group *group = d ? nth<Group>(d->groups, row - 1) : nullptr;
  if (!group) return -1;
  // With 2 field names, columns 2 and 3 give 0 and 1. The other columns give 0 as well, so 0 alone
  // does not show that a field cell was selected.
  return column >= 2 && column <= count(group->fieldNames) + 1 ? column - 2 : 0;
}

// ---- Knowledge base -------------------------------------------------------------------

int kvFactListSelector(kvKnowledgeGrid grid) {
  switch (grid) {
    case kvFactGrid: return 1;
    case kvPremiseGrid: return 2;
    case kvConsequenceGrid: return 4;
    default: return 0;
  }
}

static const List *factList(kvKnowledgeGrid grid) {
  Document *d = vlVelor;
  if (!d) return nullptr;
  switch (grid) {
    case kvFactGrid: return d->workingMemory;
    // Premises and conclusions belong to the current rule. Without one the list is null and counts
    // as empty, which makes row 1 the entry row.
    case kvPremiseGrid: return d->currentRule ? d->currentRule->premises : nullptr;
    case kvConsequenceGrid: return d->currentRule ? d->currentRule->conclusions : nullptr;
    default: return nullptr;
  }
}

int kvKnowledgeCount(kvKnowledgeGrid grid) {
  Document *d = vlVelor;
  if (!d) return 0;
  if (grid == kvConceptGrid) return count(d->concepts);
  if (grid == kvRuleGrid) return count(d->rules);
  return count(factList(grid));
}

kvCellEdit kvKnowledgeEdit(kvKnowledgeGrid grid, int row, int column, const std::wstring &text) {
  kvCellEdit e;
  std::wstring stripped;
  Document *d = vlVelor;
  if (!d || !begin(e, text, &stripped)) return e;
  const int k = row - 1, n = kvKnowledgeCount(grid);
  // With 3 records, rows 1 to 3 are records and row 4 is the entry row; the header has k = -1 and
  // is neither.
  const bool record = k >= 0 && k < n, entry = row == n + 1;
  if (!record && !entry) return e;
  if (grid == kvConceptGrid) {
    if (column == 0) {
      const bool taken = nameTaken<Concept>(d->concepts, e.query);
      if (entry) return taken ? refuse(e, 1008) : fire(e, 130, 0, k);
      if (!e.query.empty()) return taken ? refuse(e, 1011) : fire(e, 131, 0, k);
      Concept *c = nth<Concept>(d->concepts, k);
      // Facts point to their concept through concept_, so an emptied name is refused while the
      // concept still has facts.
      if (c && count(c->facts) > 0) return refuse(e, 1017);
      return fire(e, 133, 0, k);
    }
    if (!record) return e;
    if (column == 1) {
      // Action 132 serves three columns, with x 0, 1 and 2 for columns 1, 2 and 3. Here interface
      // text 810 gives 0 and any other text 1.
      e.value = stripped == vlGetText(810) ? 0 : 1;
      return fire(e, 132, 0, k);
    }
    if (column == 2 || column == 3) {
      e.value = stripped == L"1" ? 1 : 0;
      return fire(e, 132, column - 1, k);
    }
    return e;
  }
  if (grid == kvRuleGrid) {
    if (column != 0) return e;
    const bool taken = nameTaken<Rule>(d->rules, e.query);
    if (entry) return taken ? refuse(e, 1031) : fire(e, 140, 0, k);
    if (!e.query.empty()) return taken ? refuse(e, 1034) : fire(e, 141, 0, k);
    // Unlike a concept, a rule with an emptied name goes straight to its action without a check of
    // what it contains.
    return fire(e, 142, 0, k);
  }
  // The concept and rule grids have returned by now. The three fact grids share the code below,
  // and the selector in x says which list is meant.
  const int list = kvFactListSelector(grid);
  if (column == 0) return entry ? fire(e, 134, list, 0) : fire(e, 135, list, k);
  if (!record) return e;
  if (column == 1) {
    // Replaces the number begin read from the text. "<=" gives 2, and a text that is none of the
    // six operators falls back to 0, the position of "=".
    e.value = 0;
    for (int i = 0; i < 6; i++)
      if (stripped == kvOperatorTexts[i]) e.value = i;
    return fire(e, 136, list, k);
  }
  if (column == 2) {
    // A number concept's value is read by the number rule of the grids (the
    // longest leading number, 0 without one) and stored as that number, so
    // "2.5 m" pasted is 2.5 as it is typed; a text the rule refuses (an
    // infinity, NaN, hex) changes nothing.
    const Fact *fact = nth<Fact>(factList(grid), k);
    if (fact && fact->concept_ && fact->concept_->type == 1) {
      double number = 0;
      if (!kvParseNumber(stripped, -DBL_MAX, DBL_MAX, &number)) {
        e.veto = true;  // silently, as a certainty out of range
        return e;
      }
      char buffer[64];
      // Writes the shortest digits that read back as the same number, with a point in every
      // locale: "2.50" becomes "2.5". No terminator is added, so written.ptr marks the end.
      const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
      e.query.assign(buffer, written.ptr);
      e.value = number;
    }
    // For other concepts the stripped text is sent just as begin left it.
    return fire(e, 137, list, k);
  }
  if (column == 3) {
    // Emptiness is tested before the number is read; otherwise a cleared cell would be read as a
    // certainty of 0 instead of firing 139.
    if (e.query.empty()) return fire(e, 139, list, k);
    // The certainty is read by the same rule; out of 0..100 (or refused) it
    // is vetoed without a message.
    if (!kvParseNumber(stripped, 0, 100, &e.value)) {
      e.veto = true;
      return e;
    }
    return fire(e, 138, list, k);
  }
  return e;
}
