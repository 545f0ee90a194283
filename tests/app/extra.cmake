# Interface tests: the real application (velor's code with a test entry point)
# under Xvfb, driven by synthetic events; see tests/app/app_test.h.
find_program(KV_XVFB_RUN xvfb-run)
add_executable(velor_app_tests ${CMAKE_CURRENT_SOURCE_DIR}/app/app_test_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/test_interface.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app/test_startup_failure.cpp)
target_link_libraries(velor_app_tests PRIVATE kv_app GTest::gtest)
if(KV_XVFB_RUN)
  set(kv_xvfb ${KV_XVFB_RUN} -a -s "-screen 0 1280x1024x24")
  add_test(NAME app_new_document
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_tests> --gtest_filter=-StartupFailure.*)
  add_test(NAME app_missing_file
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_tests> --gtest_filter=StartupFailure.*
            ${CMAKE_CURRENT_SOURCE_DIR}/app/data/missing.vlf)
  add_test(NAME app_corrupt_file
    COMMAND ${kv_xvfb} $<TARGET_FILE:velor_app_tests> --gtest_filter=StartupFailure.*
            ${CMAKE_CURRENT_SOURCE_DIR}/app/data/corrupt.vlf)
  set_tests_properties(app_new_document app_missing_file app_corrupt_file PROPERTIES
    TIMEOUT 300 RUN_SERIAL TRUE ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()
