# orv_add_test(NAME SOURCES... LIBS libs... [SERIAL] [OWN_MAIN] [ENVIRONMENT VAR=value...])
# orv_add_test(NAME RUNS test [SERIAL] [ENVIRONMENT VAR=value...])
# One CTest entry per GoogleTest executable, run under Wine through the emulator; RUNS adds a
# further entry for the executable of an earlier orv_add_test, to run in another environment.
# SERIAL: the test starts the stand-in game, and every game run writes the one log file below
# the prefix's Documents folder.
# OWN_MAIN: the test brings its own main (to start itself as a child), so it links gtest alone.
function(orv_add_test name)
  cmake_parse_arguments(T "SERIAL;OWN_MAIN" "RUNS" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(T_RUNS)
    set(executable ${T_RUNS})
  else()
    set(executable ${name})
    add_executable(${name} ${T_SOURCES})
    if(T_OWN_MAIN)
      target_link_libraries(${name} PRIVATE gtest ${T_LIBS})
    else()
      target_link_libraries(${name} PRIVATE gtest_main ${T_LIBS})
    endif()
    set_property(GLOBAL APPEND PROPERTY ORV_TEST_EXECUTABLES "$<TARGET_FILE:${name}>")
  endif()
  add_test(NAME ${name} COMMAND ${executable} --gtest_brief=1)
  # A hang fails its test instead of holding up the whole run.
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 FIXTURES_REQUIRED orv_tests_built)
  set(environment ${T_ENVIRONMENT})
  if(NOT WIN32 AND ORV_SANITIZE)
    # A huge allocation must fail as it does in the game, not abort the test: SimpleIni asks for
    # the size a folder reports when one stands in place of the settings file.
    list(APPEND environment "ASAN_OPTIONS=allocator_may_return_null=1")
  endif()
  if(environment)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endif()
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# A tree configured and built only in part (the benchmarks alone, or the release archive) has
# no test executables: one first entry says so, with the command that builds them, instead of
# every test failing with the emulator's "file not found".
function(orv_add_tests_built_check)
  get_property(executables GLOBAL PROPERTY ORV_TEST_EXECUTABLES)
  if(NOT executables)
    return()
  endif()
  list(JOIN executables "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-executables.txt CONTENT "${lines}\n")
  file(RELATIVE_PATH tree ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  if(tree MATCHES "^\\.\\./" OR IS_ABSOLUTE "${tree}")
    set(tree ${CMAKE_BINARY_DIR})
  endif()
  add_test(NAME test_executables_built
    COMMAND ${CMAKE_COMMAND} -DLIST=${CMAKE_BINARY_DIR}/test-executables.txt "-DBUILD=cmake --build ${tree}"
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tests_built.cmake
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(test_executables_built PROPERTIES FIXTURES_SETUP orv_tests_built TIMEOUT 60)
endfunction()
cmake_language(DEFER CALL orv_add_tests_built_check)
