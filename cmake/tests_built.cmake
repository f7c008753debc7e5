# Fails, naming what is missing and the command that builds it, when a test executable of the
# tree is not there (cmake -P, with LIST, the file of their paths, and BUILD, the command).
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
  list(JOIN missing ", " names)
  message(FATAL_ERROR "${missing_count} of the ${count} test executables are not built (${names}).\n"
    "Build them first: ${BUILD}")
endif()
