// The example of the SPA report (Golden, Colorado, 17 October 2003 12:30:30
// local time), shared by the solar tests and benchmark.
#pragma once

#include "engineering/solar.h"

inline SolarRecord solarReportExample() {
  SolarRecord r;
  r.year = 2003;
  r.month = 10;
  r.day = 17;
  r.hour = 12;
  r.minute = 30;
  r.second = 30;
  r.timeZone = -7;
  r.deltaT = 67;
  r.longitude = -105.1786;
  r.latitude = 39.742476;
  r.elevation = 1830.14;
  r.pressure = 820;
  r.temperature = 11;
  r.slope = 30;
  r.azimuthRotation = -10;
  r.refraction = 0.5667;
  r.function = 3;
  return r;
}
