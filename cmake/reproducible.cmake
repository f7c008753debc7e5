# The same sources give the same bytes wherever and whenever they are built, and nothing in the
# binaries tells where: no link time in the PE headers, and every recorded source path relative
# to the repository (or to the build tree, for generated and dependency headers). The reports
# shorten these paths exactly as they did the absolute ones. The compiler tries the last map first, so the
# build tree, which may lie inside the repository, comes last.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX,ASM>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>")
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX,ASM>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
# clang's map would also turn the separators into the target's; the reports keep the paths
# as the repository spells them.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX,ASM>:-fno-file-reproducible>")
# The PDB too: clang records the compilation folder and the command line unless told otherwise,
# and lld makes each relative name absolute from the folder given (lld's own current folder
# unless told), so "." leaves them relative. The binary names its PDB without a folder.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX,ASM>:-fdebug-compilation-dir=.>")
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-gno-codeview-command-line>")
add_link_options(LINKER:--no-insert-timestamp LINKER:-Xlink=-pdbsourcepath:. LINKER:-Xlink=-pdbaltpath:%_PDB%)
