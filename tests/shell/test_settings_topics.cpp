// The site, structure and origin topics of the property grid, headless: one
// bounds table per topic (typed text -> stored setting or refusal), the
// read-outs (sun position against the published SPA example, air pressure,
// design strengths), the refresh that follows every edit and the angle
// normalising on values that once hung the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engineering/solar.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/user.h"
#include "panels/topics/settings_topics.h"
#include "panels/topics/topic.h"
#include "tests/editing/editing_fixture.h"
#include "tests/engineering/solar_example.h"
#include "views/scene/traced_frames.h"

namespace {

// Each test picks a topic by its action number, types text into a grid row and reads back the
// global setting, the shown text and the refresh that was posted. The settings are globals that
// outlive a test, so SetUp copies them into saved and TearDown puts them back; tests that touch
// settings outside that copy keep their own. build() selects and builds the topic, and edit() and
// shown() both go through it, so each works on freshly built rows. Most tables run in order on the
// same settings, so a case starts from what the case before it left.
class SettingsTopicTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    // The values are matched to the members of Saved by position, not by name: the seventh value,
    // iFrameCount, lands in frames because frames is the seventh member. A setting added here
    // needs its member at the same place and a line in TearDown.
    saved = Saved{vlDefaultLanguage, vlDefaultPrecision, vlDefaultSolar, vlDefaultAltitude,
                  vlDefaultGravity,  vlDefaultVisibility, iFrameCount,   vlDefaultWindSpeed,
                  vlDefaultFcj,      vlDefaultFe,        vlDefaultGammaB, vlDefaultGammaS,
                  vlDefaultTheta,    vlDefaultSteel,     vlDefaultGravel, vlDefaultCoating,
                  vlDefaultLimitStateDesign, vlDefaultOriginRubberAngle, vlDefaultOriginSubdivision,
                  iPrimaryUnit};
    // The expected titles and labels are the English ones, and the expected numbers such as 760.00
    // have two decimals, so both settings are fixed here whatever was set before.
    vlDefaultLanguage = 2;
    vlDefaultPrecision = 2;
  }
  void TearDown() override {
    vlDefaultLanguage = saved.language;
    vlDefaultPrecision = saved.precision;
    vlDefaultSolar = saved.solar;
    vlDefaultAltitude = saved.altitude;
    vlDefaultGravity = saved.gravity;
    vlDefaultVisibility = saved.visibility;
    iFrameCount = saved.frames;
    vlDefaultWindSpeed = saved.wind;
    vlDefaultFcj = saved.fcj;
    vlDefaultFe = saved.fe;
    vlDefaultGammaB = saved.gammaB;
    vlDefaultGammaS = saved.gammaS;
    vlDefaultTheta = saved.theta;
    vlDefaultSteel = saved.steel;
    vlDefaultGravel = saved.gravel;
    vlDefaultCoating = saved.coating;
    vlDefaultLimitStateDesign = saved.limit;
    vlDefaultOriginRubberAngle = saved.angle;
    vlDefaultOriginSubdivision = saved.segments;
    iPrimaryUnit = saved.primary;
    EditingTest::TearDown();
  }
  // kvBuildTopic takes no argument and goes by the document's current action, so the action has to
  // be stored first. It stays current afterwards.
  kvTopic build(int action) {
    doc()->currentAction = action;
    return kvBuildTopic();
  }
  // Builds the topic of `action`, applies `typed` to grid row `row`.
  kvEditResult edit(int action, int row, const std::wstring &typed) {
    // The topic is built before the records are cleared, so what a test finds in them comes from
    // the edit alone. The count of browser updates is not cleared here, so tests compare it with
    // an earlier reading.
    kvTopic topic = build(action);
    bridge().statuses.clear();
    bridge().refreshes.clear();
    bool rebuild = false;
    return kvApplyTopicEdit(topic, row, typed, &rebuild);
  }
  // Grid rows count from 1 and the vector from 0: row 19 is rows[18]. Row 0 would wrap round to a
  // huge index.
  std::wstring shown(int action, int row) { return build(action).rows[(size_t)row - 1].value; }

  // The braces in SetUp refuse a narrowing conversion, so each member needs a type that holds its
  // global without loss.
  struct Saved {
    int language, precision;
    SolarRecord solar;
    double altitude, gravity, visibility;
    int frames;
    int32_t wind;
    double fcj, fe, gammaB, gammaS, theta, steel, gravel, coating;
    int32_t limit;
    double angle;
    int32_t segments;
    int primary;
  } saved;
};

// (row, typed) -> accepted, and the setting read back.
struct BoundsCase {
  int row;
  const wchar_t *typed;
  bool accepted;
  // The loops read this only for accepted cases. A refused case is compared with the value taken
  // just before the edit, so the tables simply put 0 there.
  double expected;  // the setting afterwards (its old value when refused)
};

// Maps a grid row to the global behind it. Whole-number settings are widened to double so that one
// table can hold them all.
double siteSetting(int row) {
  switch (row) {
    case 1: return vlDefaultSolar.longitude;
    case 2: return vlDefaultSolar.latitude;
    case 3: return vlDefaultSolar.timeZone;
    case 4: return vlDefaultSolar.year;
    case 5: return vlDefaultSolar.month;
    case 6: return vlDefaultSolar.day;
    case 7: return vlDefaultSolar.hour;
    case 10: return vlDefaultWindSpeed;
    case 13: return vlDefaultAltitude;
    case 14: return vlDefaultGravity;
    case 15: return vlDefaultVisibility;
    case 16: return iFrameCount;
  }
  // NaN equals nothing, itself included, so a table row without a case above fails its comparison
  // instead of passing unnoticed.
  return NAN;
}

TEST_F(SettingsTopicTest, SiteRowsKeepTheirBounds) {
  // Whole-number rows drop the fraction and do not round: 12.7 gives month 12 and 23.99 gives hour
  // 23. Empty text is accepted as 0 for the longitude but refused for the month. 3e9 is beyond a
  // 32-bit integer, so the range has to be checked before the number is converted.
  const BoundsCase cases[] = {
      {2, L"70", false, 0},        {2, L"65", true, 65},         {2, L"-65", true, -65},
      {1, L"", true, 0},           {1, L"-180", true, -180},     {1, L"180.5", false, 0},
      {3, L"12", true, 12},        {3, L"-12.5", false, 0},      {4, L"2020.9", true, 2020},
      {4, L"6001", false, 0},      {5, L"", false, 0},           {5, L"12.7", true, 12},
      {6, L"0", false, 0},         {7, L"23.99", true, 23},      {7, L"24", false, 0},
      {7, L"1e300", false, 0},     {10, L"10", true, 10},        {10, L"11", false, 0},
      {13, L"10000", true, 10000}, {13, L"-1", false, 0},        {14, L"4.9", false, 0},
      {15, L"1e6", true, 1e6},     {15, L"0.5", false, 0},       {15, L"inf", false, 0},
      {16, L"0.5", false, 0},      {16, L"1.9", true, 1},        {16, L"10000", true, 10000},
      {16, L"10001", false, 0},    {16, L"3e9", false, 0},       {16, L"nan", false, 0},
  };
  for (const BoundsCase &c : cases) {
    // Read before the edit, since a refused edit must leave exactly this value behind.
    const double before = siteSetting(c.row);
    const kvEditResult result = edit(33, c.row, c.typed);
    const std::wstring typed = c.typed;
    SCOPED_TRACE("row " + std::to_string(c.row) + " typed " + std::string(typed.begin(), typed.end()));
    EXPECT_EQ(result, c.accepted ? kvEditApplied : kvEditRefused);
    EXPECT_DOUBLE_EQ(siteSetting(c.row), c.accepted ? c.expected : before);
    EXPECT_EQ(lastStatus(), c.accepted ? -1 : 1105);
    // Accepted or not, the solar table is made current and the views follow.
    ASSERT_EQ(bridge().refreshes.size(), 1u);
    EXPECT_EQ(bridge().refreshes[0].mask, 0x597);
    EXPECT_EQ(bridge().refreshes[0].flags, 6);
  }
  EXPECT_EQ(doc()->parameterTopic, 33);
  EXPECT_EQ(build(33).title, L"Compass");
  EXPECT_EQ(build(33).rows.size(), 19u);
}

TEST_F(SettingsTopicTest, SiteReadOutsFollowTheSunAndTheAltitude) {
  // The published example of the solar position algorithm: Golden, Colorado,
  // 17 October 2003, 12:30:30 local time; azimuth 194.340241, zenith 50.111622.
  vlDefaultSolar = solarReportExample();
  // The sun's position is checked through the shown text, so the text must be finer than the
  // tolerance of 0.0001. With two decimals 194.340241 would read 194.34, already 0.00024 off; with
  // four it reads 194.3402, only 0.00004 off.
  vlDefaultPrecision = 4;
  // The typed longitude is the example's own, so the edit triggers the computation without
  // changing its input.
  ASSERT_EQ(edit(33, 1, L"-105.1786"), kvEditApplied);  // any edit recomputes the sun
  kvTopic topic = build(33);
  EXPECT_EQ(topic.rows[16].label, L"Azimuth (°)");
  EXPECT_NEAR(std::stod(topic.rows[16].value), 194.340241, 1e-4);
  // The height above the horizon, 90 minus the zenith angle.
  EXPECT_NEAR(std::stod(topic.rows[17].value), 90 - 50.111622, 1e-4);
  EXPECT_EQ(topic.rows[16].kind, kvCellKind::Label);

  vlDefaultPrecision = 2;
  ASSERT_EQ(edit(33, 13, L"0"), kvEditApplied);
  // At altitude 0 the standard pressure of 1013.25 hPa times 0.7500615 gives 760.00 mmHg; at
  // 1830.14 the 608.90 below corresponds to about 811.8 hPa.
  EXPECT_EQ(shown(33, 19), L"760.00");
  ASSERT_EQ(edit(33, 13, L"1830.14"), kvEditApplied);
  EXPECT_EQ(shown(33, 19), L"608.90");
  // The same pressure in hectopascals as the solar table uses.
  EXPECT_NEAR(kvSitePressureMmHg(1830.14), vlSitePressure(1830.14) * 0.7500615, 1e-9);
}

// Rows 7 to 9 are stored a thousand times smaller than they are typed: 10 in row 7 becomes 0.01.
// The expected values in the table are therefore the stored ones.
double structureSetting(int row) {
  switch (row) {
    case 2: return vlDefaultFcj;
    case 3: return vlDefaultFe;
    case 4: return vlDefaultGammaB;
    case 5: return vlDefaultGammaS;
    case 6: return vlDefaultTheta;
    case 7: return vlDefaultSteel;
    case 8: return vlDefaultGravel;
    case 9: return vlDefaultCoating;
  }
  return NAN;
}

TEST_F(SettingsTopicTest, StructureRowsKeepTheirBoundsAndShowTheDesignStrengths) {
  // The read-outs below depend on these inputs: 0.85 x 22 / 1.5 gives 12.47 and 500 / 1.15 gives
  // 434.78. The 1.92 agrees with 0.6 + 0.06 x 22.
  vlDefaultFcj = 22, vlDefaultFe = 500, vlDefaultGammaB = 1.5, vlDefaultGammaS = 1.15, vlDefaultTheta = 1;
  vlDefaultSteel = 0.006, vlDefaultGravel = 0.02, vlDefaultCoating = 0.05;
  kvTopic topic = build(34);
  EXPECT_EQ(topic.title, L"Structure");
  ASSERT_EQ(topic.rows.size(), 12u);
  EXPECT_EQ(topic.rows[9].value, L"12.47");
  EXPECT_EQ(topic.rows[10].value, L"434.78");
  EXPECT_EQ(topic.rows[11].value, L"1.92");
  EXPECT_EQ(topic.rows[6].value, L"6");
  EXPECT_EQ(topic.rows[7].value, L"20.00");

  const BoundsCase cases[] = {
      {3, L"450", true, 450},     {3, L"550", false, 0},     {5, L"10", true, 10},
      {5, L"15.1", false, 0},     {6, L"0.8", false, 0},     {6, L"0.85", true, 0.85},
      {2, L"", false, 0},         {2, L"16", true, 16},      {4, L"1.6", false, 0},
      {7, L"10", true, 0.01},     {7, L"11", false, 0},      {8, L"25", false, 0},
      {8, L"16", true, 0.016},    {9, L"9", false, 0},       {9, L"50", true, 0.05},
  };
  for (const BoundsCase &c : cases) {
    const double before = structureSetting(c.row);
    SCOPED_TRACE(c.row);
    EXPECT_EQ(edit(34, c.row, c.typed), c.accepted ? kvEditApplied : kvEditRefused);
    EXPECT_DOUBLE_EQ(structureSetting(c.row), c.accepted ? c.expected : before);
    ASSERT_EQ(bridge().refreshes.size(), 1u);
    EXPECT_EQ(bridge().refreshes[0].mask, 0x20400);
  }
  // The rows show what the last accepted cases left: 0.01 as 10 and 0.016 as 16.00. The refused 11
  // and 25 have left no trace.
  EXPECT_EQ(shown(34, 7), L"10");
  EXPECT_EQ(shown(34, 8), L"16.00");
  // θ has no part in the concrete strength: 0.85 x 16 / 1.5.
  EXPECT_EQ(shown(34, 10), L"9.07");

  EXPECT_EQ(edit(34, 1, L"(U.L.S.) Ultimate limit state"), kvEditApplied);
  EXPECT_EQ(vlDefaultLimitStateDesign, 1);
  EXPECT_EQ(edit(34, 1, L"(S.L.S.) Service limit state"), kvEditApplied);
  EXPECT_EQ(vlDefaultLimitStateDesign, 0);
}

TEST_F(SettingsTopicTest, OriginAngleIsNormalisedWithoutLooping) {
  // Whole turns are taken off and the sign is kept: 725 - 2 x 360 = 5, and -400 gives -40. A full
  // turn stays a full turn, so 720 gives 360 and not 0. For 1000005, 2777 turns make 999720 and
  // leave 285.
  const struct {
    double typed, stored;
  } angles[] = {{725, 5},     {-400, -40}, {360, 360},   {-360, -360}, {370, 10},
                {720, 360},   {-720, -360}, {0, 0},     {1000005, 285}};
  for (const auto &a : angles) EXPECT_DOUBLE_EQ(kvNormaliseOriginAngle(a.typed), a.stored) << a.typed;

  // Through the grid: huge values return at once, non-finite ones are refused.
  EXPECT_EQ(edit(37, 12, L"725"), kvEditApplied);
  EXPECT_EQ(shown(37, 12), L"5.00");
  // Near 1e308 neighbouring doubles lie far more than 360 apart, so subtracting one turn at a time
  // would change nothing and not end. Only the range of the result is checked.
  EXPECT_EQ(edit(37, 12, L"1e308"), kvEditApplied);
  EXPECT_LE(std::fabs(kwDegrees(vlDefaultOriginRubberAngle)), 360);
  // A known angle to recognise after each refusal. The setting is in radians, hence the
  // conversions. 1e400 is too large for a double, so it belongs with the infinities.
  vlDefaultOriginRubberAngle = kwRadians(30);
  for (const wchar_t *bad : {L"inf", L"-infinity", L"nan", L"1e400"}) {
    EXPECT_EQ(edit(37, 12, bad), kvEditRefused) << bad;
    EXPECT_DOUBLE_EQ(kwDegrees(vlDefaultOriginRubberAngle), 30);
    EXPECT_EQ(lastStatus(), 1105);
  }
}

TEST_F(SettingsTopicTest, OriginRowsKeepTheirBounds) {
  // A step of zero or less is accepted but replaced by 0.00001, so the stored step stays positive.
  // With two decimals it still shows as 0.00.
  EXPECT_EQ(edit(37, 1, L"0"), kvEditApplied);
  EXPECT_DOUBLE_EQ(doc()->gridStep.x, 0.00001);
  EXPECT_EQ(shown(37, 1), L"0.00");
  EXPECT_EQ(edit(37, 6, L"-1"), kvEditApplied);
  EXPECT_DOUBLE_EQ(doc()->snapStep.z, 0.00001);
  EXPECT_EQ(edit(37, 5, L"0.5"), kvEditApplied);
  EXPECT_DOUBLE_EQ(doc()->snapStep.y, 0.5);

  // The counter runs on across edits, so the checks compare with this reading: the edit of row 7
  // leaves it alone and the edit of row 9 adds one.
  const int updates = bridge().browserUpdates;
  EXPECT_EQ(edit(37, 7, L"3"), kvEditApplied);
  EXPECT_EQ(bridge().browserUpdates, updates);  // x refills nothing
  EXPECT_EQ(edit(37, 9, L"-2.5"), kvEditApplied);
  EXPECT_DOUBLE_EQ(doc()->currentUser->origin.z, -2.5);
  EXPECT_EQ(bridge().browserUpdates, updates + 1);
  EXPECT_EQ(bridge().refreshes.back().mask, 0x62607);
  EXPECT_EQ(bridge().refreshes.back().flags, 1);

  // Starting from 4 shows that the refused 0 changes nothing. After that 2.7 is cut to 2, and the
  // 2 must survive both a number too long for a 64-bit integer and 10001.
  vlDefaultOriginSubdivision = 4;
  EXPECT_EQ(edit(37, 11, L"0"), kvEditRefused);
  EXPECT_EQ(vlDefaultOriginSubdivision, 4);
  EXPECT_EQ(edit(37, 11, L"2.7"), kvEditApplied);
  EXPECT_EQ(vlDefaultOriginSubdivision, 2);
  EXPECT_EQ(edit(37, 11, L"99999999999999999999"), kvEditRefused);
  EXPECT_EQ(edit(37, 11, L"10001"), kvEditRefused);
  EXPECT_EQ(vlDefaultOriginSubdivision, 2);
  EXPECT_EQ(edit(37, 10, L"-1"), kvEditRefused);

  EXPECT_EQ(edit(37, 14, L"11"), kvEditRefused);
  EXPECT_EQ(edit(37, 14, L"10"), kvEditApplied);
  EXPECT_EQ(iPrimaryUnit, 10);

  // The number of signs after the point becomes the number of decimals: four give 4, a lone sign
  // gives 0, and nine are refused. Row 5 still holds the 0.5 typed earlier and now shows as
  // 0.5000.
  EXPECT_EQ(edit(37, 13, L"#.####"), kvEditApplied);
  EXPECT_EQ(vlDefaultPrecision, 4);
  EXPECT_EQ(shown(37, 5), L"0.5000");
  EXPECT_EQ(edit(37, 13, L"#"), kvEditApplied);
  EXPECT_EQ(vlDefaultPrecision, 0);
  EXPECT_EQ(edit(37, 13, L"#.#########"), kvEditRefused);
  EXPECT_EQ(vlDefaultPrecision, 0);

  // Without a floor named "Region" the zone rows stay empty.
  kvTopic topic = build(37);
  ASSERT_EQ(topic.rows.size(), 20u);
  EXPECT_EQ(topic.rows[15].label, L"Region");
  EXPECT_EQ(topic.rows[15].value, L"");
}

// A block takes 13 grid rows, one title and twelve months, except the first, whose title is the
// topic's own. Counting blocks and months from 0, the row is 13 x block + month + 1: block 9,
// month 11 gives 129, the last row, and block 1, month 0 gives 14. Row 13 is the title of block 1.
TEST_F(SettingsTopicTest, ClimateRowsMapToTheMonthlyTable) {
  // The table is not part of Saved, so the whole of it is copied here and put back at the end.
  double saved[vlMeteoRows][vlMeteoMonths];
  std::memcpy(saved, vlDefaultMeteo, sizeof saved);
  kvTopic topic = build(32);
  EXPECT_EQ(topic.number, 32);
  EXPECT_EQ(topic.title, L"Minimal temperature mean (°C)");
  ASSERT_EQ(topic.rows.size(), 129u);
  EXPECT_EQ(topic.rows[0].label, L"January");
  EXPECT_EQ(topic.rows[12].kind, kvCellKind::AttributeTitle);  // grid row 13
  EXPECT_EQ(topic.rows[128].label, L"December");

  // (grid row, typed) -> table position, value stored.
  const struct {
    int row;
    const wchar_t *typed;
    int block, month;
    double stored;
  } cases[] = {{14, L"13.5", 1, 0, 13.5}, {1, L"-70", 0, 0, -70}, {129, L"151.7", 9, 11, 151.7},
               {40, L"abc", 3, 0, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(edit(32, c.row, c.typed), kvEditApplied) << c.row;
    EXPECT_DOUBLE_EQ(vlDefaultMeteo[c.block][c.month], c.stored) << c.row;
    ASSERT_EQ(bridge().refreshes.size(), 1u);
    EXPECT_EQ(bridge().refreshes[0].mask, 0x80);
  }
  EXPECT_EQ(shown(32, 129), L"151");  // whole hours shown, fraction kept
  EXPECT_EQ(build(32).rows[128].kind, kvCellKind::Text);
  // A header row has no value; a value that is no number never enters the table.
  EXPECT_EQ(edit(32, 13, L"5"), kvEditIgnored);
  // The 13.5 checked next was stored by the first case of the table, so the refusal has to leave
  // it in place.
  EXPECT_EQ(edit(32, 14, L"inf"), kvEditRefused);
  EXPECT_DOUBLE_EQ(vlDefaultMeteo[1][0], 13.5);
  std::memcpy(vlDefaultMeteo, saved, sizeof saved);
}

TEST_F(SettingsTopicTest, OptimalRowsAreBoundedAndEveryChangeRerunsTheOptimiser) {
  const int32_t size = vlDefaultGenerationSize, count = vlDefaultIterationCount;
  // Small starting values keep each optimiser run short. The 6 is also what the first refused case
  // expects to find.
  vlDefaultGenerationSize = 6;
  vlDefaultIterationCount = 5;
  const struct {
    int row;
    const wchar_t *typed;
    bool accepted;
    int32_t stored;
  } cases[] = {{1, L"4", false, 6},          {1, L"12.8", true, 12},   {1, L"", false, 12},
               {1, L"501", false, 12},       {1, L"1e12", false, 12},  {2, L"5", true, 5},
               {2, L"500", true, 500},       {2, L"3e9", false, 5},    {2, L"4.99", false, 5}};
  for (const auto &c : cases) {
    EXPECT_EQ(edit(17, c.row, c.typed), c.accepted ? kvEditApplied : kvEditRefused) << c.row;
    EXPECT_EQ(c.row == 1 ? vlDefaultGenerationSize : vlDefaultIterationCount, c.stored);
    // Accepted or refused, the optimiser ran again from a random start.
    ASSERT_FALSE(bridge().refreshes.empty());
    // Unlike in the other tables the number of refreshes is left open here, so the last one is
    // checked.
    EXPECT_EQ(bridge().refreshes.back().mask, 0x8107);
    EXPECT_EQ(bridge().refreshes.back().flags, 4);
    // The two cases after this one expect 5, not 500, so they depend on this reset as well.
    if (c.row == 2 && c.stored == 500) vlDefaultIterationCount = 5;  // keep the next runs short
  }
  vlDefaultGenerationSize = size;
  vlDefaultIterationCount = count;
}

TEST_F(SettingsTopicTest, PresentationRenderAndSimulationRowsKeepTheirBounds) {
  const int32_t top = vlDefaultPresentationTopMargin, orientation = vlDefaultPresentationOrientation;
  const uint8_t intensity = vlDefaultAmbientOcclusionIntensity;
  const double influence = vlDefaultAmbientOcclusionInfluence;
  const int32_t time = vlDefaultSimulationTime;
  // In this table a refused case names the old value itself, so these starting values and the
  // order of the cases both count. For the top margin 3 survives 0.5 and 21, then 20.9 stores 20,
  // and the empty text after it must leave 20.
  vlDefaultPresentationTopMargin = 3, vlDefaultAmbientOcclusionIntensity = 2, vlDefaultSimulationTime = 100;
  vlDefaultAmbientOcclusionInfluence = 1;
  // (action, row, typed, accepted, setting read back, refresh mask, flags)
  const struct {
    int action, row;
    const wchar_t *typed;
    bool accepted;
    double expected;
    int mask, flags;
  } cases[] = {
      {20, 3, L"0.5", false, 3, 0x200, 1},   {20, 3, L"21", false, 3, 0x200, 1},
      {20, 3, L"20.9", true, 20, 0x200, 1},  {20, 3, L"", false, 20, 0x200, 1},
      {20, 2, L"Portrait", true, 1, 0x200, 1}, {20, 2, L"Sideways", false, 1, 0x200, 1},
      {31, 1, L"5.9", false, 2, 4, 1},       {31, 1, L"4.9", true, 4, 4, 1},
      {31, 1, L"", true, 0, 4, 1},           {31, 2, L"-0.1", false, 1, 4, 1},
      {31, 2, L"0", true, 0, 4, 1},          {35, 1, L"0.99", false, 100, 1, 2},
      {35, 1, L"1.5", true, 1, 1, 2},        {35, 1, L"100000", true, 100000, 1, 2},
      {35, 1, L"100001", false, 100000, 1, 2}, {35, 1, L"1e20", false, 100000, 1, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.action) + "/" + std::to_string(c.row));
    EXPECT_EQ(edit(c.action, c.row, c.typed), c.accepted ? kvEditApplied : kvEditRefused);
    double value = 0;
    if (c.action == 20) value = c.row == 3 ? vlDefaultPresentationTopMargin : vlDefaultPresentationOrientation;
    if (c.action == 31) value = c.row == 1 ? vlDefaultAmbientOcclusionIntensity : vlDefaultAmbientOcclusionInfluence;
    if (c.action == 35) value = vlDefaultSimulationTime;
    EXPECT_DOUBLE_EQ(value, c.expected);
    ASSERT_EQ(bridge().refreshes.size(), 1u);
    EXPECT_EQ(bridge().refreshes[0].mask, c.mask);
    EXPECT_EQ(bridge().refreshes[0].flags, c.flags);
    // An edit must leave the tool that was current in place, for accepted and refused text alike.
    EXPECT_EQ(doc()->currentAction, c.action);
  }
  // These read the state the table left behind: Portrait outlived the refused Sideways, and the 0
  // comes from the empty text typed into row 1 of action 31.
  EXPECT_EQ(build(20).title, L"Presentation");
  EXPECT_EQ(build(20).rows[1].value, L"Portrait");
  EXPECT_EQ(build(31).rows[0].value, L"0");
  vlDefaultPresentationTopMargin = top, vlDefaultPresentationOrientation = orientation;
  vlDefaultAmbientOcclusionIntensity = intensity, vlDefaultAmbientOcclusionInfluence = influence;
  vlDefaultSimulationTime = time;
}

}  // namespace
