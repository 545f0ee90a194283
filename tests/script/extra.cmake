# Script transcript tests: every cases/<name>.scm runs through velor-script and
# its standard output must equal cases/<name>.out. A first line of the form
# ";; --language N" picks the interface language. Plus the fuzz target over the
# reader and evaluator, whose corpus replays here.
if(TARGET velor-script)
  file(GLOB script_cases CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cases/*.scm)
  foreach(case ${script_cases})
    get_filename_component(name ${case} NAME_WE)
    add_test(NAME script_${name}
             COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:velor-script> -DCASE=${case}
                     -P ${CMAKE_CURRENT_LIST_DIR}/run_case.cmake)
    # No script text may hang: a case that runs away fails instead of waiting.
    set_tests_properties(script_${name} PROPERTIES TIMEOUT 300)
  endforeach()
  # Without files the runner reads standard input; a bad option is refused.
  add_test(NAME script_runner_stdin COMMAND sh -c "printf '(+ 1 2)' | $<TARGET_FILE:velor-script> --language 3")
  set_tests_properties(script_runner_stdin PROPERTIES PASS_REGULAR_EXPRESSION "^3.00\n$")
  add_test(NAME script_runner_usage COMMAND velor-script --language 9)
  set_tests_properties(script_runner_usage PROPERTIES WILL_FAIL TRUE)
endif()

kv_add_fuzzer(script SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz_script.cpp LIBS kv_shell
              CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus)
