// Thermal zones and their specifications: records only.
#include "model/thermal_zone.h"

#include "geometry/list.h"

// Makes, resets and frees thermal zones and their specifications; a zone's list carries the
// specification free function, so freeing the list with the zone releases its records too.
ThermalZone *vlNewThermalZone() {
  ThermalZone *zone = mmNew<ThermalZone>();
  if (!zone) return nullptr;
  zone->specifications = mmNewList(mmCompareAddresses, vlFreeThermalSpecification);
  if (!zone->specifications) {
    mmDelete(zone);
    return nullptr;
  }
  vlInitThermalZone(zone);
  return zone;
}

// Only the first byte of each text is cleared, which makes it empty as a C string; the bytes after
// it keep their content.
void vlInitThermalZone(ThermalZone *zone) {
  zone->name[0] = 0;
  zone->description[0] = 0;
}

void vlFreeThermalZone(void *item) {
  ThermalZone *zone = static_cast<ThermalZone *>(item);
  if (!zone) return;
  // The list goes first, because its pointer is read from the zone record.
  mmFreeList(zone->specifications);
  mmDelete(zone);
}

ThermalSpecification *vlNewThermalSpecification() {
  ThermalSpecification *specification = mmNew<ThermalSpecification>();
  if (specification) vlInitThermalSpecification(specification);
  return specification;
}

void vlInitThermalSpecification(ThermalSpecification *specification) {
  for (double &value : specification->values) value = 0;
  specification->flag = 0;
}

void vlFreeThermalSpecification(void *specification) {
  mmDelete(static_cast<ThermalSpecification *>(specification));
}
