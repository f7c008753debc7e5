# Brings the tree up to date before its tests run, so that a run after an edit tests the edit
# and not the last build: cmake -P, with TREE, the build tree, BUILD, the command that builds it,
# and LIST, the file of the test executables' paths. Ninja says nothing more than "no work to do"
# when the tree is current.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "The tree is out of date and does not build (above), so its tests would run on "
    "the last build's files. Fix the build, then run the tests again; to build alone: ${BUILD}")
endif()

# A tree configured with some targets left out of its build still lacks them: say which.
file(STRINGS ${LIST} executables)
set(missing "")
foreach(executable IN LISTS executables)
  if(NOT EXISTS ${executable})
    cmake_path(GET executable FILENAME file)
    list(APPEND missing ${file})
  endif()
endforeach()
list(LENGTH missing missing_count)
if(missing_count GREATER 0)
  list(LENGTH executables count)
  if(missing_count EQUAL count)
    set(what "None of the ${count} test executables is built.")
  else()
    list(JOIN missing ", " names)
    set(what "${missing_count} of the ${count} test executables are not built (${names}).")
  endif()
  message(FATAL_ERROR "${what}\nBuild them first: ${BUILD}")
endif()
