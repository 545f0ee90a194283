// Settings: the exported vlDefault globals with their built-in initial values,
// the read-only thermal, climate, steel and paper tables, and range-checked
// accessors for the tables that stored indexes (from files, scripts, pages)
// select into. There is no configuration file; the document reset gives some
// of these their reset values. vlDefaultSolar and vlDefaultAltitude live with
// the solar computation (engineering/solar.h); the palettes with the palette.
#pragma once

#include <cstdint>

#include "engineering/solar.h"

struct Camera;

// ---- Interface and application -------------------------------------------------

// Interface language: 1 Arabic, 2 English, 3 French, 4 Spanish.
extern int vlDefaultLanguage;
extern int32_t vlDefaultInterfaceMode;  // ViewMask bits of the panes and pages shown
extern int32_t vlDefaultRefresh;        // 0 stops the central view refresh
extern int32_t vlDefaultPrecision;      // decimals of coordinate read-outs
extern int32_t vlDefaultBrowser;        // 1: the information tool queries the server

inline constexpr int vlSettingTextSize = 256;
extern char vlDefaultViewer[vlSettingTextSize];      // external document viewer
extern char vlDefaultServerIP[vlSettingTextSize];    // server host (local host name at start)
extern char vlDefaultServerPage[vlSettingTextSize];  // path of the server page
extern char vlDefaultServerFields[vlSettingTextSize]; // labels of the server form, "-"-separated; not saved
extern char vlDefaultSelectQuery[vlSettingTextSize]; // text argument of the pending action
extern double vlDefaultSelectValue;                  // numeric argument of the pending action
inline constexpr int vlDefaultFileNameSize = 1024;
extern char vlDefaultFileName[vlDefaultFileNameSize];  // path for the table import
// UTF-8 HTML of the last report or server reply; null until the document's
// creation allocates its vlReportSize (64 KB) buffer.
extern char *vlDefaultReport;
extern int32_t vlDefaultTimer;        // 1 while the animation timer runs
extern double vlDefaultTimerCount;    // current time step of the animation

// Fills vlDefaultServerIP with the local machine's host name ("localhost"
// when it cannot be read). Run once at start-up by the settings' own
// initialisation; callable again.
void vlInitServerHost();

// ---- Views and drawing ------------------------------------------------------------

extern double vlDefaultVisibility;     // far clipping distance of the orthographic views
// Walk-through and ray-tracer camera (model/camera.h); all zero at start.
extern Camera vlDefaultCamera;
extern int32_t vlDefaultWalk;          // 1: walk-through mode
extern int32_t vlDefaultRadiation;     // 1 colours solids by received radiation
inline constexpr int vlRadiationClassCount = 12;
extern int32_t vlDefaultRadiationPalette[vlRadiationClassCount];  // palette index per class
extern int32_t vlDefaultSequence;      // 1 shows the construction sequence
extern int32_t vlDefaultGeoreference;  // 1 draws rasters at their georeferenced place
extern int32_t vlDefaultDistribution;  // 1 shows the attribute-distribution overlay
// Heap strings of the distribution overlay (null at start; the reset makes
// them new empty strings and frees the old ones).
extern char *vlDefaultDistributionTitle;
extern char *vlDefaultDistributionSource;
extern char *vlDefaultDistributionIntervals;
extern char *vlDefaultDistributionIntervalTags;
extern uint8_t vlDefaultAmbientOcclusionIntensity;
extern double vlDefaultAmbientOcclusionInfluence;

// ---- Tools ------------------------------------------------------------------------------

extern int32_t vlDefaultLineWidth;           // applied by the width tool
extern int32_t vlDefaultLineBrush;           // palette index applied by the colour tool
extern int32_t vlDefaultLineSmooth;          // applied by the smooth tool
extern int32_t vlDefaultLineStipple;         // stipple pattern 0..5
inline constexpr int vlStippleCount = 6;
extern int32_t vlDefaultBoolean;             // which boolean the boolean tool applies
extern double vlDefaultOriginRubberLength;
extern double vlDefaultOriginRubberAngle;    // model orientation, radians
extern int32_t vlDefaultOriginSubdivision;   // segments of the origin rubber line

// ---- Site and climate ----------------------------------------------------------------

extern int32_t vlDefaultWindSpeed;            // wind-speed class 0..10, index into dRse
extern double vlDefaultExternalTemperature;   // external design temperature (C)
extern double vlDefaultInternalTemperature;   // internal design temperature (C)
inline constexpr int vlMeteoRows = 10;        // (minimum, maximum) pairs of temperature,
inline constexpr int vlMeteoMonths = 12;      // humidity, precipitation, wind, sunshine
extern double vlDefaultMeteo[vlMeteoRows][vlMeteoMonths];
extern const double vlDefaultMeteoValue[vlMeteoRows][vlMeteoMonths];  // copied by a reset

inline constexpr int vlHeatFlowCount = 3;       // heat-flow directions
inline constexpr int vlWindClassCount = 11;     // wind-speed classes 0..10
inline constexpr int vlAirThicknessCount = 9;   // rows of the air-layer table
extern const double dRsi[vlHeatFlowCount];       // internal surface resistance by direction
extern const double dRse[vlWindClassCount];      // external surface resistance by wind class
extern const double dAirThickness[vlAirThicknessCount];  // air-layer thickness of each row, mm
extern const double dAirResistance[vlAirThicknessCount][vlHeatFlowCount];

// ---- Structural design --------------------------------------------------------------

extern double vlDefaultGravity;
extern int32_t vlDefaultLimitStateDesign;  // 1 ultimate, 0 serviceability
extern double vlDefaultFcj;                // concrete strength (MPa)
extern double vlDefaultFe;                 // steel yield strength (MPa)
extern double vlDefaultTheta;              // load-duration coefficient
extern double vlDefaultGammaB;             // concrete safety factor
extern double vlDefaultGammaS;             // steel safety factor
extern double vlDefaultCoating;            // reinforcement cover (m)
extern double vlDefaultSteel;              // minimum bar diameter (m)
extern double vlDefaultGravel;             // largest aggregate size (m)
inline constexpr int vlSteelStyleCount = 14;
extern const double vlDefaultSteelStyles[vlSteelStyleCount][2];  // (diameter m, kg/m)

// ---- Layout optimiser and variables ------------------------------------------------

extern int32_t vlDefaultOptimalMode;   // 1 space layout, 0 script fitness
extern double vlDefaultLayoutRatio;
extern int32_t vlDefaultGenerationSize;
extern int32_t vlDefaultChromosomeLength;
extern int32_t vlDefaultAlleleCount;
extern int32_t vlDefaultIterationCount;
extern int32_t vlDefaultCrossoverProbability;
extern int32_t vlDefaultMutationProbability;
extern double vlDefaultSpaceUnitLength;
extern double vlDefaultSpaceLabelLength;
extern double vlDefaultSpaceLabelWidth;
extern int32_t vlDefaultVariableCount;   // number of script variables
extern double *vlDefaultVariable;        // heap array of vlDefaultVariableCount values

// ---- Presentation page ---------------------------------------------------------------

extern int32_t vlDefaultPresentationFormat;       // paper format 0..4 = A0..A4
extern int32_t vlDefaultPresentationOrientation;  // 0 landscape, 1 portrait
extern int32_t vlDefaultPresentationTopMargin;
extern int32_t vlDefaultPresentationLeftMargin;
extern int32_t vlDefaultPresentationBottomMargin;
extern int32_t vlDefaultPresentationRightMargin;
inline constexpr int vlPaperFormatCount = 5;
extern const double vlDefaultPresentationSize[vlPaperFormatCount][2];  // (long, short) cm, ISO 216

// ---- Document reset ----------------------------------------------------------------------

// Gives every setting that a document reset sets its reset value: the
// browser flag, line width, brush, smoothing and stipple, the origin rubber
// line, the distribution strings (new empty strings, the old ones freed),
// vlDefaultSolar (today's local date, 10:00:00, time zone, longitude and
// latitude 0), the wind class, both design temperatures, vlDefaultMeteo (a
// copy of vlDefaultMeteoValue), the optimiser settings and vlDefaultVariable
// (a new array of vlDefaultVariableCount values 1.0, the old one freed; a
// negative count gives an empty array). Every other setting keeps its value.
// The solar table is the caller's to recompute. Returns 1, or 0 when an
// allocation fails: the heap settings then keep their previous buffers and
// nothing else is changed.
int vlResetSettings();

// ---- Range-checked reads -----------------------------------------------------------------
// A stored index can hold anything a file or a script gave it; these clamp it
// into the table so that no read leaves the table.

// `value` clamped into 0..count-1 (count must be at least 1).
int32_t vlClampIndex(int32_t value, int32_t count);
// dRse for a wind-speed class, clamped into 0..10.
double vlExternalSurfaceResistance(int32_t windClass);
// dRsi for a heat-flow direction, clamped into 0..2.
double vlInternalSurfaceResistance(int32_t direction);
// Thermal resistance (m2K/W) of an unventilated air layer `thickness` metres
// thick for a heat-flow direction (clamped into 0..2): linear between the rows
// of dAirResistance, the last row's value past the thickest row; 0 for a
// thickness that is not above 0 (not-a-number included).
double vlAirLayerResistance(double thickness, int32_t direction);
// Paper size (cm) of a format, clamped into A0..A4: OUT width (long side),
// OUT height (short side).
void vlPaperSize(int32_t format, double *width, double *height);
// Palette index of a radiation class, clamped into 0..11.
int32_t vlRadiationClassColour(int32_t radiationClass);
// Bar diameter (m) and linear mass (kg/m) of a steel style, clamped into
// 0..13: OUT diameter, OUT mass.
void vlSteelStyle(int32_t style, double *diameter, double *mass);
