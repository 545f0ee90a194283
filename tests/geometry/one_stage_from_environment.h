// KV_ONE_STAGE=1 runs a test program's booleans with the one simplification
// stage in place of the stages it is to replace (see
// kwUseOneSimplificationStage).
#pragma once

#include <cstdlib>

#include "geometry/mesh_arrangement.h"

// Turns the one stage on where the environment asks for it; true when it did.
inline bool kvOneStageFromEnvironment() {
  const char* v = std::getenv("KV_ONE_STAGE");
  const bool on = v && *v && *v != '0';
  if (on) kwUseOneSimplificationStage(true);
  return on;
}
