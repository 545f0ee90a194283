// The ray-traced display without the window. See views/scene/traced_frames.h.
#include "views/scene/traced_frames.h"

#include <cstdlib>
#include <cstring>

#include "geometry/list.h"
#include "geometry/polyline.h"
#include "geometry/ray_tracer.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/settings.h"

// Renders the scene with the ray tracer, as one still or as a run of frames along a path through
// the cameras. The walk first turns the cameras' positions into two splines, one for the eye and
// one for the point looked at, then steps along both together, tracing a still at each step. It
// works by moving the document's current camera, which is shared state, so that camera is put back
// at the end.
int iFrameCount = 250;

// Returning early also keeps the divisor above 0, and a frame count of 0 or less is taken as 1.
// With 250 frames, 4 cameras give 250 / 3 = 83, while 20 cameras give 250 / 19 = 13, raised to 20.
int kvWalkthroughSteps(int frameCount, int cameras) {
  if (cameras < 2) return 0;
  const unsigned steps = static_cast<unsigned>(frameCount > 0 ? frameCount : 1) / static_cast<unsigned>(cameras - 1);
  return static_cast<int>(steps) < cameras ? cameras : static_cast<int>(steps);
}

void kvBlurPicture(unsigned char *rgb, int width, int height) {
  if (!rgb || width <= 0 || height <= 0) return;
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  // The row pass needs a second buffer because a pixel's old value still counts for its right-hand
  // neighbour; the column pass reads only this buffer and can write straight into rgb.
  std::vector<unsigned char> rows(w * h * 3);
  for (size_t y = 0; y < h; y++)
    for (size_t x = 0; x < w; x++) {
      // At an edge the pixel itself counts twice: a row starting 10, 40 gives (10 + 10 + 40) / 3 =
      // 20 first.
      const size_t left = x ? x - 1 : 0, right = x + 1 < w ? x + 1 : x;
      for (int c = 0; c < 3; c++) {
        const unsigned sum = rgb[3 * (y * w + left) + c] + rgb[3 * (y * w + x) + c] + rgb[3 * (y * w + right) + c];
        rows[3 * (y * w + x) + c] = static_cast<unsigned char>(sum / 3);
      }
    }
  for (size_t y = 0; y < h; y++) {
    const size_t up = y ? y - 1 : 0, down = y + 1 < h ? y + 1 : y;
    for (size_t x = 0; x < w; x++)
      for (int c = 0; c < 3; c++) {
        const unsigned sum = rows[3 * (up * w + x) + c] + rows[3 * (y * w + x) + c] + rows[3 * (down * w + x) + c];
        rgb[3 * (y * w + x) + c] = static_cast<unsigned char>(sum / 3);
      }
  }
}

bool kvTraceStill(int width, int height, std::vector<unsigned char> *picture) {
  if (width <= 0 || height <= 0) return false;
  unsigned char *traced = kwRenderScene(static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!traced) return false;
  // The tracer returns one row more than asked: the view shows the first
  // `height` rows.
  const size_t bytes = static_cast<size_t>(width) * height * 3;
  try {
    picture->assign(traced, traced + bytes);
  } catch (...) {
    free(traced);
    return false;
  }
  free(traced);
  if (vlDefaultAmbientOcclusionInfluence > 0) kvBlurPicture(picture->data(), width, height);
  return true;
}

// A polyline of the viewers (or targets) of every camera, in list order.
static Polyline *cameraPath(const List *cameras, bool viewers) {
  Polyline *path = kwNewPolyline();
  if (!path) return nullptr;
  for (ListNode *n = cameras->first; n; n = n->next) {
    const Camera *camera = static_cast<const Camera *>(n->item);
    Coordinate *point = kwNewCoordinate();
    // A point that was not appended does not belong to the path, so it is freed separately.
    if (!point || !mmAppendItem(path->coordinates, point)) {
      kwFreeCoordinate(point);
      kwFreePolyline(path);
      return nullptr;
    }
    point->position = viewers ? camera->viewer : camera->target;
  }
  return path;
}

int kvTraceWalkthrough(int width, int height, const kvFrameWriter &write, std::vector<unsigned char> *last) {
  Document *d = vlVelor;
  if (!d || !d->cameras || d->cameras->count < 2 || !d->currentCamera) return 0;
  const int steps = kvWalkthroughSteps(iFrameCount, static_cast<int>(d->cameras->count));
  Polyline *viewers = cameraPath(d->cameras, true), *targets = cameraPath(d->cameras, false);
  Polyline *viewerPath = viewers ? kwOpenSpline(viewers, steps) : nullptr;
  Polyline *targetPath = targets ? kwOpenSpline(targets, steps) : nullptr;
  Camera *camera = d->currentCamera;
  const Vector viewer = camera->viewer, target = camera->target;
  int written = 0;
  bool failed = false;
  if (viewerPath && targetPath) {
    ListNode *v = viewerPath->coordinates->first, *t = targetPath->coordinates->first;
    for (int frame = 1; v && t; v = v->next, t = t->next, frame++) {
      const Coordinate *eye = static_cast<const Coordinate *>(v->item);
      const Coordinate *at = static_cast<const Coordinate *>(t->item);
      vlPlaceCamera(camera, &eye->position, &at->position);
      if (!kvTraceStill(width, height, last) || !write(frame, *last)) {
        failed = true;
        break;
      }
      written++;
    }
  }
  kwFreePolyline(viewers);
  kwFreePolyline(targets);
  kwFreePolyline(viewerPath);
  kwFreePolyline(targetPath);
  vlPlaceCamera(camera, &viewer, &target);
  // The extra -1 keeps a failure on the first frame (-1) apart from an empty run (0); failing on
  // frame 4 gives -4.
  return failed ? -written - 1 : written;
}
