// The settings topics of the property grid: the site (33), the structure
// (34), the origin (37), the climate (32), the optimiser (17), the
// presentation (20), the render (31) and the simulation (35). Each edits
// program or document settings, not an element, and runs its refresh after
// every edit, accepted or refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "panels/topics/topic.h"

struct ObjectHeader;
struct kvTopic;
struct kvChoiceLists;

// Frames of the walk-through animation are capped here: more would make an
// effectively endless animation.
constexpr int kvMaxFrameCount = 10000;
// Segments of the origin rubber line are capped for the same reason.
constexpr int kvMaxOriginSegments = 10000;

// Individuals per generation and generations of the layout optimiser are
// capped: the run blocks the interface until it ends.
constexpr int kvMaxOptimiserSize = 500;

// The simulation time is capped likewise.
constexpr int kvMaxSimulationTime = 100000;
extern int32_t vlDefaultSimulationTime;

// The unit counts of the origin topic: kept while the program runs, never saved.
extern int iPrimaryUnit;
extern int iSecondaryUnit;

// Atmospheric pressure at an altitude in metres, in millimetres of mercury.
double kvSitePressureMmHg(double altitude);

// Brings an angle in degrees into [-360, 360] as repeatedly adding or taking
// 360 would: 725 gives 5, -400 gives -40, 360 and -360 stay. A value that is
// not finite is returned unchanged (callers refuse it before).
double kvNormaliseOriginAngle(double degrees);

// Reads a decimal integer as the standard string-to-long conversion does
// (sign, digits, stops at the first other character; no digits reads 0).
// False when the number does not fit an int.
bool kvParseInteger(const std::wstring &typed, long long *value);

// A number row of a settings topic read as a decimal integer (2.5 reads 2),
// accepted within [minimum, maximum]; refused with text 1105 and the range.
// `refresh` runs after every edit, accepted or not.
kvTopicRow kvIntegerRow(const std::wstring &label, long long shown, int minimum, int maximum,
                        std::function<void(int)> store, void (*refresh)());

ObjectHeader *kvBuildSiteTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildStructureTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildOriginTopic(kvTopic &topic, const kvChoiceLists &lists);
// The climate table (32) and the layout optimiser's sizes (17).
ObjectHeader *kvBuildClimateTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildOptimalTopic(kvTopic &topic, const kvChoiceLists &lists);
// The presentation page (20), the ray tracer's ambient occlusion (31) and the
// simulation time (35).
ObjectHeader *kvBuildPresentationTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildRenderTopic(kvTopic &topic, const kvChoiceLists &lists);
ObjectHeader *kvBuildSimulationTopic(kvTopic &topic, const kvChoiceLists &lists);
