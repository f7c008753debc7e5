# orv_names: the generated headers orvelline/names.h, for every target that speaks of the
# installed files or the targeted game, and orvelline/game_facts.h, its game facts as macros
# that the assembly of the stand-in game reads too.
# The folder below the game folder that the host loads plug-ins from, part by part.
set(ORVELLINE_PLUGINS_FOLDER_PARTS Data SFSE Plugins)
list(JOIN ORVELLINE_PLUGINS_FOLDER_PARTS "/" ORVELLINE_PLUGINS_FOLDER)
# As the header's C strings spell them: parts joined by an escaped backslash.
list(GET ORVELLINE_PLUGINS_FOLDER_PARTS 0 orv_data_folder)
list(SUBLIST ORVELLINE_PLUGINS_FOLDER_PARTS 1 -1 orv_below_data)
list(JOIN orv_below_data "\\\\" orv_plugins_below_data)
list(JOIN ORVELLINE_PLUGINS_FOLDER_PARTS "\\\\" orv_plugins_folder)
# The files the archive installs below the plug-ins folder, in the order players are told them.
set(ORVELLINE_CHECK_FILE orvelline-check.exe)
set(ORVELLINE_SYMBOLS_FILE ${ORVELLINE_PRODUCT_NAME}.pdb)
set(ORVELLINE_README_FILE ${ORVELLINE_PRODUCT_NAME}-readme.txt)
set(ORVELLINE_LICENSE_FILE ${ORVELLINE_PRODUCT_NAME}-license.txt)
set(ORVELLINE_NOTICES_FILE ${ORVELLINE_PRODUCT_NAME}-notices.txt)
if(NOT ORVELLINE_GAME_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "ORVELLINE_GAME_VERSION is ${ORVELLINE_GAME_VERSION}: four numbers with dots between, as 1.10.32.0")
endif()
string(REPLACE "." "," orv_game_version_parts ${ORVELLINE_GAME_VERSION})
string(REPLACE "." "-" orv_game_version_dashed ${ORVELLINE_GAME_VERSION})
list(LENGTH ORVELLINE_CALL_SITE_OFFSETS orv_site_count)
if(NOT orv_site_count EQUAL 2)
  message(FATAL_ERROR "ORVELLINE_CALL_SITE_OFFSETS lists ${orv_site_count} offsets: one for each of the two call sites")
endif()
foreach(offset ${ORVELLINE_CALL_SITE_OFFSETS})
  if(NOT offset MATCHES "^0x[0-9A-F]+$")
    message(FATAL_ERROR "ORVELLINE_CALL_SITE_OFFSETS holds ${offset}: write each offset as 0x and capital hex digits, as the check's lines print it")
  endif()
endforeach()
list(GET ORVELLINE_CALL_SITE_OFFSETS 0 ORVELLINE_CALL_SITE_1_OFFSET)
list(GET ORVELLINE_CALL_SITE_OFFSETS 1 ORVELLINE_CALL_SITE_2_OFFSET)

set(ORV_NAMES_DIR ${CMAKE_BINARY_DIR}/generated/names)
configure_file(${CMAKE_SOURCE_DIR}/cmake/names.h.in ${ORV_NAMES_DIR}/orvelline/names.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/game_facts.h.in ${ORV_NAMES_DIR}/orvelline/game_facts.h @ONLY)
add_library(orv_names INTERFACE)
target_include_directories(orv_names INTERFACE ${ORV_NAMES_DIR})
