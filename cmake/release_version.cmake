# The Windows version resource of each shipped binary: the release version, and the commit the
# binary was built from (cmake/release_revision.cmake), looked up at every build so that a new
# commit or a change in the tree is never missed, and written only when it changed.
set(ORV_SOURCE_REVISION_HEADER ${CMAKE_BINARY_DIR}/generated/source_revision.h)
add_custom_target(orv_source_revision
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUT=${ORV_SOURCE_REVISION_HEADER}
    -P ${CMAKE_SOURCE_DIR}/cmake/release_revision.cmake
  BYPRODUCTS ${ORV_SOURCE_REVISION_HEADER}
  VERBATIM)

# orv_version_resource(TARGET FILE_TYPE VFT_DLL|VFT_APP DESCRIPTION text INTERNAL_NAME name)
# The target's sources may include source_revision.h too.
function(orv_version_resource target)
  cmake_parse_arguments(V "" "FILE_TYPE;DESCRIPTION;INTERNAL_NAME" "" ${ARGN})
  string(REPLACE "." "," ORV_RC_VERSION ${ORVELLINE_PRODUCT_VERSION})
  set(ORV_RC_FILE_TYPE ${V_FILE_TYPE})
  set(ORV_RC_DESCRIPTION ${V_DESCRIPTION})
  set(ORV_RC_INTERNAL_NAME ${V_INTERNAL_NAME})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/plugin/res/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ORV_SOURCE_REVISION_HEADER})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  add_dependencies(${target} orv_source_revision)
endfunction()
