// Concrete section design: the limit-state design of a rectangular
// reinforced-concrete beam section for its ultimate moment, the choice of
// bars from the steel catalogue, and the design strengths of the structural
// settings (model/settings.h).
#pragma once

// The design values of one section, in the order the beam's analysis block
// stores them, followed by the reinforcement text.
struct SectionDesign {
  double concreteStrength = 0;  // fbu, MPa
  double steelStrength = 0;     // fsu, MPa
  double reducedMoment = 0;     // mu
  double limitReducedMoment = 0;
  double neutralAxisRatio = 0;  // alpha
  double limitNeutralAxisRatio = 0;
  double leverArmRatio = 0;     // beta
  double limitLeverArmRatio = 0;
  double limitMoment = 0;       // kN m
  double coverRatio = 0;        // c / d
  double compressedStrain = 0;  // per mille
  double yieldStrain = 0;       // per mille
  double compressedStress = 0;  // MPa
  double compressedArea = 0;    // m2
  double minimumArea = 0;       // m2
  double tensionArea = 0;       // m2
  // Bar count and diameter in millimetres, "4 T16\n"; "2 T6*\n" (the smallest
  // allowed bars, marked) when no catalogue row fits.
  char reinforcement[256] = {};
};

// Designs the section of width b and depth h (m) for the ultimate moment
// (kN m) with the concrete modulus E (MPa), from the structural settings.
// A section that cannot be designed (width or effective depth not positive,
// or a value that is not a finite number, as with a zero safety factor or a
// non-finite moment) gets the finite design strengths and grade constants,
// zero for every value derived from the section and the marked fallback text.
void vlDesignSection(double ultimateMoment, double width, double depth, double modulus, SectionDesign* design);

// 0.85 fcj / gammaB in MPa, or 0 when gammaB is not positive.
double vlConcreteDesignStrength();
// fe / gammaS in MPa, or 0 when gammaS is not positive.
double vlSteelDesignStrength();
// ft = 0.6 + 0.06 fcj in MPa.
double vlConcreteTensileStrength();
