# Test helpers shared by every test folder.
#
# tobrelfin_add_test(NAME SOURCES files... [LIBS libs...] [REAL_DESKTOP] [GUI])
#   One GoogleTest executable, run as one CTest test (under Wine: one Wine
#   process per executable). It links the portable core and, unless
#   REAL_DESKTOP is given, the recording fake desktop. REAL_DESKTOP (Windows
#   only) links the real system calls instead; GUI runs it under its own Xvfb.

if(WIN32)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(TOBRELFIN_GTEST_MAIN gtest_main)
  set(TOBRELFIN_GTEST gtest)
else()
  find_package(GTest REQUIRED)
  set(TOBRELFIN_GTEST_MAIN GTest::gtest_main)
  set(TOBRELFIN_GTEST GTest::gtest)
endif()

set(TOBRELFIN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(TOBRELFIN_WINE_ENV
    WINEPREFIX=${TOBRELFIN_WINEPREFIX}
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=)

if(WIN32)
  # The prefix is created once, before any Windows test runs.
  add_test(NAME wine_prefix COMMAND sh ${CMAKE_SOURCE_DIR}/tests/wine/prepare_prefix.sh)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${TOBRELFIN_WINE_ENV}")
endif()

# Marks a test as one that runs under Wine.
function(tobrelfin_wine_test name)
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${TOBRELFIN_WINE_ENV}")
  endif()
endfunction()

function(tobrelfin_add_test name)
  cmake_parse_arguments(T "REAL_DESKTOP;GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_REAL_DESKTOP)
    target_link_libraries(${name} PRIVATE tobrelfin_core tobrelfin_desktop_win32)
  else()
    target_link_libraries(${name} PRIVATE tobrelfin_core tobrelfin_fake_desktop)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${TOBRELFIN_GTEST_MAIN})
  if(T_GUI AND WIN32)
    add_test(NAME ${name}
             COMMAND sh ${CMAKE_SOURCE_DIR}/tests/wine/with_xvfb.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                     $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  tobrelfin_wine_test(${name})
  if(T_GUI AND WIN32)
    # While another Wine process, one without a display, shares the prefix's
    # wineserver, a GUI test cannot create its windows: run each alone.
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
