# Shared helpers for the subsystem libraries and their tests.

set(TOLVAN_WARNINGS -Wall -Wextra -Wpedantic)

# The sanitizer run stops at the first finding of either sanitizer, with a stack; suppressions name only faults in
# libraries that are not ours (see the files for why each is there).
set(TOLVAN_SANITIZER_ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${CMAKE_SOURCE_DIR}/cmake/sanitizers/ubsan.supp"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/sanitizers/lsan.supp:print_suppressions=0")

# The libraries the app loads when first needed (the analytics charts, the https transport) are installed in
# lib/tolvan under the prefix; the build puts them at the same place relative to the app (src/shell/tolvan in the
# build, bin/tolvan installed), so that the app's one run path, $ORIGIN followed by TOLVAN_MODULE_RELATIVE_DIR,
# finds them in both. Test programs have TOLVAN_MODULE_DIR on their run path.
include(GNUInstallDirs)
set(TOLVAN_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tolvan)
file(RELATIVE_PATH TOLVAN_MODULE_RELATIVE_DIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/tolvan)
cmake_path(SET TOLVAN_MODULE_DIR NORMALIZE "${CMAKE_BINARY_DIR}/src/shell/${TOLVAN_MODULE_RELATIVE_DIR}")

# tolvan_add_library(<name> SOURCES ... [LINKS ...])
# Defines the static library tolvan_<name>; headers are included as "<folder>/<File>.h" relative to src/.
function(tolvan_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(tolvan_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tolvan_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(tolvan_${name} PRIVATE ${TOLVAN_WARNINGS})
  # Each function and object in a section of its own, so the app's link drops the ones nothing calls and the code
  # that runs packs into fewer pages (see src/shell/CMakeLists.txt).
  if(NOT TOLVAN_SANITIZE)
    target_compile_options(tolvan_${name} PRIVATE -ffunction-sections -fdata-sections)
  endif()
  target_link_libraries(tolvan_${name} PUBLIC ${ARG_LINKS})
endfunction()

# tolvan_add_test_suite(<name> SOURCES ... [LINKS ...] [LABELS ...] [WIDGETS] [X11] [SESSION_BUS] [SCREENS <file>])
# One GoogleTest executable, tolvan_<name>_tests, registered as the CTest test <name>. WIDGETS makes the test
# application a QApplication (offscreen). X11 suites run under scripts/with-x11 (Xvfb with openbox and four
# desktops); they skip with a stated reason when no display can be started. SESSION_BUS suites run on a private
# D-Bus session bus of their own (dbus-run-session with tests/support/private-session-bus.conf, which activates no
# services) and find TOLVAN_PRIVATE_SESSION_BUS=1 in their environment. SCREENS gives an offscreen suite the screens
# described in <file> (the offscreen platform's configuration) instead of its one screen of 800 by 600.
function(tolvan_add_test_suite name)
  cmake_parse_arguments(ARG "X11;WIDGETS;SESSION_BUS" "SCREENS" "SOURCES;LINKS;LABELS" ${ARGN})
  set(target tolvan_${name}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${TOLVAN_WARNINGS})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE tolvan_test_main_widgets)
  else()
    target_link_libraries(${target} PRIVATE tolvan_test_main)
  endif()
  target_link_libraries(${target} PRIVATE tolvan_test_support ${ARG_LINKS})
  target_link_options(${target} PRIVATE -Wl,-rpath,${TOLVAN_MODULE_DIR})
  # A failing case reports its file and line by itself; the release build's test programs leave out the debug
  # information (the sanitizer build keeps its line tables), which would otherwise be most of the build's disk.
  if(NOT TOLVAN_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
  endif()
  set(labels ${name} ${ARG_LABELS})
  set(command $<TARGET_FILE:${target}>)
  set(environment "LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=UTC;TOLVAN_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
  if(ARG_X11)
    list(PREPEND command ${CMAKE_SOURCE_DIR}/scripts/with-x11)
    list(APPEND labels x11)
    list(APPEND environment "QT_QPA_PLATFORM=xcb")
  elseif(ARG_SCREENS)
    list(APPEND environment "QT_QPA_PLATFORM=offscreen:configfile=${ARG_SCREENS}")
  else()
    list(APPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  if(TOLVAN_SANITIZE)
    list(APPEND environment ${TOLVAN_SANITIZER_ENVIRONMENT})
  endif()
  if(ARG_SESSION_BUS)
    list(PREPEND command dbus-run-session --config-file=${CMAKE_SOURCE_DIR}/tests/support/private-session-bus.conf --)
    list(APPEND labels dbus)
    list(APPEND environment "TOLVAN_PRIVATE_SESSION_BUS=1")
  endif()
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 900 ENVIRONMENT "${environment}")
endfunction()
