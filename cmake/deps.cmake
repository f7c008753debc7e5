# spdlog, fmt and SimpleIni come from Debian's -dev packages. /usr/include must never reach a
# MinGW build, so their headers are linked one by one into the build tree.
set(ORV_SYSTEM_INCLUDE_DIR /usr/include CACHE PATH "The folder that holds the spdlog, fmt and SimpleIni headers")
set(ORV_DEPS_INCLUDE ${CMAKE_BINARY_DIR}/deps/include)
file(MAKE_DIRECTORY ${ORV_DEPS_INCLUDE})
foreach(dep spdlog fmt SimpleIni.h)
  if(NOT EXISTS ${ORV_SYSTEM_INCLUDE_DIR}/${dep})
    message(FATAL_ERROR "${ORV_SYSTEM_INCLUDE_DIR}/${dep} is missing: run tools/setup first")
  endif()
  file(CREATE_LINK ${ORV_SYSTEM_INCLUDE_DIR}/${dep} ${ORV_DEPS_INCLUDE}/${dep} SYMBOLIC)
endforeach()

add_library(orv_deps INTERFACE)
target_include_directories(orv_deps SYSTEM INTERFACE ${ORV_DEPS_INCLUDE})
# The log pattern shows no thread, so spdlog need not fetch or cache thread IDs.
target_compile_definitions(orv_deps INTERFACE FMT_HEADER_ONLY FMT_STATIC_THOUSANDS_SEPARATOR SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL SPDLOG_NO_THREAD_ID SPDLOG_NO_TLS)
if(WIN32)
  # The log file opens by its UTF-16 path: a narrow one cannot name a folder outside the code page.
  target_compile_definitions(orv_deps INTERFACE SPDLOG_WCHAR_FILENAMES)
endif()

# GoogleTest's options; it is added, from Debian's sources, once the compile options are set.
set(ORV_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built with the project")
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
