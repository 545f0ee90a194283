// Thermal zones: catalogue records naming a zone and its list of thermal
// specifications. Only the document's default zone exists; nothing creates a
// specification, but the records are read, written and freed with the zone.
// Document.thermalZones owns its zones; a zone owns its specifications.
#pragma once

struct List;

struct ThermalSpecification {
  double values[9];
  int flag;
};

struct ThermalZone {
  char name[256];         // UTF-8
  char description[256];  // UTF-8
  List *specifications;   // ThermalSpecification records (owned)
};

// A zone with an empty specification list (free function
// vlFreeThermalSpecification) and an empty name and description; null when
// allocation fails.
ThermalZone *vlNewThermalZone();
// Empty name and description; the list is left as it is.
void vlInitThermalZone(ThermalZone *zone);
// Frees the specifications and the zone; null is ignored. Free function of
// Document.thermalZones.
void vlFreeThermalZone(void *zone);

// A specification with every value 0; null when allocation fails.
ThermalSpecification *vlNewThermalSpecification();
// Sets every value to 0.
void vlInitThermalSpecification(ThermalSpecification *specification);
// Releases a ThermalSpecification record; null is ignored.
void vlFreeThermalSpecification(void *specification);
