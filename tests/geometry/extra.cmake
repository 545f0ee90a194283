# Geometry: the fuzz target of the solid booleans. Its corpus (seed inputs and
# every finding, once fixed) replays in ctest.
kv_add_fuzzer(booleans
  SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/geometry/fuzz_booleans.cpp
  LIBS kv_geometry
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans
  SHARDS 8)
# Inputs placed far from the origin (the "kvfr" prefix), replayed on their own.
add_test(NAME fuzz_replay_booleans_far COMMAND replay_booleans ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans-far)
