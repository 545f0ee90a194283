// The plan scene: clears the view, loads the projection and the plan matrix,
// records the plan view state, draws the footprints of the free solids and
// then every floor up to the current one through the per-kind renderers.
#include "views/plan_scene.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/task.h"
#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/solid.h"
#include "model/beam.h"
#include "model/column.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/palette.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/wall.h"
#include "views/floor_canvas.h"

const double vlDefaultBackgroundColour[3] = {1, 1, 1};
const double vlDefaultGreyColour[3] = {0.75, 0.75, 0.75};
const double vlDefaultSelectionColour[3] = {0, 0.8, 0.8};
const int vlDefaultSequencePalette[11] = {14, 34, 44, 54, 64, 84, 124, 134, 144, 154, 164};
const unsigned short vlDefaultStipplePatterns[6] = {0, 0x0101, 0xAAAA, 0x00FF, 0x0C0F, 0x1C47};

// GL viewport order: x, y, width, height. Render takes the view size from entries 2 and 3.
int iPlanViewport[4];
double dPlanModelview[16];
double dPlanProjection[16];
double dPlanOriginX, dPlanOriginY;
// Window x of the model point one grid step up the y axis; it differs from dPlanOriginX when the
// view turns that axis.
double dPlanStepYWindowX;
double dPlanGridPixelsX, dPlanGridPixelsY;
double dPlanPixelSizeX, dPlanPixelSizeY;

int kvPlanVisible(const ObjectHeader *element) {
  return !element->group || element->group->visible == 1;
}

void kvPaletteGlColour(int index) {
  unsigned char r = 0, g = 0, b = 0;
  vlPaletteColour(std::clamp(index, 0, vlPaletteSize - 1), &r, &g, &b);
  glColor3d(r / 255.0, g / 255.0, b / 255.0);
}

int kvSequencePaletteIndex(double completion) {
  // NaN would pass through the clamp and make the int cast undefined, so it becomes 0 first;
  // infinities end up at 0 as well, not at 100.
  if (!std::isfinite(completion)) completion = 0;
  // 47 gives floor(4.7) = 4 and palette entry 64; only a full 100 reaches the last entry, 164.
  int k = (int)std::floor(std::clamp(completion, 0.0, 100.0) / 10);
  return vlDefaultSequencePalette[std::clamp(k, 0, 10)];
}

// The tests run in order of rank: a selected element on another floor stays grey, and selection
// hides the sequence colour. Without a document the floor test is skipped.
void kvPlanElementColour(const ObjectHeader *element, const Floor *floor, const Task *task, int own) {
  const Document *d = vlVelor;
  if (d && floor != d->currentFloor) {
    glColor3dv(vlDefaultGreyColour);
  } else if (element->selected) {
    glColor3dv(vlDefaultSelectionColour);
  } else if (vlDefaultSequence) {
    kvPaletteGlColour(kvSequencePaletteIndex(task ? task->completion : 0));
  } else if (own < 0) {
    glColor3d(0, 0, 0);
  } else {
    kvPaletteGlColour(own);
  }
}

// Emits vertices only, so the caller must hold a glBegin(GL_TRIANGLES) open, and GL joins the
// vertices in threes. Every z is written as 0, which flattens the solid onto the plan.
void kvFloorCanvas::DrawSolidFootprint(const Solid *solid) {
  if (!solid->faces || !solid->coordinates || !solid->faces->count || !solid->coordinates->count) return;
  for (ListNode *n = solid->faces->first; n; n = n->next) {
    const Face *f = static_cast<const Face *>(n->item);
    if (!f) continue;
    glNormal3d(f->normal.x, f->normal.y, f->normal.z);
    for (const Coordinate *c : f->vertices)
      if (c) glVertex3d(c->position.x, c->position.y, 0);
  }
}

// Window x and y of a model point under the recorded plan matrices.
static void project(double x, double y, double *wx, double *wy) {
  double wz = 0;
  if (gluProject(x, y, 0, dPlanModelview, dPlanProjection, iPlanViewport, wx, wy, &wz) != GL_TRUE) *wx = *wy = 0;
}

// Every element of a floor list, in list order.
template <class T, class Draw>
static void drawEach(const List *list, Draw draw) {
  for (ListNode *n = list ? list->first : nullptr; n; n = n->next)
    if (n->item) draw(static_cast<const T *>(n->item));
}

// The matrices are loaded and read back before anything is projected, because project() works from
// the recorded copies. Clearing comes before the early return, so a view without a document is
// still wiped.
void kvFloorCanvas::Render() {
  glClearColor((float)vlDefaultBackgroundColour[0], (float)vlDefaultBackgroundColour[1],
               (float)vlDefaultBackgroundColour[2], 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glGetIntegerv(GL_VIEWPORT, iPlanViewport);
  const double w = iPlanViewport[2], h = iPlanViewport[3];
  Document *d = vlVelor;
  if (w <= 0 || h <= 0 || !d) return;  // a collapsed view: no aspect to keep

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The width spans -1..1 and the height is scaled by h / w, so both axes share one scale: 800 by
  // 400 pixels gives -0.5..0.5 vertically and 400 pixels per unit each way.
  glOrtho(-1, 1, -h / w, h / w, 0, vlDefaultVisibility);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(&d->viewTransforms[vlPlanTransform][0].m[0][0]);
  glGetDoublev(GL_MODELVIEW_MATRIX, dPlanModelview);
  glGetDoublev(GL_PROJECTION_MATRIX, dPlanProjection);

  double stepX = 0, stepY = 0, unused = 0;
  project(0, 0, &dPlanOriginX, &dPlanOriginY);
  double sx = 0;
  project(d->gridStep.x, 0, &sx, &unused);
  project(0, d->gridStep.y, &dPlanStepYWindowX, &stepY);
  stepX = sx;
  dPlanGridPixelsX = std::fabs(stepX - dPlanOriginX);
  dPlanGridPixelsY = std::fabs(stepY - dPlanOriginY);
  // A grid step of 0.5 that covers 20 pixels gives 0.025 units per pixel. A step of zero pixels
  // leaves the former value in place.
  if (dPlanGridPixelsX != 0) dPlanPixelSizeX = d->gridStep.x / dPlanGridPixelsX;
  if (dPlanGridPixelsY != 0) dPlanPixelSizeY = d->gridStep.y / dPlanGridPixelsY;

  // Footprints of the solids that belong to no element's own geometry.
  glEnable(GL_DEPTH_TEST);
  glColor3d(0, 0, 0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glBegin(GL_TRIANGLES);
  drawEach<Solid>(d->solids, [](const Solid *s) {
    if (s->elementId == 0 || s->elementId == -1 || s->origin == 2) DrawSolidFootprint(s);
  });
  glEnd();
  glDisable(GL_DEPTH_TEST);

  // The loop ends after the current floor, so later floors stay out; when no listed floor is the
  // current one, all are drawn.
  for (ListNode *n = d->floors ? d->floors->first : nullptr; n; n = n->next) {
    const Floor *floor = static_cast<const Floor *>(n->item);
    if (!floor) continue;
    // Set again for each floor, since the previous pass ended with depth test and texturing off
    // and culling on.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    drawEach<Raster>(floor->rasters, DrawRaster);
    // With the depth test off, later drawing covers earlier drawing, so the order of the calls
    // below decides the stacking, dimensions last.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    drawEach<Slab>(floor->slabs, DrawSlab);
    drawEach<Sign>(floor->signs, DrawSign);
    drawEach<Path>(floor->paths, DrawPath);
    drawEach<Beam>(floor->beams, DrawBeam);
    drawEach<Wall>(floor->walls, DrawWall);
    drawEach<Column>(floor->columns, DrawColumn);
    drawEach<Dimension>(floor->dimensions, DrawDimension);
    if (floor == d->currentFloor) break;
  }
}

unsigned int kvFloorCanvas::MakeTextTexture(const wxImage &image) {
  const int width = image.GetWidth(), height = image.GetHeight();
  const unsigned char *rgb = image.GetData();
  std::vector<unsigned char> texels((size_t)width * height * 4, 255);
  for (int i = 0; i < height; i++)
    for (int j = 0; j < width; j++) {
      // wxImage stores the top row first and GL the bottom row, so rows are read in reverse: with
      // height 10, texel row 0 comes from image row 9.
      const unsigned char *s = rgb + ((size_t)(height - 1 - i) * width + j) * 3;
      unsigned char *t = texels.data() + ((size_t)i * width + j) * 4;
      // Exact white becomes transparent and keeps its 255 colour bytes from the fill; any other
      // shade, however light, is opaque.
      if (s[0] != 255 || s[1] != 255 || s[2] != 255) {
        t[0] = s[0], t[1] = s[1], t[2] = s[2], t[3] = 255;
      } else {
        t[3] = 0;
      }
    }
  return kvMakeTexture(GL_RGBA, width, height, texels.data());
}

unsigned int kvMakeTexture(int format, int width, int height, const unsigned char *pixels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Five RGB pixels take 15 bytes; the default alignment of 4 would step 16 bytes per row and skew
  // the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Only level 0 is uploaded, so the default mipmap filter would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, (GLenum)format, GL_UNSIGNED_BYTE, pixels);
  return name;
}
