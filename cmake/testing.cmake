# orv_add_test(NAME SOURCES... LIBS libs... [SERIAL])
# One CTest entry per GoogleTest executable, run under Wine through the emulator.
# SERIAL: the test starts the stand-in game, and every game run writes the one log file below
# the prefix's Documents folder.
function(orv_add_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE gtest_main ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # A hang fails its test instead of holding up the whole run.
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  if(NOT WIN32 AND ORV_SANITIZE)
    # A huge allocation must fail as it does in the game, not abort the test: SimpleIni asks for
    # the size a folder reports when one stands in place of the settings file.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=allocator_may_return_null=1")
  endif()
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    add_dependencies(${name} standin-game standin-game-noversion steam_api64 Orvelline)
  endif()
endfunction()
