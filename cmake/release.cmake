# The players' archive: Data/SFSE/Plugins/ with the stripped DLL and its PDB (and the installation check
# when it is built), a plain-text readme and the licence, and fomod/, the installer that mod
# managers run, with the licence notices of the third-party code they contain. No INI goes below Data: the plug-in writes its defaults at first start, so an
# update by hand never overwrites a player's settings; the installer's settings files wait in
# fomod/ until a player picks a rule. The readme and the licence carry the plug-in's name, as
# the folder they share holds every other plug-in's files too; nothing else sits at the top,
# which would make mod managers ask where the archive's files go.
# Where Debian keeps each package's copyright file, the source of the third-party notices.
set(ORV_PACKAGE_DOC_DIR /usr/share/doc CACHE PATH "The folder that holds each package's copyright file")
set(ORV_RELEASE_STAGE ${CMAKE_BINARY_DIR}/release-stage)
set(ORV_RELEASE_ZIP ${CMAKE_BINARY_DIR}/Orvelline-${ORVELLINE_RELEASE_VERSION}.zip)
set(ORV_PLUGINS_DIR ${ORVELLINE_PLUGINS_FOLDER})
set(ORV_README_FILE ${ORV_PLUGINS_DIR}/${ORVELLINE_README_FILE})
set(ORV_LICENSE_FILE ${ORV_PLUGINS_DIR}/${ORVELLINE_LICENSE_FILE})
set(ORV_NOTICES_FILE ${ORV_PLUGINS_DIR}/${ORVELLINE_NOTICES_FILE})

# strip writes the time of stripping into the PE header, or SOURCE_DATE_EPOCH: 0, as the linker
# leaves it.
set(orv_strip ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_STRIP})
set(orv_release_commands
  COMMAND ${CMAKE_COMMAND} -DVERSION=${ORVELLINE_RELEASE_VERSION} -DCHANGELOG=${CMAKE_SOURCE_DIR}/CHANGELOG.md
    -P ${CMAKE_SOURCE_DIR}/cmake/release_changelog.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORV_RELEASE_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORV_RELEASE_STAGE}/${ORV_PLUGINS_DIR} ${ORV_RELEASE_STAGE}/fomod
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${ORV_RELEASE_STAGE}/${ORV_LICENSE_FILE}
  COMMAND ${orv_strip} -o ${ORV_RELEASE_STAGE}/${ORV_PLUGINS_DIR}/${ORVELLINE_PRODUCT_NAME}.dll $<TARGET_FILE:Orvelline>
  # Beside the DLL, where crash loggers look for it: strip leaves the record that matches the two.
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:Orvelline>/${ORVELLINE_SYMBOLS_FILE}
    ${ORV_RELEASE_STAGE}/${ORV_PLUGINS_DIR}/${ORVELLINE_SYMBOLS_FILE})
set(orv_release_files ${ORV_PLUGINS_DIR}/${ORVELLINE_PRODUCT_NAME}.dll ${ORV_PLUGINS_DIR}/${ORVELLINE_SYMBOLS_FILE})
set(orv_release_targets Orvelline orv-fomod)
set(orv_notices_binaries ${ORVELLINE_PRODUCT_NAME}.dll)
if(TARGET orvelline-check)
  list(APPEND orv_release_commands
    COMMAND ${orv_strip} -o ${ORV_RELEASE_STAGE}/${ORV_PLUGINS_DIR}/${ORVELLINE_CHECK_FILE} $<TARGET_FILE:orvelline-check>)
  list(APPEND orv_release_files ${ORV_PLUGINS_DIR}/${ORVELLINE_CHECK_FILE})
  list(APPEND orv_release_targets orvelline-check)
  list(APPEND orv_notices_binaries ${ORVELLINE_CHECK_FILE})
endif()
list(JOIN orv_notices_binaries " and " orv_notices_binaries)
# clang compiles its own headers into the code: LLVM's, in Debian's package of that clang's major
# version. Its builtins are not linked (libgcc serves), which tests/release/notices would name.
set(orv_compiler_part "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  string(REGEX MATCH "^[0-9]+" orv_clang_major ${CMAKE_CXX_COMPILER_VERSION})
  set(orv_compiler_part "LLVM's compiler headers, under the Apache License 2.0 with LLVM Exceptions|libclang-common-${orv_clang_major}-dev")
endif()
list(APPEND orv_release_commands
  COMMAND ${CMAKE_COMMAND} -DOUT=${ORV_RELEASE_STAGE}/${ORV_NOTICES_FILE} -DDOC_DIR=${ORV_PACKAGE_DOC_DIR}
    -DBINARIES=${orv_notices_binaries} -DLICENSE=${ORVELLINE_LICENSE_FILE} -DCOMPILER_PART=${orv_compiler_part}
    -P ${CMAKE_SOURCE_DIR}/cmake/release_notices.cmake)
list(APPEND orv_release_files ${ORV_NOTICES_FILE})
# The installer, its settings files and the readme come from the plug-in's own generator, run
# under Wine, which takes the game versions and the settings from the plug-in's sources.
list(APPEND orv_release_commands
  COMMAND ${CMAKE_COMMAND} -E chdir ${ORV_RELEASE_STAGE} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:orv-fomod>
    write --readme ${ORV_README_FILE} --license ${ORV_LICENSE_FILE} ${orv_release_files})

add_custom_target(release_zip
  ${orv_release_commands}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${ORV_RELEASE_STAGE} -DZIP=${ORV_RELEASE_ZIP} -DREVISION=${ORV_SOURCE_REVISION_HEADER}
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/release_pack.cmake
  DEPENDS ${orv_release_targets}
  VERBATIM)

if(BUILD_TESTING)
  add_test(NAME release_changelog COMMAND ${CMAKE_COMMAND} -DVERSION=${ORVELLINE_RELEASE_VERSION}
    -DCHANGELOG=${CMAKE_SOURCE_DIR}/CHANGELOG.md -P ${CMAKE_SOURCE_DIR}/cmake/release_changelog.cmake)
endif()
