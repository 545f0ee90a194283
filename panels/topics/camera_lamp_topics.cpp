// The camera topic (7) and the lamp topic (15): heights of the eye, the
// point looked at and the lamp, fired through their setters.
#include "app/bridge.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/light.h"
#include "model/object.h"
#include "panels/topics/topic.h"

// Fills the grid with a group row followed by editable z heights, two for the camera and one for
// the lamp. The values shown come from the element kvShownElement returns, while an edit is stored
// in the document's prototype, under the action number given beside the setter. With no element to
// show, a builder returns null and adds no rows.
static constexpr double kMaxLength = 10000;

static std::wstring metres(int text) { return kvText(text) + kvText(581); }

ObjectHeader *kvBuildCameraTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Camera *camera = static_cast<Camera *>(kvShownElement(d, vlTypeCamera, d->prototypes.camera));
  if (!camera) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, camera));
  // The setter captures nothing and looks up vlVelor when it runs, so a row kept after this call
  // holds no pointer into an earlier document.
  topic.rows.push_back(kvNumberRow(metres(725), camera->viewer.z, 3, -kMaxLength, kMaxLength, 64,
                                   [](double v) { vlVelor->prototypes.camera->viewer.z = v; }));
  topic.rows.push_back(kvNumberRow(metres(805), camera->target.z, 3, -kMaxLength, kMaxLength, 65,
                                   [](double v) { vlVelor->prototypes.camera->target.z = v; }));
  return camera;
}

ObjectHeader *kvBuildLampTopic(kvTopic &topic, const kvChoiceLists &lists) {
  Document *d = vlVelor;
  Light *lamp = static_cast<Light *>(kvShownElement(d, vlTypeLight, d->prototypes.light));
  if (!lamp) return nullptr;
  topic.rows.push_back(kvGroupRow(lists, lamp));
  topic.rows.push_back(kvNumberRow(metres(688), lamp->position.z, 3, -kMaxLength, kMaxLength, 75,
                                   [](double v) { vlVelor->prototypes.light->position.z = v; }));
  return lamp;
}
