# Tobrelfin.dll: the exports, the entry point and the resources, over the
# portable core and the real desktop calls. Linked statically (root
# CMakeLists.txt) so that it imports nothing but Windows system DLLs.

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
target_link_libraries(tobrelfin_plugin PRIVATE tobrelfin_core tobrelfin_desktop_win32 tobrelfin_ui_win32 user32 kernel32)
# Users get the DLL without its symbol tables. An export whose calling
# convention differs from its declaration fails the link instead of being
# quietly "fixed up" into one that corrupts the host's stack.
target_link_options(tobrelfin_plugin PRIVATE $<$<CONFIG:Release>:-s> -Wl,--disable-stdcall-fixup)
