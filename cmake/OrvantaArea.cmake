# AutoMoc under Ninja reruns only when a file it already knows changes, so a header added to a globbed
# folder is missed in an existing build. When the list of sources changes, drop the autogen stamp.
function(orvanta_autogen_on_source_list target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(JOIN "\n" content ${ARGN})
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# Precompiled headers: most of a translation unit's compile time is spent parsing Qt and GoogleTest.
set(ORVANTA_PCH_STD <memory> <vector> <functional> <atomic> <mutex> <algorithm> <string>)
set(ORVANTA_PCH_CORE <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QByteArray>
    <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QFile> <QtCore/QDir> <QtCore/QFileInfo>
    <memory> <vector> <functional> <atomic> <mutex> <algorithm>)
set(ORVANTA_PCH_WIDGETS <QtWidgets/QWidget> <QtWidgets/QApplication> <QtGui/QPainter>)
set(ORVANTA_PCH_TEST <gtest/gtest.h>)

#   orvanta_pch(<target> [STD_ONLY] [WIDGETS] [TEST])
# STD_ONLY is for code that does not use Qt: Qt's headers define macros such as `slots`.
function(orvanta_pch target)
  cmake_parse_arguments(P "STD_ONLY;WIDGETS;TEST" "" "" ${ARGN})
  if(P_STD_ONLY)
    set(headers ${ORVANTA_PCH_STD})
  else()
    set(headers ${ORVANTA_PCH_CORE})
  endif()
  if(P_WIDGETS)
    list(APPEND headers ${ORVANTA_PCH_WIDGETS})
  endif()
  if(P_TEST)
    list(APPEND headers ${ORVANTA_PCH_TEST})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# One static library per area. Sources are the .cpp/.h files of the area's folder; window-side units live
# in its ui/ subfolder and form orvanta_<name>_ui, so the logic never links QtWidgets.
#
#   orvanta_area(<name> [NO_QT] [LIBS <public deps>...] [UI_LIBS <deps of the ui library>...])
# NO_QT: the area's code does not use Qt (its precompiled header leaves Qt out).
function(orvanta_area name)
  cmake_parse_arguments(A "NO_QT" "" "LIBS;UI_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(orvanta_${name} STATIC ${srcs})
  target_include_directories(orvanta_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvanta_${name} PUBLIC Qt6::Core ${A_LIBS})
  set_target_properties(orvanta_${name} PROPERTIES AUTOMOC ON)
  orvanta_autogen_on_source_list(orvanta_${name} ${srcs})
  if(A_NO_QT)
    orvanta_pch(orvanta_${name} STD_ONLY)
  elseif("Qt6::Widgets" IN_LIST A_LIBS)
    orvanta_pch(orvanta_${name} WIDGETS)
  else()
    orvanta_pch(orvanta_${name})
  endif()

  file(GLOB ui_srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.ui)
  if(ui_srcs)
    add_library(orvanta_${name}_ui STATIC ${ui_srcs})
    target_link_libraries(orvanta_${name}_ui PUBLIC orvanta_${name} Qt6::Widgets ${A_UI_LIBS})
    set_target_properties(orvanta_${name}_ui PROPERTIES AUTOMOC ON AUTOUIC ON)
    orvanta_autogen_on_source_list(orvanta_${name}_ui ${ui_srcs})
    orvanta_pch(orvanta_${name}_ui WIDGETS)
  endif()
endfunction()

# One GoogleTest binary per test folder; each test case becomes a CTest test.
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
  target_link_libraries(${target} PRIVATE ${T_LIBS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  orvanta_autogen_on_source_list(${target} ${srcs})
  if(T_GUI)
    orvanta_pch(${target} WIDGETS TEST)
  else()
    orvanta_pch(${target} TEST)
  endif()
  target_compile_definitions(${target} PRIVATE ORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "${ORVANTA_TEST_ENV};${T_ENV}")
endfunction()
