// The real bridge as a user reads it: the status bar's message, read-out and
// scale fields, the gauge, the key state, the reserved group names and the
// console sink.
#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include "app/bridge.h"
#include "app/desk.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/user.h"
#include "reports/prompt_page.h"
#include "tests/app/app_test.h"

using namespace apptest;

namespace {

// English texts and the plan as the view kind for the duration of a test.
class Bridge : public ::testing::Test {
 protected:
  // Needs an open document with a current user. The values changed here are globals of the running
  // application, so they are saved first for TearDown to put back.
  void SetUp() override {
    language = vlDefaultLanguage, precision = vlDefaultPrecision, viewKind = vlVelor->viewKind;
    plan = vlVelor->viewTransforms[vlPlanTransform][0];
    origin = vlVelor->currentUser->origin;
    vlDefaultLanguage = 2;
    vlDefaultPrecision = 2;
    // With a zero origin the read-outs equal the coordinates a test passes in.
    vlVelor->currentUser->origin = Vector{};
  }
  void TearDown() override {
    vlDefaultLanguage = language, vlDefaultPrecision = precision, vlVelor->viewKind = viewKind;
    vlVelor->viewTransforms[vlPlanTransform][0] = plan;
    vlVelor->currentUser->origin = origin;
  }
  // What the application held before the test; the matrix and the origin are full copies, so tests
  // may overwrite the originals.
  int language, precision, viewKind;
  Matrix plan;
  Vector origin;
};

TEST_F(Bridge, PlanReadOutFollowsThePrecision) {
  vlVelor->viewKind = 1;
  Vector at{0, 0, 0, 1};
  kvShowPointerInfo(&at);
  EXPECT_EQ(statusText(2), "x:0.00, y:0.00, z:0.00");
  EXPECT_EQ(statusText(3), "Distance: 0.00");
  vlDefaultPrecision = 0;
  // Coordinates and distance count from the user's origin: (2,3) less (1,1) reads 1 and 2, and the
  // distance, the root of 5 or about 2.24, shows as 2 without decimals.
  vlVelor->currentUser->origin = Vector{1, 1, 0, 1};
  Vector point{2, 3, 0, 1};
  kvShowPointerInfo(&point);
  EXPECT_EQ(statusText(2), "x:1, y:2, z:0");
  EXPECT_EQ(statusText(3), "Distance: 2");
}

// The view kind alone decides how the same vector is read: 5.5 becomes the time 5:30 on one page,
// while a length of 250 becomes 2.50 m on another. The distance field must be empty for all of
// these kinds.
TEST_F(Bridge, PageReadOuts) {
  struct Case {
    int kind;
    Vector point;
    std::string main;
  } cases[] = {
      {0x800, {120, 5.5, 0, 1}, "Thickness: 120.00 (mm), Time: 5:30 (h)"},
      {0x800, {120, 5.999, 0, 1}, "Thickness: 120.00 (mm), Time: 5:60 (h)"},
      {0x20000, {250, 1500, -20, 1}, "Length: 2.50 (m), Shear force: 1.50e+03 (N), Bending moment: -2.00e+01 (Nm)"},
      {0x40, {12, 4, 0, 1}, "Line: 12, Column: 4"},
      {0x80, {25, 10, 50, 1}, "25.00 (\u00B0C), 10.00 (g/kg), 50.00 (%)"},
  };
  for (const Case &c : cases) {
    vlVelor->viewKind = c.kind;
    kvShowPointerInfo(&c.point);
    EXPECT_EQ(statusText(2), c.main) << c.kind;
    EXPECT_EQ(statusText(3), "") << c.kind;
  }
}

TEST_F(Bridge, ScheduleDateCrossesMonthEnds) {
  const Vector date = vlVelor->date, scale = vlVelor->scheduleScale;
  // The date is held as year, month and day in x, y and z.
  vlVelor->date = Vector{2024, 1, 31, 1};
  vlVelor->scheduleScale.x = 1;
  vlVelor->viewKind = 0x10;
  // At a scale of 1 an offset of 1.7 counts as one whole day, giving 1 February; rounding would
  // give the 2nd. The offset of -1 steps back to 30 January.
  Vector later{1.7, 0, 0, 1}, earlier{-1, 0, 0, 1};
  kvShowPointerInfo(&later);
  EXPECT_EQ(statusText(2), "Day 2024-02-01");
  kvShowPointerInfo(&earlier);
  EXPECT_EQ(statusText(2), "Day 2024-01-30");
  // The fixture does not save these two, so the test restores them itself.
  vlVelor->date = date, vlVelor->scheduleScale = scale;
}

// A matrix entry of 13.7 stands for full size: 6.85 is half of it, shown as 1/2, and 27.4 is
// double, shown as x2.00.
TEST_F(Bridge, ScaleOfThePlanMatrix) {
  struct Case {
    double scale;
    std::string shown;
  } cases[] = {{13.7, "Scale 1/1"}, {6.85, "Scale 1/2"}, {27.4, "Scale x2.00"}, {1.37, "Scale 1/9"}};
  vlVelor->viewKind = 1;
  for (const Case &c : cases) {
    Matrix &m = vlVelor->viewTransforms[vlPlanTransform][0];
    m.m[0][0] = c.scale, m.m[0][1] = m.m[0][2] = 0;
    kvShowScale();
    EXPECT_EQ(statusText(4), c.shown) << c.scale;
  }
  // Any other view kind (the presentation page, the 3-D view) shows the
  // plan's scale, never the identity's 1/13.
  vlVelor->viewKind = 0x200;
  // The plan matrix still holds 1.37 from the last case, hence the same text as there.
  kvShowScale();
  EXPECT_EQ(statusText(4), "Scale 1/9");
}

TEST_F(Bridge, StatusMessageWithItsDetail) {
  kvShowStatus(1, "");
  EXPECT_EQ(statusText(1), "Welcome to Velor ");
  // These two bytes are one Arabic letter in UTF-8, which must reach the field unchanged.
  kvShowStatus(1, "\xD8\xAC");
  EXPECT_EQ(statusText(1), "Welcome to Velor \xD8\xAC");
  kvShowStatus(1, "\xFF\xFE");  // not UTF-8: no detail
  EXPECT_EQ(statusText(1), "Welcome to Velor ");
}

TEST_F(Bridge, GaugeTakesValuesInItsRangeOnly) {
  wxGauge *gauge = desk()->GetGauge();
  kvSetProgress(40);
  EXPECT_EQ(gauge->GetValue(), 40);
  // Both values lie outside the range and must leave the 40 standing, neither clamped nor shown.
  kvSetProgress(101);
  kvSetProgress(-3);
  EXPECT_EQ(gauge->GetValue(), 40);
  kvSetProgress(0);
  EXPECT_EQ(gauge->GetValue(), 0);
}

TEST_F(Bridge, KeysAndReservedNames) {
  EXPECT_EQ(kvIsKeyDown(3), 0);
  EXPECT_EQ(kvIsKeyDown(-1), 0);
  EXPECT_EQ(kvIsKeyDown(0), 0);  // nobody holds Ctrl on the virtual server
  EXPECT_EQ(kvIsReservedGroup("Region"), 1);
  // Reserved names follow the interface language: in French only the accented spelling, written
  // here as UTF-8 bytes, is reserved.
  vlDefaultLanguage = 3;
  EXPECT_EQ(kvIsReservedGroup("Region"), 0);
  EXPECT_EQ(kvIsReservedGroup("R\xC3\xA9gion"), 1);
  EXPECT_EQ(kvIsReservedGroup("\xFF"), 0);
}

TEST_F(Bridge, ConsoleLineWithoutPrefix) {
  kvWriteConsole(1091, L"bare");
  const std::string transcript = consoleTranscript();
  // The transcript may already hold earlier output, so only its last five characters are compared:
  // the four letters and the line end.
  EXPECT_EQ(transcript.substr(transcript.size() - 5), "bare\n");
}

}  // namespace
