// The thermal-performance report: a blank form for the thermal statement of a
// building (title, project identification, zones, opening rate, result table,
// signature). It reads nothing from the model.
#pragma once

#include <string>

std::wstring kvFormatThermalReport();
