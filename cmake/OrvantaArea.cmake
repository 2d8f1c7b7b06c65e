# Writes the file only when its content changes (its time stamp tells the build what changed); out_changed
# is set to whether it did.
function(orvanta_write_if_changed file content out_changed)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  set(changed FALSE)
  if(NOT old STREQUAL content)
    file(WRITE ${file} "${content}")
    set(changed TRUE)
  endif()
  set(${out_changed} ${changed} PARENT_SCOPE)
endfunction()

# AutoMoc under Ninja reruns only when a file it already knows changes, so a header added to a globbed
# folder is missed in an existing build. When the list of sources changes, drop the autogen stamp.
function(orvanta_autogen_on_source_list target)
  string(JOIN "\n" content ${ARGN})
  orvanta_write_if_changed(${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt "${content}" changed)
  if(changed)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# Precompiled headers: most of a translation unit's compile time is spent parsing Qt and GoogleTest.
set(ORVANTA_PCH_STD <memory> <vector> <functional> <atomic> <mutex> <algorithm> <string>)
set(ORVANTA_PCH_CORE <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QByteArray>
    <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QFile> <QtCore/QDir> <QtCore/QFileInfo>
    <memory> <vector> <functional> <atomic> <mutex> <algorithm>)
set(ORVANTA_PCH_WIDGETS <QtWidgets/QWidget> <QtWidgets/QApplication> <QtGui/QPainter>)
# The test header carries the readable printers of Qt values, so every test program has them.
set(ORVANTA_PCH_TEST <gtest/gtest.h> ${CMAKE_CURRENT_LIST_DIR}/../tests/support/qstring_print.h)

#   orvanta_pch(<target> [STD_ONLY] [WIDGETS] [TEST])
# STD_ONLY is for code that does not use Qt: Qt's headers define macros such as `slots`.
#
# One precompiled header per set of headers, shared by every target that asks for the same set: each is
# large, and building and mapping two dozen of them cost more than the sources they served. It is made by a
# holder library with only the definitions every user has too (GCC refuses a header made with a macro the
# user lacks).
function(orvanta_pch target)
  cmake_parse_arguments(P "STD_ONLY;WIDGETS;TEST" "" "" ${ARGN})
  set(holder_libs orvanta_strict)
  if(P_STD_ONLY)
    set(headers ${ORVANTA_PCH_STD})
    set(kind std)
  else()
    set(headers ${ORVANTA_PCH_CORE})
    set(kind core)
    list(APPEND holder_libs Qt6::Core)
  endif()
  if(P_WIDGETS)
    list(APPEND headers ${ORVANTA_PCH_WIDGETS})
    string(APPEND kind _widgets)
    list(APPEND holder_libs Qt6::Widgets)
  endif()
  if(P_TEST)
    list(APPEND headers ${ORVANTA_PCH_TEST})
    string(APPEND kind _test)
    list(APPEND holder_libs GTest::gtest)
  endif()
  set(holder orvanta_pch_${kind})
  if(NOT TARGET ${holder})
    add_library(${holder} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_holder.cpp)
    target_link_libraries(${holder} PRIVATE ${holder_libs})
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# Compiler settings every target of ours shares: strict Qt (no keyword macros, no context-less connects, no
# implicit string-to-URL casts) and, with ORVANTA_WERROR, warnings as errors.
if(NOT TARGET orvanta_strict)
  add_library(orvanta_strict INTERFACE)
  target_compile_definitions(orvanta_strict INTERFACE
    QT_NO_KEYWORDS QT_NO_FOREACH QT_NO_CONTEXTLESS_CONNECT QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
  if(ORVANTA_WERROR)
    target_compile_options(orvanta_strict INTERFACE -Werror)
  endif()
endif()

# One static library per area. Sources are the .cpp/.h files below the area's folder; window-side units live
# in its ui/ subfolder and form orvanta_<name>_ui, so the logic never links QtWidgets.
#
# Layering: an area does not see src/ as a whole. Its include root is a folder of its own holding one link,
# to the area's own folder; the roots of the areas it links come with them. So "#include "player/x.h"" from
# an area below the player does not compile.
#
#   orvanta_area(<name> [NO_QT] [LIBS <public deps>...] [UI_LIBS <deps of the ui library>...]
#                [PROGRAMS <files>...])
# NO_QT: the area's code does not use Qt (its precompiled header leaves Qt out).
# PROGRAMS: files of the folder (the mains of executables) that stay out of the library.
function(orvanta_area name)
  cmake_parse_arguments(A "NO_QT" "" "LIBS;UI_LIBS;PROGRAMS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(program IN LISTS A_PROGRAMS)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${program})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/ui/")
  add_library(orvanta_${name} STATIC ${srcs})

  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  get_filename_component(link_parent ${root}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT EXISTS ${root}/${rel})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${rel} SYMBOLIC)
  endif()
  target_include_directories(orvanta_${name} PUBLIC ${root})

  target_link_libraries(orvanta_${name} PUBLIC Qt6::Core orvanta_strict ${A_LIBS})
  set_target_properties(orvanta_${name} PROPERTIES AUTOMOC ON)
  orvanta_autogen_on_source_list(orvanta_${name} ${srcs})
  if(A_NO_QT)
    orvanta_pch(orvanta_${name} STD_ONLY)
  elseif("Qt6::Widgets" IN_LIST A_LIBS)
    orvanta_pch(orvanta_${name} WIDGETS)
  else()
    orvanta_pch(orvanta_${name})
  endif()

  file(GLOB_RECURSE ui_srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.ui)
  if(ui_srcs)
    add_library(orvanta_${name}_ui STATIC ${ui_srcs})
    target_link_libraries(orvanta_${name}_ui PUBLIC orvanta_${name} Qt6::Widgets ${A_UI_LIBS})
    set_target_properties(orvanta_${name}_ui PROPERTIES AUTOMOC ON AUTOUIC ON)
    orvanta_autogen_on_source_list(orvanta_${name}_ui ${ui_srcs})
    orvanta_pch(orvanta_${name}_ui WIDGETS)
  endif()
endfunction()

# One GoogleTest binary per test folder; each test suite is one CTest test named <area>.<Suite>, run in a
# process of its own (a process per case spent most of the run starting sanitized binaries). A run that
# selects no test fails (tests/support/test_env.cpp).
#
#   orvanta_tests(<area> [GUI] [LIBS <libs>...] [ENV <VAR=value>...])
# GUI runs the tests under a QApplication on the offscreen platform, otherwise a QCoreApplication.
function(orvanta_tests area)
  cmake_parse_arguments(T "GUI" "" "LIBS;ENV" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target orvanta_${area}_tests)
  add_executable(${target} ${srcs})
  if(T_GUI)
    target_link_libraries(${target} PRIVATE orvanta_test_main_gui)
  else()
    target_link_libraries(${target} PRIVATE orvanta_test_main)
  endif()
  target_link_libraries(${target} PRIVATE orvanta_strict ${T_LIBS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  orvanta_autogen_on_source_list(${target} ${srcs})
  if(T_GUI)
    orvanta_pch(${target} WIDGETS TEST)
  else()
    orvanta_pch(${target} TEST)
  endif()
  target_compile_definitions(${target} PRIVATE ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Test files are compiled in batches (each unit maps a large precompiled header, which cost more than the
  # tests themselves), so a name at file scope, also in an anonymous namespace, is unique in its folder and
  # a using-directive reaches the files after it: shared helpers live in tests/support/test_files.h or the
  # folder's own *_util.h. A fixture in an anonymous namespace is fine.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

  # The suites come from the program's own list (--gtest_list_tests), made when it is linked: a suite
  # declared through a macro or instantiated under a prefix is listed as GoogleTest itself names it.
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  set(config ${dir}/${target}_suite_config.cmake)
  set(suites ${dir}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D CONFIG=${config} -D OUT=${suites}
            -P ${ORVANTA_LIST_SUITES}
    VERBATIM)
  # ctest reads this: the listing (made again when the suites' settings changed since), or a test that
  # fails while the program is not built.
  file(GENERATE OUTPUT ${dir}/${target}_include.cmake CONTENT
"if(NOT EXISTS [==[$<TARGET_FILE:${target}>]==])
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
else()
  if(NOT EXISTS [==[${suites}]==] OR [==[${config}]==] IS_NEWER_THAN [==[${suites}]==])
    set(EXE [==[$<TARGET_FILE:${target}>]==])
    set(CONFIG [==[${config}]==])
    set(OUT [==[${suites}]==])
    include([==[${ORVANTA_LIST_SUITES}]==])
  endif()
  include([==[${suites}]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${dir}/${target}_include.cmake)
  set(env ${ORVANTA_TEST_ENV} ${T_ENV})
  set_target_properties(${target} PROPERTIES
    ORVANTA_SUITE_AREA ${area}
    ORVANTA_SUITE_CONFIG ${config}
    ORVANTA_SUITE_ENV "${env}"
    ORVANTA_SUITE_WAITING "${ORVANTA_WAITING_TESTS}"
    ORVANTA_SUITE_SERIAL "${ORVANTA_SERIAL_TESTS}")
  # The per-suite settings (orvanta_suite_env) are given after this call: written once the folder is read.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL orvanta_write_suite_config [==[${target}]==])")
endfunction()

set(ORVANTA_LIST_SUITES ${CMAKE_CURRENT_LIST_DIR}/OrvantaListSuites.cmake)

#   orvanta_suite_env(<area>.<Suite>... ENV <VAR=value>...)
# Environment entries of these suites after the common ones (a later entry wins). Call after orvanta_tests.
function(orvanta_suite_env)
  cmake_parse_arguments(S "" "" "ENV" ${ARGN})
  foreach(name IN LISTS S_UNPARSED_ARGUMENTS)
    string(REGEX REPLACE "[.].*" "" area ${name})
    set_property(TARGET orvanta_${area}_tests APPEND PROPERTY ORVANTA_SUITE_EXTRA ${name})
    set_property(TARGET orvanta_${area}_tests APPEND PROPERTY ORVANTA_SUITE_ENV_${name} ${S_ENV})
  endforeach()
endfunction()

# What the listing script needs besides the program: written at the end of the test folder (a newer file
# makes ctest list the suites again).
function(orvanta_write_suite_config target)
  set(text "")
  foreach(var AREA CONFIG ENV WAITING SERIAL EXTRA)
    get_target_property(value ${target} ORVANTA_SUITE_${var})
    if(NOT value)
      set(value "")
    endif()
    string(APPEND text "set(SUITE_${var} [==[${value}]==])\n")
    set(${var} "${value}")
  endforeach()
  foreach(name IN LISTS EXTRA)
    get_target_property(value ${target} ORVANTA_SUITE_ENV_${name})
    string(APPEND text "set([==[SUITE_ENV_${name}]==] [==[${value}]==])\n")
  endforeach()
  get_target_property(dir ${target} BINARY_DIR)
  string(APPEND text "set(SUITE_WORKDIR [==[${dir}]==])\n")
  string(APPEND text "set(SUITE_CMAKE [==[${CMAKE_COMMAND}]==])\n")
  orvanta_write_if_changed(${CONFIG} "${text}" changed)
endfunction()
