# The commit the sources are built from (cmake -P, with SOURCE_DIR): its full hash, with
# "-dirty" when the tree has changes that are not committed, untracked files included, or
# "unknown" outside a git checkout of its own. ORV_SOURCE_REVISION in the environment names it
# instead, for a copy of a checkout's sources that has no git of its own. With OUT, writes the
# header that the version resources and the check's --version read, and only when it changes,
# so that a build of the same commit compiles nothing again; without it, prints the revision.
if(DEFINED ENV{ORV_SOURCE_REVISION})
  set(revision $ENV{ORV_SOURCE_REVISION})
  if(NOT revision MATCHES "^[0-9a-f]+(-dirty)?$|^unknown$")
    message(FATAL_ERROR "ORV_SOURCE_REVISION=${revision}: a commit's hash, with -dirty after it or not, or unknown")
  endif()
else()
  set(revision unknown)
  # A folder inside another checkout must not take that checkout's commit for its own.
  execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  file(REAL_PATH ${SOURCE_DIR} source)
  if(NOT failed AND NOT top STREQUAL "")
    file(REAL_PATH ${top} top)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse HEAD
      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND git -C ${SOURCE_DIR} status --porcelain
      OUTPUT_VARIABLE changes COMMAND_ERROR_IS_FATAL ANY)
    set(revision ${commit})
    if(NOT changes STREQUAL "")
      string(APPEND revision -dirty)
    endif()
  endif()
endif()

if(NOT DEFINED OUT)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${revision})
  return()
endif()
if(revision STREQUAL "unknown")
  set(built_from "Built from sources outside a git checkout: the commit is unknown")
elseif(revision MATCHES "^(.*)-dirty$")
  set(built_from "Built from commit ${CMAKE_MATCH_1} with uncommitted changes")
else()
  set(built_from "Built from commit ${revision}")
endif()
set(header "// Written at every build by cmake/release_revision.cmake: the commit built from.
#pragma once
#define ORV_SOURCE_REVISION \"${revision}\"
#define ORV_BUILT_FROM \"${built_from}\"
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL header)
  file(WRITE ${OUT} "${header}")
endif()
