# Precompiled headers. A good part of every unit's compile time goes into the same heavy headers
# (the standard library, the JSON library, Qt, GoogleTest), so every target reuses one precompiled
# set of its kind: Qt Core or Qt Widgets, each with or without GoogleTest, and the Qt Test set of the
# window tests. Each set is made once by a small producer library and reused by every target of
# its kind. The compilers accept the reuse because all targets are built with the same options,
# and those of one kind with the same definitions of the macros the headers read (the Qt Test
# macros naming the test's folders differ per test and are unset, as no test looks files up by
# them; the window tests' set is made with the Qt modules their support library brings, as Qt Test
# reads which are there). scripts/check-windows.py makes the same sets for the Windows header check.
option(TORVI_PCH "Precompile the heavy shared headers" ON)

set(TORVI_PCH_CORE_HEADERS
  <algorithm> <array> <cmath> <functional> <map> <memory> <optional> <set> <stdexcept> <string>
  <utility> <vector>
  <nlohmann/json.hpp>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QString> <QStringList> <QTemporaryDir>)
set(TORVI_PCH_GUI_HEADERS
  ${TORVI_PCH_CORE_HEADERS}
  <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QFrame> <QGridLayout> <QLabel> <QLineEdit>
  <QMainWindow> <QPainter> <QPushButton> <QScrollArea> <QTabWidget> <QTimer> <QTreeWidget>
  <QWidget>)
set(TORVI_PCH_GTEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
# Macros of Qt Test that name each test's own folders.
set(TORVI_PCH_QTEST_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

function(torvi_pch_producer name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  set(anchor ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "// Makes the precompiled headers of ${name}.\n")
  endif()
  add_library(${name} OBJECT ${anchor})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_compile_options(${name} PRIVATE ${P_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# The libraries whose usage requirements reach a target's compile: those it links and those they
# pass on publicly (a library linked privately by a static library reaches only the link).
function(torvi_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(libs "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND t STREQUAL target)
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l ${libs} ${ilibs})
      if(l MATCHES "NOTFOUND$")
        continue()
      endif()
      if(NOT l MATCHES "^\\$<" AND TARGET ${l})
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The targets defined in a folder and every folder below it.
function(torvi_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subs})
    torvi_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives every C++ target of the build the precompiled set of its kind. Called once, after every
# target is defined. The test programs and their support libraries are compiled with the tests'
# options (TORVI_TEST_COMPILE_OPTIONS) and get sets made with the same options. A target with
# compile options of its own besides (the fuzzer's instrumentation) keeps compiling its headers
# itself.
function(torvi_apply_pch)
  if(NOT TORVI_PCH)
    return()
  endif()
  get_property(common_options DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  torvi_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(assigned "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR t MATCHES "^torvi_pch_")
      continue()
    endif()
    get_target_property(kind ${t} TORVI_PCH_KIND)
    get_target_property(options ${t} COMPILE_OPTIONS)
    if(options)
      list(REMOVE_ITEM options ${common_options})
    else()
      set(options "")
    endif()
    # Compiled with the tests' options: those are no options of its own.
    set(test FALSE)
    if(TORVI_TEST_COMPILE_OPTIONS)
      set(rest ${options})
      list(REMOVE_ITEM rest ${TORVI_TEST_COMPILE_OPTIONS})
      list(LENGTH rest n_rest)
      list(LENGTH options n_options)
      list(LENGTH TORVI_TEST_COMPILE_OPTIONS n_test)
      math(EXPR n_expected "${n_rest} + ${n_test}")
      if(n_options EQUAL n_expected)
        set(test TRUE)
        set(options ${rest})
      endif()
    endif()
    if(NOT kind AND options)
      continue()
    endif()
    if(kind STREQUAL "qtest")
      set(producer torvi_pch_qtest)
    else()
      torvi_link_closure(${t} closure)
      if(NOT "Qt6::Core" IN_LIST closure)
        continue()
      endif()
      set(producer torvi_pch_core)
      if("Qt6::Widgets" IN_LIST closure)
        set(producer torvi_pch_gui)
      endif()
      if(TORVI_BUILD_TESTS AND "GTest::gtest" IN_LIST closure)
        set(producer ${producer}_gtest)
      elseif(test)
        set(producer ${producer}_test)
      endif()
    endif()
    # The GoogleTest and Qt Test sets are made with the tests' options only.
    if(producer MATCHES "_(gtest|qtest)$" AND NOT test AND TORVI_TEST_COMPILE_OPTIONS)
      continue()
    endif()
    list(APPEND assigned ${t} ${producer})
  endforeach()

  set(made "")
  while(assigned)
    list(POP_FRONT assigned t producer)
    if(NOT producer IN_LIST made)
      list(APPEND made ${producer})
      # The set's name says what it holds: Qt Core or Widgets, then GoogleTest, the tests'
      # options or the window tests' own set.
      if(producer STREQUAL "torvi_pch_qtest")
        set(headers ${TORVI_PCH_GUI_HEADERS} ${CMAKE_SOURCE_DIR}/tests/support/qtest_json.h)
        set(libs torvi_test_support Qt6::Test)
        set(options ${TORVI_PCH_QTEST_OPTIONS})
      elseif(producer MATCHES "^torvi_pch_gui")
        set(headers ${TORVI_PCH_GUI_HEADERS})
        set(libs Qt6::Widgets)
        set(options "")
      else()
        set(headers ${TORVI_PCH_CORE_HEADERS})
        set(libs Qt6::Core)
        set(options "")
      endif()
      if(producer MATCHES "_gtest$")
        list(APPEND headers ${TORVI_PCH_GTEST_HEADERS})
        list(APPEND libs GTest::gtest GTest::gmock)
      endif()
      if(producer MATCHES "_(test|gtest|qtest)$")
        list(APPEND options ${TORVI_TEST_COMPILE_OPTIONS})
      endif()
      torvi_pch_producer(${producer} HEADERS ${headers} LIBS ${libs} OPTIONS ${options})
    endif()
    target_precompile_headers(${t} REUSE_FROM ${producer})
    # The unit that gathers the target's moc output is empty for almost every target (the
    # sources include their own moc files): it compiles in no time without the set, where
    # loading the set would take a second.
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      get_target_property(bin ${t} BINARY_DIR)
      set_source_files_properties(${bin}/${t}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${t}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endwhile()
endfunction()
