// The row model of the property grid: shared choice lists, number parsing and
// formatting, the apply forms, the Selection redirect, the topic dispatch and
// the attribute section. See panels/topics/topic.h.
#include "panels/topics/topic.h"
#include "panels/topics/distribution_topic.h"
#include "panels/topics/navigation_topics.h"
#include "panels/topics/selection_topic.h"
#include "panels/topics/server_topics.h"
#include "panels/topics/settings_topics.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/bridge.h"
#include "editing/action.h"
#include "engineering/planning.h"
#include "model/task.h"
#include "geometry/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/group.h"
#include "model/interface_text.h"
#include "model/object.h"
#include "model/settings.h"
#include "model/text_conversion.h"

// Turns the current action and the picked element into the rows of a property grid, and a typed
// cell back into a change of the document. kvBuildTopic makes the choice lists, may swap the
// Selection action for the picked element's own, finds the builder in kTopics and appends the
// attribute rows. An ordinary editable row carries an apply closure that stores the text's meaning
// and fires an action. kvApplyTopicEdit later runs that closure or the attribute path, then puts
// the current action back. The two halves meet in vlVelor, through currentAction and
// parameterTopic.
std::wstring kvText(int n) { return vlGetText(n); }

static std::wstring wide(const char *utf8) {
  std::wstring out;
  // A null pointer gives an empty string, so a missing text can be passed straight in.
  if (utf8) kvUtf8ToWide(utf8, out);
  return out;
}

// Only the ends are trimmed. kvTaskRow relies on this to compare list entries whose leading indent
// is gone from the typed text.
std::wstring kvStrip(const std::wstring &text) {
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return L"";
  const size_t last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::wstring kvFormatReal(double value) {
  // A precision read from a damaged file must not ask for megabytes of digits.
  int precision = vlDefaultPrecision;
  if (precision < 0) precision = 0;
  if (precision > 15) precision = 15;
  // Large enough for any double: 309 digits before the point, 15 after it, a sign, the point and
  // the terminator make 327.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", precision, value);
  return wide(text);
}

std::wstring kvFormatInteger(long long value) { return std::to_wstring(value); }

// Scans the leading number by hand and ignores what follows it, so "12.5 m" gives 12.5 and "abc"
// gives 0. On false *value is untouched; that happens for inf, nan, hex, a number too large for a
// double, or one outside the range.
bool kvParseNumber(const std::wstring &typed, double minimum, double maximum, double *value) {
  const std::wstring text = kvStrip(typed);
  // The leading number: sign, digits, a point, digits, an exponent.
  std::string number;
  size_t i = 0;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) number += (char)text[i++];
  const size_t digitsStart = i;
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') number += (char)text[i++];
  size_t digits = i - digitsStart;
  if (i < text.size() && text[i] == L'.') {
    number += '.';
    i++;
    const size_t fraction = i;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') number += (char)text[i++];
    // Digits on both sides of the point count together, so ".5" and "5." are numbers while a lone
    // "." is not.
    digits += i - fraction;
  }
  if (digits > 0 && i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) exponent += (char)text[j++];
    const size_t exponentDigits = j;
    while (j < text.size() && text[j] >= L'0' && text[j] <= L'9') exponent += (char)text[j++];
    // The exponent is taken only with at least one digit; "3e+" reads as 3 and leaves the rest
    // unread.
    if (j > exponentDigits) {
      number += exponent;
      i = j;
    }
  }
  double parsed = 0;
  if (digits == 0) {
    // No number: 0, unless the text spells a number the grid never stores.
    std::wstring rest = text.substr(number.size());
    // The sign already sits in `number`, so "-INF" leaves "INF" here and matches once in lower
    // case.
    for (wchar_t &c : rest) c = (wchar_t)towlower(c);
    if (rest.rfind(L"inf", 0) == 0 || rest.rfind(L"nan", 0) == 0) return false;
  } else {
    // "0x..." is hex, which the grid does not read as 0.
    const bool zero = number == "0" || number == "+0" || number == "-0";
    if (zero && i < text.size() && (text[i] == L'x' || text[i] == L'X')) return false;
    const char *begin = number.c_str();
    // std::from_chars accepts a leading minus but not a plus.
    if (*begin == '+') begin++;
    auto [end, error] = std::from_chars(begin, number.c_str() + number.size(), parsed);
    (void)end;
    if (error != std::errc() || !std::isfinite(parsed)) return false;
  }
  // Both ends of the range are allowed. A text without a number is tested as 0, so it is refused
  // where the range excludes 0.
  if (!(parsed >= minimum && parsed <= maximum)) return false;
  *value = parsed;
  return true;
}

// ---- Shared choice lists ---------------------------------------------------------------

static kvChoiceList texts(std::initializer_list<int> numbers) {
  auto list = std::make_shared<std::vector<std::wstring>>();
  for (int n : numbers) list->push_back(kvText(n));
  return list;
}

// The name of an element (its first attribute value), empty without one.
static const char *elementName(const ObjectHeader *e) {
  // A gap at any step gives null, not an empty name; taskEntry then shows text 1091 in its place.
  if (!e || !e->attributes || !e->attributes->first) return nullptr;
  return static_cast<const char *>(e->attributes->first->item);
}

// Position (1-based) of each task among its parent's children, from one
// walk over every child list: the task list of a large plan is built in
// linear time rather than by searching the siblings of every task.
typedef std::unordered_map<const Task *, std::pair<const Task *, int32_t>> ChildPositions;

static ChildPositions childPositions(const List *tasks) {
  ChildPositions positions;
  for (ListNode *n = tasks ? tasks->first : nullptr; n; n = n->next) {
    const Task *task = static_cast<const Task *>(n->item);
    if (!task || !task->children) continue;
    int32_t position = 1;
    // emplace keeps the first place met for a task that is listed twice. taskNumber therefore
    // compares the stored parent with the task's real one before it uses the position.
    for (ListNode *c = task->children->first; c; c = c->next, position++)
      positions.emplace(static_cast<const Task *>(c->item), std::make_pair(task, position));
  }
  return positions;
}

// The work-breakdown number as vlTaskNumber writes it (cut at the last whole
// part that fits 256 bytes), with the positions looked up. A parent chain
// that loops (a damaged file) is left to vlTaskNumber.
static std::string taskNumber(const Task *task, const ChildPositions &positions, size_t limit) {
  // Collected from the task upwards and written out in reverse: the second child of the root's
  // first child gives {2, 1} and reads "1.1.2".
  std::vector<int32_t> parts;
  const Task *current = task;
  for (const Task *up = task->parent; up; up = up->parent) {
    // The limit is the document's task count, so a looping parent chain ends here after limit + 1
    // parts instead of growing for ever.
    if (parts.size() > limit) {
      char number[256];
      vlTaskNumber(task, number, sizeof number);
      return number;
    }
    auto found = positions.find(current);
    // A task listed under another task than its parent is searched for.
    parts.push_back(found != positions.end() && found->second.first == up ? found->second.second
                                                                           : mmIndexOf(up->children, current) + 1);
    current = up;
  }
  // A task without a parent keeps this bare "1".
  std::string number = "1";
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    const std::string part = "." + std::to_string(*it);
    // Stops at 255 characters, leaving room for the terminator of the 256-byte buffer that
    // vlTaskNumber is given elsewhere.
    if (number.size() + part.size() >= 256) break;
    number += part;
  }
  return number;
}

// The task list entry: two blanks per ancestor, "[", the number, "] ", the name.
static std::wstring taskEntry(const Task *task, const ChildPositions *positions = nullptr,
                              size_t limit = 0) {
  // Building the whole list passes the positions; a single lookup goes through vlTaskNumber. Both
  // ways must write the same text, because kvTaskRow finds a task by comparing its entry with the
  // one chosen from the list.
  std::string number;
  if (positions) {
    number = taskNumber(task, *positions, limit);
  } else {
    char text[256];
    vlTaskNumber(task, text, sizeof text);
    number = text;
  }
  // A depth of 2 gives four leading blanks.
  std::wstring entry(2 * (size_t)vlTaskDepth(task), L' ');
  const char *name = elementName(task);
  entry += L"[" + wide(number.c_str()) + L"] " + (name ? wide(name) : kvText(1091));
  return entry;
}

// The lists sit behind shared pointers that the rows copy, so they outlive the kvChoiceLists local
// to kvBuildTopic. Without a document the group, task and composite lists are empty but not null,
// and the fixed lists are still filled.
kvChoiceLists kvBuildChoiceLists(const Document *d) {
  kvChoiceLists lists;
  auto groups = std::make_shared<std::vector<std::wstring>>();
  auto tasks = std::make_shared<std::vector<std::wstring>>();
  auto composites = std::make_shared<std::vector<std::wstring>>();
  if (d) {
    for (ListNode *n = d->groups ? d->groups->first : nullptr; n; n = n->next)
      groups->push_back(wide(static_cast<Group *>(n->item)->name));
    // Built once before the loop, so that each entry looks its position up instead of searching
    // its siblings.
    const ChildPositions positions = childPositions(d->tasks);
    const size_t limit = d->tasks ? d->tasks->count : 0;
    for (ListNode *n = d->tasks ? d->tasks->first : nullptr; n; n = n->next)
      tasks->push_back(taskEntry(static_cast<Task *>(n->item), &positions, limit));
    for (ListNode *n = d->composites ? d->composites->first : nullptr; n; n = n->next)
      composites->push_back(wide(static_cast<Composite *>(n->item)->name));
  }
  lists.groups = groups;
  lists.tasks = tasks;
  lists.composites = composites;
  lists.formats = std::make_shared<std::vector<std::wstring>>(
      std::vector<std::wstring>{L"#", L"#.#", L"#.##", L"#.###", L"#.####", L"#.#####"});
  // Entry 0 is blank, which makes text 256 entry 1.
  auto kinds = std::make_shared<std::vector<std::wstring>>(1, L"");
  for (int n : {256, 405, 268, 354, 283, 428, 417, 396, 225, 206, 376, 293, 304, 317, 330, 364, 213})
    kinds->push_back(kvText(n));
  lists.kinds = kinds;
  lists.limitStates = texts({707, 708});
  // The order matters: the task topic stores the position of the chosen entry, so taskType 2 shows
  // text 784. Moving an entry would change the meaning of stored values.
  lists.taskKinds = texts({748, 749, 784, 728, 629, 663, 640, 638, 746, 605});
  lists.levels = texts({715, 694, 720, 683, 716});
  lists.papers = texts({845, 846, 847, 848, 849});
  lists.orientations = texts({850, 851});
  auto bars = std::make_shared<std::vector<std::wstring>>();
  for (int i = 0; i < vlSteelStyleCount; i++) {
    char text[64];
    // Scaled by 1000 and rounded to a whole number: 0.012 becomes "12".
    std::snprintf(text, sizeof text, "%.0f", vlDefaultSteelStyles[i][0] * 1000);
    bars->push_back(wide(text));
  }
  lists.barDiameters = bars;
  lists.hinges = texts({503, 507, 658});
  return lists;
}

// ---- Apply forms ------------------------------------------------------------------------

void kvFireAction(int32_t action) {
  if (!vlVelor) return;
  // The earlier action is not put back here. kvApplyTopicEdit does that after an edit; another
  // caller has to save it itself.
  vlVelor->currentAction = action;
  vlPointerEvent(0, 0, vlPhaseRelease);
}

// The refusal of a number row: text 1105 and the accepted range.
static void refuseNumber(double minimum, double maximum) {
  char range[128];
  std::snprintf(range, sizeof range, "[%g, %g]", minimum, maximum);
  kvShowStatus(1105, range);
}

kvTopicRow kvNumberRow(const std::wstring &label, double value, int precision, double minimum,
                       double maximum, int32_t action, std::function<void(double)> store) {
  kvTopicRow row;
  row.label = label;
  row.kind = kvCellKind::Number;
  // The precision just travels with the row; the text below follows the default precision through
  // kvFormatReal.
  row.precision = precision;
  row.value = kvFormatReal(value);
  // Limits, action and callback are captured by value, because the closure runs after the builder
  // has returned.
  row.apply = [minimum, maximum, action, store](const std::wstring &typed) {
    double parsed = 0;
    // A refusal comes before the store, so a bad entry leaves the prototype unchanged and fires
    // nothing.
    if (!kvParseNumber(typed, minimum, maximum, &parsed)) {
      refuseNumber(minimum, maximum);
      return kvEditRefused;
    }
    // Store callbacks reach through vlVelor without a check, so this test has to come first.
    if (!vlVelor) return kvEditIgnored;
    // Stored before the action fires, so the new value is already in place when the event is
    // handled.
    store(parsed);
    kvFireAction(action);
    return kvEditApplied;
  };
  return row;
}

kvTopicRow kvLabelRow(const std::wstring &label, const std::wstring &value) {
  kvTopicRow row;
  row.label = label;
  row.kind = kvCellKind::Label;
  row.value = value;
  return row;
}

// The entry at position `index` of a list, empty outside it.
static std::wstring entryAt(const kvChoiceList &list, int32_t index) {
  // Takes any index, including the -1 of a failed search.
  if (!list || index < 0 || (size_t)index >= list->size()) return L"";
  return (*list)[(size_t)index];
}

kvTopicRow kvGroupRow(const kvChoiceLists &lists, const ObjectHeader *element) {
  kvTopicRow row;
  row.label = kvText(903);
  row.kind = kvCellKind::Choice;
  row.choices = lists.groups;
  if (element && element->group) row.value = wide(element->group->name);
  row.apply = [](const std::wstring &typed) {
    Document *d = vlVelor;
    if (!d) return kvEditIgnored;
    const std::string name = kvWideToUtf8String(typed);
    // The first group with this exact name becomes current. Without a match the current group
    // stays, and action 101 fires all the same.
    for (ListNode *n = d->groups ? d->groups->first : nullptr; n; n = n->next)
      if (name == static_cast<Group *>(n->item)->name) {
        vlSetCurrentGroup(static_cast<Group *>(n->item));
        break;
      }
    kvFireAction(101);
    return kvEditApplied;
  };
  return row;
}

kvTopicRow kvTaskRow(const kvChoiceLists &lists, const ObjectHeader *element) {
  kvTopicRow row;
  row.label = kvText(330);
  row.kind = kvCellKind::Choice;
  row.choices = lists.tasks;
  // A task missing from the document's list shows nothing rather than
  // reading outside the list.
  const Task *task = vlGetObjectTask(element);
  if (task && vlVelor && vlVelor->tasks) row.value = entryAt(lists.tasks, mmIndexOf(vlVelor->tasks, task));
  row.apply = [](const std::wstring &typed) {
    Document *d = vlVelor;
    if (!d) return kvEditIgnored;
    // The grid passes text without outer blanks, while list entries are indented by depth, so both
    // sides are stripped. The bracketed number keeps tasks of the same name apart.
    const std::wstring wanted = kvStrip(typed);
    for (ListNode *n = d->tasks ? d->tasks->first : nullptr; n; n = n->next)
      if (kvStrip(taskEntry(static_cast<Task *>(n->item))) == wanted) {
        vlSetCurrentTask(static_cast<Task *>(n->item));
        break;
      }
    kvFireAction(108);
    return kvEditApplied;
  };
  return row;
}

kvTopicRow kvCompositeRow(const std::wstring &label, const kvChoiceLists &lists, const void *composite,
                          int32_t mask, int32_t selector) {
  kvTopicRow row;
  row.label = label;
  row.kind = kvCellKind::Choice;
  row.choices = lists.composites;
  if (composite) row.value = wide(static_cast<const Composite *>(composite)->name);
  // The mask and selector are fixed when the row is built, so several composite rows can share
  // this code and still address different targets.
  row.apply = [mask, selector](const std::wstring &typed) {
    Document *d = vlVelor;
    if (!d) return kvEditIgnored;
    const std::string name = kvWideToUtf8String(typed);
    for (ListNode *n = d->composites ? d->composites->first : nullptr; n; n = n->next)
      if (name == static_cast<Composite *>(n->item)->name) {
        vlSetCurrentComposite(static_cast<Composite *>(n->item), mask);
        break;
      }
    // Set just before the action, because kvBuildTopic leaves the shown element's id or -1 in this
    // same variable.
    vlDefaultSelectValue = selector;
    kvFireAction(121);
    return kvEditApplied;
  };
  return row;
}

kvTopicRow kvTransmittanceRow(const ObjectHeader *element, double u) {
  kvTopicRow row = kvLabelRow(L"U" + kvText(499) + kvText(601), kvFormatReal(u));
  row.kind = kvCellKind::LabelFlagged;
  const std::string zoning = kvWideToUtf8String(kvText(817));
  const double z = vlZoneResistance(element, zoning.c_str());
  // Equal values raise the alarm too: with u at 0.28, a z of 0.28 is red and a z of 0.30 is not.
  row.alarm = !(z > u);  // red also outside every zone and for values that are not numbers
  return row;
}

ObjectHeader *kvShownElement(Document *d, int32_t type, ObjectHeader *prototype) {
  ObjectHeader *picked = d->picked;
  // The id must lead back to this very pointer, so an element no longer registered under its id
  // gives way to the prototype.
  if (picked && vlObjectType(picked) == type && picked->selected && vlObjectById(picked->id) == picked) {
    // Makes Selection current again after kvBuildTopic switched to the kind's own action to find
    // its topic; otherwise the next click in the plan would use that kind's tool.
    d->currentAction = 50;
    return picked;
  }
  return prototype;
}

// ---- Dispatch ---------------------------------------------------------------------------

typedef ObjectHeader *(*TopicBuilder)(kvTopic &topic, const kvChoiceLists &lists);

// One row of the dispatch table. Several actions may open one topic, as 52, 53 and 54 all give
// topic 52. Keep an action in a single row, since topicOfAction returns the first match.
struct TopicEntry {
  int32_t topic;
  int title;             // interface text of the title row
  TopicBuilder build;    // null: the title alone
  std::initializer_list<int32_t> actions;
};

// The topics built so far; every action not listed shows topic 0.
static const TopicEntry kTopics[] = {
    {11, 657, kvBuildDistributionTopic, {11}},
    {16, 225, kvBuildOpeningTopic, {16, 76, 77, 78, 79, 80}},
    {30, 213, kvBuildWallTopic, {30, 96, 97}},
    {17, 244, kvBuildOptimalTopic, {17}},
    {20, 743, kvBuildPresentationTopic, {20}},
    {31, 769, kvBuildRenderTopic, {31}},
    {32, 868, kvBuildClimateTopic, {32}},
    {33, 184, kvBuildSiteTopic, {33}},
    {34, 798, kvBuildStructureTopic, {34}},
    {35, 782, kvBuildSimulationTopic, {35}},
    {37, 65, kvBuildOriginTopic, {37}},
    {50, 59, kvBuildSelectionTopic, {50}},
    {51, 167, kvBuildPanTopic, {51}},
    {52, 172, kvBuildZoomTopic, {52, 53, 54}},
    {23, 304, kvBuildSlabTopic, {23}},
    {19, 206, kvBuildPathTopic, {19}},
    {22, 293, kvBuildSymbolTopic, {22, 81, 82}},
    {26, 364, kvBuildTextTopic, {26, 93, 94, 95}},
    {25, 330, kvBuildTaskTopic, {25}},
    {9, 354, kvBuildDependencyTopic, {9}},
    {13, 417, kvBuildFloorTopic, {13, 71, 72}},
    {12, 428, kvBuildElevationTopic, {12}},
    {24, 317, kvBuildSpaceTopic, {24, 86, 87, 88}},
    {6, 256, kvBuildBeamTopic, {6, 63}},
    {8, 268, kvBuildPostTopic, {8, 66, 67, 68}},
    {7, 405, kvBuildCameraTopic, {7, 64, 65}},
    {15, 396, kvBuildLampTopic, {15, 75}},
    {10, 283, kvBuildDimensionTopic, {10, 69}},
    {5, 384, kvBuildAnchorTopic, {5}},
    {14, 194, kvBuildLegendTopic, {14}},
    {21, 376, kvBuildRasterTopic, {21}},
    {55, 189, kvBuildInformationTopic, {55}},
    {56, 761, kvBuildRecordTopic, {56}},
};

static const TopicEntry *topicOfAction(int32_t action) {
  for (const TopicEntry &entry : kTopics)
    for (int32_t a : entry.actions)
      if (a == action) return &entry;
  return nullptr;
}

// Appends the attribute section of a selected element.
static void appendAttributes(kvTopic &topic, ObjectHeader *e) {
  const List *values = e->attributes;
  const List *fields = e->group ? e->group->fieldNames : nullptr;
  // The number of values sets the number of rows. Where the group has fewer field names, the
  // remaining rows stay blank.
  const int32_t k = values ? (int32_t)values->count : 0;
  kvTopicRow title;
  title.label = kvText(930);
  title.kind = kvCellKind::AttributeTitle;
  topic.rows.push_back(title);
  topic.attributeCount = k;
  // Grid rows count from 1. With four ordinary rows and the title the size is 5, so the first
  // attribute is grid row 6, held in rows[5].
  topic.firstAttributeRow = (int32_t)topic.rows.size() + 1;
  const std::wstring file = kvText(10);
  ListNode *f = fields ? fields->first : nullptr;
  ListNode *v = values ? values->first : nullptr;
  for (int32_t i = 0; i < k; i++) {
    kvTopicRow row;
    row.kind = kvCellKind::Blank;
    if (f && v) {
      const char *field = static_cast<const char *>(f->item);
      row.label = kvStrip(wide(field));
      row.reserved = kvIsReservedGroup(field) == 1;
      // A zone name found for this field is shown instead of the stored value, in a fixed cell.
      if (const char *zone = vlZoneName(e, field)) {
        row.kind = kvCellKind::AttributeFixed;
        row.value = wide(zone);
      } else {
        // The label alone decides: a field named like text 10 becomes a file cell.
        row.kind = row.label == file ? kvCellKind::AttributeFile : kvCellKind::Attribute;
        row.value = wide(static_cast<const char *>(v->item));
      }
      f = f->next;
      v = v->next;
    }
    topic.rows.push_back(row);
  }
}

kvTopic kvBuildTopic() {
  kvTopic topic;
  Document *d = vlVelor;
  if (!d) return topic;
  const kvChoiceLists lists = kvBuildChoiceLists(d);
  // Selection redirect: a selected picked element shows its kind's topic.
  ObjectHeader *picked = d->picked;
  // The redirect comes before the action is read below, so that the lookup sees the element's own
  // action.
  if (d->currentAction == 50 && picked && picked->selected && vlObjectById(picked->id) == picked &&
      vlObjectType(picked) != vlTypeView) {
    // Kinds whose topic is not built yet keep Selection current, so that a
    // click in the plan does not start that kind's insertion tool.
    const int32_t action = vlObjectTypeAction(vlObjectType(picked));
    if (action > 0 && topicOfAction(action)) d->currentAction = action;
  }
  const int32_t action = d->currentAction;
  // Leaves before parameterTopic and vlDefaultSelectValue are written, so both keep what the last
  // full build gave them.
  if (action == 27 || action == 36 || action == 42 || action == 43 || action == 44) {
    topic.number = -1;  // a sub-page takes the grid's place
    return topic;
  }
  const TopicEntry *entry = topicOfAction(action);
  ObjectHeader *shown = nullptr;
  if (entry) {
    topic.number = entry->topic;
    topic.title = kvText(entry->title);
    if (entry->build) shown = entry->build(topic, lists);
  } else {
    topic.number = 0;
    topic.title = kvText(59);
  }
  // Records which topic the grid shows. kvApplyTopicEdit compares it with the topic it is given
  // and ignores an ordinary edit from an older one.
  d->parameterTopic = topic.number;
  // Starts as "no element" and is replaced only when a selected element with a valid id is shown.
  vlDefaultSelectValue = -1.0;
  if (shown && shown->selected && shown->id >= 0) {
    vlDefaultSelectValue = shown->id;
    topic.shownId = shown->id;
    appendAttributes(topic, shown);
  }
  // Read afresh, since a builder may have changed the current action through kvShownElement.
  if (d->currentAction == 14) topic.labelWidth = 25;
  return topic;
}

// ---- The change cycle ---------------------------------------------------------------------

// The attribute edit of grid row `row`: the value goes to the element's
// record through action 107 with the element's group current.
static kvEditResult applyAttribute(const kvTopic &topic, int row, const std::wstring &typed) {
  Document *d = vlVelor;
  ObjectHeader *e = topic.shownId >= 0 ? vlObjectById(topic.shownId) : nullptr;
  if (!d || !e || !e->group) return kvEditIgnored;
  // An element that is not among its group's records has no row to write.
  const int32_t record = mmIndexOf(e->group->records, e);
  // The distance from the first attribute row is the field index: row 8 with the section starting
  // at 6 is field 2.
  const int32_t field = row - topic.firstAttributeRow;
  if (record < 0 || field < 0) return kvEditIgnored;
  char value[vlSettingTextSize];
  // Text that cannot be converted into the buffer is refused here, before any shared state has
  // changed.
  if (!kvWideToUtf8(value, sizeof value, kvStrip(typed).c_str())) {
    kvShowStatus(1106, "");
    return kvEditRefused;
  }
  // Copies the full buffer, so vlDefaultSelectQuery must hold at least vlSettingTextSize bytes.
  std::memcpy(vlDefaultSelectQuery, value, sizeof value);
  // Group and action are both borrowed for the event below and must be put back after it.
  Group *saved = d->currentGroup;
  const int32_t action = d->currentAction;
  vlSetCurrentGroup(e->group);
  d->currentAction = 107;
  // The coordinates carry the field and record indexes here, not a point in a view.
  vlPointerEvent(field, record, vlPhaseRelease);
  vlSetCurrentGroup(saved);
  d->currentAction = action;
  return kvEditApplied;
}

static bool isAttributeRow(const kvTopic &topic, int row) {
  // The id is looked up again because the element may have gone since the topic was built.
  return topic.firstAttributeRow >= 0 && row >= topic.firstAttributeRow && topic.shownId >= 0 &&
         vlObjectById(topic.shownId) != nullptr;
}

kvEditResult kvApplyAttributeText(const kvTopic &topic, int row, const std::wstring &text) {
  // This entry point does only the attribute write, without the view refresh of kvApplyTopicEdit;
  // applyAttribute restores the current action itself.
  if (!isAttributeRow(topic, row)) return kvEditIgnored;
  return applyAttribute(topic, row, text);
}

kvEditResult kvApplyTopicEdit(const kvTopic &topic, int row, const std::wstring &typed, bool *rebuild) {
  if (rebuild) *rebuild = true;
  Document *d = vlVelor;
  if (!d) return kvEditIgnored;
  // Taken before the edit, because apply closures overwrite the current action when they fire.
  const int32_t saved = d->currentAction;
  kvEditResult result = kvEditIgnored;
  if (isAttributeRow(topic, row)) {
    result = applyAttribute(topic, row, typed);
    const kvTopicRow &r = topic.rows[(size_t)row - 1];
    // An applied change to the field labelled with text 745 also refreshes the views.
    if (result == kvEditApplied && r.label == kvText(745)) kvRefreshViews(7, 2);
    // An attribute edit leaves the set of rows as it is, so the caller is told not to rebuild the
    // topic.
    if (rebuild) *rebuild = false;
  } else if (row >= 1 && (size_t)row <= topic.rows.size() && topic.rows[(size_t)row - 1].apply &&
             d->parameterTopic == topic.number) {
    // Rows without a closure, such as labels, never get here and end as ignored.
    result = topic.rows[(size_t)row - 1].apply(kvStrip(typed));
  }
  // A restoreAction of 0 or more wins over the action saved above. vlVelor is read again and
  // tested, since the edit ran other code in between.
  if (vlVelor) vlVelor->currentAction = topic.restoreAction >= 0 ? topic.restoreAction : saved;
  return result;
}

// ---- File attributes -------------------------------------------------------------------------

int kvOpenInViewer(const char *viewer, const std::string &path,
                   const std::function<bool(const std::vector<std::string> &)> &launch) {
  struct stat info;
  // An empty path, a missing file or a directory ends with status 17 and never reaches the viewer.
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    kvShowStatus(17, path.c_str());
    return 0;
  }
  // The order of the tests keeps launch from running without a viewer name. Program and path go
  // over as two separate strings, not as one command line.
  if (!viewer || !*viewer || !launch({viewer, path})) {
    kvShowStatus(17, path.c_str());
    return 0;
  }
  return 1;
}
