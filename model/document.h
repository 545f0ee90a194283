// The document root: the one Document record that holds every list of the
// building model, the current items, the prototypes that new elements are
// copied from, the view state of the pointer dispatcher and the solar table;
// reached from everywhere through vlVelor. The root owns its lists (through
// their free functions), the prototypes and the script buffer.
#pragma once

#include <cstdint>

#include "engineering/solar.h"
#include "geometry/matrix.h"
#include "geometry/vector.h"

struct List;
struct ObjectHeader;
struct User;
struct UserIndex;
struct Transaction;
struct Camera;
struct Light;
struct Elevation;
struct Floor;
struct Task;
struct Space;
struct Resource;
struct Chromosome;
struct Group;
struct Composite;
struct ThermalZone;
struct Rule;
struct Anchor;
struct Beam;
struct Column;
struct Dependency;
struct Dimension;
struct Legend;
struct Opening;
struct Path;
struct Raster;
struct Sign;
struct Slab;
struct Text;
struct View;
struct Wall;

// One prototype per type; new elements are copies of these. The order is the
// stored order of the prototypes.
struct DocumentPrototypes {
  Anchor *anchor;
  Beam *beam;
  Camera *camera;
  Column *column;
  Composite *composite;
  Dependency *dependency;
  Dimension *dimension;
  Elevation *elevation;
  Floor *floor;
  Group *group;
  Legend *legend;
  Light *light;
  Opening *opening;
  Path *path;
  Raster *raster;
  Resource *resource;
  Sign *sign;
  Slab *slab;
  Space *space;
  Task *task;
  Text *text;
  View *view;
  Wall *wall;
};
inline constexpr int vlPrototypeCount = 23;

// Indexes of Document.viewTransforms; each pair is (model-to-view, inverse).
enum ViewTransform : int32_t {
  vlPlanTransform = 0,
  vlElevationTransform = 1,
  vlScheduleTransform = 2,
  vlCriteriaTransform = 3,
  vlPsychrometricTransform = 4,
  vlPhaseShiftTransform = 5,
  vlSunPathTransform = 6,
  vlOptimisationTransform = 7,
  vlPresentationTransform = 8,
  vlBeamTransform = 9,
  vlBeamTransform2 = 10,
};
inline constexpr int vlViewTransformCount = 11;

// Sizes of the root's text buffers, bytes (wide characters for the file name).
inline constexpr int vlFileNameSize = 256;
inline constexpr int vlScriptTextSize = 1048576;
inline constexpr int vlReportSize = 65536;

// The root record. Lists are made by the document's creation with compare
// function mmCompareAddresses; the free function named owns the items.
struct Document {
  int32_t value;                 // the value passed to vlCreateDocument
  List *users;                   // User (vlFreeUser); the first is the local user
  User *currentUser;             // local user: name, floor, elevation, camera, origin
  UserIndex *userIndex;          // the users by name and position (model/user.h); owned
  List *transactions;            // Transaction (vlFreeTransaction), oldest first
  List *cameras;                 // Camera (vlFreeCamera)
  Camera *currentCamera;         // camera of the 3-D view
  List *lights;                  // Light (vlFreeLight)
  List *elevations;              // Elevation (vlFreeElevation)
  Elevation *currentElevation;   // section of the elevation view
  List *floors;                  // Floor (vlFreeFloor), sorted by level
  Floor *currentFloor;           // floor of the plan view and of new elements
  List *tasks;                   // Task (vlFreeTask), tree order
  Task *currentTask;             // task of new elements
  List *dependencies;            // Dependency (vlFreeDependency)
  List *spaces;                  // Space (vlFreeSpace); indexes the relation lists
  Space *currentSpace;
  List *resources;               // Resource (vlFreeResource)
  Resource *currentResource;
  List *views;                   // View (vlFreeView)
  List *objects;                 // object table, no free function (object.h)
  List *solids;                  // Solid (kwFreeSolid)
  List *lines;                   // generated lines (kwFreeLine)
  List *materials;               // Material (vlFreeMaterial)
  List *generations;             // Generation (vlFreeGeneration)
  Chromosome *bestChromosome;    // best chromosome of the optimiser
  List *groups;                  // Group (vlFreeGroup)
  Group *currentGroup;           // group of new elements
  List *composites;              // Composite (vlFreeComposite)
  Composite *currentComposite;   // construction of new elements
  List *thermalZones;            // ThermalZone (vlFreeThermalZone)
  ThermalZone *currentThermalZone;
  List *recordLines;             // malloc'ed "key\tvalue" byte strings (free)
  List *concepts;                // Concept (vlFreeConcept)
  List *workingMemory;           // facts, no free function
  List *rules;                   // Rule (vlFreeRule)
  Rule *currentRule;             // rule edited by the rule actions
  DocumentPrototypes prototypes;
  int32_t viewKind;              // ViewMask bit of the view receiving the pointer
  int32_t parameterTopic;        // topic of the parameter page (interface)
  Matrix viewTransforms[vlViewTransformCount][2];  // (model-to-view, inverse)
  double pickTolerance;          // pick distance in view units
  Vector snapStep;               // snap steps of the plan pointer
  Vector gridStep;
  Vector viewCentre;             // model point at the centre of the plan view
  Vector date;                   // year, month, day of the project date (w = 1)
  Vector sheetSnapStep;          // rounding of schedule and presentation pointers
  Vector scheduleScale;          // x = days per view unit
  int32_t returnAction;          // tool (19 path, 23 slab) the vertex tool returns to
  int32_t currentAction;         // slot of vlPerformAction run by the dispatcher
  int32_t phase;                 // 0 press, 1 drag, 2 release, 3 hover
  Vector startPoint;             // model point of the last press
  Vector pointer;                // current model point
  Vector drag;                   // pointer minus start point during a drag
  int32_t markerKind;            // snap marker kind 0..4
  Vector markerPoint;            // where the snap marker was last drawn
  ObjectHeader *picked;          // element found by the last pick
  int32_t hitKind;               // what the last plan pick hit
  int32_t hitIndex;              // vertex or edge index of the last pick, -1 none
  int32_t connected;             // 1 while a collaboration client
  wchar_t fileName[vlFileNameSize];  // path of the open native file, empty for none
  Transaction *savedTransaction; // newest done transaction at the last save or read
  char *scriptText;              // vlScriptTextSize bytes, UTF-8, NUL-terminated
  SolarTable solarTable;         // filled by vlComputeSolarTable
};

// The one document root; null before creation and after destruction.
extern Document *vlVelor;

// The transform pair that the view kind edits: plan (1), elevation (2),
// schedule (0x10), criteria chart (0x800000), presentation page (0x200);
// -1 for any other view kind.
int32_t vlViewTransformIndex(int32_t viewKind);

// Scale (translate) the model-to-view matrix of the pair chosen by
// Document.viewKind: new = S x old (T x old), then the pair's inverse is
// recomputed. Any other view kind changes nothing. A singular result (a scale
// factor that is not finite) leaves the pair unchanged.
void vlScaleViewTransform(Vector s);
void vlTranslateViewTransform(Vector t);
