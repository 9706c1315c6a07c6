# Test helpers shared by every test folder.
#
# tobrelfin_add_test(NAME SOURCES files... [LIBS libs...] [REAL_DESKTOP] [GUI])
#   One GoogleTest executable, run as one CTest test (under Wine: one Wine
#   process per executable). It links the portable core and, unless
#   REAL_DESKTOP is given, the recording fake desktop. REAL_DESKTOP (Windows
#   only) links the real system calls instead; GUI marks a test that needs
#   the foreground window and real input: a display test.
#
# Every test carries the label of its tier: `native` (this machine), `wine`
# (the Windows build: under Wine, or a check of what the build made) and,
# among those, `display` for the tests that need the foreground window and
# real input. The win32-quick and win32-display test presets run each part.
#
# The Windows tests share one Xvfb per build, started before the first and
# stopped after the last (a Wine process without a display would keep the
# others of its prefix from creating windows), and one prepared prefix. A
# display test instead runs on an Xvfb of its own in a copy of that prefix
# (tests/wine/own_display.sh): foreground and input are shared by a display
# and a Wine server, and only so can display tests run side by side.

# The Windows build compiles GoogleTest from its sources with MinGW; Debian's
# googletest package puts them here.
set(TOBRELFIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the Windows tests")
if(WIN32)
  add_subdirectory(${TOBRELFIN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(TOBRELFIN_GTEST_MAIN gtest_main)
  set(TOBRELFIN_GTEST gtest)
else()
  find_package(GTest REQUIRED)
  set(TOBRELFIN_GTEST_MAIN GTest::gtest_main)
  set(TOBRELFIN_GTEST GTest::gtest)
endif()

# A display number of this build's own, so that builds side by side do not meet.
string(MD5 TOBRELFIN_BUILD_HASH "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${TOBRELFIN_BUILD_HASH}" 0 3 TOBRELFIN_DISPLAY_HEX)
math(EXPR TOBRELFIN_DISPLAY_NUMBER "300 + 0x${TOBRELFIN_DISPLAY_HEX} % 400")

set(TOBRELFIN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(TOBRELFIN_WINE_ENV
    WINEPREFIX=${TOBRELFIN_WINEPREFIX}
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    DISPLAY=:${TOBRELFIN_DISPLAY_NUMBER}
    TOBRELFIN_XVFB_PIDFILE=${CMAKE_BINARY_DIR}/xvfb.pid)

if(WIN32)
  set(fixture ${CMAKE_SOURCE_DIR}/tests/wine/display_fixture.sh)
  add_test(NAME display_start COMMAND sh ${fixture} start)
  add_test(NAME display_stop COMMAND sh ${fixture} stop)
  set_tests_properties(display_start PROPERTIES FIXTURES_SETUP display ENVIRONMENT "${TOBRELFIN_WINE_ENV}"
                                                LABELS wine)
  set_tests_properties(display_stop PROPERTIES FIXTURES_CLEANUP display ENVIRONMENT "${TOBRELFIN_WINE_ENV}"
                                               LABELS wine)
  # The prefix is created once, before any Windows test runs.
  add_test(NAME wine_prefix COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/prepare_prefix.sh)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine FIXTURES_REQUIRED display
                                              ENVIRONMENT "${TOBRELFIN_WINE_ENV}" LABELS wine)
  # The display tests' copies are made from a template of it, made before any
  # test runs: the other tests change the prefix while they run.
  set(TOBRELFIN_DISPLAY_PREFIXES ${CMAKE_BINARY_DIR}/display-prefixes)
  set(TOBRELFIN_PREFIX_TEMPLATE ${TOBRELFIN_DISPLAY_PREFIXES}/template)
  add_test(NAME wine_prefix_template COMMAND sh ${CMAKE_SOURCE_DIR}/tests/wine/own_display.sh --make-template
                                             ${TOBRELFIN_PREFIX_TEMPLATE})
  set_tests_properties(wine_prefix_template PROPERTIES FIXTURES_SETUP wine DEPENDS wine_prefix
                                                       ENVIRONMENT "${TOBRELFIN_WINE_ENV}" LABELS wine)
endif()

# Marks a test as one that runs under Wine, with the prefix and the display.
function(tobrelfin_wine_test name)
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "wine;display" ENVIRONMENT "${TOBRELFIN_WINE_ENV}")
  endif()
endfunction()

# tobrelfin_add_display_test(NAME COMMAND command... [OWN_PREFIX])
#   A Windows test that needs the foreground window and real input: it runs
#   on an Xvfb of its own, in its own copy of the prepared prefix (or, with
#   OWN_PREFIX, in the prefix the test makes itself), beside the others.
#   Its display server and Wine server take a second processor.
function(tobrelfin_add_display_test name)
  cmake_parse_arguments(T "OWN_PREFIX" "" "COMMAND" ${ARGN})
  set(copy --prefix-copy ${TOBRELFIN_DISPLAY_PREFIXES}/${name})
  if(T_OWN_PREFIX)
    set(copy)
  endif()
  add_test(NAME ${name} COMMAND sh ${CMAKE_SOURCE_DIR}/tests/wine/own_display.sh ${copy} ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine
                                          ENVIRONMENT "${TOBRELFIN_WINE_ENV};WINEPREFIX=${TOBRELFIN_PREFIX_TEMPLATE}"
                                          LABELS "wine;display" PROCESSORS 2)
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
    tobrelfin_add_display_test(${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
    tobrelfin_wine_test(${name})
  endif()
endfunction()

# tobrelfin_add_dialog_test(NAME SOURCES files... [LIBS libs...] [SCALES dpi...])
#   A display test that drives real dialogs (tests/support/dialog_driver.h),
#   with the screenshot watcher beside it: the PNGs it asks for land in
#   build/win32/screenshots/. It finds Tobrelfin.dll through
#   TOBRELFIN_DLL_PATH. With SCALES the program runs once per display scale,
#   as the tests NAME_DPI, each side by side with the others in a prefix
#   copy of its own set to that scale (tests/dialogs/at_display_scale.sh)
#   and on a screen of the size a user has at that scale.
set(TOBRELFIN_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots)
# The smallest screen Windows offers each scale on: its effective size at
# least about 1024 x 720 (tests/dialogs/display_scale_test.cpp holds the same).
set(TOBRELFIN_SCREEN_96 1366x768)
set(TOBRELFIN_SCREEN_120 1600x900)
set(TOBRELFIN_SCREEN_144 1920x1080)
set(TOBRELFIN_SCREEN_192 2560x1440)
function(tobrelfin_add_dialog_test name)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;SCALES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tobrelfin_dialog_driver tobrelfin_core tobrelfin_desktop_win32 ${T_LIBS}
                                        ${TOBRELFIN_GTEST_MAIN})
  add_dependencies(${name} tobrelfin_plugin)
  target_compile_definitions(${name} PRIVATE "TOBRELFIN_DLL_PATH=\"$<TARGET_FILE:tobrelfin_plugin>\"")
  set(run sh ${CMAKE_SOURCE_DIR}/tests/support/with_screenshots.sh ${TOBRELFIN_SCREENSHOT_DIR}
          ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  if(NOT T_SCALES)
    tobrelfin_add_display_test(${name} COMMAND ${run})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    return()
  endif()
  foreach(dpi IN LISTS T_SCALES)
    if(NOT DEFINED TOBRELFIN_SCREEN_${dpi})
      message(FATAL_ERROR "${name}: no screen is known for ${dpi} DPI")
    endif()
    tobrelfin_add_display_test(${name}_${dpi} COMMAND sh ${CMAKE_SOURCE_DIR}/tests/dialogs/at_display_scale.sh ${dpi}
                               ${run})
    set_property(TEST ${name}_${dpi} APPEND PROPERTY ENVIRONMENT "TOBRELFIN_XVFB_SCREEN=${TOBRELFIN_SCREEN_${dpi}}")
    set_tests_properties(${name}_${dpi} PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()
