// The pointer-event dispatcher and the action table. See editing/action.h.
#include "editing/action.h"

#include "app/bridge.h"
#include "editing/attribute_tools.h"
#include "editing/deletion.h"
#include "editing/displacement.h"
#include "editing/expansion.h"
#include "editing/geometral.h"
#include "editing/insertion.h"
#include "editing/insertion_other.h"
#include "editing/pick_plan.h"
#include "editing/pick_views.h"
#include "editing/property_setters.h"
#include "editing/rotation.h"
#include "editing/selection.h"
#include "editing/table_actions.h"
#include "editing/view_tools.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"
#include "model/document.h"

int vlNoTool() {
  kvShowStatus(1091, "");
  return 0;
}

// The slot of a tool that is not built yet.
static int laterTool() { return 0; }

#define L laterTool
const ActionHandler vlPerformAction[vlActionCount] = {
    // 0-9: none, no-op, redo, undo, geometral, anchor, beam, camera, column, dependency
    nullptr, vlNoTool, vlRedoTool, vlUndoTool, vlGeometralTool, vlAnchorTool, vlBeamTool, vlCameraTool,
    vlColumnTool, vlDependencyTool,
    // 10-19: dimension, no-op, elevation, floor, no-op, lamp, opening, optimal, no-op, path
    vlDimensionTool, vlNoTool, vlElevationTool, vlFloorTool, vlNoTool, vlLightTool, vlOpeningTool, vlOptimalTool,
    vlNoTool,
    vlPathTool,
    // 20-29: no-op, raster, sign, slab, space, task, text, no-op, vertex, view
    vlNoTool, vlRasterTool, vlSignTool, vlSlabTool, vlSpaceTool, vlTaskTool, vlTextTool, vlNoTool, vlVertexTool,
    vlViewTool,
    // 30-39: wall, no-op x5, boolean, origin, displace, duplicate
    vlWallTool, vlNoTool, vlNoTool, vlNoTool, vlNoTool, vlNoTool, vlBooleanTool, vlOriginTool, vlDisplaceTool,
    vlDuplicateTool,
    // 40-49: width, smooth, colour, flood, stipple, delete, delete vertex, rotate, expand, symmetry
    vlWidthTool, vlSmoothTool, vlColourTool, vlFloodTool, vlStippleTool, vlDeleteTool, vlDeleteVertexTool,
    vlRotateTool, vlExpandTool, vlSymmetryTool,
    // 50-59: select, pan, zoom in, zoom out, extents, information, no-op, query select
    vlSelectTool, vlPanTool, vlZoomTool, vlZoomTool, vlExtentsTool, vlInformationTool, vlNoTool,
    vlQuerySelectTool, vlQuerySelectTool, vlQuerySelectTool,
    // 60-69: query select, property setters
    vlQuerySelectTool, vlSetAnchorAbscissa, vlSetAnchorOrdinate, vlSetBeamHeight, vlSetCameraViewerHeight,
    vlSetCameraTargetHeight,
    vlSetColumnLength, vlSetColumnHeight, vlSetColumnAngle, vlSetDimensionDistance,
    // 70-79: move to floor, setters, no-op 73 and 74, setters
    L, vlSetFloorMajorScale, vlSetFloorMinorScale, vlNoTool, vlNoTool, vlSetLightHeight, vlSetOpeningApron,
    vlSetOpeningHeight, vlSetOpeningAngle,
    vlSetOpeningStyle,
    // 80-97: property setters
    vlSetOpeningHinge, vlSetSignHeight, vlSetSignStyle, vlSetSlabHeight, vlSetSlabInfluence,
    vlSetSlabInclination, vlSetSpaceArea, vlSetSpaceHeight, vlSetSpaceName, vlSetTaskStyle, vlSetTaskPriority,
    vlSetTaskCompletion, vlSetTaskWeight, vlSetTextHeight, vlSetTextAngle, vlSetTextString, vlSetWallHeight,
    vlSetWallInclination,
    // 98-107: group and attribute-table actions
    vlInsertGroup, vlImportGroup, vlRenameGroup, vlChangeGroup, vlRemoveGroup, vlSetGroupVisibility,
    vlInsertField, vlRenameField, vlRemoveField, vlUpdateAttribute,
    // 108-117: planning-table actions
    vlChangeTask, vlChangeTaskParent, vlInsertResource, vlRenameResource, vlUpdateResource,
    vlRemoveResource, vlInsertAssignment, vlUpdateAssignment, vlSetAssignmentRate, vlRemoveAssignment,
    // 118-129: construction-catalogue actions
    vlInsertComposite, vlRenameComposite, vlRemoveComposite, vlChangeComposite, vlInsertLayer,
    vlSetLayerType, vlSetLayerThickness, vlRemoveLayer, vlInsertMaterial, vlRenameMaterial,
    vlUpdateMaterial, vlRemoveMaterial,
    // 130-142: knowledge-base actions
    vlInsertConcept, vlRenameConcept, vlUpdateConcept, vlRemoveConcept, vlInsertFact, vlSetFactConcept,
    vlSetFactOperator, vlSetFactValue, vlSetFactCertainty, vlRemoveFact, vlInsertRule, vlRenameRule,
    vlRemoveRule,
};
#undef L

// The model point under the window point for the current view kind, picked
// and snapped where the view has a picker. Other view kinds (the 3-D view)
// leave the pointer as it was.
static void locatePointer(Document *d, int x, int y) {
  const bool panOrZoom = d->currentAction >= 51 && d->currentAction <= 53;
  switch (d->viewKind) {
    case 1:  // plan
      vlUnprojectPoint(&d->pointer, x, y, 0);
      d->pointer.z = 0;
      if (!panOrZoom) vlPickPlan(&d->pointer);
      break;
    case 2:  // elevation
      vlUnprojectPoint(&d->pointer, x, y, 0);
      if (!panOrZoom) vlPickElevation(&d->pointer);
      break;
    case 0x10:  // schedule
      vlUnprojectPoint(&d->pointer, x, y, 0);
      d->pointer.z = 0;
      if (!panOrZoom) vlPickSchedule(&d->pointer);
      break;
    case 0x800000:  // criteria chart
      vlUnprojectPoint(&d->pointer, x, y, 0);
      d->pointer.z = 0;
      if (!panOrZoom) vlPickCriteria(&d->pointer);
      break;
    case 0x200: {  // presentation page: window point through the inverse page matrix
      Vector p;
      p.x = x;
      p.y = y;
      d->pointer = p;
      kwTransformVector(&d->pointer, &d->viewTransforms[vlPresentationTransform][1]);
      vlPickPresentation(&d->pointer);
      break;
    }
    default:
      break;
  }
}

int vlPointerEvent(int x, int y, int phase) {
  Document *d = vlVelor;
  if (!d || phase < vlPhasePress || phase > vlPhaseHover) return 0;
  const int32_t action = d->currentAction;
  if (action <= 0 || action >= vlActionCount || !vlPerformAction[action]) return 0;
  if (action > 55) {
    Vector raw;
    raw.x = x;
    raw.y = y;
    d->pointer = raw;
  } else {
    locatePointer(d, x, y);
    switch (phase) {
      case vlPhasePress:
        d->startPoint = d->pointer;
        // A new gesture starts without motion: a click that never drags
        // must not carry the previous gesture's vector.
        d->drag = Vector();
        break;
      case vlPhaseDrag:
        kwSubtractVectors(&d->drag, &d->pointer, &d->startPoint);
        break;
      case vlPhaseHover:
        kvShowPointerInfo(&d->pointer);
        break;
      default:
        break;
    }
  }
  d->phase = phase;
  int result = vlPerformAction[action]();
  // The handler may have freed or replaced the document (New, Open).
  if (phase == vlPhaseRelease && vlVelor) vlVelor->phase = vlPhaseHover;
  return result;
}
