// Settings globals with their built-in initial values, the read-only tables,
// and the range-checked reads of those tables.
#include "model/settings.h"

#include <unistd.h>

#include <cstring>
#include <ctime>

#include "geometry/list.h"
#include "model/camera.h"

// ---- Interface and application -------------------------------------------------

int vlDefaultLanguage = 1;
int32_t vlDefaultInterfaceMode = 0x78001F;
int32_t vlDefaultRefresh = 1;
int32_t vlDefaultPrecision = 2;
int32_t vlDefaultBrowser = 0;
char vlDefaultViewer[vlSettingTextSize] = "evince";
char vlDefaultServerIP[vlSettingTextSize] = "localhost";
char vlDefaultServerPage[vlSettingTextSize] = "/plugin/index.php";
char vlDefaultServerFields[vlSettingTextSize] = "";
char vlDefaultSelectQuery[vlSettingTextSize] = "";
double vlDefaultSelectValue = -1.0;
char vlDefaultFileName[vlDefaultFileNameSize] = "";
// Null until vlReplaceReport first succeeds, so readers must allow for that, as vlExportReport
// does. The block is owned here and released at the next replacement.
char *vlDefaultReport = nullptr;
int32_t vlDefaultTimer = 0;
double vlDefaultTimerCount = 0;

// Falls back to "localhost" when the call fails or yields an empty name.
void vlInitServerHost() {
  char name[vlSettingTextSize];
  // gethostname may leave the name unterminated when it is cut.
  if (gethostname(name, sizeof name - 1) == 0) {
    name[sizeof name - 1] = '\0';
    if (name[0] != '\0') {
      // Both arrays have vlSettingTextSize bytes, so copying the whole of name fits exactly.
      memcpy(vlDefaultServerIP, name, sizeof name);
      return;
    }
  }
  strcpy(vlDefaultServerIP, "localhost");
}

// The server host names the local machine from the first moment on.
[[maybe_unused]] static const int serverHostReady = (vlInitServerHost(), 1);

// ---- Views and drawing ------------------------------------------------------------

double vlDefaultVisibility = 100.0;

// The walk-through camera starts all zero, not with a placed camera's defaults.
static Camera zeroCamera() {
  Camera camera;
  // Overwrites whatever the Camera defaults have set. The cast to void pointer states that
  // clearing the raw bytes is intended.
  memset(static_cast<void *>(&camera), 0, sizeof camera);
  return camera;
}
Camera vlDefaultCamera = zeroCamera();
int32_t vlDefaultWalk = 0;
int32_t vlDefaultRadiation = 0;
// Palette indexes, one per radiation class. Each ends in 4, which makes it the fifth entry of its
// group of ten hues.
int32_t vlDefaultRadiationPalette[vlRadiationClassCount] = {14,  34,  44,  54,  64,  84,
                                                            124, 134, 144, 154, 164, 174};
int32_t vlDefaultSequence = 0;
int32_t vlDefaultGeoreference = 0;
int32_t vlDefaultDistribution = 0;
// These four are null until vlResetSettings first succeeds; from then on each owns an allocated
// string that the next reset releases.
char *vlDefaultDistributionTitle = nullptr;
char *vlDefaultDistributionSource = nullptr;
char *vlDefaultDistributionIntervals = nullptr;
char *vlDefaultDistributionIntervalTags = nullptr;
uint8_t vlDefaultAmbientOcclusionIntensity = 0;
double vlDefaultAmbientOcclusionInfluence = 0;

// ---- Tools ------------------------------------------------------------------------------

int32_t vlDefaultLineWidth = 1;
int32_t vlDefaultLineBrush = 1;
int32_t vlDefaultLineSmooth = 1;
int32_t vlDefaultLineStipple = 0;
int32_t vlDefaultBoolean = 0;
double vlDefaultOriginRubberLength = 0;
double vlDefaultOriginRubberAngle = 0;
int32_t vlDefaultOriginSubdivision = 1;

// ---- Site and climate ----------------------------------------------------------------

int32_t vlDefaultWindSpeed = 0;
// This value and several others here are repeated in vlResetSettings; a changed default has to be
// changed in both places to hold at start and after a reset.
double vlDefaultExternalTemperature = -5.0;
double vlDefaultInternalTemperature = 18.5;
// All zero at start. The climate figures arrive only when vlResetSettings copies
// vlDefaultMeteoValue, and edits go to this table, not to the constant one.
double vlDefaultMeteo[vlMeteoRows][vlMeteoMonths] = {};

const double vlDefaultMeteoValue[vlMeteoRows][vlMeteoMonths] = {
    {2.6, 2.6, 5.2, 7.3, 11.6, 16, 18.6, 19.1, 16, 11.5, 7.3, 4.2},
    {12.3, 13, 17.1, 19.5, 25.5, 31.3, 34.6, 34.4, 28.6, 24.3, 16.8, 12.9},
    {56.8, 52.2, 44, 43.7, 37.9, 28.9, 24.8, 26.3, 36.5, 40.7, 52.2, 58.6},
    {93.8, 94.6, 92, 92.6, 89.3, 80.3, 74.4, 75.9, 88.8, 89.7, 92.8, 94.2},
    {76, 55, 38.5, 55.9, 41.2, 20.7, 5.6, 13, 40.8, 32, 72.7, 83.9},
    {76, 55, 38.5, 55.9, 41.2, 20.7, 5.6, 13, 40.8, 32, 72.7, 83.9},
    {2.6, 2.9, 2.5, 2.9, 2.5, 2.4, 2.4, 2.4, 2.1, 2.2, 2.8, 2.9},
    {2.6, 2.9, 2.5, 2.9, 2.5, 2.4, 2.4, 2.4, 2.1, 2.2, 2.8, 2.9},
    {160, 178, 232, 240, 282, 317, 332, 294, 244, 223, 161, 151},
    {160, 178, 232, 240, 282, 317, 332, 294, 244, 223, 161, 151},
};

const double dRsi[vlHeatFlowCount] = {0.13, 0.10, 0.17};
// Resistance falls as the wind class rises, since moving air thins the insulating film on the
// outer surface.
const double dRse[vlWindClassCount] = {0.08, 0.07, 0.06, 0.05, 0.04, 0.04,
                                       0.03, 0.03, 0.03, 0.02, 0.02};
// EN ISO 6946, thermal resistance of unventilated air layers, by thickness
// (the rows of dAirThickness, in mm) and by heat-flow direction in the order
// of dRsi: horizontal, upward (the lowest resistance), downward (the highest,
// still growing up to 300 mm). Values between rows are interpolated.
const double dAirThickness[vlAirThicknessCount] = {0, 5, 7, 10, 15, 25, 50, 100, 300};
// Row n belongs to entry n of dAirThickness, so a thickness added to one table needs its row at
// the same place in the other.
const double dAirResistance[vlAirThicknessCount][vlHeatFlowCount] = {
    {0, 0, 0},          {0.11, 0.11, 0.11}, {0.13, 0.13, 0.13},
    {0.15, 0.15, 0.15}, {0.17, 0.16, 0.17}, {0.18, 0.16, 0.19},
    {0.18, 0.16, 0.21}, {0.18, 0.16, 0.22}, {0.18, 0.16, 0.23},
};

// ---- Structural design --------------------------------------------------------------

double vlDefaultGravity = 9.80665;
int32_t vlDefaultLimitStateDesign = 1;
double vlDefaultFcj = 22;
double vlDefaultFe = 500;
double vlDefaultTheta = 1;
double vlDefaultGammaB = 1.5;
double vlDefaultGammaS = 1.15;
double vlDefaultCoating = 0.05;
double vlDefaultSteel = 0.006;
double vlDefaultGravel = 0.02;
// Each row holds a bar's diameter in metres and its mass in kilograms per metre, in ascending
// order. Callers refer to rows by position, so inserting one shifts every later style.
const double vlDefaultSteelStyles[vlSteelStyleCount][2] = {
    {0.004, 0.099}, {0.005, 0.154}, {0.006, 0.222}, {0.007, 0.302}, {0.008, 0.395},
    {0.010, 0.617}, {0.012, 0.888}, {0.014, 1.208}, {0.016, 1.578}, {0.020, 2.466},
    {0.025, 3.854}, {0.032, 6.313}, {0.040, 9.865}, {0.050, 15.413},
};

// ---- Layout optimiser and variables ------------------------------------------------

int32_t vlDefaultOptimalMode = 1;
double vlDefaultLayoutRatio = 1.6180339;
int32_t vlDefaultGenerationSize = 12;
int32_t vlDefaultChromosomeLength = 8;
int32_t vlDefaultAlleleCount = 9;
int32_t vlDefaultIterationCount = 5;
int32_t vlDefaultCrossoverProbability = 5;
int32_t vlDefaultMutationProbability = 1;
double vlDefaultSpaceUnitLength = 1.0;
double vlDefaultSpaceLabelLength = 5.0;
double vlDefaultSpaceLabelWidth = 0.5;
// The array below has no elements until vlResetSettings allocates this many. Changing the count
// alone does not resize it; the next reset does.
int32_t vlDefaultVariableCount = 64;
double *vlDefaultVariable = nullptr;

// ---- Presentation page ---------------------------------------------------------------

int32_t vlDefaultPresentationFormat = 0;
int32_t vlDefaultPresentationOrientation = 0;
int32_t vlDefaultPresentationTopMargin = 1;
int32_t vlDefaultPresentationLeftMargin = 1;
int32_t vlDefaultPresentationBottomMargin = 1;
int32_t vlDefaultPresentationRightMargin = 1;
// ISO 216: A0 is 1189 x 841 mm; each next format halves the long side.
const double vlDefaultPresentationSize[vlPaperFormatCount][2] = {
    {118.9, 84.1}, {84.1, 59.4}, {59.4, 42.0}, {42.0, 29.7}, {29.7, 21.0},
};

// ---- Document reset ----------------------------------------------------------------------

static char *newEmptyString() { return static_cast<char *>(mmAllocate(1)); }

// Restores only part of the settings: language, server, structural design and page settings keep
// their values. A return of 0 means that nothing has changed.
int vlResetSettings() {
  // Everything that can fail is allocated before anything is changed.
  size_t count = vlDefaultVariableCount > 0 ? static_cast<size_t>(vlDefaultVariableCount) : 0;
  double *variables = static_cast<double *>(mmAllocate(count * sizeof(double)));
  char *strings[4] = {newEmptyString(), newEmptyString(), newEmptyString(), newEmptyString()};
  if (!variables || !strings[0] || !strings[1] || !strings[2] || !strings[3]) {
    mmRelease(variables);
    for (char *text : strings) mmRelease(text);
    return 0;
  }
  for (size_t i = 0; i < count; i++) variables[i] = 1.0;
  // Nothing can fail from here on, so the old blocks may go. Pointers taken earlier to the
  // variables or the distribution strings are invalid afterwards.
  mmRelease(vlDefaultVariable);
  vlDefaultVariable = variables;
  char **distribution[4] = {&vlDefaultDistributionTitle, &vlDefaultDistributionSource,
                            &vlDefaultDistributionIntervals, &vlDefaultDistributionIntervalTags};
  // Hands each new string to its global, which owns it from now on; the strings array must not
  // release them again.
  for (int i = 0; i < 4; i++) {
    mmRelease(*distribution[i]);
    *distribution[i] = strings[i];
  }

  vlDefaultBrowser = 0;
  vlDefaultLineWidth = 1;
  vlDefaultLineBrush = 1;
  vlDefaultLineSmooth = 1;
  vlDefaultLineStipple = 0;
  vlDefaultOriginRubberLength = 0;
  vlDefaultOriginRubberAngle = 0;
  vlDefaultOriginSubdivision = 1;

  time_t now = time(nullptr);
  struct tm local = {};
  // Fills the caller's own structure instead of the shared one that localtime uses.
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, so a stored 124 and 2 become 2024 and
  // 3. The date follows the clock, while the time of day is always set to 10:00:00.
  vlDefaultSolar.year = local.tm_year + 1900;
  vlDefaultSolar.month = local.tm_mon + 1;
  vlDefaultSolar.day = local.tm_mday;
  vlDefaultSolar.hour = 10;
  vlDefaultSolar.minute = 0;
  vlDefaultSolar.second = 0;
  vlDefaultSolar.timeZone = 0;
  vlDefaultSolar.longitude = 0;
  vlDefaultSolar.latitude = 0;

  vlDefaultWindSpeed = 0;
  vlDefaultExternalTemperature = -5.0;
  vlDefaultInternalTemperature = 18.5;
  // Replaces the entire table, so climate values entered by hand are lost. Both arrays must keep
  // the same dimensions for this copy.
  memcpy(vlDefaultMeteo, vlDefaultMeteoValue, sizeof vlDefaultMeteo);

  vlDefaultOptimalMode = 0;
  vlDefaultGenerationSize = 12;
  vlDefaultChromosomeLength = 8;
  vlDefaultIterationCount = 5;
  vlDefaultCrossoverProbability = 5;
  vlDefaultMutationProbability = 1;
  return 1;
}

// ---- Range-checked reads -----------------------------------------------------------------

int32_t vlClampIndex(int32_t value, int32_t count) {
  // With a count of 3, -4 gives 0 and 7 gives 2. The count must be at least 1, because a count of
  // 0 would yield -1, an index outside any table.
  if (value < 0) return 0;
  if (value >= count) return count - 1;
  return value;
}

double vlExternalSurfaceResistance(int32_t windClass) {
  // A negative class reads as class 0, resistance 0.08; one beyond the table reads as its last
  // entry.
  return dRse[vlClampIndex(windClass, vlWindClassCount)];
}

double vlInternalSurfaceResistance(int32_t direction) {
  // Direction 1, upward flow, gives 0.10.
  return dRsi[vlClampIndex(direction, vlHeatFlowCount)];
}

double vlAirLayerResistance(double thickness, int32_t direction) {
  const int32_t column = vlClampIndex(direction, vlHeatFlowCount);
  // Compared, never converted to an integer: a huge, infinite or not-a-number
  // thickness cannot overflow one.
  const double millimetres = thickness * 1000;
  // Written as a negated comparison so that not-a-number, for which every comparison is false,
  // also returns 0.
  if (!(millimetres > 0)) return 0;
  for (int row = 1; row < vlAirThicknessCount; row++) {
    // Stops at the first row that reaches the thickness. The thicknesses must therefore rise
    // strictly, which also keeps high - low from being 0 below.
    if (millimetres > dAirThickness[row]) continue;
    const double low = dAirThickness[row - 1], high = dAirThickness[row];
    const double a = dAirResistance[row - 1][column], b = dAirResistance[row][column];
    // A 0.02 m layer with downward flow is 20 mm, between the rows for 15 and 25: 0.17 + (0.19 -
    // 0.17) x (20 - 15) / (25 - 15) = 0.18. At exactly 25 mm the fraction is 1 and the row's own
    // 0.19 results.
    return a + (b - a) * (millimetres - low) / (high - low);
  }
  // Reached above 300 mm, infinity included. The resistance stays at the last row, 0.23 for
  // downward flow, rather than being extrapolated.
  return dAirResistance[vlAirThicknessCount - 1][column];
}

void vlPaperSize(int32_t format, double *width, double *height) {
  // The table is in centimetres with the long side first, so format 4 gives width 29.7 and height
  // 21.0. Orientation plays no part here; a caller wanting the upright page swaps the two.
  const double *size = vlDefaultPresentationSize[vlClampIndex(format, vlPaperFormatCount)];
  *width = size[0];
  *height = size[1];
}

int32_t vlRadiationClassColour(int32_t radiationClass) {
  // Yields a palette index, not a packed colour: class 2 gives 44.
  return vlDefaultRadiationPalette[vlClampIndex(radiationClass, vlRadiationClassCount)];
}

void vlSteelStyle(int32_t style, double *diameter, double *mass) {
  // Style 6 gives a diameter of 0.012 and a mass of 0.888. Both out pointers are written without a
  // test, so neither may be null.
  const double *row = vlDefaultSteelStyles[vlClampIndex(style, vlSteelStyleCount)];
  *diameter = row[0];
  *mass = row[1];
}
