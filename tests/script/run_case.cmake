# Runs one script case through the runner and compares its transcript with the
# expected one: cmake -DRUNNER=... -DCASE=path/name.scm -P run_case.cmake
get_filename_component(dir ${CASE} DIRECTORY)
get_filename_component(name ${CASE} NAME_WE)
set(expected_file ${dir}/${name}.out)

set(language 2)
file(READ ${CASE} head LIMIT 80)
if(head MATCHES "^[^\n]*--language ([1-4])")
  set(language ${CMAKE_MATCH_1})
endif()

execute_process(COMMAND ${RUNNER} --language ${language} ${CASE}
                OUTPUT_VARIABLE actual RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "velor-script failed with status ${status}")
endif()
if(NOT EXISTS ${expected_file})
  message(FATAL_ERROR "no expected transcript ${expected_file}; the runner wrote:\n${actual}")
endif()
file(READ ${expected_file} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${actual}")
  execute_process(COMMAND diff -u ${expected_file} ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual)
  message(FATAL_ERROR "transcript of ${name} differs from ${name}.out")
endif()
