// Application primitives of the script language: the snap and grid steps,
// settings (browser mode, refresh, document viewer, server, user name),
// collaboration users, the progress gauge, browser topics, the record and
// legend lines of the parameter page, menu commands, the date and the counter
// of the animation, and the optimiser's variables, chromosome and estimate.
// The model, fitness and language names are placeholders that a document's
// script redefines. Arguments are checked in order before anything changes;
// a wrong type answers false.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/bridge.h"
#include "engineering/layout.h"
#include "engineering/solar.h"
#include "geometry/list.h"
#include "model/document.h"
#include "model/legend.h"
#include "model/settings.h"
#include "model/text_conversion.h"
#include "model/user.h"
#include "script/held_refresh.h"
#include "script/primitives.h"
#include "script/solid_arguments.h"

namespace {

// Browser branch of the collaboration users.
constexpr int kUserBranch = 0x400000;
// Parameter-page topics shown by the record and legend primitives.
constexpr int kRecordTopic = 56;
constexpr int kLegendTopic = 14;
// Main-window command that fits the view to the model's extents.
constexpr int kZoomCommand = 54;

bool is_string(const Cell *c) { return c && c->tag == kString; }

// The UTF-8 form of a string cell, at most size - 1 bytes.
void utf8_of(const Cell *c, char *out, size_t size) { kvWideToUtf8(out, size, c->string); }

// x, y, z as the three first arguments, all numbers.
bool step_arguments(Cell *arguments, Vector *step) {
  Cell *c[3];
  for (int i = 0; i < 3; i++) {
    c[i] = argument(arguments, i);
    if (!is_finite_number(c[i])) return false;
  }
  *step = Vector{c[0]->number, c[1]->number, c[2]->number, 1};
  return true;
}

int saturated_int(double value) { return static_cast<int>(truncate_count(value)); }

// A malloc'ed "first\tsecond" of at most 255 bytes, cut at a UTF-8 boundary.
char *tab_line(const char *first, const char *second) {
  const std::string whole = std::string(first) + '\t' + second;
  const size_t n = kvUtf8CutLength(whole.data(), whole.size(), 255);
  char *copy = static_cast<char *>(mmAllocate(n + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, whole.data(), n);
  copy[n] = 0;
  return copy;
}

// Appends a malloc'ed line to `list`; false when memory ran out.
bool append_line(List *list, char *line) {
  if (!line) return false;
  if (!mmAppendItem(list, line)) {
    mmRelease(line);
    return false;
  }
  return true;
}

}  // namespace

Cell *knSnapProc(Cell *arguments) {
  Vector step;
  if (!vlVelor || !step_arguments(arguments, &step)) return false_cell;
  vlVelor->snapStep = step;
  return true_cell;
}

Cell *knGridProc(Cell *arguments) {
  Vector step;
  if (!vlVelor || !step_arguments(arguments, &step)) return false_cell;
  vlVelor->gridStep = step;
  return true_cell;
}

Cell *knBrowserProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  if (!is_number(c)) return false_cell;
  long long mode = truncate_count(c->number);
  if (mode == 0 || mode == 1) vlDefaultBrowser = static_cast<int32_t>(mode);
  return true_cell;
}

Cell *knRefreshProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  if (is_number(c)) {
    const int32_t setting = saturated_int(c->number);
    // The refreshes held so far run under the setting they were asked under.
    if (setting != vlDefaultRefresh) run_held_refresh();
    vlDefaultRefresh = setting;
  }
  // Runs at once (it evaluates the model procedure), the held ones with it.
  kvRefreshViews(23, 6);
  return true_cell;
}

// A menu command may read the solids (the extents, exports, the render), and
// the views are current before it as before any command a user chooses.
Cell *knZoomProc(Cell *) {
  run_held_refresh();
  kvRunCommand(kZoomCommand);
  return true_cell;
}

Cell *knCommandProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  if (is_finite_number(c)) {
    run_held_refresh();
    kvRunCommand(saturated_int(c->number));
  }
  return true_cell;
}

Cell *knProgressProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  if (!is_number(c)) return false_cell;
  long long percent = truncate_count(c->number);
  if (percent >= 0 && percent <= 100) kvSetProgress(static_cast<int>(percent));
  return true_cell;
}

Cell *knViewerProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  if (!is_string(c)) return false_cell;
  utf8_of(c, vlDefaultViewer, sizeof vlDefaultViewer);
  return true_cell;
}

Cell *knServerIPProc(Cell *arguments) {
  Cell *host = argument(arguments, 0);
  if (!is_string(host)) return false_cell;
  utf8_of(host, vlDefaultServerIP, sizeof vlDefaultServerIP);
  Cell *page = argument(arguments, 1);
  if (is_string(page)) utf8_of(page, vlDefaultServerPage, sizeof vlDefaultServerPage);
  return true_cell;
}

Cell *knUserNameProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  if (!is_string(c) || !vlVelor || !vlVelor->currentUser) return false_cell;
  char text[sizeof vlVelor->currentUser->name];
  utf8_of(c, text, sizeof text);
  return vlRenameUser(vlVelor, vlVelor->currentUser, text) ? true_cell : false_cell;
}

Cell *knUserAttachProc(Cell *arguments) {
  Cell *name = argument(arguments, 0);
  if (!is_string(name) || !vlVelor || !vlVelor->users) return false_cell;
  double values[4];
  for (int i = 0; i < 4; i++) {
    Cell *c = argument(arguments, i + 1);
    if (!is_number(c)) return false_cell;
    values[i] = c->number;
  }
  char text[256];
  utf8_of(name, text, sizeof text);
  if (!text[0]) return false_cell;
  if (vlUserNameTaken(vlVelor, text)) return false_cell;
  User *user = vlNewUser();
  if (!user) return false_cell;
  std::strcpy(user->name, text);
  user->state = saturated_int(values[0]);
  user->floorId = saturated_int(values[1]);
  user->elevationId = saturated_int(values[2]);
  user->cameraId = saturated_int(values[3]);
  if (!vlAppendUser(vlVelor, user)) {
    vlFreeUser(user);
    return false_cell;
  }
  if (vlVelor->currentUser && std::strcmp(vlVelor->currentUser->name, text) == 0) vlVelor->currentUser = user;
  kvUpdateBrowser(kUserBranch, 1);
  return true_cell;
}

Cell *knUserUpdateProc(Cell *arguments) {
  long long index, state;
  if (!integer_argument(arguments, 0, &index) || !integer_argument(arguments, 1, &state)) return false_cell;
  if (!vlVelor || !vlVelor->users || index < 0 || index >= static_cast<long long>(vlVelor->users->count)) return false_cell;
  User *user = vlNthUser(vlVelor, static_cast<uint32_t>(index));
  if (!user) return false_cell;
  user->state = saturated_int(static_cast<double>(state));
  kvUpdateBrowser(kUserBranch, 1);
  return true_cell;
}

Cell *knTopicProc(Cell *arguments) {
  Cell *topic = argument(arguments, 0), *entry = argument(arguments, 1);
  if (!is_string(topic) || !is_string(entry)) return false_cell;
  char a[256], b[256];
  utf8_of(topic, a, sizeof a);
  utf8_of(entry, b, sizeof b);
  kvAddTopic(a, b);
  return true_cell;
}

Cell *knRecordProc(Cell *arguments) {
  if (!vlVelor || !vlVelor->recordLines) return false_cell;
  mmClearList(vlVelor->recordLines);
  for (Cell *rest = arguments; is_pair(rest); rest = cddr(rest)) {
    Cell *key = car(rest), *value = cadr(rest);
    if (!is_string(key) || !is_pair(cdr(rest)) || !is_string(value)) return false_cell;
    char k[256], v[256];
    utf8_of(key, k, sizeof k);
    utf8_of(value, v, sizeof v);
    if (!append_line(vlVelor->recordLines, tab_line(k, v))) return false_cell;
  }
  vlVelor->currentAction = kRecordTopic;
  kvUpdateParameters();
  return true_cell;
}

Cell *knLegendProc(Cell *arguments) {
  Legend *legend = vlVelor ? vlVelor->prototypes.legend : nullptr;
  if (!legend) return false_cell;
  vlResetLegend(legend);
  for (Cell *rest = arguments; is_pair(rest); rest = cddr(rest)) {
    Cell *number = car(rest), *text = cadr(rest);
    if (!is_finite_number(number) || !is_pair(cdr(rest)) || !is_string(text)) return false_cell;
    char n[32], t[256];
    std::snprintf(n, sizeof n, "%ld", static_cast<long>(truncate_count(number->number)));
    utf8_of(text, t, sizeof t);
    if (!legend->labels || !append_line(legend->labels, tab_line(n, t))) return false_cell;
  }
  int32_t previous = vlVelor->currentAction;
  vlVelor->currentAction = kLegendTopic;
  kvUpdateParameters();
  vlVelor->currentAction = previous;
  return true_cell;
}

Cell *knNowProc(Cell *) {
  ListBuilder list;
  list.add(make_number(vlDefaultSolar.year));
  list.add(make_number(vlDefaultSolar.month));
  list.add(make_number(vlDefaultSolar.day));
  return list.head;
}

Cell *knCounterProc(Cell *) { return make_number(vlDefaultTimerCount); }

// Without variables (a count of 0 or no array) every position reads 1.
Cell *knVariableProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  if (!is_number(c) || vlDefaultVariableCount <= 0 || !vlDefaultVariable) return make_number(1);
  long long i = truncate_count(c->number) - 1;
  if (i < 0) i = 0;
  if (i > vlDefaultVariableCount - 1) i = vlDefaultVariableCount - 1;
  return make_number(vlDefaultVariable[i]);
}

// The genes are read only as far as the chromosome's own length goes: the
// setting may have changed since it was made.
Cell *knChromosomeProc(Cell *) {
  Chromosome *chromosome = vlVelor ? vlVelor->bestChromosome : nullptr;
  if (vlDefaultOptimalMode != 0 || !chromosome || !chromosome->genes || vlDefaultChromosomeLength <= 0)
    return nil_cell;
  int32_t length = vlDefaultChromosomeLength < chromosome->length ? vlDefaultChromosomeLength : chromosome->length;
  Cell *genes = nil_cell;
  for (int32_t i = 0; i < length; i++) genes = cons(make_number(chromosome->genes[i]), genes);
  return genes;
}

Cell *knEstimateProc(Cell *arguments) {
  Cell *c = argument(arguments, 0);
  Chromosome *chromosome = vlVelor ? vlVelor->bestChromosome : nullptr;
  if (chromosome && is_number(c)) chromosome->fitness = c->number;
  return true_cell;
}

Cell *knModelProc(Cell *) { return true_cell; }
Cell *knFitnessProc(Cell *) { return true_cell; }
Cell *knLanguageProc(Cell *) { return false_cell; }
