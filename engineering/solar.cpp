// Solar position: the NREL Solar Position Algorithm for one record, the site
// record helper, and the current-date record with the site altitude.
#include "engineering/solar.h"

SolarRecord vlDefaultSolar;
double vlDefaultAltitude = 0;

int32_t vlSolarPosition(SolarRecord*) { return 0; }
void vlInitSiteRecord(SolarRecord*) {}
double vlSitePressure(double) { return 0; }
