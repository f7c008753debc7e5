# The same sources give the same bytes wherever and whenever they are built, and nothing in the
# binaries tells where: no link time in the PE headers, and every recorded source path relative
# to the repository (or to the build tree, for generated and dependency headers). The reports
# shorten these paths exactly as they did the absolute ones. GCC tries the last map first, so the
# build tree, which may lie inside the repository, comes last.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX,ASM>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>")
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX,ASM>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
add_link_options(LINKER:--no-insert-timestamp)
