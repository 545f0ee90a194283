// Concrete section design: design strengths, the limit-state design of a
// section (values worked by hand), the choice of bars, and sections that
// cannot be designed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engineering/concrete.h"
#include "model/settings.h"

namespace {

// Every test starts from the initial structural settings and leaves them so.
class Concrete : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    vlDefaultFcj = 22;
    vlDefaultFe = 500;
    vlDefaultTheta = 1;
    vlDefaultGammaB = 1.5;
    vlDefaultGammaS = 1.15;
    vlDefaultCoating = 0.05;
    vlDefaultSteel = 0.006;
    vlDefaultGravel = 0.02;
  }
  static SectionDesign design(double moment, double width, double depth, double modulus = 30000) {
    SectionDesign s;
    vlDesignSection(moment, width, depth, modulus, &s);
    return s;
  }
};

TEST_F(Concrete, DesignStrengths) {
  EXPECT_NEAR(vlConcreteDesignStrength(), 12.4667, 1e-4);
  EXPECT_NEAR(vlSteelDesignStrength(), 434.7826, 1e-4);
  EXPECT_NEAR(vlConcreteTensileStrength(), 1.92, 1e-12);

  // The load-duration coefficient enters the section design only.
  vlDefaultTheta = 2;
  EXPECT_NEAR(vlConcreteDesignStrength(), 12.4667, 1e-4);
  EXPECT_NEAR(design(50, 0.3, 0.6).concreteStrength, 6.2333, 1e-4);

  vlDefaultGammaB = 0;
  vlDefaultGammaS = -1;
  EXPECT_EQ(vlConcreteDesignStrength(), 0);
  EXPECT_EQ(vlSteelDesignStrength(), 0);
}

TEST_F(Concrete, SteelGradeConstants) {
  struct Case {
    double fe, mu, alpha, beta, strain;
  };
  const Case cases[] = {{500, 0.372, 0.617, 0.7532, 2.174}, {500.0001, 0.392, 0.668, 0.7328, 1.739}, {400, 0.392, 0.668, 0.7328, 1.739}};
  for (const Case& c : cases) {
    vlDefaultFe = c.fe;
    SectionDesign s = design(50, 0.3, 0.6);
    EXPECT_EQ(s.limitReducedMoment, c.mu) << c.fe;
    EXPECT_EQ(s.limitNeutralAxisRatio, c.alpha) << c.fe;
    EXPECT_EQ(s.limitLeverArmRatio, c.beta) << c.fe;
    EXPECT_EQ(s.yieldStrain, c.strain) << c.fe;
  }
}

// b 0.3, h 0.6, Mu 150 kN m: d 0.55, mu 0.1326, alpha 0.1785, beta 0.9286,
// As 6.755 cm2. Six 6 mm ... six 12 mm bars leave less than 30 mm between
// them; five 14 mm bars (7.70 cm2) leave 32.5 mm.
TEST_F(Concrete, SectionWithoutCompressedSteel) {
  SectionDesign s = design(150, 0.3, 0.6);
  EXPECT_NEAR(s.reducedMoment, 0.13258, 1e-5);
  EXPECT_NEAR(s.neutralAxisRatio, 0.178465, 1e-5);
  EXPECT_NEAR(s.leverArmRatio, 0.928614, 1e-5);
  EXPECT_NEAR(s.coverRatio, 0.05 / 0.55, 1e-12);
  EXPECT_EQ(s.compressedArea, 0);
  EXPECT_NEAR(s.minimumArea, 1.4573e-4, 1e-8);
  EXPECT_NEAR(s.tensionArea, 6.755e-4, 1e-7);
  EXPECT_STREQ(s.reinforcement, "5 T14\n");
}

// b 0.2, h 0.5, Mu 250 kN m: mu 0.495 is above the limit 0.372, so the
// limit moment 187.82 kN m is carried with compressed steel at the yield
// stress (strain 2.87 per mille above 2.174): A' 3.575 cm2, As 16.32 cm2,
// more than any row can place in the 0.1 m between the covers.
TEST_F(Concrete, SectionWithCompressedSteel) {
  SectionDesign s = design(250, 0.2, 0.5);
  EXPECT_NEAR(s.reducedMoment, 0.49515, 1e-5);
  EXPECT_EQ(s.neutralAxisRatio, 0);
  EXPECT_EQ(s.leverArmRatio, 0);
  EXPECT_NEAR(s.limitMoment, 187.82, 0.01);
  EXPECT_NEAR(s.compressedStrain, 2.8697, 1e-4);
  EXPECT_NEAR(s.compressedStress, s.steelStrength, 1e-12);
  EXPECT_NEAR(s.compressedArea, 3.575e-4, 1e-7);
  EXPECT_NEAR(s.tensionArea, 16.32e-4, 1e-6);
  EXPECT_STREQ(s.reinforcement, "2 T6*\n");

  // A shallow section: the compressed steel stays elastic, its stress is
  // E times its strain.
  SectionDesign shallow = design(60, 0.3, 0.2, 30000);
  EXPECT_LT(shallow.compressedStrain, shallow.yieldStrain);
  EXPECT_NEAR(shallow.compressedStress, 30000 * shallow.compressedStrain / 1000, 1e-9);
  EXPECT_GT(shallow.compressedArea, 0);
}

// Small, negative and zero moments take the minimum steel: with b 0.2 and
// h 0.5 it is 0.795 cm2, carried by three 6 mm bars 41 mm apart (the 4 and
// 5 mm rows are below the smallest allowed diameter).
TEST_F(Concrete, MinimumSteelGoverns) {
  for (double moment : {1.0, 0.0, -40.0}) {
    SectionDesign s = design(moment, 0.2, 0.5);
    EXPECT_NEAR(s.minimumArea, 7.949e-5, 1e-8) << moment;
    EXPECT_EQ(s.tensionArea, s.minimumArea) << moment;
    EXPECT_STREQ(s.reinforcement, "3 T6\n") << moment;
  }
  // Allowing 4 mm bars: seven of them (0.880 cm2) stand 12 mm apart, too
  // close for 20 mm gravel, not for 4 mm gravel.
  vlDefaultSteel = 0.004;
  EXPECT_STREQ(design(1, 0.2, 0.5).reinforcement, "3 T6\n");
  vlDefaultGravel = 0.004;
  EXPECT_STREQ(design(1, 0.2, 0.5).reinforcement, "7 T4\n");
}

// When one bar of every allowed size already exceeds the required area, or
// when no size fits the width, two of the smallest allowed bars are marked.
TEST_F(Concrete, FallbackBars) {
  SectionDesign small = design(0.1, 0.1, 0.15);
  EXPECT_NEAR(small.tensionArea, 8.83e-6, 1e-8);
  EXPECT_STREQ(small.reinforcement, "2 T6*\n");

  vlDefaultSteel = 0.008;
  EXPECT_STREQ(design(0.1, 0.1, 0.15).reinforcement, "2 T8*\n");
}

TEST_F(Concrete, CatalogueDiametersInMillimetres) {
  const int expected[vlSteelStyleCount] = {4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 25, 32, 40, 50};
  for (int i = 0; i < vlSteelStyleCount; i++) EXPECT_EQ(static_cast<int>(vlDefaultSteelStyles[i][0] * 1000), expected[i]);
}

// Sections the rules cannot size: a zero width or effective depth, a zero
// safety factor or load-duration coefficient, a moment that is not a number.
// They get finite values, zeros for what depends on the section, and the
// marked fallback, instead of infinities and NaN in the beam's read-out.
TEST_F(Concrete, SectionsThatCannotBeDesigned) {
  struct Case {
    const char* name;
    double moment, width, depth;
    void (*settings)();
  };
  const Case cases[] = {
      {"zero width", 50, 0, 0.5, [] {}},
      {"depth equal to the cover", 50, 0.2, 0.05, [] {}},
      {"depth below the cover", 50, 0.2, 0.03, [] {}},
      {"moment NaN", NAN, 0.2, 0.5, [] {}},
      {"moment infinite", INFINITY, 0.2, 0.5, [] {}},
      {"concrete safety factor 0", 50, 0.2, 0.5, [] { vlDefaultGammaB = 0; }},
      {"load-duration coefficient 0", 50, 0.2, 0.5, [] { vlDefaultTheta = 0; }},
      {"steel safety factor 0", 50, 0.2, 0.5, [] { vlDefaultGammaS = 0; }},
      {"steel strength 0", 50, 0.2, 0.5, [] { vlDefaultFe = 0; }},
      {"compressed steel lever arm 0", 200, 0.3, 0.1, [] { vlDefaultCoating = 0.02; }},
  };
  for (const Case& c : cases) {
    reset();
    c.settings();
    SectionDesign s = design(c.moment, c.width, c.depth);
    const double values[] = {s.concreteStrength, s.steelStrength,    s.reducedMoment,    s.limitReducedMoment,
                             s.neutralAxisRatio, s.limitNeutralAxisRatio, s.leverArmRatio, s.limitLeverArmRatio,
                             s.limitMoment,      s.coverRatio,       s.compressedStrain, s.yieldStrain,
                             s.compressedStress, s.compressedArea,   s.minimumArea,      s.tensionArea};
    for (double v : values) EXPECT_TRUE(std::isfinite(v)) << c.name;
    EXPECT_EQ(s.tensionArea, 0) << c.name;
    EXPECT_EQ(s.reducedMoment, 0) << c.name;
    EXPECT_STREQ(s.reinforcement, "2 T6*\n") << c.name;
  }
}

// An enormous required area (a moment of 1e300 kN m) is settled without
// counting bars one by one.
TEST_F(Concrete, EnormousAreaEndsAtOnce) {
  SectionDesign s = design(1e300, 0.2, 0.5);
  EXPECT_TRUE(std::isfinite(s.tensionArea));
  EXPECT_STREQ(s.reinforcement, "2 T6*\n");
}

}  // namespace
