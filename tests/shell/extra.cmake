# The relay frame decoder: its corpus replays in ctest.
kv_add_fuzzer(relay
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_relay.cpp
  LIBS kv_shell
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/relay)
# The report pages: every golden page (each the exported file of its report,
# see test_reports.cpp) parses with an HTML parser, and one opens in a real
# browser whose screenshot shows the report.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME reports_parse
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/shell/check_reports.py
            ${CMAKE_CURRENT_SOURCE_DIR}/shell/data/reports)
  add_test(NAME reports_in_browser
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/shell/screenshot_report.py
            ${CMAKE_CURRENT_SOURCE_DIR}/shell/data/reports/components_ar.html)
  set_tests_properties(reports_in_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()

# The moist-air relations against an independent implementation in Python
# (other published constants): the grid printed by psychro_table.
add_executable(psychro_table ${CMAKE_CURRENT_SOURCE_DIR}/shell/psychro_table_main.cpp)
target_link_libraries(psychro_table PRIVATE kv_shell)
if(Python3_FOUND)
  add_test(NAME psychrometrics_independent
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/shell/check_psychrometrics.py
            $<TARGET_FILE:psychro_table>)
endif()

# The Mahoney indicators and recommendations against an independent
# implementation of the tables in Python, over random climates.
add_executable(mahoney_table ${CMAKE_CURRENT_SOURCE_DIR}/shell/mahoney_table_main.cpp)
target_link_libraries(mahoney_table PRIVATE kv_shell)
if(Python3_FOUND)
  add_test(NAME mahoney_independent
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/shell/check_mahoney.py
            $<TARGET_FILE:mahoney_table>)
endif()

# The section flow solver against an independent numpy implementation of the
# same scheme (check_flow_solver.py runs flow_run on a small section).
add_executable(flow_run ${CMAKE_CURRENT_SOURCE_DIR}/shell/flow_run_main.cpp)
target_link_libraries(flow_run PRIVATE kv_shell kv_test_bridge)
if(Python3_FOUND)
  add_test(NAME flow_solver_independent
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/shell/check_flow_solver.py
            $<TARGET_FILE:flow_run>)
endif()
