# The version as the tests expect to find it, worked out from the one version in CMakeLists.txt:
# the number the log shows, and the host record's packed form (8, 8, 12 and 4 bits), which
# only the published 1.0.0 packs otherwise.
math(EXPR ORV_TEST_VERSION_NUMBER "${orv_release_major} * 10000 + ${orv_release_minor} * 100 + ${orv_release_patch}")
math(EXPR orv_packed "(${orv_release_major} << 24) | (${orv_release_minor} << 16) | (${orv_release_patch} << 4)"
  OUTPUT_FORMAT HEXADECIMAL)
string(REPLACE "0x" "00000000" orv_packed "${orv_packed}")
string(LENGTH "${orv_packed}" orv_packed_length)
math(EXPR orv_packed_start "${orv_packed_length} - 8")
string(SUBSTRING "${orv_packed}" ${orv_packed_start} 8 orv_packed)
string(TOUPPER "${orv_packed}" orv_packed)
set(ORV_TEST_VERSION_PACKED 0x${orv_packed})
# The targeted game version packed the same way, as the record lists it as compatible.
string(REPLACE "." ";" orv_game_parts ${ORVELLINE_GAME_VERSION})
list(GET orv_game_parts 0 orv_game_major)
list(GET orv_game_parts 1 orv_game_minor)
list(GET orv_game_parts 2 orv_game_patch)
list(GET orv_game_parts 3 orv_game_build)
math(EXPR ORV_TEST_GAME_PACKED
  "(${orv_game_major} << 24) | (${orv_game_minor} << 16) | (${orv_game_patch} << 4) | ${orv_game_build}")

# The tests that take over 10 s on 15 cores under Wine: the label "slow" lets a quick loop leave
# them out (ctest -LE slow).
set(ORV_SLOW_TESTS e2e_reload check_e2e e2e_fault_matrix e2e_two_games e2e_hooks check_requirements)

# orv_test_labels(NAME [SERIAL]): a test's labels, for ctest -L: the subsystem whose folder adds
# it (dll for the end-to-end tests of tests/), its kind (e2e when it starts programs in game
# folders, else unit), and slow.
function(orv_test_labels name serial)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" subsystem "${folder}")
  if(subsystem STREQUAL "tests" OR subsystem STREQUAL "")
    set(subsystem dll)
  endif()
  set(labels ${subsystem})
  if(serial OR name MATCHES "^e2e_")
    list(APPEND labels e2e)
  else()
    list(APPEND labels unit)
  endif()
  if(name IN_LIST ORV_SLOW_TESTS)
    list(APPEND labels slow)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}")
endfunction()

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
  orv_test_labels(${name} "${T_SERIAL}")
endfunction()

# The first entry of every tree's tests builds the tree: a test run after an edit would otherwise
# test the last build and pass on stale files. A build that fails fails that entry, with the
# compiler's output, and no test runs.
function(orv_add_tests_built_check)
  get_property(executables GLOBAL PROPERTY ORV_TEST_EXECUTABLES)
  if(NOT executables)
    return()
  endif()
  list(JOIN executables "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-executables.txt CONTENT "${lines}\n")
  if(ORV_BUILD_PRESET)
    set(build "cmake --build --preset ${ORV_BUILD_PRESET}")
  else()
    file(RELATIVE_PATH tree ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    if(tree MATCHES "^\\.\\./" OR IS_ABSOLUTE "${tree}")
      set(tree ${CMAKE_BINARY_DIR})
    endif()
    set(build "cmake --build ${tree}")
  endif()
  add_test(NAME test_executables_built
    COMMAND ${CMAKE_COMMAND} -DTREE=${CMAKE_BINARY_DIR} -DLIST=${CMAKE_BINARY_DIR}/test-executables.txt
      "-DBUILD=${build}"
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tests_built.cmake
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(test_executables_built PROPERTIES FIXTURES_SETUP orv_tests_built TIMEOUT 1800 LABELS "unit")
  if(TEST release_changelog)
    set_tests_properties(release_changelog PROPERTIES LABELS "release;unit")
  endif()
endfunction()
cmake_language(DEFER CALL orv_add_tests_built_check)

if(BUILD_TESTING)
  # The docs' version strings and game facts against the build's, in every tree, the quick one
  # included.
  add_test(NAME docs_versions COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tests/support/docs_versions ${CMAKE_SOURCE_DIR}
    ${ORVELLINE_RELEASE_VERSION} ${ORV_TEST_VERSION_NUMBER} ${ORV_TEST_VERSION_PACKED} ${ORVELLINE_GAME_VERSION}
    ${ORVELLINE_CALL_SITE_OFFSETS})
  set_tests_properties(docs_versions PROPERTIES LABELS "docs;unit")
endif()
