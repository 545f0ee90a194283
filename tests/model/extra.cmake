# Building model: the fuzz target of the native file reader. Its corpus (seed
# files of several versions, and every finding once fixed) replays in ctest.
kv_add_fuzzer(native_file
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_native_file.cpp
  LIBS kv_model
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/native_file)

# The tab-separated table reader.
kv_add_fuzzer(tsv
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_tsv.cpp
  LIBS kv_model
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/tsv)

# The exchange readers (DXF, 3DS, point list), chosen by the first byte.
kv_add_fuzzer(exchange
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_exchange.cpp
  LIBS kv_model
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/exchange)

# The shapefile import through the whole import path (main file and index
# in one input).
kv_add_fuzzer(shapefile
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_shapefile.cpp
  LIBS kv_model
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/shapefile)
# The glyphs of the interface texts in the installed fonts, as fontconfig
# finds them (the library the toolkit's text layout asks).
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(KV_FONTCONFIG IMPORTED_TARGET fontconfig)
endif()
if(KV_FONTCONFIG_FOUND)
  add_executable(tests_interface_glyphs ${CMAKE_CURRENT_LIST_DIR}/interface_glyphs.cpp)
  target_link_libraries(tests_interface_glyphs PRIVATE kv_model kv_test_bridge kv_test_evaluate PkgConfig::KV_FONTCONFIG kv_gtest_main GTest::gtest)
  kv_test_driver(tests_interface_glyphs)
  kv_add_gtest(tests_interface_glyphs)
endif()
