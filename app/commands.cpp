// The command table of the main window and the tool commands. Every command
// the window receives (menu items, accelerators, toolbar tools, tools-pane
// buttons and group toggles, dropped files, size changes) is bound here to
// its handler; the tool commands make an editing action current, and some act
// at once or, clicked in the tools pane with Ctrl held, insert along the
// origin rubber line.
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/tglbtn.h>

#include <cmath>

#include "app/application.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/raster_images.h"
#include "app/shell/command_table.h"
#include "editing/action.h"
#include "editing/pick_plan.h"
#include "editing/transaction.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/document.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/user.h"
#include "model/wall.h"
#include "pages/analysis_canvas.h"
#include "views/floor_canvas.h"

namespace {

using Handler = void (kvDesk::*)(wxCommandEvent &);

// The handler of a tool command by its behaviour; the Ctrl insertions and
// moves have one handler per tool.
Handler toolHandler(const kvToolCommand &c) {
  switch (c.id) {
    case 6: return &kvDesk::OnBeam;
    case 8: return &kvDesk::OnPost;
    case 16: return &kvDesk::OnOpening;
    case 19: return &kvDesk::OnPath;
    case 22: return &kvDesk::OnSymbol;
    case 30: return &kvDesk::OnWall;
    case 38: return &kvDesk::OnDisplacement;
    case 47: return &kvDesk::OnRotation;
    default: break;
  }
  switch (c.behaviour) {
    case kvToolOptimal: return &kvDesk::OnOptimal;
    case kvToolRaster: return &kvDesk::OnRaster;
    case kvToolDeletion: return &kvDesk::OnDeletion;
    case kvToolNavigation: return &kvDesk::OnNavigation;
    default: return &kvDesk::OnToolCommand;
  }
}

// True when the command is a tools-pane click made with Ctrl held: only then
// does a tool insert along (or move by) the origin rubber line. A menu item or
// an accelerator only chooses its tool, even when its keys include Ctrl.
bool ctrlClick(const wxCommandEvent &event) {
  return event.GetEventType() == wxEVT_BUTTON && kvIsKeyDown(0);
}

// True, after telling the user with status text `refusal`, when the rubber
// line is too short to carry an element: nothing is inserted then.
bool tooShort(int refusal) {
  if (std::fabs(vlDefaultOriginRubberLength) >= kwEpsilon) return false;  // a NaN length is too short
  kvShowStatus(refusal, "");
  return true;
}

// The origin rubber line of the current user: OUT p0, p1.
bool rubberLine(Vector *p0, Vector *p1) {
  Document *d = vlVelor;
  if (!d || !d->currentUser) return false;
  *p0 = d->currentUser->origin;
  kvRubberLineEnd(*p0, vlDefaultOriginRubberLength, vlDefaultOriginRubberAngle, p1);
  return true;
}

// Commits one new element as a transaction of type `type`: the performer links
// it, shows its text and refreshes. Without a performer for the type, or when
// the transaction cannot be made, the element is freed with `release` and the
// model is untouched.
void commitElement(int type, void *element, void (*release)(void *)) {
  if (!element) return;
  Transaction *t = vlTransactionHandlers[type] ? vlNewTransaction() : nullptr;
  if (!t || !mmAppendItem(t->objects, element)) {
    if (t) vlFreeTransaction(t);
    release(element);
    return;
  }
  t->type = type;
  vlCommitTransaction(t);  // a failed push frees the transaction and, undone, its element
}

// Inserts a copy of `prototype` placed from p0 to p1 (walls and beams).
template <class T>
void insertPlaced(T *(*copy)(const T *), const T *prototype, void (*place)(T *, const Vector *, const Vector *),
                  int type, void (*release)(void *), const Vector &p0, const Vector &p1) {
  T *element = copy(prototype);
  if (element) place(element, &p0, &p1);
  commitElement(type, element, release);
}

}  // namespace

void kvDesk::BindCommands() {
  Bind(wxEVT_MENU, &kvDesk::OnNew, this, 5002);
  Bind(wxEVT_MENU, &kvDesk::OnOpen, this, 5000);
  Bind(wxEVT_MENU, &kvDesk::OnSave, this, 5003);
  Bind(wxEVT_MENU, &kvDesk::OnSaveAs, this, 5004);
  Bind(wxEVT_MENU, &kvDesk::OnMerge, this, 1020);
  Bind(wxEVT_MENU, &kvDesk::OnImport, this, 1024);
  Bind(wxEVT_MENU, &kvDesk::OnExport, this, 1025);
  Bind(wxEVT_MENU, &kvDesk::OnQuit, this, 5006);
  Bind(wxEVT_DROP_FILES, &kvDesk::OnDropFiles, this);
  Bind(wxEVT_MENU, &kvDesk::OnUndo, this, 3);
  Bind(wxEVT_MENU, &kvDesk::OnRedo, this, 2);
  Bind(wxEVT_TOGGLEBUTTON, &kvDesk::OnToolGroup, this, 1060, 1063);
  Bind(wxEVT_SIZE, &kvDesk::OnSize, this);
  BindPageCommands();
  BindPrintCommands();
  Bind(wxEVT_MENU, &kvDesk::OnLanguage, this, 1093, 1096);
  // A tool command is bound twice, to its menu item and to its tools-pane
  // button, with the same handler.
  for (const kvToolCommand &c : kvToolCommands) {
    Bind(wxEVT_MENU, toolHandler(c), this, c.id);
    Bind(wxEVT_BUTTON, toolHandler(c), this, c.id);
  }
}

void kvDesk::OnToolCommand(wxCommandEvent &event) {
  if (!vlVelor) return;
  vlVelor->currentAction = event.GetId();
  // The parameter page rebuilds its grid (and hides a shown sub-page) for the
  // new action; a sub-page command's page is then shown by the parameter page.
  kvUpdateParameters();
}

void kvDesk::OnBeam(wxCommandEvent &event) {
  Vector p0, p1;
  if (!ctrlClick(event) || !rubberLine(&p0, &p1)) return OnToolCommand(event);
  if (tooShort(262)) return;
  insertPlaced(vlCopyBeam, vlVelor->prototypes.beam, vlPlaceBeam, 6, vlFreeBeam, p0, p1);
}

void kvDesk::OnPost(wxCommandEvent &event) {
  Vector p0, p1;
  if (!ctrlClick(event) || !rubberLine(&p0, &p1)) return OnToolCommand(event);
  Column *post = vlCopyColumn(vlVelor->prototypes.column);
  if (post) post->position.x = p0.x, post->position.y = p0.y;
  commitElement(8, post, vlFreeColumn);
}

void kvDesk::OnWall(wxCommandEvent &event) {
  Vector p0, p1;
  if (!ctrlClick(event) || !rubberLine(&p0, &p1)) return OnToolCommand(event);
  if (tooShort(219)) return;
  insertPlaced(vlCopyWall, vlVelor->prototypes.wall, vlPlaceWall, 30, vlFreeWall, p0, p1);
}

void kvDesk::OnPath(wxCommandEvent &event) {
  Vector p0, p1;
  if (!ctrlClick(event) || !rubberLine(&p0, &p1)) return OnToolCommand(event);
  if (tooShort(1120)) return;
  Path *path = vlCopyPath(vlVelor->prototypes.path);
  // The first point keeps the origin's own fourth component.
  if (path && (!path->polyline || !kwAppendPolylinePoint(path->polyline, &p0) ||
               !kwAppendPolylinePoint(path->polyline, &p1))) {
    vlFreePath(path);
    return;
  }
  commitElement(19, path, vlFreePath);
}

void kvDesk::OnSymbol(wxCommandEvent &event) {
  Vector p0, p1;
  if (!ctrlClick(event) || !rubberLine(&p0, &p1)) return OnToolCommand(event);
  const double length = vlDefaultOriginRubberLength, angle = vlDefaultOriginRubberAngle;
  const int n = vlDefaultOriginSubdivision;
  // One transaction per symbol, so that undo takes the last one back first.
  for (int i = 0, count = kvSymbolCount(length, n); i < count; i++) {
    Sign *sign = vlCopySign(vlVelor->prototypes.sign);
    if (!sign) return;
    kvSymbolPosition(p0, length, angle, n, i, &sign->position.x, &sign->position.y);
    commitElement(22, sign, vlFreeSign);
  }
}

void kvDesk::OnOpening(wxCommandEvent &event) {
  Vector p0, p1;
  if (!ctrlClick(event) || !rubberLine(&p0, &p1)) return OnToolCommand(event);
  if (tooShort(232)) return;
  Vector at = p0;
  vlPickPlan(&at);
  ObjectHeader *picked = vlVelor->picked;
  if (!picked || vlObjectType(picked) != vlTypeWall) return;  // no wall at the origin: nothing
  Wall *wall = static_cast<Wall *>(picked);
  Opening *opening = vlCopyOpening(vlVelor->prototypes.opening);
  if (!opening) return;
  opening->wall = wall;
  opening->start = kwDistance(&wall->start, &p0);
  opening->end = kwDistance(&wall->start, &p1);
  commitElement(16, opening, vlFreeOpening);
}

// Drives the move tool `action` as a drag along the rubber line in the plan.
void kvDesk::DragAlongRubberLine(int action) {
  Vector p0, p1;
  kvFloorCanvas *plan = GetFloorCanvas();
  if (!rubberLine(&p0, &p1) || !plan) return;
  Document *d = vlVelor;
  const int32_t kind = d->viewKind;
  d->viewKind = 1;
  plan->MakeCurrent();
  int x = 0, y = 0;
  vlProjectPoint(&x, &y, &p0);
  d->currentAction = action;
  vlPointerEvent(x, y, vlPhasePress);
  vlProjectPoint(&x, &y, &p1);
  vlPointerEvent(x, y, vlPhaseDrag);
  vlPointerEvent(x, y, vlPhaseRelease);
  d->viewKind = kind;
}

void kvDesk::OnDisplacement(wxCommandEvent &event) {
  if (!ctrlClick(event)) return OnToolCommand(event);
  DragAlongRubberLine(38);
}

void kvDesk::OnRotation(wxCommandEvent &event) {
  if (!ctrlClick(event)) return OnToolCommand(event);
  DragAlongRubberLine(47);
}

void kvDesk::OnOptimal(wxCommandEvent &) {
  Document *d = vlVelor;
  if (!d) return;
  // The optimisation follows the analysis page in front: the criteria page
  // (space layout) or the script page (fitness procedure). With neither the
  // mode keeps its value and the user is told.
  kvAnalysisCanvas *host = GetAnalysisHost();
  wxWindow *front = host ? host->GetCurrentPage() : nullptr;
  if (front && front == host->GetPage(kvAnalysisCanvas::criteriaCanvas)) vlDefaultOptimalMode = 1;
  else if (front && front == host->GetPage(kvAnalysisCanvas::configurationCanvas)) vlDefaultOptimalMode = 0;
  else kvShowStatus(250, "");
  d->bestChromosome = nullptr;  // points into a generation; owns nothing
  d->currentAction = 17;
  vlPointerEvent(0, 0, vlPhaseRelease);
  kvUpdateParameters();
}

void kvDesk::OnRaster(wxCommandEvent &event) {
  OnToolCommand(event);
  Document *d = vlVelor;
  if (!d || !d->prototypes.raster) return;
  const wxString path = ChooseFile(376, kvRasterWildcard(), wxFD_OPEN);
  if (path.empty()) return;
  wxImage image;
  {
    wxLogNull quiet;
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY)) return;  // not an image: the prototype stays
  }
  Raster *raster = d->prototypes.raster;
  // A path longer than the field is refused, never cut into another name.
  if (!kvStorePath(raster->fileName, sizeof raster->fileName, path.ToStdWstring().c_str())) {
    kvShowStatus(383, "");
    return;
  }
  raster->width = image.GetWidth();
  raster->height = image.GetHeight();
  kvLoadRaster(raster);
}

void kvDesk::OnDeletion(wxCommandEvent &) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentAction = 45;
  vlPointerEvent(0, 0, vlPhaseRelease);
  kvUpdateParameters();
}

void kvDesk::OnNavigation(wxCommandEvent &event) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentAction = event.GetId();
  if (event.GetId() == 54) {
    // Fits the plan whatever view the pointer was last in.
    if (kvFloorCanvas *plan = GetFloorCanvas()) plan->MakeCurrent();
    const int32_t kind = d->viewKind;
    d->viewKind = 1;
    vlPointerEvent(0, 0, vlPhaseRelease);
    d->viewKind = kind;
  }
  kvUpdateParameters();
}

void kvDesk::OnUndo(wxCommandEvent &) { UndoOrRedo(3); }
void kvDesk::OnRedo(wxCommandEvent &) { UndoOrRedo(2); }

// Undo (3) or redo (2): locally, or while connected through the tool of the
// same number, which sends the command to the relay instead.
void kvDesk::UndoOrRedo(int action) {
  Document *d = vlVelor;
  if (!d) return;
  if (!d->connected) {
    action == 3 ? vlUndo() : vlRedo();
    return;
  }
  const int32_t kept = d->currentAction;
  d->currentAction = action;
  vlPointerEvent(0, 0, vlPhaseRelease);
  d->currentAction = kept;
}

void kvDesk::OnSize(wxSizeEvent &event) {
  // The right-to-left frame does not place its status bar by itself.
  if (vlDefaultLanguage == 1) PositionStatusBar();
  event.Skip();
}
