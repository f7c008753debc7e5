# The shipped DLL's code generation, for every target of a Release tree, so that the tests built
# there run on the very code the archive holds. -O2 rather than -Os: the hooks' table lookups
# lose several nanoseconds a call at -Os. Link-time optimisation and section garbage collection
# drop the unused parts of the statically linked C++ library.
include(CheckIPOSupported)
check_ipo_supported(RESULT orv_lto_supported OUTPUT orv_lto_output LANGUAGES C CXX)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT orv_lto_supported)
  message(FATAL_ERROR "link-time optimisation is not available: ${orv_lto_output}")
endif()
set(CMAKE_C_FLAGS_RELEASE "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g1 -DNDEBUG")
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
# Whole-program rather than CMake's ThinLTO for clang: ThinLTO names the locals it promotes after
# a hash of each module, which holds the source file's absolute path, and the PDB lists them.
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILE_OPTIONS_IPO -flto=full)
endforeach()
# GoogleTest declares an old CMake version, under which the setting would be ignored.
set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
add_compile_options("$<$<CONFIG:Release>:-ffunction-sections;-fdata-sections>")
add_link_options("$<$<CONFIG:Release>:LINKER:--gc-sections>")
# Loops that run hot in a hooked call, or in a benchmark's timing, start on a 64-byte fetch
# window: the table lookup's loop runs some twenty times a lookup, and where it straddles two
# windows every hooked call pays several nanoseconds. Only for those targets: across the whole
# DLL the padding would add some 20 KB.
set(ORV_ALIGNED_LOOPS "$<$<CONFIG:Release>:-falign-loops=64>")
# Debug information as CodeView, which the linker gathers into a PDB beside each binary: the
# format crash loggers read through dbghelp. Line tables (-g1) name each frame's function, file
# and line; the binary itself carries only the PDB's name, and its size does not change.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-gcodeview>")
add_link_options(LINKER:--pdb=)
