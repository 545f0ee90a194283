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

# A computation compared with an independent implementation in Python: the
# program built from SOURCE prints (or reads and answers) the cases and the
# script SCRIPT checks them; the test is NAME.
function(kv_add_independent_check NAME PROGRAM SOURCE SCRIPT)
  add_executable(${PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/shell/${SOURCE})
  target_link_libraries(${PROGRAM} PRIVATE kv_shell kv_test_bridge)
  if(Python3_FOUND)
    add_test(NAME ${NAME}
      COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/shell/${SCRIPT} $<TARGET_FILE:${PROGRAM}>)
  endif()
endfunction()

# The moist-air relations (other published constants): the grid printed by
# psychro_table.
kv_add_independent_check(psychrometrics_independent psychro_table psychro_table_main.cpp check_psychrometrics.py)
# The Mahoney indicators and recommendations, over random climates.
kv_add_independent_check(mahoney_independent mahoney_table mahoney_table_main.cpp check_mahoney.py)
# The section flow solver, against a numpy implementation of the same scheme
# (check_flow_solver.py runs flow_run on a small section).
kv_add_independent_check(flow_solver_independent flow_run flow_run_main.cpp check_flow_solver.py)
