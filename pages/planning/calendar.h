// Proleptic Gregorian calendar arithmetic on day numbers (days since
// 1970-01-01), shared by the schedule's date grid and the tasks report.
#pragma once

#include <cstdint>

// Days since 1970-01-01 of year y, month m (1..12), day d (any d: the days
// past the first of the month are counted on).
int64_t kvDaysFromCivil(int64_t y, int64_t m, int64_t d);
// The date of a day number.
void kvCivilFromDays(int64_t z, int64_t *y, int64_t *m, int64_t *d);
