# Geometry: the fuzz target of the solid booleans. Its corpus (seed inputs and
# every finding, once fixed) replays in ctest.
kv_add_fuzzer(booleans
  SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/geometry/fuzz_booleans.cpp
  LIBS kv_geometry
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans
  SHARDS 8)
# Inputs placed far from the origin (the "kvfr" prefix), replayed on their own.
add_test(NAME fuzz_replay_booleans_far COMMAND replay_booleans ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans-far)
# Every input again with each step's results held to the combined surface's
# own checks (KV_FUZZ_COMBINE=1): every edge once each way, also with the
# vertices matched by position, and no triangle in line.
foreach(k RANGE 7)
  add_test(NAME fuzz_replay_booleans_strict_${k}
           COMMAND replay_booleans --shard ${k}/8 ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans
                   ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans-far)
  set_tests_properties(fuzz_replay_booleans_strict_${k} PROPERTIES ENVIRONMENT KV_FUZZ_COMBINE=1 COST 1000)
endforeach()
