# Packs the players' archive (cmake -P, with STAGE, ZIP, REVISION and SOURCE_DIR) from every file
# in STAGE so that the same files always give the same bytes: entries in byte order of their
# paths, each with one time and the same permissions, and nothing of the packer (owner, Unix
# times) inside.
# The time is SOURCE_DATE_EPOCH when set, else the commit's. Writes the archive's SHA-256 beside it, in the
# form sha256sum -c reads. Built from a tree with uncommitted changes (as the header REVISION
# says), the archive is named <name>-dirty.zip: no one can build it again from its commit, and
# its name must not pass it off as the release.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR epoch STREQUAL "")
    set(epoch 315532800)  # 1980-01-01, the earliest time a zip entry can hold
  endif()
endif()
cmake_path(REMOVE_EXTENSION ZIP LAST_ONLY OUTPUT_VARIABLE clean)
file(REMOVE ${clean}.zip ${clean}.zip.sha256 ${clean}-dirty.zip ${clean}-dirty.zip.sha256)
file(STRINGS ${REVISION} dirty REGEX "^#define ORV_SOURCE_REVISION \"[0-9a-f]+-dirty\"$")
if(dirty)
  set(ZIP ${clean}-dirty.zip)
endif()
file(GLOB_RECURSE FILES LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
list(SORT FILES)
foreach(file IN LISTS FILES)
  file(CHMOD ${STAGE}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND touch -d @${epoch} ${STAGE}/${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# zip writes local times: in UTC they are the same on every machine.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 zip -X -D -q ${ZIP} ${FILES}
  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${ZIP} sum)
cmake_path(GET ZIP FILENAME name)
file(WRITE ${ZIP}.sha256 "${sum}  ${name}\n")
message("release: ${ZIP}")
