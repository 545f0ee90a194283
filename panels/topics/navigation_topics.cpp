// The pan and zoom topics. An edited corner of the zoom box drives the zoom
// tool with a press at the lower-left and a drag and release at the
// upper-right window point, once in the plan and once in the elevation.
#include "panels/topics/navigation_topics.h"

#include <algorithm>
#include <cmath>

#include "app/bridge.h"
#include "editing/action.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "panels/topics/topic.h"

kvZoomBox sZoomBox;

namespace {

// One pass: the rectangle between corners a and b in view `view`, where
// `depth` picks y (plan) or z (elevation) as the second direction.
bool zoomPass(int32_t view, int depth) {
  Document *d = vlVelor;
  if (!d) return false;
  d->viewKind = view;
  double lowX = sZoomBox.first[0], highX = sZoomBox.second[0];
  double low2 = sZoomBox.first[depth], high2 = sZoomBox.second[depth];
  if (lowX > highX) std::swap(lowX, highX);
  if (low2 > high2) std::swap(low2, high2);
  if (!(highX > lowX) || !(high2 > low2)) return false;
  Vector a{lowX, 0, 0, 1}, b{highX, 0, 0, 1};
  (depth == 1 ? a.y : a.z) = low2;
  (depth == 1 ? b.y : b.z) = high2;
  int ax = 0, ay = 0, bx = 0, by = 0;
  vlProjectPoint(&ax, &ay, &a);
  vlProjectPoint(&bx, &by, &b);
  if (ax == bx || ay == by) return false;
  d->currentAction = 52;
  vlPointerEvent(ax, ay, vlPhasePress);
  vlPointerEvent(bx, by, vlPhaseDrag);
  vlPointerEvent(bx, by, vlPhaseRelease);
  return true;
}

}  // namespace

int kvZoomToBox() {
  Document *d = vlVelor;
  if (!d) return 0;
  const int32_t savedView = d->viewKind;
  d->currentAction = 52;
  int passes = 0;
  passes += zoomPass(1, 1);
  if (vlVelor) passes += zoomPass(2, 2);
  if (vlVelor) vlVelor->viewKind = savedView;
  return passes;
}

ObjectHeader *kvBuildPanTopic(kvTopic &, const kvChoiceLists &) { return nullptr; }

ObjectHeader *kvBuildZoomTopic(kvTopic &topic, const kvChoiceLists &) {
  const int32_t action = vlVelor ? vlVelor->currentAction : 52;
  topic.title = kvText(action == 53 ? 175 : action == 54 ? 178 : 172);
  for (int corner = 0; corner < 2; corner++)
    for (int axis = 0; axis < 3; axis++) {
      double *value = corner == 0 ? &sZoomBox.first[axis] : &sZoomBox.second[axis];
      kvTopicRow row;
      row.label = kvText(1056 + axis) + (corner == 0 ? L"1" : L"2") + kvText(581);
      row.kind = kvCellKind::Number;
      row.precision = 3;
      row.value = kvFormatReal(*value);
      // Any finite number is a corner; an emptied cell is 0.
      row.apply = [value](const std::wstring &typed) {
        double v = 0;
        if (!kvParseNumber(typed, -1e300, 1e300, &v)) {
          kvShowStatus(1105, "");
          return kvEditRefused;
        }
        *value = v;
        kvZoomToBox();
        return kvEditApplied;
      };
      topic.rows.push_back(row);
    }
  return nullptr;
}
