// Concrete section design: reduced moment, limit moment, compressed and
// minimum steel, tension steel and the bars that carry it across the width.
#include "engineering/concrete.h"

#include <cmath>
#include <cstdio>

#include "model/settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// More bars than this never stand side by side in a beam; the count is
// printed as an int and bounds the search for absurd widths.
constexpr double kMaxBarCount = 1000000;

// Constants of the steel grade: exactly fe 500, or any other.
struct SteelGrade {
  double limitReducedMoment;
  double limitNeutralAxisRatio;
  double limitLeverArmRatio;
  double yieldStrain;  // per mille
};

SteelGrade steelGrade(double fe) {
  if (fe == 500) return {0.372, 0.617, 0.7532, 2.174};
  return {0.392, 0.668, 0.7328, 1.739};
}

void writeFallback(SectionDesign* design) {
  std::snprintf(design->reinforcement, sizeof design->reinforcement, "%d T%d*\n", 2,
                static_cast<int>(vlDefaultSteel * 1000));
}

// The smallest bar count, at least 2, whose total area exceeds the area
// (which is at least one bar's), by the running sum of the bar areas.
double barCount(double barArea, double area) {
  double n = 1;
  double sum = barArea;
  while (sum <= area) {
    n += 1;
    sum += barArea;
  }
  return n;
}

// Chooses the bars: the first catalogue row, from the smallest allowed
// diameter up, whose bars carry the area with a clear spacing of at least
// one diameter and 1.5 times the largest aggregate.
void chooseBars(double area, double width, double cover, SectionDesign* design) {
  for (int i = 0; i < vlSteelStyleCount; i++) {
    double diameter = vlDefaultSteelStyles[i][0];
    if (diameter < vlDefaultSteel) continue;
    double barArea = kPi * diameter * diameter / 4;
    if (barArea > area || area / barArea > kMaxBarCount) continue;
    double n = barCount(barArea, area);
    double spacing = (width - 2 * cover - n * diameter) / (n - 1);
    if (diameter <= spacing && 1.5 * vlDefaultGravel <= spacing) {
      std::snprintf(design->reinforcement, sizeof design->reinforcement, "%d T%d\n", static_cast<int>(n),
                    static_cast<int>(diameter * 1000));
      return;
    }
  }
  writeFallback(design);
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

}  // namespace

double vlConcreteDesignStrength() { return vlDefaultGammaB > 0 ? 0.85 * vlDefaultFcj / vlDefaultGammaB : 0; }

double vlSteelDesignStrength() { return vlDefaultGammaS > 0 ? vlDefaultFe / vlDefaultGammaS : 0; }

double vlConcreteTensileStrength() { return 0.6 + 0.06 * vlDefaultFcj; }

void vlDesignSection(double ultimateMoment, double width, double depth, double modulus, SectionDesign* design) {
  const double mu = ultimateMoment;
  const double b = width;
  const double h = depth;
  const double c = vlDefaultCoating;
  const double d = h - c;
  const SteelGrade grade = steelGrade(vlDefaultFe);
  SectionDesign& s = *design;

  s.concreteStrength = 0.85 * vlDefaultFcj / (vlDefaultTheta * vlDefaultGammaB);
  s.steelStrength = vlDefaultFe / vlDefaultGammaS;
  s.limitReducedMoment = grade.limitReducedMoment;
  s.limitNeutralAxisRatio = grade.limitNeutralAxisRatio;
  s.limitLeverArmRatio = grade.limitLeverArmRatio;
  s.yieldStrain = grade.yieldStrain;
  const double fbu = s.concreteStrength;
  const double fsu = s.steelStrength;

  s.reducedMoment = 0.001 * mu / (b * d * d * fbu);
  if (s.reducedMoment <= s.limitReducedMoment) {
    s.neutralAxisRatio = 1.25 * (1 - std::sqrt(1 - 2 * s.reducedMoment));
    s.leverArmRatio = 1 - 0.4 * s.neutralAxisRatio;
  } else {
    s.neutralAxisRatio = 0;
    s.leverArmRatio = 0;
  }

  s.limitMoment = 1000 * fbu * b * s.limitReducedMoment * d * d;
  s.coverRatio = c / d;
  s.compressedStrain = 3.5 * (1 - s.coverRatio / s.limitNeutralAxisRatio);
  s.compressedStress = s.compressedStrain < s.yieldStrain ? modulus * s.compressedStrain / 1000 : fsu;

  // Areas in cm2 first. The compressed steel's lever arm is h - 0.1 m
  // whatever the cover.
  double compressedCm = 0;
  if (s.reducedMoment > s.limitReducedMoment)
    compressedCm = 10 * (mu - s.limitMoment) / ((h - 0.1) * s.compressedStress);
  double minimumCm = 2300 * b * d * vlConcreteTensileStrength() / vlDefaultFe;
  double tensionCm;
  if (compressedCm != 0)
    tensionCm = 10 * s.limitMoment / (d * s.limitLeverArmRatio * fsu) + compressedCm * s.compressedStress / fsu;
  else
    tensionCm = 10 * mu / (d * s.leverArmRatio * fsu);
  if (tensionCm < minimumCm) tensionCm = minimumCm;
  s.compressedArea = compressedCm / 10000;
  s.minimumArea = minimumCm / 10000;
  s.tensionArea = tensionCm / 10000;

  const double derived[] = {s.reducedMoment, s.neutralAxisRatio, s.leverArmRatio,    s.limitMoment,
                            s.coverRatio,    s.compressedStrain, s.compressedStress, s.compressedArea,
                            s.minimumArea,   s.tensionArea,      fbu,                fsu};
  bool designed = b > 0 && d > 0;
  for (double value : derived) designed = designed && std::isfinite(value);
  if (!designed) {
    SectionDesign blank;
    blank.concreteStrength = finiteOrZero(fbu);
    blank.steelStrength = finiteOrZero(fsu);
    blank.limitReducedMoment = s.limitReducedMoment;
    blank.limitNeutralAxisRatio = s.limitNeutralAxisRatio;
    blank.limitLeverArmRatio = s.limitLeverArmRatio;
    blank.yieldStrain = s.yieldStrain;
    s = blank;
    writeFallback(&s);
    return;
  }
  chooseBars(s.tensionArea, b, c, &s);
}
