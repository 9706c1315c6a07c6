# Tobrelfin.dll: the exports, the entry point and the resources, over the
# portable core and the real desktop calls. Linked statically (root
# CMakeLists.txt) so that it imports nothing but Windows system DLLs.
#
# The DLL is defined once the runtime logic it hands over to is part of the
# core; until then the rest of the tree still configures and builds.
get_target_property(_tobrelfin_core_sources tobrelfin_core SOURCES)
set(_tobrelfin_runtime_ready TRUE)
foreach(_needed plugin_state startup dispatch)
  set(_found ${_tobrelfin_core_sources})
  list(FILTER _found INCLUDE REGEX "(^|/)${_needed}\\.cpp$")
  if(NOT _found)
    set(_tobrelfin_runtime_ready FALSE)
  endif()
endforeach()

if(_tobrelfin_runtime_ready)
  enable_language(RC)
  add_library(tobrelfin_plugin SHARED
    dll_main.cpp
    exports.cpp
    ${CMAKE_SOURCE_DIR}/resources/Tobrelfin.def
    ${CMAKE_SOURCE_DIR}/resources/Tobrelfin.rc)
  set_target_properties(tobrelfin_plugin PROPERTIES
    OUTPUT_NAME Tobrelfin
    PREFIX ""
    # At the top of the build folder, where the tools and tests find it.
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_include_directories(tobrelfin_plugin PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/resources)
  target_link_libraries(tobrelfin_plugin PRIVATE tobrelfin_core tobrelfin_desktop_win32)
  if(TARGET tobrelfin_ui_win32)
    target_link_libraries(tobrelfin_plugin PRIVATE tobrelfin_ui_win32)
  endif()
  target_link_libraries(tobrelfin_plugin PRIVATE user32 kernel32)
else()
  message(STATUS "Tobrelfin.dll not defined yet: the runtime logic is not in the core")
endif()
