# The release archive, Tobrelfin-VERSION-win32.zip: the DLL, the two tools,
# README.txt, the example configuration as text and SHA256SUMS.
#   cmake --build --preset win32 --target package
# VERSION is TOBRELFIN_VERSION_TEXT of resources/version.h, the same text the
# DLL's version resource and the tools' --version print.

file(STRINGS ${CMAKE_SOURCE_DIR}/resources/version.h TOBRELFIN_VERSION_LINE
     REGEX "^#define TOBRELFIN_VERSION_TEXT \"[^\"]+\"")
if(NOT TOBRELFIN_VERSION_LINE MATCHES "\"([0-9]+(\\.[0-9]+)*)\"")
  message(FATAL_ERROR "resources/version.h holds no TOBRELFIN_VERSION_TEXT of dotted numbers")
endif()
set(TOBRELFIN_VERSION ${CMAKE_MATCH_1})
# Configure again when the version changes, so that the archive's name follows.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/version.h)

# build/ for the presets' build folders (build/win32).
get_filename_component(TOBRELFIN_BUILD_PARENT ${CMAKE_BINARY_DIR} DIRECTORY)
set(TOBRELFIN_PACKAGE_DIR ${TOBRELFIN_BUILD_PARENT} CACHE PATH "Folder that receives the release archive")
# cfgtool.exe writes the example at build time; Wine runs it in the prefix in
# which scripts/wine.sh runs the project's programs, never in ~/.wine.
set(TOBRELFIN_PACKAGE_WINEPREFIX ${CMAKE_BINARY_DIR}/demo-wineprefix CACHE PATH
    "Wine prefix in which cfgtool.exe writes the example for the release archive")

set(TOBRELFIN_PACKAGE_FILE ${TOBRELFIN_PACKAGE_DIR}/Tobrelfin-${TOBRELFIN_VERSION}-win32.zip)
set(stage ${CMAKE_BINARY_DIR}/package)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_custom_command(
  OUTPUT ${stage}/example.toml
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E env TOBRELFIN_WINEPREFIX=${TOBRELFIN_PACKAGE_WINEPREFIX}
          sh ${CMAKE_SOURCE_DIR}/scripts/wine.sh $<TARGET_FILE:cfgtool> example --force ${stage}/example.cfg
  COMMAND ${CMAKE_COMMAND} -E env TOBRELFIN_WINEPREFIX=${TOBRELFIN_PACKAGE_WINEPREFIX}
          sh ${CMAKE_SOURCE_DIR}/scripts/wine.sh $<TARGET_FILE:cfgtool> export --force ${stage}/example.cfg
          ${stage}/example.toml
  DEPENDS cfgtool
  COMMENT "cfgtool.exe export of the example configuration"
  VERBATIM)

# Always run: the zip step is quick, and its time stamps follow the commit.
add_custom_target(package
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/package_zip.py
          --source ${CMAKE_SOURCE_DIR} --version ${TOBRELFIN_VERSION} --output ${TOBRELFIN_PACKAGE_FILE}
          --readme ${CMAKE_SOURCE_DIR}/docs/README-windows.txt
          $<TARGET_FILE:tobrelfin_plugin> $<TARGET_FILE:cfgtool> $<TARGET_FILE:remote-host>
          ${stage}/example.toml
  DEPENDS ${stage}/example.toml
  VERBATIM)
add_dependencies(package tobrelfin_plugin cfgtool remote-host)
