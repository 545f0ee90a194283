// kvModelCanvas: the 3-D view's window, its paint, pointer and size handlers.
#include "views/model_canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <wx/dcclient.h>
#include <wx/image.h>

#include <cmath>
#include <cstring>

#include "app/bridge.h"
#include "app/shell/refresh.h"
#include "engineering/solar.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/ray_tracer.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/palette.h"
#include "model/raster.h"
#include "model/settings.h"
#include "views/animation_frames.h"
#include "views/gl_canvas.h"
#include "views/gl_routines.h"
#include "views/plan_scene.h"
#include "views/scene/model_scene.h"
#include "views/scene/traced_frames.h"

// One picture shared by every canvas: RayTrace replaces it when a trace succeeds, and
// DrawTracedPicture and Snapshot read it.
kvTracedPicture pucRayTraceImage;

kvModelCanvas::kvModelCanvas(wxWindow *parent, wxWindowID id, const wxPoint &position, const wxSize &size,
                             long style, const wxString &name)
    : kvGLCanvas(parent, id, position, size, style, name) {
  ResetView();
}

kvModelCanvas::~kvModelCanvas() {
  // The display list goes with the context, as the label textures do.
  ReleaseContext([this] {
    if (solidsList) glDeleteLists(solidsList, 1);
  });
}

// Static, because the walk camera, rotations and zoom are globals rather than canvas members.
// Outside walk mode, or without a current camera, the walk camera keeps its place and only the
// rotations and zoom are reset.
void kvModelCanvas::ResetView() {
  Document *d = vlVelor;
  if (vlDefaultWalk && d && d->currentCamera) {
    vlPlaceCamera(&vlDefaultCamera, &d->currentCamera->viewer, &d->currentCamera->target);
    vlDefaultCamera.fieldOfView = d->currentCamera->fieldOfView;
  }
  dCameraRotationY = 0;
  dCameraRotationX = 0;
  dCameraZoom = 1;
}

void kvModelCanvas::RayTrace() {
  // A size or pointer event delivered by the tracer's progress report does
  // not start a second trace inside the first (the tracer's state is one);
  // the view shows the picture at the size it was traced at.
  if (tracing) return;
  // Read once, so the size recorded with the picture is the one it was traced at even if the
  // window changes meanwhile.
  const wxSize size = GetClientSize();
  // Traced into a local and moved to the global only on success, so a failed trace leaves the
  // earlier picture whole.
  kvTracedPicture traced;
  // While the tracer works, the view shows the rows it has done (see PaintFrame).
  tracing = true;
  sinceTracedRows.Start(1000);  // counts from a second: the first paint shows the picture begun
  Refresh(false);
  const bool ok = iAnimation ? kvTraceAnimationFrames(size.x, size.y, &traced.pixels)
                             : kvTraceStill(size.x, size.y, &traced.pixels);
  // Cleared before the result is tested; otherwise a failed trace would block every later one and
  // keep PaintFrame on its progress path.
  tracing = false;
  if (!ok) return;
  traced.width = size.x;
  traced.height = size.y;
  pucRayTraceImage = std::move(traced);
}

// The camera the view looks through: the walk camera in walk mode.
static const Camera *viewCamera() {
  Document *d = vlVelor;
  if (vlDefaultWalk) return &vlDefaultCamera;
  return d ? d->currentCamera : nullptr;
}

// Sets the current GL colour for the vertices that follow. With lighting on it also acts as the
// material, through the GL_COLOR_MATERIAL that DrawView enables.
static void faceColour(const Solid *solid, const Face *face) {
  if (vlDefaultRadiation) {
    unsigned char r = 0, g = 0, b = 0;
    vlPaletteColour(vlRadiationClassColour(face->sunClass), &r, &g, &b);
    glColor4d(r / 255.0, g / 255.0, b / 255.0, 1);
  } else {
    glColor4dv(solid->colour);
  }
}

// Emits only normals, colours and vertices, so the caller must already be inside
// glBegin(GL_TRIANGLES), as SendSolids is.
void kvModelCanvas::DrawSolids(const Solid *solid) {
  if (!solid || !solid->faces || !solid->coordinates || !solid->faces->count || !solid->coordinates->count)
    return;
  for (const ListNode *n = solid->faces->first; n; n = n->next) {
    const Face *face = static_cast<const Face *>(n->item);
    // A face lacking a corner is skipped whole: sending one or two vertices would shift the
    // grouping by threes and distort the triangles after it.
    if (!face || !face->vertices[0] || !face->vertices[1] || !face->vertices[2]) continue;
    glNormal3d(face->normal.x, face->normal.y, face->normal.z);
    faceColour(solid, face);
    for (const Coordinate *v : face->vertices) glVertex3d(v->position.x, v->position.y, v->position.z);
  }
}

// What the display list was made from: the regeneration counter, the
// colouring, and per solid its address, sizes, colour and bounds (a script
// may move or recolour a solid in place between regenerations).
static std::vector<size_t> solidsFingerprint() {
  std::vector<size_t> key{kvSolidsGeneration(), size_t(vlDefaultRadiation)};
  Document *d = vlVelor;
  for (const ListNode *n = d && d->solids ? d->solids->first : nullptr; n; n = n->next) {
    const Solid *s = static_cast<const Solid *>(n->item);
    // The address goes in before the null test, so an empty list entry still counts. A solid adds
    // 13 values (address, two counts, ten numbers); two solids with the two leading values make a
    // key of 28.
    key.push_back(reinterpret_cast<size_t>(s));
    if (!s) continue;
    key.push_back(s->faces ? s->faces->count : 0);
    key.push_back(s->coordinates ? s->coordinates->count : 0);
    double values[10] = {s->colour[0], s->colour[1], s->colour[2], s->colour[3], s->bounds.minimum.x,
                         s->bounds.minimum.y, s->bounds.minimum.z, s->bounds.maximum.x, s->bounds.maximum.y, s->bounds.maximum.z};
    for (double v : values) {
      size_t bits = 0;
      // Copies the raw bits instead of converting, so a change smaller than a whole unit still
      // alters the key. The length is the smaller of the two sizes, so neither variable is
      // overrun.
      std::memcpy(&bits, &v, sizeof bits < sizeof v ? sizeof bits : sizeof v);
      key.push_back(bits);
    }
  }
  return key;
}

// Replays the display list while the fingerprint matches and rebuilds it otherwise. The list
// belongs to the GL context, which must be current here.
void kvModelCanvas::SendSolids() {
  std::vector<size_t> key = solidsFingerprint();
  if (solidsList && key == solidsKey) {
    glCallList(solidsList);
    return;
  }
  // The same list name is reused for each rebuild. If glGenLists gives 0, the solids are drawn
  // directly, no key is stored, and the next paint tries again.
  if (!solidsList) solidsList = glGenLists(1);
  solidsSent++;
  Document *d = vlVelor;
  // Records and draws in one pass, so the paint that rebuilds the list shows the solids too.
  // Lighting is switched outside the list and is not part of it.
  if (solidsList) glNewList(solidsList, GL_COMPILE_AND_EXECUTE);
  glBegin(GL_TRIANGLES);
  for (const ListNode *n = d && d->solids ? d->solids->first : nullptr; n; n = n->next)
    DrawSolids(static_cast<const Solid *>(n->item));
  glEnd();
  if (solidsList) {
    glEndList();
    solidsKey = std::move(key);
  }
}

// Lighting is left off on return; Render sets it straight afterwards according to the radiation
// mode. Culling is off meanwhile so that a raster shows from both sides.
static void drawRasters(const Document *d) {
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  for (const ListNode *f = d->floors ? d->floors->first : nullptr; f; f = f->next) {
    const Floor *floor = static_cast<const Floor *>(f->item);
    for (const ListNode *r = floor && floor->rasters ? floor->rasters->first : nullptr; r; r = r->next) {
      if (r->item) kvDrawRasterQuad(static_cast<const Raster *>(r->item), floor->level);
    }
    // Tested after the floor's rasters are drawn, so the current floor is included and those after
    // it in the list are not.
    if (floor == d->currentFloor) break;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
}

void kvModelCanvas::Render() {
  // Stays false through the early returns below, so PointerEvent does not un-project with matrices
  // that belong to an earlier scene.
  sceneValid = false;
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLint viewport[4];
  // The projection follows the viewport already set in GL, so the caller must set it first, as
  // DrawView does.
  glGetIntegerv(GL_VIEWPORT, viewport);
  Document *d = vlVelor;
  const Camera *k = viewCamera();
  if (!d || !k) return;
  const kvModelProjection p = kvModelProjectionFor(viewport[2], viewport[3], k->fieldOfView, k->distance,
                                                   dCameraZoom, vlDefaultVisibility, vlDefaultOrthographic);
  if (!p.valid) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (p.orthographic)
    glOrtho(-p.halfWidth, p.halfWidth, -p.halfHeight, p.halfHeight, p.nearPlane, p.farPlane);
  else
    gluPerspective(p.fieldOfView, p.aspect, p.nearPlane, p.farPlane);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Set under the identity: the light moves with the eye.
  const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 1}, position[4] = {-1, 1, 1, 1};
  const GLfloat lightAmbient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.6f, 0.6f, 0.6f, 1},
                specular[4] = {0.2f, 0.2f, 0.2f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glEnable(GL_LIGHT0);

  Matrix m;
  kvModelCameraMatrix(&m, *k, dCameraZoom, dCameraRotationX, dCameraRotationY);
  glLoadMatrixd(&m.m[0][0]);

  drawRasters(d);
  // Unlit, the faces keep the plain class colours, so that they can be matched with the swatches
  // of DrawRadiationLegend.
  if (vlDefaultRadiation == 1) glDisable(GL_LIGHTING);
  else glEnable(GL_LIGHTING);
  SendSolids();

  // Moves the origin of the grid and heliodon under the camera target, leaving height alone. It
  // must follow SendSolids, whose vertices are in model coordinates. The matrix saved next
  // includes this shift, which is why PointerEvent adds the target back.
  glTranslated(k->target.x, 0, 0);
  glTranslated(0, k->target.y, 0);
  glGetDoublev(GL_MODELVIEW_MATRIX, sceneModelview);
  glGetDoublev(GL_PROJECTION_MATRIX, sceneProjection);
  std::memcpy(sceneViewport, viewport, sizeof sceneViewport);
  sceneValid = true;
  if (vlDefaultGrid == 1) DrawGrid();
  if (vlDefaultHeliodon == 1) DrawHeliodon();
}

// Points are taken in pairs, each pair a separate line; the points between two lines are not
// joined.
static void segments(const std::vector<Vector> &points) {
  glBegin(GL_LINES);
  for (const Vector &p : points) glVertex3d(p.x, p.y, p.z);
  glEnd();
}

void kvModelCanvas::DrawGrid() {
  Document *d = vlVelor;
  if (!d) return;
  glDisable(GL_LIGHTING);
  // The pattern alternates single bits and the factor stretches each to three pixels, giving
  // dashes of three pixels with gaps of three.
  glLineStipple(3, 0xAAAA);
  glEnable(GL_LINE_STIPPLE);
  glColor3d(0.75, 0.75, 0.75);
  segments(kvGroundGridLines(d->gridStep.x, d->gridStep.y));
  glDisable(GL_LINE_STIPPLE);
  glEnable(GL_LIGHTING);
}

void kvModelCanvas::DrawHeliodon() {
  Document *d = vlVelor;
  if (!d) return;
  SolarRecord sun;
  const bool hasSun = kvCurrentSun(&sun);
  // Without a current sun a null pointer is passed, so the unfilled record is not used.
  const kvHeliodon h = kvHeliodonLines(d->gridStep.x, d->solarTable, hasSun ? &sun : nullptr);
  glDisable(GL_LIGHTING);
  glColor3d(0.75, 0.75, 0.75);
  segments(h.compass);
  glLineStipple(3, 0xAAAA);
  glEnable(GL_LINE_STIPPLE);
  for (const std::vector<Vector> &path : h.paths) {
    glBegin(GL_LINE_STRIP);
    for (const Vector &p : path) glVertex3d(p.x, p.y, p.z);
    glEnd();
  }
  glDisable(GL_LINE_STIPPLE);
  segments(h.star);
  glEnable(GL_LIGHTING);
}

// The traced picture at the size it was traced at, its first row at the top
// of the view; the rest of the view (all of it without a picture) white.
// During a trace, the picture being made: the rows done so far over the
// background, so that the first trace shows its progress, not a white view.
void kvModelCanvas::DrawTracedPicture(int width, int height) {
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const unsigned char *pixels = nullptr;
  int pw = 0, ph = 0;
  // The height must exceed 1 because one row is taken off: a buffer 481 rows high shows 480, and a
  // height of 1 would leave an empty texture.
  if (tracing && pucRenderPicture && iWidth > 0 && iHeight > 1) {
    pixels = pucRenderPicture, pw = (int)iWidth, ph = (int)iHeight - 1;  // its extra row is not shown
  } else if (pucRayTraceImage.Valid()) {
    pixels = pucRayTraceImage.pixels.data(), pw = pucRayTraceImage.width, ph = pucRayTraceImage.height;
  } else {
    return;
  }
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  GLuint name = kvMakeTexture(GL_RGB, pw, ph, pixels);
  kvPushPixelProjection(width, height);
  glColor3d(1, 1, 1);
  // Pins the picture to the top at its own scale: 480 rows in a view 600 high span y from 120 to
  // 600. A picture taller than the view gets a negative bottom and is cut off there.
  const double top = height, bottom = height - ph;
  glBegin(GL_QUADS);
  glTexCoord2d(0, 1), glVertex2d(0, bottom);
  glTexCoord2d(1, 1), glVertex2d(pw, bottom);
  glTexCoord2d(1, 0), glVertex2d(pw, top);
  glTexCoord2d(0, 0), glVertex2d(0, top);
  glEnd();
  kvPopPixelProjection();
  // The texture lives for this one draw, so the pixels are uploaded again at each paint.
  glDeleteTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
}

void kvModelCanvas::DrawRadiationLegend(int width, int height) {
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  kvPushPixelProjection(width, height, true);
  const bool arabic = vlDefaultLanguage == 1;
  for (int i = 0; i < 12; i++) {
    unsigned char r = 0, g = 0, b = 0;
    vlPaletteColour(vlRadiationClassColour(11 - i), &r, &g, &b);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glColor3d(r / 255.0, g / 255.0, b / 255.0);
    // Rows go down from the top: in a view 600 high the first swatch is at y 560 and the twelfth
    // at 340. In Arabic the column moves to the right edge: at width 800 the swatch is at x 760
    // and its label at 710.
    const int x0 = arabic ? width - 40 : 30, y0 = height - 40 - 20 * i;
    glRectd(x0, y0, x0 + 10, y0 + 10);
    glEnable(GL_TEXTURE_2D);
    // Two digits keep the labels aligned: the first row reads [00, 01], or [01, 00] in Arabic.
    const wxString label = arabic ? wxString::Format("[%.2d, %.2d]", i + 1, i) : wxString::Format("[%.2d, %.2d]", i, i + 1);
    glColor3d(0, 0, 0);
    const kvGLTextCache::Label *text = textCache.Get(nullptr, label, 8);
    // The swatch is already drawn, so a label that cannot be made costs only its text.
    if (!text) continue;
    kvTextureHolder holder;
    TextGLDrawable drawable;
    text->apply(drawable, &holder);
    glBindTexture(GL_TEXTURE_2D, text->texture);
    drawable.move(arabic ? width - 90 : 50, height - 40 - 20 * i);
    drawable.render();
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  kvPopPixelProjection();
}

// Sets the GL state afresh at each paint and leaves the result in the back buffer. Swapping is
// left to the caller, as in PaintFrame, which swaps only on true.
bool kvModelCanvas::DrawView() {
  if (!MakeCurrent()) return false;
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return false;  // a collapsed pane: nothing to draw
  glViewport(0, 0, size.x, size.y);
  glEnable(GL_DITHER);
  glShadeModel(GL_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  // Chosen before GL_COLOR_MATERIAL is enabled, because enabling it at once copies the current
  // colour into whichever material properties are selected.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  kvUseGLTextCache(&textCache);
  if (iRayTraceDisplay) {
    // Turns off the pointer read-out while a picture is shown; Render makes it valid again.
    sceneValid = false;
    DrawTracedPicture(size.x, size.y);
  } else {
    Render();
    if (vlDefaultRadiation == 1) DrawRadiationLegend(size.x, size.y);
  }
  kvUseGLTextCache(nullptr);
  glFlush();
  return true;
}

void kvModelCanvas::PaintFrame() {
  if (tracing) {
    // The paints that the tracer's progress reports let through show the
    // rows traced so far (drawing a picture touches nothing the tracer
    // reads), at most a few times a second: each costs the upload of the
    // whole picture, and between them the view keeps what it showed.
    if (sinceTracedRows.Time() < 400) return;
    sinceTracedRows.Start();
    if (DrawView()) SwapBuffers();
    return;
  }
  kvGLCanvas::PaintFrame();
}

// The drawn scene needs nothing here, since DrawView reads the client size at each paint.
void kvModelCanvas::Resized() {
  if (iRayTraceDisplay) RayTrace();
}

wxImage *kvModelCanvas::Snapshot() {
  if (iRayTraceDisplay) {
    if (pucRayTraceImage.Valid()) {
      wxImage *image = new wxImage(pucRayTraceImage.width, pucRayTraceImage.height, false);
      // Valid() guarantees width times height times 3 bytes, exactly what wxImage holds for that
      // size, so the copy fills the uncleared image completely.
      std::memcpy(image->GetData(), pucRayTraceImage.pixels.data(), pucRayTraceImage.pixels.size());
      return image;
    }
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return nullptr;
    wxImage *image = new wxImage(size.x, size.y, false);
    std::memset(image->GetData(), 255, (size_t)size.x * size.y * 3);
    return image;
  }
  return SnapshotFrame();
}

// Drag state, kept between pointer events.
static bool dragging = false;
// Meaningful only while dragging is true; PointerEvent updates them together.
static double lastX = 0, lastY = 0;

void kvModelCanvas::PointerEvent(wxMouseEvent &event) {
  Document *d = vlVelor;
  if (!d || d->currentAction == 0) return;
  const int32_t viewKind = d->viewKind;
  // Set for the duration of this handler and restored at the end, so code past this point must not
  // return early.
  d->viewKind = 4;
  const wxSize size = GetClientSize();
  const int w = size.x, h = size.y;
  Camera *walk = &vlDefaultCamera;
  const Camera *k = viewCamera();

  // The read-out un-projects under the scene's matrices of the last paint,
  // whatever a legend or a traced picture left loaded afterwards.
  if (sceneValid && k) {
    // These need no restoring: the next DrawView sets the viewport, and Render reloads both
    // matrices from the identity.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(sceneProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(sceneModelview);
    glViewport(sceneViewport[0], sceneViewport[1], sceneViewport[2], sceneViewport[3]);
    Vector p;
    // Window rows count down and GL rows count up: in a view 600 high, pointer row 100 becomes
    // 500.
    vlUnprojectPoint(&p, event.GetX(), h - event.GetY(), 1);
    p.x += k->target.x;
    p.y += k->target.y;
    kvShowPointerInfo(&p);
  }

  if (event.LeftIsDown() && (event.Dragging() || event.LeftDown())) {
    double turnX = 0, step = 0;
    // The press that starts a drag has no earlier position, so it only records one. When
    // kvDragTurn returns false nothing turns, but the position still advances.
    if (dragging && kvDragTurn(lastX, lastY, event.GetX(), event.GetY(), w, h, &turnX, &step)) {
      dCameraRotationX += turnX;
      if (vlDefaultWalk) {
        // Assigned, not summed as in the other branch, because this step is worked into the walk
        // camera's target at once. The viewer-to-target vector is turned and added back to the
        // viewer, which stays in place.
        dCameraRotationY = step;
        Matrix turn;
        kwRotationMatrix(&turn, 0, 0, -dCameraRotationY);
        Vector along{walk->target.x - walk->viewer.x, walk->target.y - walk->viewer.y,
                     walk->target.z - walk->viewer.z, 1};
        kwTransformVector(&along, &turn);
        // Copied, so that vlPlaceCamera is not handed a reference into the camera it is changing.
        const Vector viewer = walk->viewer;
        const Vector target{viewer.x + along.x, viewer.y + along.y, viewer.z + along.z, 1};
        vlPlaceCamera(walk, &viewer, &target);
      } else {
        dCameraRotationY += step;
      }
      if (iRayTraceDisplay) RayTrace();
      Refresh(false);
    }
    dragging = true;
    lastX = event.GetX();
    lastY = event.GetY();
  } else if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetWheelRotation() != 0) {
    const double sense = event.GetWheelRotation() >= 0 ? 1 : -1;
    if (vlDefaultWalk) {
      Vector v{walk->direction.x, walk->direction.y, 0, 1};
      const double length = std::hypot(v.x, v.y);
      // Looking straight up or down leaves no horizontal direction, and the division would fail;
      // the wheel then moves nothing.
      if (length > 0 && std::isfinite(length)) {
        // Viewer and target take the same step of length 1, so the direction and height are kept.
        // A direction with x 3 and y 4 has length 5 and moves them by 0.6 and 0.8.
        const Vector viewer{walk->viewer.x + sense * v.x / length, walk->viewer.y + sense * v.y / length,
                            walk->viewer.z, 1};
        const Vector target{walk->target.x + sense * v.x / length, walk->target.y + sense * v.y / length,
                            walk->target.z, 1};
        vlPlaceCamera(walk, &viewer, &target);
      }
    } else {
      // The factors are reciprocal, so a turn forward and one back restore the zoom, apart from
      // rounding: 1 becomes about 1.11, then 1.
      dCameraZoom *= sense < 0 ? 0.9 : 1 / 0.9;
    }
    if (iRayTraceDisplay) RayTrace();
    Refresh(false);
  } else if (event.Entering() && d->phase == 3) {
    SetFocus();
  } else {
    // A release or a plain movement ends the drag, so the next press does not turn the view by the
    // distance moved in between.
    dragging = false;
  }
  UnsetToolTip();
  // The global is read again rather than d, so nothing is written if the document is gone by now.
  if (vlVelor) vlVelor->viewKind = viewKind;
}
