# Writes OUT (cmake -P, with OUT, DOC_DIR, BINARIES, LICENSE and COMPILER_PART), the licence notices of the third-party code that
# the DLL and the installation check contain, each from the copyright file of the Debian package
# it is built from, as the package itself states it. Their licences ask that a copy in binary
# form carries them. tests/release/notices fails when the link takes a static library from a
# package that is not named here. Line ends are CR LF, as in the readme, for Notepad.
#
cmake_minimum_required(VERSION 3.25)

# One entry per part: what it is, then the packages that hold it, their copyright files read in
# turn; packages whose files are the same give one copy.
set(parts
  "spdlog, the log library|libspdlog-dev"
  "fmt, the formatting library|libfmt-dev"
  "SimpleIni, the INI reader and writer|libsimpleini-dev"
  "MinGW-w64: the C runtime's start-up code and library, winpthreads, the Windows headers and import libraries|mingw-w64-x86-64-dev,mingw-w64-common"
  "GCC's runtime libraries, libgcc and libstdc++, under the GCC Runtime Library Exception|gcc-mingw-w64-x86-64-posix,g++-mingw-w64-x86-64-posix")
# The compiler's own part, when it is not GCC's, in the same form (COMPILER_PART).
if(COMPILER_PART)
  list(APPEND parts "${COMPILER_PART}")
endif()

set(rule "================================================================================")
string(CONCAT text "${BINARIES} contain code of the parts below. Each part's\n"
  "notices and licence follow its name, as the copyright file of the Debian package that\n"
  "the release is built with states them. Orvelline's own licence is in ${LICENSE}.\n")
foreach(part IN LISTS parts)
  string(REPLACE "|" ";" fields "${part}")
  list(GET fields 0 name)
  list(GET fields 1 packages)
  string(REPLACE "," ";" packages "${packages}")
  list(JOIN packages ", " named)
  list(LENGTH packages count)
  if(count GREATER 1)
    set(heading "${name} (Debian packages ${named})")
  else()
    set(heading "${name} (Debian package ${named})")
  endif()
  string(APPEND text "\n${rule}\n${heading}\n${rule}\n")
  set(copied "")
  foreach(package IN LISTS packages)
    set(file ${DOC_DIR}/${package}/copyright)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing: install ${package} (tools/install-packages)")
    endif()
    file(SHA256 ${file} sum)
    if(NOT sum IN_LIST copied)
      list(APPEND copied ${sum})
      file(READ ${file} copyright)
      string(APPEND text "\n${copyright}")
    endif()
  endforeach()
endforeach()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
