# Brings the tree up to date before its tests run, so that a run after an edit tests the edit
# and not the last build: cmake -P, with TREE, the build tree, BUILD, the command that builds it,
# and LIST, the file of the test executables' paths. Ninja says nothing more than "no work to do"
# when the tree is current.

# The tests ctest runs, as the tree's CTestTestfile.cmake files list them, from the top one down
# through their subdirs() entries: a build that configures the tree anew may change them. Not a
# search of the tree, whose Wine prefix links to the whole file system.
function(listed_tests out)
  set(folders ${TREE})
  set(text "")
  while(folders)
    list(POP_FRONT folders folder)
    if(EXISTS ${folder}/CTestTestfile.cmake)
      file(READ ${folder}/CTestTestfile.cmake content)
      string(APPEND text "${folder}\n${content}")
      string(REGEX MATCHALL "subdirs\\(\"[^\"]+\"\\)" subdirs "${content}")
      foreach(entry IN LISTS subdirs)
        string(REGEX REPLACE "subdirs\\(\"([^\"]+)\"\\)" "\\1" subdir "${entry}")
        if(IS_ABSOLUTE ${subdir})
          list(APPEND folders ${subdir})
        else()
          list(APPEND folders ${folder}/${subdir})
        endif()
      endforeach()
    endif()
  endwhile()
  string(SHA256 digest "${text}")
  set(${out} ${digest} PARENT_SCOPE)
endfunction()

listed_tests(before)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${TREE} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "The tree is out of date and does not build (above), so its tests would run on "
    "the last build's files. Fix the build, then run the tests again; to build alone: ${BUILD}")
endif()
listed_tests(after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "The build configured the tree anew and its list of tests changed, but this run "
    "goes by the old list, which may lack a new test or hold a removed one. Run the tests again.")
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
