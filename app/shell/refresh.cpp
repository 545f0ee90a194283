// The view refresh without the windows: regeneration of the solids, the
// radiation pass and the order in which the windows of a ViewMask are updated.
#include "app/shell/refresh.h"

#include <cmath>
#include <cstring>

#include "app/bridge.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/settings.h"
#include "model/user.h"
#include "model/solid_generation.h"
#include "model/sun_exposure.h"
#include "script/held_refresh.h"
#include "views/scene/model_scene.h"

int vlDefaultGrid = 1;
int vlDefaultHeliodon = 1;
int vlDefaultOrthographic = 0;
int vlDefaultInspection = 0;
int iThermalDisplay = 0;
int iRayTraceDisplay = 0;
int iAnimation = 0;
int iFlowSimulation = 0;

const wchar_t *kvModelCall(int language) {
  switch (language) {
    case 1: return L"(\u0645\u062C\u0633\u0645)";
    case 3: return L"(maquette)";
    case 4: return L"(maqueta)";
    default: return L"(model)";
  }
}

// The nodes of the script's solids (element id 0) are looked for only among
// the solids that are not the building's: when those are known to be the
// list's last ones, among them, so that a large model's building solids are
// not walked; otherwise in the whole list.
template <class Visit>
static void forScriptSolids(List *solids, Visit visit) {
  uint32_t tail = 0;
  const bool known = vlOtherSolidsAtTheEnd(&tail);
  if (known && tail == 0) return;
  ListNode *n = solids ? solids->first : nullptr;
  if (known)
    for (n = solids->last; n && tail > 1; tail--) n = n->previous;
  while (n) {
    ListNode *next = n->next;
    Solid *s = static_cast<Solid *>(n->item);
    if (s && s->elementId == 0) visit(n, s);
    n = next;
  }
}

static void regenerateScriptSolids(Document *d) {
  forScriptSolids(d->solids, [d](ListNode *n, Solid *s) {
    mmRemoveNode(d->solids, n);
    kwFreeSolid(s);
  });
  char call[64];
  kvWideToUtf8(call, sizeof call, kvModelCall(vlDefaultLanguage));
  kvEvaluateText(call, 0);
  if (!vlVelor) return;
  d = vlVelor;
  Matrix r, t, m;
  kwRotationMatrix(&r, 0, 0, vlDefaultOriginRubberAngle);
  Vector origin = d->currentUser ? d->currentUser->origin : Vector{};
  kwTranslationMatrix(&t, origin.x, origin.y, origin.z);
  kwMultiplyMatrices(&m, &r, &t);
  forScriptSolids(d->solids, [&m](ListNode *, Solid *s) { kwTransformSolid(s, &m); });
}


// What Document.solids were last made and cut for: the current floor (the
// building solids are those of the floors up to it) and the current
// elevation's section line. A refresh that finds either changed makes the
// solids again, whatever it was asked for: something made another floor or
// elevation current (a floor primitive naming an existing level, an undo)
// without asking for a regeneration, and the views would show the solids of
// the one before.
static struct {
  const Document *document = nullptr;
  const Floor *floor = nullptr;
  const Elevation *elevation = nullptr;
  Vector start{}, end{};
} solidsMadeFor;

static bool sameElevation(const Document *d) {
  const Elevation *e = d->currentElevation;
  if (e != solidsMadeFor.elevation) return false;
  return !e || (std::memcmp(&e->start, &solidsMadeFor.start, sizeof e->start) == 0 &&
                std::memcmp(&e->end, &solidsMadeFor.end, sizeof e->end) == 0);
}

static void noteSolidsMade(const Document *d, bool building) {
  if (!d) return;
  if (building || solidsMadeFor.document != d) solidsMadeFor.floor = d->currentFloor;
  solidsMadeFor.document = d;
  solidsMadeFor.elevation = d->currentElevation;
  if (!d->currentElevation) return;
  solidsMadeFor.start = d->currentElevation->start;
  solidsMadeFor.end = d->currentElevation->end;
}

// State of the running refresh, for nested requests.
static struct {
  int depth = 0;
  int mask = 0;        // windows to update when the running refresh gets there
  int flags = 0;       // regenerations still to run
  int started = 0;     // regenerations already begun
  bool updating = false;  // past the regeneration, updating windows
} running;

bool kvRefreshRunning() { return running.depth > 0; }

void kvRegenerateSolids(int flags) {
  Document *d = vlVelor;
  if (!d) return;
  if (flags & 4) regenerateScriptSolids(d);
  if ((flags & 2) && vlVelor) vlRegenerateBuildingSolids();
  if ((flags & 6) && vlVelor) {
    vlCutSolidsAtElevation();
    noteSolidsMade(vlVelor, flags & 2);
  }
  kvSolidsChanged();
}

void kvClassifyRadiation() {
  Document *d = vlVelor;
  uint32_t count = d && d->solids ? d->solids->count : 0;
  if (count == 0) {  // nothing to classify, and no step of 100 / 0
    kvSetProgress(0);
    return;
  }
  double step = 100.0 / count, progress = 0;
  for (ListNode *n = d->solids->first; n; n = n->next) {
    Solid *s = static_cast<Solid *>(n->item);
    for (ListNode *f = s && s->faces ? s->faces->first : nullptr; f; f = f->next)
      kwFaceSunExposure(static_cast<Face *>(f->item), &d->solarTable);
    progress += step;
    kvSetProgress(static_cast<int>(progress));
  }
  kvSetProgress(0);
  kvSolidsChanged();
}

// The pages after the three views, in the order they are brought up to date.
static const int pageOrder[] = {0x800000, 0x40, 0x400, 0x40000, 0x1000, 0x100, 0x8000,
                                0x200, 0x80, 0x20, 0x2000, 0x10, 0x20000};

void kvRefreshViewsWith(int mask, int flags, const kvRefreshWindows &w) {
  if (!vlDefaultRefresh) {
    // The model changed and its solids were not made again: the next
    // regeneration must look at every element, not only an edit's.
    if (flags & 2) vlNoteSolidsChanged();
    return;
  }
  if (running.depth > 0) {
    // Regenerations already begun (or past, once the windows are being
    // updated) are not run again: a model procedure that asks for its own
    // refresh would otherwise recurse without end.
    running.mask |= mask;
    if (!running.updating) running.flags |= flags & ~running.started & 6;
    return;
  }
  // While a script text is evaluated, its requests are gathered and run once
  // at its end (or where the script needs the solids current).
  if (hold_refresh(&mask, &flags)) return;
  Document *d = vlVelor;
  const int32_t viewKind = d ? d->viewKind : 0;
  running = {};
  running.depth = 1;
  running.mask = mask;
  running.flags = flags & 6;
  // Solids made for another floor than the current one are stale.
  if (d && solidsMadeFor.document == d && solidsMadeFor.floor != d->currentFloor) running.flags |= 2;

  if (w.present && (mask & 4) && (flags & 1) && (flags & 8) && w.resetModelView) w.resetModelView();
  // Flag 4 before flag 2; a nested request may add flag 2 while the model
  // procedure runs. One cut at the elevation afterwards covers both.
  if ((running.flags & 4) && vlVelor) {
    running.started |= 4;
    regenerateScriptSolids(vlVelor);
  }
  if ((running.flags & 2) && vlVelor) {
    running.started |= 2;
    // Procedures of elements evaluate script text: such regenerations are
    // not held, since the procedures read the script's variables.
    const unsigned long texts = texts_begun();
    vlRegenerateBuildingSolids();
    note_building_reads_script(texts_begun() != texts);
  }
  // Solids cut at another section line than the current one are cut again.
  const bool recut = vlVelor && solidsMadeFor.document == vlVelor && !sameElevation(vlVelor);
  if (((running.started & 6) || recut) && vlVelor) {
    vlCutSolidsAtElevation();
    noteSolidsMade(vlVelor, running.started & 2);
  }
  if ((running.started & 6) || recut) kvSolidsChanged();
  // The mask is read afresh at every window: a request made meanwhile adds
  // the windows it names (those not yet reached are updated in this pass).
  const int &live = running.mask;
  running.updating = true;
  if (w.present && vlVelor) {
    if (live & 1) {
      if (iThermalDisplay == 1 && w.updateThermal) w.updateThermal();
      if (w.update) w.update(1);
    }
    if (live & 2) {
      // While the simulation is on, every refresh of the elevation runs it
      // again (the view drops a run under way).
      if (iFlowSimulation && w.runFlowSimulation) w.runFlowSimulation();
      if (w.update) w.update(2);
    }
    if (live & 4) {
      if (vlDefaultRadiation == 1) kvClassifyRadiation();
      if (iRayTraceDisplay && w.rayTrace) w.rayTrace();
      if (w.update) w.update(4);
    }
    for (int bit : pageOrder)
      if ((live & bit) && w.update) w.update(bit);
  }
  if (vlVelor) vlVelor->viewKind = viewKind;
  running = {};
}
