// View refreshes held while a script text is evaluated: the gathered request
// and the count of texts under way.
#include "script/held_refresh.h"

#include "app/bridge.h"

namespace {

struct Held {
  bool any = false;
  int mask = 0;
  int flags = 0;
};

Held held;
int textDepth = 0;          // texts under way, nested ones included
int requests = 0;           // refreshes the outermost text under way asked for
unsigned long begun = 0;    // texts begun so far
bool running = false;       // the held refresh is running
bool buildingReadsScript = false;

}  // namespace

bool hold_refresh(int *mask, int *flags) {
  if (running) return false;
  // A text's first request runs at once: after one edit the regeneration
  // makes only what the edit touched, where a held one at the end of the
  // text would look at every element.
  if (textDepth > 0 && requests++ == 0 && !held.any) return false;
  const bool now = textDepth == 0 || (*flags & 4) || ((*flags & 2) && buildingReadsScript);
  if (!now) {
    held.any = true;
    held.mask |= *mask;
    held.flags |= *flags;
    return true;
  }
  if (!held.any) return false;
  if ((held.flags & 2) && !(*flags & 2)) {
    // The building solids were to be made before this request's script
    // solids: they come before them in the list.
    run_held_refresh();
  } else {
    // This request regenerates whatever the held one would, and later.
    *mask |= held.mask;
    *flags |= held.flags;
    held = {};
  }
  return false;
}

void run_held_refresh() {
  if (!held.any || running) return;
  const Held request = held;
  held = {};
  running = true;
  struct Done {
    ~Done() { running = false; }
  } done;
  kvRefreshViews(request.mask, request.flags);
}

unsigned long texts_begun() { return begun; }

void note_building_reads_script(bool reads) { buildingReadsScript = reads; }

TextEvaluation::TextEvaluation() {
  if (textDepth++ == 0) requests = 0;
  begun++;
}

TextEvaluation::~TextEvaluation() {
  if (!ended_) textDepth--;
}

void TextEvaluation::end() {
  if (ended_) return;
  ended_ = true;
  if (--textDepth == 0) run_held_refresh();
}
