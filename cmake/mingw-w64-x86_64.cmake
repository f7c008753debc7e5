# Cross-compiles for Windows x86-64 with clang and lld against Debian's MinGW-w64 runtime and
# GCC's libstdc++ (posix threads, for std::mutex). clang rather than GCC for the PDB that crash
# loggers read: GCC writes only DWARF, which Windows' dbghelp does not read. clang 16 at least:
# libstdc++ 12's <source_location> needs __builtin_source_location.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORV_TARGET x86_64-w64-mingw32)

# The tools by name, for another system's names to be set at configuration.
set(ORV_CLANG clang-16 CACHE STRING "The C compiler: clang 16 or later")
set(ORV_CLANGXX clang++-16 CACHE STRING "The C++ compiler: clang++ 16 or later")
set(ORV_LLD ld.lld-16 CACHE STRING "lld's GNU-style linker, which writes the PDB")
set(ORV_LLVM_AR llvm-ar-16 CACHE STRING "The archiver, which indexes link-time optimised objects")
set(ORV_LLVM_STRIP llvm-strip-16 CACHE STRING "The strip tool for the shipped binaries")
# GNU windres, the one place GCC stays: it preprocesses the scripts with MinGW-w64's GCC, and
# its version resources are the ones the tests and the check have read all along (llvm-windres
# lays the same resources out otherwise).
set(ORV_RC x86_64-w64-mingw32-windres CACHE STRING "The resource compiler")
set(ORV_MINGW_ROOT /usr/x86_64-w64-mingw32 CACHE PATH "MinGW-w64's headers and libraries for Windows x86-64")
set(ORV_GCC_LIB_DIR /usr/lib/gcc/x86_64-w64-mingw32/12-posix CACHE PATH
  "GCC's MinGW-w64 folder: libstdc++'s headers below include/c++, libstdc++ and libgcc")

set(CMAKE_C_COMPILER ${ORV_CLANG})
set(CMAKE_CXX_COMPILER ${ORV_CLANGXX})
set(CMAKE_ASM_COMPILER ${ORV_CLANG})
foreach(lang C CXX ASM)
  set(CMAKE_${lang}_COMPILER_TARGET ${ORV_TARGET})
endforeach()
set(CMAKE_RC_COMPILER ${ORV_RC})
set(CMAKE_AR ${ORV_LLVM_AR})
set(CMAKE_STRIP ${ORV_LLVM_STRIP})

# libstdc++'s headers named alone: clang's own guess would add the host's /usr/include/c++.
set(orv_libstdcxx ${ORV_GCC_LIB_DIR}/include/c++)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${orv_libstdcxx} -isystem ${orv_libstdcxx}/${ORV_TARGET} -isystem ${orv_libstdcxx}/backward")
# GCC's driver adds the thread library of its posix runtime by itself; clang's does not. The
# build links statically (-static), so it goes inside each binary with the rest of the runtime,
# as does uuid, for the known folders' IDs. lld finds an archive's symbols wherever it stands on
# the command line. CMake hands the compile flags to the link too, where the C++ headers' flag
# has no use.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
    "--ld-path=${ORV_LLD} -L${ORV_GCC_LIB_DIR} -lwinpthread -luuid -Wno-unused-command-line-argument")
endforeach()

set(CMAKE_FIND_ROOT_PATH ${ORV_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
