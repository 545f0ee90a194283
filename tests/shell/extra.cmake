# The relay frame decoder: its corpus replays in ctest.
kv_add_fuzzer(relay
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_relay.cpp
  LIBS kv_shell
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/relay)
