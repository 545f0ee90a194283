// kvElevationCanvas: the elevation view's window, its scene, overlays, pointer
// input and the section flow simulation run (see elevation_canvas.h).
#include "views/elevation_canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <atomic>
#include <cmath>
#include <vector>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/application.h"
#include "app/escape_presses.h"
#include "app/bridge.h"
#include "app/desk.h"
#include "app/shell/refresh.h"
#include "app/view_export.h"
#include "editing/action.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/document_lifecycle.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/user.h"
#include "panels/topics/settings_topics.h"
#include "views/canvas_pointer.h"
#include "views/gl_canvas.h"
#include "views/gl_routines.h"
#include "views/plan_scene.h"
#include "views/scene/elevation_overlays.h"
#include "views/scene/flow_solver.h"
#include "views/scene/rulers.h"
#include "views/scene/section_edges.h"

// The last finished run's picture, three bytes a pixel. OnFlowWatch fills it and Snapshot hands it
// out while the simulation is on and the size still fits.
static kvSimulationPicture simulationPicture;
const kvSimulationPicture &kvLastSimulationPicture() { return simulationPicture; }
// What the last overlay pass wrote. DrawOverlays empties it, the rulers and floor names fill
// `others`, and drawDial then reads those boxes and adds its own texts.
static kvDialRecord dialRecord;
const kvDialRecord &kvLastDial() { return dialRecord; }

// One run of the section flow simulation: what the worker reads (its own
// copy of the section and the step limit), how it is steered, what it gives
// back. The worker touches nothing else; the view reads the result only
// after `finished`.
struct kvElevationCanvas::FlowJob {
  std::vector<unsigned char> raster;
  int width = 0, height = 0, maxSteps = 0;
  long escapes = 0;  // Escape presses counted when the run began
  // The one part that both threads use during a run: the view sets `stop` or `drop` and reads
  // `percent`. A dropped run's picture is thrown away, while that of a stopped run is still shown
  // if there is one.
  kvFlowControl control;
  kvFlowRun run;
  std::vector<unsigned char> picture;
  // Stored last by the worker with release order and loaded with acquire, so that a view which
  // sees true also sees the complete `run` and `picture`.
  std::atomic<bool> finished{false};
  // Must be joined before the job is destroyed, because destroying a joinable std::thread ends the
  // program.
  std::thread worker;
};

// Escape and the toggle are read, and the gauge moved, this often while a
// run is under way.
static constexpr int kvFlowWatchPeriod = 50;  // ms

kvElevationCanvas::kvElevationCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size,
                                     long style, const wxString &name)
    : kvGLCanvas(parent, id, position, size, style, name) {
  // SetOwner gives the timer its id, so it has to come before the Bind that asks for that id.
  flowWatch.SetOwner(this);
  Bind(wxEVT_TIMER, &kvElevationCanvas::OnFlowWatch, this, flowWatch.GetId());
  kvEscapePresses();  // the counting starts with the view
}

kvElevationCanvas::~kvElevationCanvas() {
  // The worker writes into the job this object owns, so the job may not go before the thread has
  // ended. Setting `drop` first asks the solver to give up rather than use all its steps.
  flowWatch.Stop();
  if (flowJob) {
    flowJob->control.drop = true;
    flowJob->worker.join();
  }
}

// The picture is made at the view's pixel size, so a new size needs a new run; one under way is
// dropped by RunFlowSimulation.
void kvElevationCanvas::Resized() {
  if (iFlowSimulation) RunFlowSimulation();
}

// ---- Scene -----------------------------------------------------------------

template <class F>
static void eachSolid(F f) {
  // Calls f for each solid of the current document. Without a document or a solid list nothing is
  // called, and empty list nodes are passed over.
  const Document *d = vlVelor;
  for (const ListNode *n = d && d->solids ? d->solids->first : nullptr; n; n = n->next)
    if (n->item) f(static_cast<const Solid *>(n->item));
}

template <class F>
static void eachFace(const Solid *solid, F f) {
  // Faces lacking any of their three vertices are left out here, so the callbacks can follow all
  // three pointers unchecked.
  if (!solid->faces || !solid->coordinates || solid->faces->count == 0 || solid->coordinates->count == 0) return;
  for (const ListNode *n = solid->faces->first; n; n = n->next) {
    const Face *face = static_cast<const Face *>(n->item);
    if (face && face->vertices[0] && face->vertices[1] && face->vertices[2]) f(face);
  }
}

// Sends one normal and three vertices, so it belongs between glBegin(GL_TRIANGLES) and glEnd,
// which the callers up in Render supply.
static void emitFace(const Face *face) {
  glNormal3d(face->normal.x, face->normal.y, face->normal.z);
  for (const Coordinate *c : face->vertices) glVertex3d(c->position.x, c->position.y, c->position.z);
}

// The section plane: its horizontal normal d and its offset d . P0; false
// without a current elevation or with a degenerate one.
static bool sectionPlane(Vector *d, double *offset) {
  const Document *doc = vlVelor;
  if (!doc || !doc->currentElevation || !vlElevationDirection(d, doc->currentElevation)) return false;
  *offset = kwDotVectors(d, &doc->currentElevation->start);
  // A point p lies on the plane when d . p equals the offset: with d = (0, 1, 0) and a start at
  // (3, 5, 0) the offset is 5.
  return true;
}

void kvElevationCanvas::DrawSolidFaces(const Solid *solid) {
  if (solid) eachFace(solid, emitFace);
}

// Sends just the faces that kvFaceInSection accepts for the current plane. The plane is worked out
// again for each solid, so a change of elevation needs no notice here.
void kvElevationCanvas::DrawSectionFaces(const Solid *solid) {
  Vector d;
  double offset = 0;
  if (!solid || !sectionPlane(&d, &offset)) return;
  eachFace(solid, [&](const Face *face) {
    if (kvFaceInSection(face, d, offset)) emitFace(face);
  });
}

void kvElevationCanvas::DrawSolidEdges(const Solid *solid) {
  const Document *doc = vlVelor;
  Vector d;
  double offset = 0;
  if (!solid || !doc || !sectionPlane(&d, &offset)) return;
  // A shift of 0.001 view units toward the viewer keeps the lines over the faces.
  Vector scale;
  kwGetScale(&scale, &doc->viewTransforms[vlElevationTransform][0]);
  // A scale that is zero, negative or not finite counts as 1, which keeps the division below
  // finite. With a scale of 0.05 the shift is 0.02 model units against d.
  const double s = scale.x > 0 && std::isfinite(scale.x) ? scale.x : 1;
  Vector shift{d.x * (-0.001 / s), d.y * (-0.001 / s), 0, 0};
  // Kept between calls so that its storage is reused from solid to solid; it must be cleared each
  // time or the former solid's lines would be drawn again.
  static std::vector<Vector> lines;
  lines.clear();
  kvSectionEdgeLines(solid, d, shift, &lines);
  for (const Vector &p : lines) glVertex3d(p.x, p.y, p.z);
}

void kvElevationCanvas::Render() {
  glClearColor((float)vlDefaultBackgroundColour[0], (float)vlDefaultBackgroundColour[1],
               (float)vlDefaultBackgroundColour[2], 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double w = viewport[2], h = viewport[3];
  Document *d = vlVelor;
  if (w <= 0 || h <= 0 || !d) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Both axes get the same scale: in an 800 x 600 window x runs from -1 to 1 and y from -0.75 to
  // 0.75. sectionRaster repeats this mapping and must change with it.
  glOrtho(-1, 1, -h / w, h / w, 0, vlDefaultVisibility);
  glMatrixMode(GL_MODELVIEW);
  // Has to come before the matrix is loaded, since it brings the elevation's view transform up to
  // date.
  vlSetCurrentElevation(d->currentElevation);
  glLoadMatrixd(&d->viewTransforms[vlElevationTransform][0].m[0][0]);

  if (iFlowSimulation == 0) {
    // The offset pushes the filled faces slightly back in depth, so that edges lying on them win
    // the depth test. The white faces also hide the edges behind them.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor3d(1, 1, 1);
    glBegin(GL_TRIANGLES);
    eachSolid(DrawSolidFaces);
    glEnd();
    glColor3d(0, 0, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_LINES);
    eachSolid(DrawSolidEdges);
    glEnd();
    kvTrimSectionEdgeMaps();
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor3d(0.5, 0.5, 0.5);
  // Without the depth test the grey section covers whatever was drawn before it, even faces nearer
  // the viewer. It is switched on again for later drawing.
  glDisable(GL_DEPTH_TEST);
  glBegin(GL_TRIANGLES);
  eachSolid(DrawSectionFaces);
  glEnd();
  glEnable(GL_DEPTH_TEST);
}

// ---- Overlays --------------------------------------------------------------

namespace {

struct Extent {
  int w = 0, h = 0;
};
// Measures at size 8, the size text() draws with, so the boxes match what is seen. Without a cache
// or a label the extent is 0 by 0.
Extent measure(kvGLTextCache *cache, const wxString &text) {
  const kvGLTextCache::Label *label = cache ? cache->Get(nullptr, text, 8) : nullptr;
  return label ? Extent{label->width, label->height} : Extent{};
}

void text(const wxString &s, int x, int y) { kvDrawGLText(nullptr, s, x, y, 0, 8); }

// Takes x, y pairs, two points to a line, so the count must be a multiple of four; an odd count
// would step past the end of the list. Texturing is off while the lines are drawn and on again for
// the texts that follow.
void lines(std::initializer_list<double> xy) {
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_LINES);
  for (auto it = xy.begin(); it != xy.end(); it += 2) glVertex2d(it[0], it[1]);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

// As lines(), but the points form one outline whose last corner GL joins to the first, so the
// first is not repeated.
void loop(std::initializer_list<double> xy) {
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_LINE_LOOP);
  for (auto it = xy.begin(); it != xy.end(); it += 2) glVertex2d(it[0], it[1]);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

void circle(int x, int y, int r, int steps, int mode) {
  glDisable(GL_TEXTURE_2D);
  vlDrawCircle(x, y, r, steps, mode);
  // Puts filling back so that GL_LINE does not carry over to whatever is drawn next.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_TEXTURE_2D);
}

// The rulers' figures written go to `written` with their boxes.
void drawRulers(kvGLTextCache *cache, const Document *d, double ox, double oy, double step, int w, int h,
                std::vector<kvOverlayText> *written) {
  const double zUser = d->currentUser ? d->currentUser->origin.z : 0;
  const auto graduations = kvRulerGraduations(oy, step, h, d->gridStep.z, zUser);
  if (graduations.empty()) return;  // steps under 20 pixels, or a step of 0
  glColor3d(vlDefaultGreyColour[0], vlDefaultGreyColour[1], vlDefaultGreyColour[2]);
  // The horizontal and the vertical through the projected model origin (ox, oy).
  lines({0, oy, (double)w, oy, ox, 0, ox, (double)h});
  for (const kvGraduation &g : graduations) {
    // Graduation 0 gets no line of its own, as the horizontal through oy is already drawn.
    if (g.n != 0) lines({0, g.position, (double)w, g.position});
    const wxString label = kvFormatPlanNumber(g.value, vlDefaultPrecision);
    const Extent e = measure(cache, label);
    text(label, 5, (int)g.position);
    // The right-hand figure ends 5 pixels short of the edge: one 30 wide in a view of 800 starts
    // at 765.
    text(label, w - e.w - 5, (int)g.position);
    written->push_back({label, 5, (int)g.position, e.w, e.h});
    written->push_back({label, w - e.w - 5, (int)g.position, e.w, e.h});
  }
}

wxString degrees(double value, const char *format) { return wxString::Format(format, value) + wxString(L"\u00B0"); }

// The window row of a floor's level line; false where it is not drawn.
bool levelLineY(const Floor *floor, const Document *d, double oy, double step, int *row) {
  double y = 0;
  // The bound of 1e7 is checked before the cast below, as a double outside int's range has no
  // defined int value. On false, `row` keeps its old value.
  if (!floor || !kvLevelMarkerY(floor->level, d->gridStep.z, step, oy, &y) || std::fabs(y) > 1e7) return false;
  *row = (int)y;
  return true;
}

// The dial's texts keep clear of the level lines (`levels`, window rows: the
// floors' lines and the rulers' lines) and the rulers' vertical (`columns`),
// drawn across the view, and of the other texts over the view
// (dialRecord.others). What it writes goes to dialRecord.
void drawDial(kvGLTextCache *cache, const Document *d, int w, int h, const std::vector<int> &levels,
              const std::vector<int> &columns) {
  // Works in three stages: the labels' sizes settle the radius, then the lines and sun marks are
  // drawn, and the texts come last, once every size and mark is known to kvPlaceDialTexts.
  glColor3d(vlDefaultGreyColour[0], vlDefaultGreyColour[1], vlDefaultGreyColour[2]);
  const int cx = w / 2, cy = h / 2;
  kvDialTextInput in;
  in.w = w, in.h = h, in.cx = cx, in.cy = cy, in.levels = levels, in.columns = columns;
  for (const kvOverlayText &t : dialRecord.others) in.texts.push_back({t.x, t.y, t.x + t.width, t.y + t.height});
  // The labels, one every 15 degrees; the dial is as large as keeps them all
  // within the view (the same centre, the view narrower by the level
  // markers' room of 20 pixels at both sides).
  std::vector<wxString> labels;
  for (int theta = 0; theta < 360; theta += 15) {
    // A nonzero answer is the number of an interface text; otherwise the label is the angle
    // itself, as in 15 and the degree sign.
    const int word = kvDialLabelText(theta);
    labels.push_back(word ? kvApplication::GetText(word) : wxString::Format("%d", theta) + wxString(L"\u00B0"));
    const Extent e = measure(cache, labels.back());
    in.ring.push_back({e.w, e.h});
  }
  const int markers = 20;
  in.R = kvDialRadius(w - 2 * markers, h, in.ring);
  // With R = 200 the rings have radii 165 and 170 and the long ticks reach 175. At R = 35 or less
  // nothing is drawn, and dialRecord keeps its empty radius.
  const double r0 = in.R - 35, r1 = in.R - 30, r2 = in.R - 25;
  if (r0 <= 0) return;  // no room for the dial
  circle(cx, cy, (int)r0, 64, GL_LINE);
  circle(cx, cy, (int)r1, 64, GL_LINE);
  // 72 steps of 5 degrees, from 90 to 445, make one full turn, beginning at the bottom and passing
  // the right. The offsets are cut to whole pixels before the centre is added, so opposite ticks
  // stay symmetrical.
  for (int i = 18; i <= 89; i++) {
    const double a = kwRadians(5.0 * i), c = std::cos(a), s = std::sin(a);
    lines({double(cx + (int)(-r0 * c)), double(cy - (int)(r0 * s)), double(cx + (int)(-r1 * c)),
           double(cy - (int)(r1 * s))});
    // Multiples of 3 are the 15 degree steps; their tick is drawn again from the inner ring out to
    // r2.
    if (i % 3 != 0) continue;
    lines({double(cx + (int)(-r0 * c)), double(cy - (int)(r0 * s)), double(cx + (int)(-r2 * c)),
           double(cy - (int)(r2 * s))});
  }
  // Altitude scale.
  lines({(double)cx, (double)cy, (double)cx, double(cy - (int)r0)});
  std::vector<wxString> figures;
  for (int j = 0; j <= 8; j++) {
    // Altitude falls evenly from 90 degrees at the centre: with r0 = 180 each 10 degrees takes 20
    // pixels, so 60 degrees (j = 3) lies 60 below. 0 degrees would fall on the inner ring and gets
    // no figure.
    const int y = cy - (int)(j * r0 / 9);
    lines({double(cx - 5), (double)y, double(cx + 5), (double)y});
    figures.push_back(wxString::Format("%d", 90 - 10 * j) + wxString(L"\u00B0"));
    const Extent e = measure(cache, figures.back());
    in.figures.push_back({e.w, e.h});
  }
  // The bearings, and the sun's altitude in the bearing of the view month
  // by month.
  double b[3];
  std::vector<wxString> bearings, names;
  // When this fails, b stays unset and `bearings` empty; the month loop below tests for that
  // before it reads b[0].
  if (kvElevationBearings(d->currentElevation, b))
    for (int k = 0; k < 3; k++) {
      bearings.push_back("<" + degrees(b[k], "%.2f") + ">");
      const Extent e = measure(cache, bearings.back());
      in.bearings.push_back({e.w, e.h});
    }
  for (int k = 0; k < 12 && !bearings.empty(); k++) {
    const int record = kvElevationSunRecord(d->solarTable, k, b[0]);
    // A month without a usable record gets neither mark nor name, so `names` and `in.months` stay
    // in step by index.
    if (record < 0) continue;
    // Altitude is 90 less the zenith angle: a zenith of 60 gives 30 degrees, which puts the mark
    // about 0.87 r0 to the right of the centre and 0.5 r0 above it.
    const double alt = kwRadians(90 - d->solarTable.records[k][record].zenith);
    const int px = cx + (int)(r0 * std::cos(alt)), py = cy + (int)(r0 * std::sin(alt));
    circle(px, py, 4, 12, GL_LINE);
    names.push_back(wxString::Format("21/%d", k + 1));
    const Extent e = measure(cache, names.back());
    in.months.push_back({px, py, e.w, e.h});
  }
  // All texts are placed in one call, so `in` must be complete by now. The answers are matched to
  // the texts by index.
  const kvDialTexts placed = kvPlaceDialTexts(in);
  dialRecord.cx = cx, dialRecord.cy = cy, dialRecord.R = (int)in.R;
  auto write = [](const std::vector<wxString> &texts, const std::vector<kvSunLabel> &at,
                  const std::vector<kvDialLabelSize> &sizes) {
    for (size_t i = 0; i < texts.size() && i < at.size(); i++) {
      // A text without a free place is left out and counted rather than drawn over something else.
      if (!at[i].shown) {
        dialRecord.leftOut++;
        continue;
      }
      text(texts[i], at[i].x, at[i].y);
      dialRecord.texts.push_back({texts[i], at[i].x, at[i].y, sizes[i].width, sizes[i].height});
    }
  };
  write(labels, placed.ring, in.ring);
  write(figures, placed.figures, in.figures);
  write(bearings, placed.bearings, in.bearings);
  // The month sizes sit inside the sun marks, so they are copied out, in the same order, into the
  // form `write` takes.
  std::vector<kvDialLabelSize> monthSizes;
  for (const kvSunMark &m : in.months) monthSizes.push_back({m.width, m.height});
  write(names, placed.months, monthSizes);
}

// The floors' names, as drawLevelMarkers writes them, with their boxes.
void floorNames(kvGLTextCache *cache, const Document *d, double oy, double step, std::vector<kvOverlayText> *names) {
  // Draws nothing: it gives the dial the names' boxes before drawLevelMarkers writes them. Both
  // must use the same x of 11, the same row and the same test for a drawn level, or the dial would
  // avoid the wrong places.
  for (const ListNode *n = d->floors ? d->floors->first : nullptr; n; n = n->next) {
    const Floor *floor = static_cast<const Floor *>(n->item);
    int iy = 0;
    const ListNode *name = floor && floor->attributes ? floor->attributes->first : nullptr;
    if (!name || !name->item || !levelLineY(floor, d, oy, step, &iy)) continue;
    // The first attribute of a floor is its name, held as UTF-8 text.
    const wxString s = wxString::FromUTF8(static_cast<const char *>(name->item));
    const Extent e = measure(cache, s);
    names->push_back({s, 11, iy, e.w, e.h});
  }
}

void drawLevelMarkers(const Document *d, double oy, double step, int w) {
  for (const ListNode *n = d->floors ? d->floors->first : nullptr; n; n = n->next) {
    const Floor *floor = static_cast<const Floor *>(n->item);
    int iy = 0;
    if (!levelLineY(floor, d, oy, step, &iy)) continue;
    const double y = iy;
    glDisable(GL_TEXTURE_2D);
    // The disc is grey for the current floor and white for the others. Two opposite quarters are
    // then filled over it, in the selection colour when the floor is selected and black otherwise.
    if (floor == d->currentFloor) glColor3d(0.75, 0.75, 0.75);
    else glColor3d(1, 1, 1);
    vlDrawCircle(w - 12, iy, 7, 16, GL_FILL);
    if (floor->selected) glColor3d(vlDefaultSelectionColour[0], vlDefaultSelectionColour[1], vlDefaultSelectionColour[2]);
    else glColor3d(0, 0, 0);
    vlDrawArc(w - 12, iy, 7, 7, kwPi / 2, kwPi, 8, GL_FILL);
    vlDrawArc(w - 12, iy, 7, 7, -kwPi / 2, 0, 8, GL_FILL);
    // Dashes are switched off for the ring and the cross, which would come out broken, and back on
    // for the level line.
    glDisable(GL_LINE_STIPPLE);
    vlDrawCircle(w - 12, iy, 7, 16, GL_LINE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_LINES);
    glVertex2d(w - 12, y - 12), glVertex2d(w - 12, y + 12);
    glEnd();
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(2, 0x1C47);
    glBegin(GL_LINES);
    // The line runs from the right edge of the small dot (8 + 3) to the left edge of the marker (w
    // - 12 - 7), so it enters neither.
    glVertex2d(11, y), glVertex2d(w - 19, y);
    glEnd();
    vlDrawCircle(8, iy, 3, 16, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    const ListNode *name = floor->attributes ? floor->attributes->first : nullptr;
    if (name && name->item) text(wxString::FromUTF8(static_cast<const char *>(name->item)), 11, iy);
  }
  glDisable(GL_LINE_STIPPLE);
}

void drawSnapMarker(const Document *d, const double *m, const double *p, const int *v) {
  const int action = d->currentAction;
  // Shown during a drag alone, and not for actions 50 to 53, among them the pan and the zooms.
  if (d->phase != 1 || action == 50 || action == 51 || action == 52 || action == 53) return;
  double sx = 0, sy = 0, sz = 0;
  // A failed projection, or a result that is not finite or beyond 1e7, draws nothing, which also
  // keeps the int casts below within range.
  if (gluProject((float)d->pointer.x, (float)d->pointer.y, (float)d->pointer.z, m, p, v, &sx, &sy, &sz) != GL_TRUE ||
      !std::isfinite(sx) || !std::isfinite(sy) || std::fabs(sx) > 1e7 || std::fabs(sy) > 1e7)
    return;
  glColor3d(1, 0.5, 0.1);
  switch (d->hitKind) {
    case 0:
      circle((int)sx, (int)sy, 4, 8, GL_LINE);
      lines({sx - 6, sy - 6, sx + 6, sy + 6, sx - 6, sy + 6, sx + 6, sy - 6});
      break;
    case 1: loop({sx - 6, sy - 6, sx + 6, sy - 6, sx + 6, sy + 6, sx - 6, sy + 6}); break;
    // The corners are listed crosswise, so the closed outline is an hourglass and not a rectangle.
    case 2: loop({sx - 4, sy - 6, sx + 4, sy + 6, sx - 4, sy + 6, sx + 4, sy - 6}); break;
    case 5:
      lines({sx - 8, sy, sx + 8, sy, sx, sy - 8, sx, sy + 8});
      loop({sx - 4, sy - 4, sx + 4, sy - 4, sx + 4, sy + 4, sx - 4, sy + 4});
      break;
    default: break;
  }
}

}  // namespace

void kvElevationCanvas::DrawOverlays(wxDC *, int w, int h) {
  const Document *d = vlVelor;
  if (!d) return;
  double m[16], p[16];
  int v[4];
  // The model's matrices are read before kvPushPixelProjection changes the projection; the rulers,
  // the snap marker and the drag feedback all need the model's own.
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  glGetIntegerv(GL_VIEWPORT, v);
  double ox = 0, oy = 0, oz = 0, x1 = 0, y1 = 0, z1 = 0;
  const double g = (float)d->gridStep.z;
  gluProject(0, 0, 0, m, p, v, &ox, &oy, &oz);
  gluProject(0, 0, g, m, p, v, &x1, &y1, &z1);
  // Pixels to one grid step in height: if the origin falls on row 300 and the point one step up on
  // row 340, the step is 40.
  const double step = std::fabs(y1 - oy);

  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  kvPushPixelProjection(w, h);
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(3, 0xAAAA);

  kvUseGLTextCache(&textCache);
  // The order from here matters: the rulers and floor names must record their boxes before
  // drawDial reads them.
  dialRecord = kvDialRecord{};
  // A projection without finite results leaves out the rulers, the names and the level markers;
  // the dial does not depend on it and is still drawn.
  const bool levelled = std::isfinite(oy) && std::isfinite(step);
  if (vlDefaultGrid == 1 && levelled) drawRulers(&textCache, d, ox, oy, step, w, h, &dialRecord.others);
  if (levelled) floorNames(&textCache, d, oy, step, &dialRecord.others);
  if (vlDefaultHeliodon == 1) {
    std::vector<int> levels;
    int row = 0;
    for (const ListNode *n = d->floors ? d->floors->first : nullptr; n; n = n->next)
      if (levelled && levelLineY(static_cast<const Floor *>(n->item), d, oy, step, &row))
        levels.push_back(row);
    // The rulers' lines are level lines too, and their vertical through the
    // model origin is drawn with them.
    std::vector<int> columns;
    if (vlDefaultGrid == 1 && levelled) {
      // Just the positions are used here, not the figures, so the user's height is passed as 0.
      const auto graduations = kvRulerGraduations(oy, step, h, d->gridStep.z, 0);
      for (const kvGraduation &g : graduations) levels.push_back((int)g.position);
      if (!graduations.empty() && std::isfinite(ox) && std::fabs(ox) < 1e7) columns.push_back((int)ox);
    }
    drawDial(&textCache, d, w, h, levels, columns);
  }
  if (levelled) drawLevelMarkers(d, oy, step, w);
  glDisable(GL_LINE_STIPPLE);
  drawSnapMarker(d, m, p, v);
  // Ends the use of this canvas's text cache, which was set for the texts above.
  kvUseGLTextCache(nullptr);
  glDisable(GL_TEXTURE_2D);
  if (d->phase == 1) vlDrawDragFeedback(m, p, v);

  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  kvPopPixelProjection();
}

// ---- Paint, snapshot -------------------------------------------------------

bool kvElevationCanvas::DrawElevation() {
  // The context must be current before any GL call. False means that nothing was drawn: no
  // context, an empty window or no document.
  if (!MakeCurrent()) return false;
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0 || !vlVelor) return false;
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  Render();
  if (iFlowSimulation == 0) DrawOverlays(nullptr, size.x, size.y);
  glFlush();
  return true;
}

// Returns a new image. While the simulation is on, its picture is given if it has the view's
// present size; after a resize, until the new run has finished, the drawn frame is given instead.
wxImage *kvElevationCanvas::Snapshot() {
  const wxSize size = GetClientSize();
  if (iFlowSimulation && simulationPicture.width == size.x && simulationPicture.height == size.y &&
      !simulationPicture.bytes.empty()) {
    wxImage *image = new wxImage(size.x, size.y, false);
    std::copy(simulationPicture.bytes.begin(), simulationPicture.bytes.end(), image->GetData());
    return image;
  }
  return SnapshotFrame();
}

// ---- Simulation ------------------------------------------------------------

// The section faces in black on a white bitmap of the view's size, mapped as
// the view's projection maps them (x from -1 to 1 across, y from -a to a).
static wxImage sectionRaster(int width, int height) {
  wxBitmap bitmap(width, height, 24);
  {
    // The inner block ends the device context before the bitmap is converted, as a bitmap should
    // not be read while a memory DC still holds it.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    const Document *d = vlVelor;
    Vector dir;
    double offset = 0;
    if (d && sectionPlane(&dir, &offset)) {
      const Matrix &view = d->viewTransforms[vlElevationTransform][0];
      const int hw = width / 2, hh = height / 2;
      const double a = (double)height / width;
      eachSolid([&](const Solid *solid) {
        eachFace(solid, [&](const Face *face) {
          if (!kvFaceInSection(face, dir, offset)) return;
          wxPoint points[3];
          for (int k = 0; k < 3; k++) {
            Vector q = face->vertices[k]->position;
            kwTransformVector(&q, &view);
            // The y axis is turned over, as the bitmap counts down from the top. In 800 x 600, a
            // is 0.75: the view point (0, 0) goes to (400, 300) and (1, 0.75) to (800, 0).
            const double px = (q.x + 1) * hw, py = (1 - q.y / a) * hh;
            // One corner that is not finite leaves out the whole face. The others are held within
            // a million pixels so that the int casts are defined.
            if (!std::isfinite(px) || !std::isfinite(py)) return;
            points[k] = wxPoint((int)std::fmax(-1e6, std::fmin(1e6, px)), (int)std::fmax(-1e6, std::fmin(1e6, py)));
          }
          dc.DrawPolygon(3, points, 0, 0, wxODDEVEN_RULE);
        });
      });
    }
  }
  return bitmap.ConvertToImage();
}

// A run is made only with the toggle on, over a shown view of at least the
// solver's smallest size.
static bool flowRunPossible(const kvElevationCanvas *view) {
  const wxSize size = view->GetClientSize();
  return iFlowSimulation && vlVelor && view->IsShownOnScreen() && size.x >= kvFlowMinimumSize &&
         size.y >= kvFlowMinimumSize;
}

// True means that a run was started or is waiting for the present one to end. The wish is a flag
// and not a queue, so many resizes during one run lead to a single new run.
bool kvElevationCanvas::RunFlowSimulation() {
  if (!flowRunPossible(this)) return false;
  flowPending = true;
  if (flowJob) {
    flowJob->control.drop = true;  // the watch starts the new run once this one has ended
    return true;
  }
  StartFlowRun();
  return true;
}

void kvElevationCanvas::StartFlowRun() {
  flowPending = false;
  // Tested again because a waiting run starts later, when the view may have become too small or
  // hidden.
  if (!flowRunPossible(this)) return;
  const wxSize size = GetClientSize();
  // The view matrix as the paint builds it.
  vlSetCurrentElevation(vlVelor->currentElevation);
  kwPrintMatrix(&vlVelor->viewTransforms[vlElevationTransform][0]);
  fflush(stdout);
  // The raster is drawn here, on the interface thread, and copied into the job, so that the worker
  // does not touch the document or the wx image.
  wxImage raster = sectionRaster(size.x, size.y);
  kvSavePng(raster, "./test1.png");  // a picture that cannot be written is skipped
  auto job = std::make_unique<FlowJob>();
  job->width = size.x;
  job->height = size.y;
  job->raster.assign(raster.GetData(), raster.GetData() + (size_t)size.x * size.y * 3);
  // The Time setting is the simulated time: it bounds the steps.
  job->maxSteps = (int)std::fmin(2e9, std::fmax(1.0, vlDefaultSimulationTime / kvFlowTimeStep));
  // Escape held as the run starts: no step is made. A press from now on,
  // however short, stops the run.
  job->control.stop = kvIsKeyDown(1) != 0;
  job->escapes = kvEscapePresses();
  // The worker holds the plain address: moving the unique_ptr into flowJob below leaves the job
  // itself where it is, so the address stays good until after the join.
  FlowJob *j = job.get();
  job->worker = std::thread([j] {
    j->picture = SolveSectionFlow(j->raster.data(), j->width, j->height, j->maxSteps, &j->control, &j->run);
    j->finished.store(true, std::memory_order_release);
  });
  flowJob = std::move(job);
  // When the watch itself starts a waiting run, the timer is already running and is left alone.
  if (!flowWatch.IsRunning()) flowWatch.Start(kvFlowWatchPeriod);
}

// The status bar's gauge, set without yielding to the event loop.
static void showFlowProgress(int percent) {
  kvDesk *desk = kvGetDesk();
  wxGauge *gauge = desk ? desk->GetGauge() : nullptr;
  // A percentage outside the gauge's range is ignored, and an unchanged one is not set again.
  if (gauge && percent >= 0 && percent <= gauge->GetRange() && gauge->GetValue() != percent) gauge->SetValue(percent);
}

void kvElevationCanvas::OnFlowWatch(wxTimerEvent &) {
  // Switching the simulation off also cancels a run that is still waiting.
  if (!iFlowSimulation) flowPending = false;
  if (flowJob) {
    FlowJob &job = *flowJob;
    if (!iFlowSimulation) job.control.drop = true;  // the toggle was switched off
    else if (!job.control.stop && (kvEscapePresses() != job.escapes || kvIsKeyDown(1))) job.control.stop = true;
    if (!job.finished.load(std::memory_order_acquire)) {
      showFlowProgress(job.control.percent);
      return;
    }
    // `finished` is the worker's last act, so this join hardly waits. The result is read after it.
    job.worker.join();
    // Taking the job out leaves flowJob empty, which lets StartFlowRun below put in the next one
    // and lets the timer stop when there is none.
    const std::unique_ptr<FlowJob> done = std::move(flowJob);
    showFlowProgress(0);
    // A dropped run leaves the former picture in place, as its size or its purpose is out of date.
    if (!done->run.dropped && !done->picture.empty()) {
      simulationPicture.width = done->width;
      simulationPicture.height = done->height;
      simulationPicture.bytes = done->picture;
      wxImage picture(done->width, done->height, false);
      std::copy(done->picture.begin(), done->picture.end(), picture.GetData());
      kvSavePng(picture, "./test2.png");
      Refresh(false);
    }
    if (done->run.diverged) kvShowStatus(1132, std::to_string(done->run.steps).c_str());
  }
  // Comes after the old run has been cleared away, so that there is one worker at a time. If no
  // run starts, the timer stops.
  if (flowPending) StartFlowRun();
  if (!flowJob) flowWatch.Stop();
}

// ---- Pointer ---------------------------------------------------------------

// The elevation pans along the section with Ctrl and in height with Shift.
static Vector elevationPan(const Vector &span, bool control, bool shift, int rotation) {
  // Ctrl scales x and y together, because a section may run obliquely across the plan. For a span
  // of (8, 6, 5) and a forward turn it gives (-0.8, -0.6, 0), and Shift gives (0, 0, 0.5).
  const double across = control ? (rotation > 0 ? -1 : 1) : 0, up = shift ? (rotation > 0 ? 1 : -1) : 0;
  return Vector{span.x * 0.1 * across, span.y * 0.1 * across, span.z * 0.1 * up, 0};
}

void kvElevationCanvas::PointerEvent(wxMouseEvent &event) { kvForwardCanvasMouse(this, event, 2, elevationPan); }
