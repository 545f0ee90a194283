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
# Inputs whose results once held two vertex records at one position where the
# exact result is a manifold, or a face with no normal in doubles, replayed
# with the position checks too (KV_FUZZ_POSITIONS=1), so that each mended case
# stays mended.
set(kv_position_inputs
    17d93f82c9288eeef8450cbc1d620cac9bf11f36 20824e1aaaaeb12aa197fbf4b93f2bf6848903b8
    2b7fc9abda7bca61546e7015bf44ec6b317626b3 41dd7ceb9890c76b90913c2029ef8419bee278d7
    7393fbb35a68a964a8a322053805f52c774183c6 a41d26ce327fb8c4ba981425e40d2d9ee43a2196
    a8da09b95ee1da8ff98181a5f20c40f2a3147103 bcd2f00f11f2e96e1cab4a87f4687f6dcd4546d3
    ff5a04cfbe67ed84183240ae280f292e4df15e96 22cd23acd02b4e3341e12b8779248a6d6decfed6
    7cad4a15e508bfb3f081e310b7b4e31e1b178b76 eed66c4dce0db0d4214c6aa222161f658024f27f
    dc327eff9e9b2737d3af9c7f367edd280b4ecd44 2a3a7d6c819428539d3d756ed66479594ac822d4
    27f1266fbc9cb18f73800692a434579d0c7998bb 08f2edf03be8085987440821eaec530df96b3d14
    3868b310c4fb2a93c541047e8c3b410c74db1fe4 558001aa618a6e4c69a30b16c1642a414c2b6ea2)
list(TRANSFORM kv_position_inputs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/geometry/corpus/booleans/crash-)
add_test(NAME fuzz_replay_booleans_positions COMMAND replay_booleans ${kv_position_inputs})
set_tests_properties(fuzz_replay_booleans_positions PROPERTIES
                     ENVIRONMENT "KV_FUZZ_COMBINE=1;KV_FUZZ_POSITIONS=1" COST 1000)
