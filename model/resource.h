// Planning resources: named labour, equipment or supply items with four
// rates. A resource is a catalogue record (no header, no id); Document.resources
// owns the resources (vlFreeResource) and each resource owns its assignments.
#pragma once

#include <cstdint>

struct List;

inline constexpr int vlResourceNameSize = 256;
// Rate kinds, indexes into Resource.rates.
enum RateKind : int32_t {
  vlRateStandard = 0,
  vlRateOvertime = 1,
  vlRatePerUse = 2,
  vlRatePerOccurrence = 3,
};
inline constexpr int vlRateKindCount = 4;

// style, unit and the four rates are the six values that the native file and
// the resources page read and write in this order.
struct Resource {
  char name[vlResourceNameSize] = {};  // "Tag", UTF-8, NUL-terminated
  double style = 0;   // used as an index: 0 human, 1 equipment, 2 supply
  double unit = 0;    // used as an index 0..6: u, d, m, m2, m3, kg, t
  double rates[vlRateKindCount] = {};  // standard, overtime, per use, per occurrence
  List *assignments = nullptr;  // Assignment; owned (vlFreeAssignment)
};

// A resource with an empty assignment list that owns its items and the
// defaults of vlInitResource; null when allocation fails.
Resource *vlNewResource();
// Empty name, style 0, unit 0, all rates 0. The assignments are left as they are.
void vlInitResource(Resource *resource);
// Frees the assignments and the record. Null is ignored. Free function of
// Document.resources.
void vlFreeResource(void *resource);
