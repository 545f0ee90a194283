// Creation, reset and freeing of the document root, and the current group and
// elevation setters. See model/document_lifecycle.h.
#include "model/document_lifecycle.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "geometry/face.h"
#include "geometry/list.h"
#include "geometry/matrix.h"
#include "geometry/solid.h"
#include "model/anchor.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/column.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/dependency.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/generation.h"
#include "model/group.h"
#include "model/layer.h"
#include "model/legend.h"
#include "model/light.h"
#include "model/material.h"
#include "model/object.h"
#include "model/opening.h"
#include "model/path.h"
#include "model/raster.h"
#include "model/resource.h"
#include "model/rule.h"
#include "model/settings.h"
#include "model/sign.h"
#include "model/slab.h"
#include "model/solid_generation.h"
#include "model/space.h"
#include "model/sun_exposure.h"
#include "model/task.h"
#include "model/text.h"
#include "model/thermal_zone.h"
#include "model/transaction.h"
#include "model/user.h"
#include "model/view.h"
#include "model/wall.h"

// ---- The lists ---------------------------------------------------------------------------
// One table serves creation, reset and freeing, in the order of the reset;
// the object table comes last so that every element gives its id back to a
// table that still exists.

struct DocumentList {
  List *Document::*list;
  ListFree free;
};

static const DocumentList documentLists[] = {
    {&Document::users, vlFreeUser},
    {&Document::transactions, vlFreeTransaction},
    {&Document::cameras, vlFreeCamera},
    {&Document::lights, vlFreeLight},
    {&Document::floors, vlFreeFloor},
    {&Document::elevations, vlFreeElevation},
    {&Document::solids, kwFreeSolid},
    {&Document::lines, kwFreeLine},
    {&Document::generations, vlFreeGeneration},
    {&Document::recordLines, mmRelease},
    {&Document::groups, vlFreeGroup},
    {&Document::materials, vlFreeMaterial},
    {&Document::composites, vlFreeComposite},
    {&Document::thermalZones, vlFreeThermalZone},
    {&Document::concepts, vlFreeConcept},
    {&Document::workingMemory, nullptr},  // the facts belong to their rules
    {&Document::rules, vlFreeRule},
    {&Document::tasks, vlFreeTask},
    {&Document::dependencies, vlFreeDependency},
    {&Document::spaces, vlFreeSpace},
    {&Document::resources, vlFreeResource},
    {&Document::views, vlFreeView},
    {&Document::objects, nullptr},  // owns nothing
};

// ---- The prototypes ------------------------------------------------------------------------

// The prototypes with an object header, in the order in which they receive
// the attribute strings of the current group.
static ObjectHeader *headerPrototype(const DocumentPrototypes &p, int i) {
  ObjectHeader *const all[] = {p.anchor, p.beam,    p.camera, p.column, p.dimension,
                               p.elevation, p.floor, p.legend, p.light, p.dependency,
                               p.opening, p.path,  p.raster, p.sign,   p.slab,
                               p.space,  p.text,    p.view,   p.wall,   p.task};
  return all[i];
}
static constexpr int headerPrototypeCount = 20;

static bool newPrototypes(DocumentPrototypes &p) {
  p.anchor = vlNewAnchor();
  p.beam = vlNewBeam();
  p.camera = vlNewCamera();
  p.column = vlNewColumn();
  p.composite = vlNewComposite();
  p.dependency = vlNewDependency();
  p.dimension = vlNewDimension();
  p.elevation = vlNewElevation();
  p.floor = vlNewFloor();
  p.group = vlNewGroup();
  p.legend = vlNewLegend();
  p.light = vlNewLight();
  p.opening = vlNewOpening();
  p.path = vlNewPath();
  p.raster = vlNewRaster();
  p.resource = vlNewResource();
  p.sign = vlNewSign();
  p.slab = vlNewSlab();
  p.space = vlNewSpace();
  p.task = vlNewTask();
  p.text = vlNewText();
  p.view = vlNewView();
  p.wall = vlNewWall();
  return p.anchor && p.beam && p.camera && p.column && p.composite && p.dependency &&
         p.dimension && p.elevation && p.floor && p.group && p.legend && p.light && p.opening &&
         p.path && p.raster && p.resource && p.sign && p.slab && p.space && p.task && p.text &&
         p.view && p.wall;
}

static void freePrototypes(DocumentPrototypes &p) {
  vlFreeAnchor(p.anchor);
  vlFreeBeam(p.beam);
  vlFreeCamera(p.camera);
  vlFreeColumn(p.column);
  vlFreeComposite(p.composite);
  vlFreeDependency(p.dependency);
  vlFreeDimension(p.dimension);
  vlFreeElevation(p.elevation);
  vlFreeFloor(p.floor);
  vlFreeGroup(p.group);
  vlFreeLegend(p.legend);
  vlFreeLight(p.light);
  vlFreeOpening(p.opening);
  vlFreePath(p.path);
  vlFreeRaster(p.raster);
  vlFreeResource(p.resource);
  vlFreeSign(p.sign);
  vlFreeSlab(p.slab);
  vlFreeSpace(p.space);
  vlFreeTask(p.task);
  vlFreeText(p.text);
  vlFreeView(p.view);
  vlFreeWall(p.wall);
  p = DocumentPrototypes();
}

// Every prototype back to its type's defaults; returns 0 when the raster's
// buffers could not be made.
static int initPrototypes(DocumentPrototypes &p) {
  vlInitAnchor(p.anchor);
  vlInitBeam(p.beam);
  vlInitCamera(p.camera);
  vlInitColumn(p.column);
  vlInitComposite(p.composite);
  vlInitDependency(p.dependency);
  vlInitDimension(p.dimension);
  vlInitElevation(p.elevation);
  vlInitFloor(p.floor);
  vlInitGroup(p.group);
  vlInitLegend(p.legend);
  vlInitLight(p.light);
  vlInitOpening(p.opening);
  vlInitPath(p.path);
  int result = vlInitRaster(p.raster);
  vlInitResource(p.resource);
  vlInitSign(p.sign);
  vlInitSlab(p.slab);
  vlInitSpace(p.space);
  vlInitTask(p.task);
  vlInitText(p.text);
  vlInitView(p.view);
  vlInitWall(p.wall);
  return result;
}

// ---- Creation and freeing ----------------------------------------------------------------

// Facts of the working memory that belong to no rule (asserted on the
// knowledge page or read from a file) are held by that list alone, which has
// no free function because the facts of rules are freed by their rules. They
// are released here, and taken off their concept's list, before the lists are
// emptied; facts of rules only leave the list.
static void releaseWorkingMemory(Document *d) {
  List *memory = d->workingMemory;
  while (memory && memory->first) {
    Fact *f = static_cast<Fact *>(memory->first->item);
    mmRemoveNode(memory, memory->first);
    if (!f || f->premiseOf || f->conclusionOf) continue;
    if (f->concept_ && f->concept_->facts) mmRemoveItem(f->concept_->facts, f);
    vlFreeFact(f);
  }
}

// Frees the root's lists with their items, its prototypes and its script
// buffer; the record itself stays.
static void freeContent(Document *d) {
  releaseWorkingMemory(d);
  freePrototypes(d->prototypes);
  for (const DocumentList &entry : documentLists) {
    // The object table is freed after every element has given its id back.
    if (entry.list != &Document::objects) mmFreeList(d->*entry.list);
    if (entry.list != &Document::objects) d->*entry.list = nullptr;
  }
  mmRelease(d->scriptText);
  d->scriptText = nullptr;
  vlFreeUserIndex(d->userIndex);
  d->userIndex = nullptr;
  mmFreeList(d->objects);
  d->objects = nullptr;
}

static void freeRoot(Document *d) {
  freeContent(d);
  mmDelete(d);
}

static void makeReport() {
  if (vlDefaultReport) return;
  vlDefaultReport = static_cast<char *>(mmAllocate(vlReportSize));
  if (vlDefaultReport) vlDefaultReport[0] = '\0';
}

// Gives the root new empty lists, new prototypes and a new script buffer;
// false when one could not be made (what was made is then freed again).
// The caller has put the old ones elsewhere.
static bool newContent(Document *d) {
  bool made = true;
  for (const DocumentList &entry : documentLists) {
    d->*entry.list = mmNewList(mmCompareAddresses, entry.free);
    made = made && d->*entry.list;
  }
  // The lists of elements that are searched for the one leaving them; the
  // others (the solids shown, the history, the object table) are only walked.
  for (List *Document::*searched : {&Document::floors, &Document::tasks, &Document::dependencies, &Document::spaces,
                                    &Document::views, &Document::cameras, &Document::lights, &Document::elevations})
    if (d->*searched) mmKeepIndex(d->*searched);
  d->prototypes = DocumentPrototypes();
  made = made && newPrototypes(d->prototypes);
  d->scriptText = static_cast<char *>(mmAllocate(vlScriptTextSize));
  made = made && d->scriptText;
  d->userIndex = vlNewUserIndex();
  made = made && d->userIndex;
  if (!made) freeContent(d);
  return made;
}

int vlCreateDocument(int32_t value) {
  Document *d = mmNew<Document>();
  bool made = d != nullptr;
  if (d) {
    d->value = value;
    // The object table first, so that the prototypes' frees find it.
    vlVelor = d;
    made = newContent(d);
    vlSetTransactionCursor(nullptr);
    if (!made) {
      mmDelete(d);
      vlVelor = nullptr;
    } else {
      vlInitDocument();
    }
  }
  makeReport();
  return made ? 1 : 0;
}

void vlDestroyDocument() {
  vlForgetCachedSolids();
  vlForgetUncutSolids();
  if (Document *d = vlVelor) {
    freeRoot(d);
    vlVelor = nullptr;
  }
  mmRelease(vlDefaultReport);
  vlDefaultReport = nullptr;
}

// ---- Current group and elevation ---------------------------------------------------------

void vlSetCurrentGroup(Group *group) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentGroup = group;
  for (int i = 0; i < headerPrototypeCount; i++) {
    ObjectHeader *prototype = headerPrototype(d->prototypes, i);
    if (!prototype) continue;
    prototype->group = group;
    mmClearList(prototype->attributes);
  }
  if (!group || !group->fieldNames) return;
  for (ListNode *n = group->fieldNames->first; n; n = n->next)
    for (int i = 0; i < headerPrototypeCount; i++)
      if (ObjectHeader *prototype = headerPrototype(d->prototypes, i))
        vlAppendAttribute(prototype, "");
}

void vlSetCurrentElevation(Elevation *elevation) {
  Document *d = vlVelor;
  if (!d) return;
  d->currentElevation = elevation;
  if (!elevation) return;
  Line section;
  kwLineThroughPoints(&section, &elevation->start, &elevation->end);
  Vector direction;
  if (!vlElevationDirection(&direction, elevation)) return;  // no line, no view to turn
  const double away = kwAngleBetween(&direction, &elevation->start);
  const double azimuth = kwDirectionAngle(&direction, 1);
  Vector origin, foot;
  kwProjectOnLine(&section, &origin, &foot, nullptr);
  foot.w = 0;
  const double r = std::hypot(std::hypot(foot.x, foot.y), foot.z);
  const double offset = away > M_PI / 2 ? -r : r;

  Matrix *pair = d->viewTransforms[vlElevationTransform];
  Vector s, angles, t;
  kwDecomposeTransform(&s, &angles, &t, &pair[0]);
  Matrix m, step, product;
  kwIdentityMatrix(&m);
  auto onLeft = [&](const Matrix &left) {
    kwMultiplyMatrices(&product, &left, &m);
    m = product;
  };
  kwScaleMatrix(&step, s.x, s.y, s.z);
  onLeft(step);
  kwTranslationMatrix(&step, t.x, t.y, offset);
  onLeft(step);
  kwRotationMatrix(&step, angles.x, 0, 0);
  onLeft(step);
  kwRotationMatrix(&step, 0, angles.y, 0);
  onLeft(step);
  kwRotationMatrix(&step, 0, 0, -(azimuth - M_PI / 2));
  onLeft(step);
  pair[0] = m;
  Matrix inverse;
  if (kwInvertMatrix(&inverse, &m)) pair[1] = inverse;
}

// ---- Reset --------------------------------------------------------------------------------

// Step 2: the presentation, schedule, criteria, elevation and plan matrices.
static void resetViewTransforms(Document *d) {
  Matrix m, step, product;
  auto onLeft = [&](const Matrix &left) {
    kwMultiplyMatrices(&product, &left, &m);
    m = product;
  };
  auto planLike = [&](double depth) {
    kwIdentityMatrix(&m);
    kwScaleMatrix(&step, 0.1, 0.1, 0.1);
    onLeft(step);
    kwTranslationMatrix(&step, -8, -3, depth);
    onLeft(step);
  };

  Matrix *page = d->viewTransforms[vlPresentationTransform];
  kwScaleMatrix(&page[0], 1, -1, 1);
  kwIdentityMatrix(&page[1]);
  const int32_t viewKind = d->viewKind;
  d->viewKind = 0x200;
  vlScaleViewTransform(Vector{4, 4, 1, 1});
  vlTranslateViewTransform(Vector{48, -232, 0, 1});
  d->viewKind = viewKind;

  planLike(0);
  d->viewTransforms[vlScheduleTransform][0] = m;
  d->viewTransforms[vlCriteriaTransform][0] = m;
  d->viewTransforms[vlPlanTransform][0] = m;
  planLike(-1);
  kwRotationMatrix(&step, -M_PI / 2, 0, 0);
  onLeft(step);
  d->viewTransforms[vlElevationTransform][0] = m;
  // Their inverses too, so that no pair is ever left half made (a new root
  // would otherwise hold zero matrices there until a view sets them).
  for (int pair : {vlPlanTransform, vlElevationTransform, vlScheduleTransform, vlCriteriaTransform})
    kwInvertMatrix(&d->viewTransforms[pair][1], &d->viewTransforms[pair][0]);
}

// Appends the item to the list; false when the node cannot be made (the
// caller frees the item then).
template <class T>
static bool append(List *list, T *item) {
  return item && mmAppendItem(list, item);
}

static void copyName(char *field, size_t size, const char *name) {
  strncpy(field, name, size - 1);
  field[size - 1] = '\0';
}

// Step 6: the default catalogue.
static bool makeCatalogue(Document *d) {
  Group *group = vlNewGroup();
  if (!append(d->groups, group)) return vlFreeGroup(group), false;
  copyName(group->name, sizeof group->name, "-");
  vlSetCurrentGroup(group);

  Composite *composite = vlNewComposite();
  if (!append(d->composites, composite)) return vlFreeComposite(composite), false;
  copyName(composite->name, sizeof composite->name, "-");
  vlSetCurrentComposite(composite, 7);

  Layer *layer = vlNewLayer();
  if (!append(composite->layers, layer)) return vlFreeLayer(layer), false;
  layer->composite = composite;
  Material *material = vlNewMaterial();
  if (!append(d->materials, material)) return vlFreeMaterial(material), false;
  copyName(material->name, sizeof material->name, "| |");
  layer->material = material;
  if (!mmAppendItem(material->users, layer)) return false;

  Concept *concept_ = vlNewConcept();
  if (!append(d->concepts, concept_)) return vlFreeConcept(concept_), false;
  copyName(concept_->name, sizeof concept_->name, "-");

  Rule *rule = vlNewRule();
  if (!append(d->rules, rule)) return vlFreeRule(rule), false;
  copyName(rule->name, sizeof rule->name, "-");
  d->currentRule = rule;

  ThermalZone *zone = vlNewThermalZone();
  if (!append(d->thermalZones, zone)) return vlFreeThermalZone(zone), false;
  copyName(zone->name, sizeof zone->name, "-");
  d->currentThermalZone = zone;
  return true;
}

// A default element: appended to its group's records and to its document
// list; freed and refused when either node cannot be made.
template <class T>
static T *placeDefault(T *element, List *documentList, void (*release)(void *)) {
  if (!element) return nullptr;
  Group *group = element->group;
  if (!mmAppendItem(documentList, element)) {
    release(element);
    return nullptr;
  }
  if (group && !mmAppendItem(group->records, element)) {
    mmRemoveItem(documentList, element);
    release(element);
    return nullptr;
  }
  return element;
}

// Step 8: one floor, elevation, camera, light, task, space and resource.
static bool makeDefaultElements(Document *d) {
  const DocumentPrototypes &p = d->prototypes;
  Floor *floor = placeDefault(vlCopyFloor(p.floor), d->floors, vlFreeFloor);
  if (!floor) return false;
  vlSetCurrentFloor(floor);

  Elevation *elevation = vlCopyElevation(p.elevation);
  if (elevation) {
    elevation->start = Vector{0, -1, 0, 1};
    elevation->end = Vector{10, -1, 0, 1};
  }
  if (!(elevation = placeDefault(elevation, d->elevations, vlFreeElevation))) return false;
  vlSetCurrentElevation(elevation);

  Camera *camera = vlCopyCamera(p.camera);
  if (camera) {
    Vector viewer{16, -2, 2, 1}, target{9, 4.5, 1.5, 1};
    vlPlaceCamera(camera, &viewer, &target);
  }
  if (!(camera = placeDefault(camera, d->cameras, vlFreeCamera))) return false;
  d->currentCamera = camera;

  Light *light = vlCopyLight(p.light);
  if (light) light->position = Vector{10, -5, 3, 1};
  if (!placeDefault(light, d->lights, vlFreeLight)) return false;

  Task *task = vlCopyTask(p.task);
  if (task) {
    task->start = Vector{0, 0, 0, 1};
    task->end = Vector{10, 0, 0, 1};
  }
  if (!(task = placeDefault(task, d->tasks, vlFreeTask))) return false;
  vlSetCurrentTask(task);

  Space *space = placeDefault(vlCopySpace(p.space), d->spaces, vlFreeSpace);
  if (!space) return false;
  vlSetCurrentSpace(space);

  Resource *resource = vlNewResource();
  if (!append(d->resources, resource)) return vlFreeResource(resource), false;
  copyName(resource->name, sizeof resource->name, "-");
  d->currentResource = resource;
  return true;
}

int vlInitDocument() {
  Document *d = vlVelor;
  if (!d) return 0;
  // Step 1: empty the lists, the object table last.
  releaseWorkingMemory(d);
  for (const DocumentList &entry : documentLists)
    if (entry.list == &Document::users)
      vlClearUsers(d);
    else
      mmClearList(d->*entry.list);
  vlSetTransactionCursor(nullptr);
  d->currentUser = nullptr;
  d->currentCamera = nullptr;
  d->currentElevation = nullptr;
  d->currentFloor = nullptr;
  d->currentTask = nullptr;
  d->currentSpace = nullptr;
  d->currentResource = nullptr;
  d->currentGroup = nullptr;
  d->currentComposite = nullptr;
  d->currentThermalZone = nullptr;
  d->currentRule = nullptr;

  resetViewTransforms(d);

  // Step 3.
  d->pickTolerance = 0.01;
  d->snapStep = Vector{0.5, 0.5, 0.5, 1};
  d->gridStep = Vector{1, 1, 1, 1};
  d->viewCentre = Vector{0, 0, 0, 1};
  // The origin rubber line is set back with the other settings (step 7).

  // Step 4.
  time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  d->date = Vector{static_cast<double>(local.tm_year + 1900), static_cast<double>(local.tm_mon + 1),
                   static_cast<double>(local.tm_mday), 1};
  d->sheetSnapStep = Vector{1, 1, 1, 1};
  d->scheduleScale = Vector{1, 1, 1, 1};
  d->returnAction = 50;
  d->currentAction = 50;
  d->phase = 3;
  d->startPoint = d->pointer = d->drag = d->markerPoint = Vector{0, 0, 0, 1};
  d->markerKind = 4;
  d->picked = nullptr;
  d->hitIndex = -1;
  d->connected = 0;
  d->fileName[0] = L'\0';
  d->scriptText[0] = '\0';
  d->savedTransaction = nullptr;

  // Step 5: prototypes as new, before the catalogue re-bases them.
  int result = initPrototypes(d->prototypes);

  // Steps 6 to 9.
  if (!makeCatalogue(d)) result = 0;
  if (!vlResetSettings()) result = 0;
  vlComputeSolarTable();
  if (!makeDefaultElements(d)) result = 0;
  d->viewKind = 0x10;
  User *user = vlNewUser();
  if (vlAppendUser(d, user))
    d->currentUser = user;
  else
    vlFreeUser(user), result = 0;
  d->bestChromosome = nullptr;
  return result;
}

// ---- A document set aside --------------------------------------------------------------
// The settings a reset or a file read change, with the buffers they own.

namespace {

struct SettingsKept {
  int language;
  int32_t interfaceMode, browser, lineWidth, lineBrush, lineSmooth, lineStipple, originSubdivision;
  double originRubberLength, originRubberAngle, visibility;
  int32_t windSpeed;
  double externalTemperature, internalTemperature, altitude;
  double meteo[vlMeteoRows][vlMeteoMonths];
  int32_t optimalMode, generationSize, chromosomeLength, iterationCount, crossoverProbability,
      mutationProbability;
  int32_t presentation[6];
  SolarRecord solar;
  // Owned while kept; the globals hold copies meanwhile.
  double *variable;
  char *distribution[4];
};

char **distributionText(int i) {
  char **all[4] = {&vlDefaultDistributionTitle, &vlDefaultDistributionSource,
                   &vlDefaultDistributionIntervals, &vlDefaultDistributionIntervalTags};
  return all[i];
}

int32_t *presentationSetting(int i) {
  int32_t *all[6] = {&vlDefaultPresentationFormat,       &vlDefaultPresentationOrientation,
                     &vlDefaultPresentationTopMargin,    &vlDefaultPresentationLeftMargin,
                     &vlDefaultPresentationBottomMargin, &vlDefaultPresentationRightMargin};
  return all[i];
}

// A copy of `size` bytes of `from` (null stays null); false when memory ran out.
template <class T>
bool duplicate(T **out, const T *from, size_t size) {
  *out = nullptr;
  if (!from) return true;
  *out = static_cast<T *>(mmAllocate(size > 0 ? size : 1));
  if (!*out) return false;
  std::memcpy(*out, from, size);
  return true;
}

// Takes the settings and their buffers, leaving copies of the buffers in the
// globals; false (nothing changed) when the copies cannot be made.
bool keepSettings(SettingsKept &k) {
  const size_t variables =
      vlDefaultVariableCount > 0 ? static_cast<size_t>(vlDefaultVariableCount) * sizeof(double) : 0;
  double *variable = nullptr;
  char *texts[4] = {};
  bool made = duplicate(&variable, vlDefaultVariable, variables);
  for (int i = 0; i < 4; i++) {
    const char *text = *distributionText(i);
    made = made && duplicate(&texts[i], text, text ? std::strlen(text) + 1 : 0);
  }
  if (!made) {
    mmRelease(variable);
    for (char *text : texts) mmRelease(text);
    return false;
  }
  k.variable = vlDefaultVariable;
  vlDefaultVariable = variable;
  for (int i = 0; i < 4; i++) {
    k.distribution[i] = *distributionText(i);
    *distributionText(i) = texts[i];
  }
  k.language = vlDefaultLanguage;
  k.interfaceMode = vlDefaultInterfaceMode;
  k.browser = vlDefaultBrowser;
  k.lineWidth = vlDefaultLineWidth;
  k.lineBrush = vlDefaultLineBrush;
  k.lineSmooth = vlDefaultLineSmooth;
  k.lineStipple = vlDefaultLineStipple;
  k.originSubdivision = vlDefaultOriginSubdivision;
  k.originRubberLength = vlDefaultOriginRubberLength;
  k.originRubberAngle = vlDefaultOriginRubberAngle;
  k.visibility = vlDefaultVisibility;
  k.windSpeed = vlDefaultWindSpeed;
  k.externalTemperature = vlDefaultExternalTemperature;
  k.internalTemperature = vlDefaultInternalTemperature;
  k.altitude = vlDefaultAltitude;
  std::memcpy(k.meteo, vlDefaultMeteo, sizeof k.meteo);
  k.optimalMode = vlDefaultOptimalMode;
  k.generationSize = vlDefaultGenerationSize;
  k.chromosomeLength = vlDefaultChromosomeLength;
  k.iterationCount = vlDefaultIterationCount;
  k.crossoverProbability = vlDefaultCrossoverProbability;
  k.mutationProbability = vlDefaultMutationProbability;
  for (int i = 0; i < 6; i++) k.presentation[i] = *presentationSetting(i);
  k.solar = vlDefaultSolar;
  return true;
}

// Puts the kept settings back, freeing the buffers the globals hold now.
void restoreSettings(SettingsKept &k) {
  mmRelease(vlDefaultVariable);
  vlDefaultVariable = k.variable;
  for (int i = 0; i < 4; i++) {
    mmRelease(*distributionText(i));
    *distributionText(i) = k.distribution[i];
  }
  vlDefaultLanguage = k.language;
  vlDefaultInterfaceMode = k.interfaceMode;
  vlDefaultBrowser = k.browser;
  vlDefaultLineWidth = k.lineWidth;
  vlDefaultLineBrush = k.lineBrush;
  vlDefaultLineSmooth = k.lineSmooth;
  vlDefaultLineStipple = k.lineStipple;
  vlDefaultOriginSubdivision = k.originSubdivision;
  vlDefaultOriginRubberLength = k.originRubberLength;
  vlDefaultOriginRubberAngle = k.originRubberAngle;
  vlDefaultVisibility = k.visibility;
  vlDefaultWindSpeed = k.windSpeed;
  vlDefaultExternalTemperature = k.externalTemperature;
  vlDefaultInternalTemperature = k.internalTemperature;
  vlDefaultAltitude = k.altitude;
  std::memcpy(vlDefaultMeteo, k.meteo, sizeof k.meteo);
  vlDefaultOptimalMode = k.optimalMode;
  vlDefaultGenerationSize = k.generationSize;
  vlDefaultChromosomeLength = k.chromosomeLength;
  vlDefaultIterationCount = k.iterationCount;
  vlDefaultCrossoverProbability = k.crossoverProbability;
  vlDefaultMutationProbability = k.mutationProbability;
  for (int i = 0; i < 6; i++) *presentationSetting(i) = k.presentation[i];
  vlDefaultSolar = k.solar;
}

void dropSettings(SettingsKept &k) {
  mmRelease(k.variable);
  for (char *text : k.distribution) mmRelease(text);
}

}  // namespace

struct DocumentAside {
  Document *held;      // the root's fields as they were, with its lists and prototypes
  ListNode *cursor;    // the newest done transaction's node
  SettingsKept settings;
};

DocumentAside *vlSetDocumentAside() {
  Document *d = vlVelor;
  if (!d) return nullptr;
  ListNode *cursor = vlLastDoneNode();
  DocumentAside *aside = mmNew<DocumentAside>();
  Document *held = aside ? mmNew<Document>() : nullptr;
  if (!held) {
    mmDelete(aside);
    return nullptr;
  }
  *held = *d;
  if (!newContent(d)) {
    *d = *held;
    mmDelete(held);
    mmDelete(aside);
    return nullptr;
  }
  if (!keepSettings(aside->settings)) {
    freeContent(d);
    *d = *held;
    mmDelete(held);
    mmDelete(aside);
    return nullptr;
  }
  aside->held = held;
  aside->cursor = cursor;
  vlSetTransactionCursor(nullptr);
  return aside;
}

void vlRestoreDocumentAside(DocumentAside *aside) {
  Document *d = vlVelor;
  if (!aside || !d) return;
  freeContent(d);
  *d = *aside->held;
  mmDelete(aside->held);
  vlSetTransactionCursor(aside->cursor);
  restoreSettings(aside->settings);
  mmDelete(aside);
}

void vlFreeDocumentAside(DocumentAside *aside) {
  if (!aside) return;
  // The held elements give their ids back to their own table.
  Document *d = vlVelor;
  vlVelor = aside->held;
  freeRoot(aside->held);
  vlVelor = d;
  dropSettings(aside->settings);
  mmDelete(aside);
}
