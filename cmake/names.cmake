# orv_names: the generated header orvelline/names.h, for every target that speaks of the
# installed files or the targeted game version.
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
string(REPLACE "." "," orv_game_version_parts ${ORVELLINE_GAME_VERSION})
string(REPLACE "." "-" orv_game_version_dashed ${ORVELLINE_GAME_VERSION})

set(ORV_NAMES_DIR ${CMAKE_BINARY_DIR}/generated/names)
configure_file(${CMAKE_SOURCE_DIR}/cmake/names.h.in ${ORV_NAMES_DIR}/orvelline/names.h @ONLY)
add_library(orv_names INTERFACE)
target_include_directories(orv_names INTERFACE ${ORV_NAMES_DIR})
