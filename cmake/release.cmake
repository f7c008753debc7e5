# The players' archive: Data/SFSE/Plugins/ with the stripped DLL (and the installation check
# when it is built). No INI goes in: the plug-in writes its defaults at first start, so an
# update never overwrites a player's settings.
set(ORV_RELEASE_STAGE ${CMAKE_BINARY_DIR}/release-stage)
set(ORV_RELEASE_ZIP ${CMAKE_BINARY_DIR}/Orvelline-${ORVELLINE_RELEASE_VERSION}.zip)
set(ORV_PLUGINS_DIR Data/SFSE/Plugins)

# strip writes the time of stripping into the PE header, or SOURCE_DATE_EPOCH: 0, as the linker
# leaves it.
set(orv_strip ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_STRIP})
set(orv_release_commands
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORV_RELEASE_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORV_RELEASE_STAGE}/${ORV_PLUGINS_DIR}
  COMMAND ${orv_strip} -o ${ORV_RELEASE_STAGE}/${ORV_PLUGINS_DIR}/Orvelline.dll $<TARGET_FILE:Orvelline>)
set(orv_release_files ${ORV_PLUGINS_DIR}/Orvelline.dll)
set(orv_release_targets Orvelline)
if(TARGET orvelline-check)
  list(APPEND orv_release_commands
    COMMAND ${orv_strip} -o ${ORV_RELEASE_STAGE}/${ORV_PLUGINS_DIR}/orvelline-check.exe $<TARGET_FILE:orvelline-check>)
  list(APPEND orv_release_files ${ORV_PLUGINS_DIR}/orvelline-check.exe)
  list(APPEND orv_release_targets orvelline-check)
endif()

add_custom_target(release_zip
  ${orv_release_commands}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${ORV_RELEASE_STAGE} -DZIP=${ORV_RELEASE_ZIP} "-DFILES=${orv_release_files}"
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/release_pack.cmake
  DEPENDS ${orv_release_targets}
  VERBATIM)
