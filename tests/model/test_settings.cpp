// Settings: initial values, the read-only tables and the range-checked reads.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>

#include "geometry/list.h"
#include "model/camera.h"
#include "model/settings.h"

namespace {

// Checks the global settings: their starting values, the constant tables, the reads that clamp a
// stored index, and the reset. All tests share the same process-wide variables, so order and
// clean-up matter: starting values are read before the reset tests alter them, and a test puts
// back what vlResetSettings does not. The reset copies from tables checked here, such as the
// climate table, and replaces its heap buffers only when every allocation has succeeded.
TEST(Settings, InitialValues) {
  EXPECT_EQ(vlDefaultLanguage, 1);
  EXPECT_EQ(vlDefaultInterfaceMode, 0x78001F);
  EXPECT_EQ(vlDefaultRefresh, 1);
  EXPECT_EQ(vlDefaultPrecision, 2);
  EXPECT_STREQ(vlDefaultViewer, "evince");
  EXPECT_STREQ(vlDefaultServerPage, "/plugin/index.php");
  EXPECT_GT(strlen(vlDefaultServerIP), 0u) << "names the local machine";
  EXPECT_DOUBLE_EQ(vlDefaultSelectValue, -1.0);
  EXPECT_DOUBLE_EQ(vlDefaultVisibility, 100.0);
  EXPECT_DOUBLE_EQ(vlDefaultExternalTemperature, -5.0);
  EXPECT_DOUBLE_EQ(vlDefaultInternalTemperature, 18.5);
  EXPECT_EQ(vlDefaultVariableCount, 64);
  EXPECT_DOUBLE_EQ(vlDefaultGravity, 9.80665);
  EXPECT_DOUBLE_EQ(vlDefaultGammaS, 1.15);
  EXPECT_DOUBLE_EQ(vlDefaultLayoutRatio, 1.6180339);
  EXPECT_EQ(vlDefaultOriginSubdivision, 1);
  // The loop runs to vlRadiationClassCount, so this list needs an entry for each class; a larger
  // count would read past its end.
  const int32_t radiation[] = {14, 34, 44, 54, 64, 84, 124, 134, 144, 154, 164, 174};
  for (int i = 0; i < vlRadiationClassCount; i++) EXPECT_EQ(vlDefaultRadiationPalette[i], radiation[i]);
}

TEST(Settings, WalkThroughCameraStartsAtZero) {
  EXPECT_EQ(vlDefaultCamera.viewer.x, 0);
  // Even w is 0, not the 1 an ordinary point carries: the camera holds plain zeros until something
  // sets it.
  EXPECT_EQ(vlDefaultCamera.viewer.w, 0);
  EXPECT_EQ(vlDefaultCamera.target.z, 0);
  EXPECT_EQ(vlDefaultCamera.matrix.m[0][0], 0);
  EXPECT_EQ(vlDefaultWalk, 0);
}

TEST(Settings, ClimateTableRunsFromJanuaryMinimumToJulyMaximum) {
  EXPECT_DOUBLE_EQ(vlDefaultMeteoValue[0][0], 2.6);
  EXPECT_DOUBLE_EQ(vlDefaultMeteoValue[1][6], 34.6);
  for (int month = 0; month < vlMeteoMonths; month++) {
    // Rows come in pairs, the minimum followed by its maximum, with one column a month counted
    // from 0, so [1][6] above is the July maximum.
    EXPECT_LE(vlDefaultMeteoValue[0][month], vlDefaultMeteoValue[1][month]);
    EXPECT_LE(vlDefaultMeteoValue[2][month], vlDefaultMeteoValue[3][month]);
    // Precipitation, wind and sunshine hold equal minimum and maximum.
    for (int row : {4, 6, 8}) EXPECT_EQ(vlDefaultMeteoValue[row][month], vlDefaultMeteoValue[row + 1][month]);
  }
  // Row 9, column 11 is the December cell of the last pair, which would be wrong if a value were
  // missing earlier in the row.
  EXPECT_DOUBLE_EQ(vlDefaultMeteoValue[9][11], 151);
}

// ISO 216: A0 is 118.9 x 84.1 cm and each next format is the previous one cut
// in half across its long side.
TEST(Settings, PaperSizesFollowIso216) {
  EXPECT_DOUBLE_EQ(vlDefaultPresentationSize[0][0], 118.9);
  EXPECT_DOUBLE_EQ(vlDefaultPresentationSize[0][1], 84.1);
  for (int format = 1; format < vlPaperFormatCount; format++) {
    EXPECT_DOUBLE_EQ(vlDefaultPresentationSize[format][0], vlDefaultPresentationSize[format - 1][1]);
    // Sizes are rounded to a millimetre, so half a side can be off by 0.05 cm: 118.9 / 2 is 59.45
    // where the table has one decimal. The extra 0.001 absorbs floating-point error.
    EXPECT_NEAR(vlDefaultPresentationSize[format][1], vlDefaultPresentationSize[format - 1][0] / 2, 0.051)
        << "A" << format;
  }
  EXPECT_DOUBLE_EQ(vlDefaultPresentationSize[4][0], 29.7);
  EXPECT_DOUBLE_EQ(vlDefaultPresentationSize[4][1], 21.0);
}

// Stored indexes can hold anything a file or script wrote; every read stays
// inside its table and picks the nearest entry.
TEST(Settings, StoredIndexesAreClampedIntoTheirTables) {
  struct Row {
    int32_t index;
    int32_t expected;  // entry read for a table of 11 (wind classes)
  };
  // The table has entries 0 to 10, so 11 is the first index past the end. The two integer limits
  // catch a clamp that overflows in its own arithmetic.
  const Row rows[] = {{0, 0}, {5, 5}, {10, 10}, {11, 10}, {-1, 0}, {INT_MIN, 0}, {INT_MAX, 10}};
  for (const Row &row : rows) {
    EXPECT_EQ(vlClampIndex(row.index, vlWindClassCount), row.expected) << row.index;
    EXPECT_DOUBLE_EQ(vlExternalSurfaceResistance(row.index), dRse[row.expected]) << row.index;
  }
  EXPECT_DOUBLE_EQ(vlExternalSurfaceResistance(0), 0.08);
  EXPECT_DOUBLE_EQ(vlInternalSurfaceResistance(2), 0.17);
  EXPECT_DOUBLE_EQ(vlInternalSurfaceResistance(-7), 0.13);
  EXPECT_DOUBLE_EQ(vlInternalSurfaceResistance(3), 0.17);
  EXPECT_DOUBLE_EQ(vlAirLayerResistance(0.025, 1), 0.16);
  EXPECT_DOUBLE_EQ(vlAirLayerResistance(0.3, 99), 0.23) << "direction clamped to downward";
  EXPECT_DOUBLE_EQ(vlAirLayerResistance(0.025, -1), 0.18) << "direction clamped to horizontal";
  // A layer of negative thickness has no resistance, whatever the direction.
  EXPECT_DOUBLE_EQ(vlAirLayerResistance(-1, 0), 0.0);
  EXPECT_EQ(vlRadiationClassColour(11), 174);
  EXPECT_EQ(vlRadiationClassColour(12), 174);
  EXPECT_EQ(vlRadiationClassColour(-3), 14);

  double width = 0, height = 0;
  vlPaperSize(0, &width, &height);
  EXPECT_DOUBLE_EQ(width, 118.9);
  EXPECT_DOUBLE_EQ(height, 84.1);
  // Index 7 lies past the last format and gives the width of A4, the last entry.
  vlPaperSize(7, &width, &height);
  EXPECT_DOUBLE_EQ(width, 29.7);
  vlPaperSize(-2, &width, &height);
  EXPECT_DOUBLE_EQ(width, 118.9);

  double diameter = 0, mass = 0;
  vlSteelStyle(9, &diameter, &mass);
  // Diameter is in metres and mass in kilograms per metre of bar. At 7850 kg per cubic metre, a
  // 0.020 m bar gives pi / 4 * 0.020 * 0.020 * 7850 = 2.466.
  EXPECT_DOUBLE_EQ(diameter, 0.020);
  EXPECT_DOUBLE_EQ(mass, 2.466);
  vlSteelStyle(14, &diameter, &mass);
  EXPECT_DOUBLE_EQ(diameter, 0.050);
  EXPECT_DOUBLE_EQ(mass, 15.413);
}

// A reset gives the settings of the reset column their values and keeps the
// others, whatever the user or a script last gave them.
TEST(SettingsReset, SetsTheResetColumnAndKeepsTheRest) {
  // Every value here differs from the initial one, so the checks after the reset can tell a
  // setting that was kept from one that was set.
  vlDefaultLanguage = 3;
  vlDefaultInterfaceMode = 0x1F;
  vlDefaultPresentationFormat = 2;
  vlDefaultVisibility = 50;
  vlDefaultExternalTemperature = 12;
  vlDefaultLineWidth = vlDefaultLineBrush = vlDefaultLineSmooth = 7;
  vlDefaultLineStipple = 4;
  vlDefaultWindSpeed = 9;
  vlDefaultOptimalMode = 1;
  vlDefaultGenerationSize = 40;
  vlDefaultOriginSubdivision = 8;
  vlDefaultOriginRubberAngle = 1.2;
  vlDefaultMeteo[3][4] = 999;
  vlDefaultSolar.hour = 17;
  vlDefaultSolar.latitude = 36.7;

  ASSERT_EQ(vlResetSettings(), 1);
  EXPECT_EQ(vlDefaultLanguage, 3);
  EXPECT_EQ(vlDefaultInterfaceMode, 0x1F);
  EXPECT_EQ(vlDefaultPresentationFormat, 2);
  EXPECT_DOUBLE_EQ(vlDefaultVisibility, 50);
  EXPECT_DOUBLE_EQ(vlDefaultExternalTemperature, -5.0);
  EXPECT_DOUBLE_EQ(vlDefaultInternalTemperature, 18.5);
  EXPECT_EQ(vlDefaultLineWidth, 1);
  EXPECT_EQ(vlDefaultLineBrush, 1);
  EXPECT_EQ(vlDefaultLineSmooth, 1);
  EXPECT_EQ(vlDefaultLineStipple, 0);
  EXPECT_EQ(vlDefaultWindSpeed, 0);
  EXPECT_EQ(vlDefaultOptimalMode, 0);
  EXPECT_EQ(vlDefaultGenerationSize, 12);
  EXPECT_EQ(vlDefaultOriginSubdivision, 1);
  EXPECT_DOUBLE_EQ(vlDefaultOriginRubberAngle, 0);
  // Compares the whole working table, so the 999 written to one cell must be gone and no other
  // cell may differ.
  EXPECT_EQ(memcmp(vlDefaultMeteo, vlDefaultMeteoValue, sizeof vlDefaultMeteo), 0);
  EXPECT_EQ(vlDefaultSolar.hour, 10);
  EXPECT_DOUBLE_EQ(vlDefaultSolar.latitude, 0);
  time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, while the settings hold calendar
  // numbers.
  EXPECT_EQ(vlDefaultSolar.year, local.tm_year + 1900);
  EXPECT_EQ(vlDefaultSolar.month, local.tm_mon + 1);

  ASSERT_NE(vlDefaultVariable, nullptr);
  for (int i = 0; i < vlDefaultVariableCount; i++) EXPECT_EQ(vlDefaultVariable[i], 1.0) << i;
  for (char *text : {vlDefaultDistributionTitle, vlDefaultDistributionSource,
                     vlDefaultDistributionIntervals, vlDefaultDistributionIntervalTags}) {
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
  }
  // The reset keeps these four, so they are put back by hand for whatever test runs next.
  vlDefaultLanguage = 1;
  vlDefaultInterfaceMode = 0x78001F;
  vlDefaultPresentationFormat = 0;
  vlDefaultVisibility = 100.0;
}

// Whichever allocation fails, the reset reports it and the heap settings keep
// their previous buffers and values.
TEST(SettingsReset, FailedAllocationChangesNothing) {
  ASSERT_EQ(vlResetSettings(), 1);
  // Differs from the 1.0 a reset writes, so a buffer that was refilled in place would show even
  // with its address unchanged.
  vlDefaultVariable[0] = 0.25;
  double *variables = vlDefaultVariable;
  char *title = vlDefaultDistributionTitle;
  vlDefaultLineWidth = 3;
  // Five matches the heap settings: the variable array and the four distribution texts. The line
  // width is no heap setting, yet it must stay 3 too, so nothing may be assigned until the last
  // allocation has succeeded.
  for (uint32_t n = 1; n <= 5; n++) {
    mmFailAllocation(n);
    EXPECT_EQ(vlResetSettings(), 0) << n;
    EXPECT_EQ(vlDefaultVariable, variables);
    EXPECT_EQ(vlDefaultVariable[0], 0.25);
    EXPECT_EQ(vlDefaultDistributionTitle, title);
    EXPECT_EQ(vlDefaultLineWidth, 3);
  }
  // Zero turns the forced failure off; the resets below need their allocations to succeed.
  mmFailAllocation(0);

  // A negative variable count gives an empty array, not a huge one.
  int32_t saved = vlDefaultVariableCount;
  vlDefaultVariableCount = -5;
  EXPECT_EQ(vlResetSettings(), 1);
  EXPECT_NE(vlDefaultVariable, nullptr);
  vlDefaultVariableCount = saved;
  // Allocates the array again for the restored count, because code that loops up to
  // vlDefaultVariableCount would overrun the empty one.
  EXPECT_EQ(vlResetSettings(), 1);
}

TEST(Settings, ServerHostNamesTheLocalMachine) {
  strcpy(vlDefaultServerIP, "elsewhere");
  vlInitServerHost();
  EXPECT_STRNE(vlDefaultServerIP, "elsewhere");
  // A length below the buffer size means the terminator fits inside it, even for a long host name.
  EXPECT_LT(strlen(vlDefaultServerIP), static_cast<size_t>(vlSettingTextSize));
}

}  // namespace
