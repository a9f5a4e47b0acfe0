# Helpers shared by every folder: one static library per source folder,
# one test program per test folder. Sources are globbed so that adding a
# file never means editing a build script.

# Our own code builds without warnings, and a warning stops the build
# (scripts/test.sh, as CI runs it, builds this way). A compiler newer than
# the one CI uses may warn where it does not: configure with
# -DKVARIS_WERROR=OFF to build past its warnings locally. The fuzz build is
# clang's, not CI's: there warnings are shown but stop nothing unless
# -DKVARIS_WERROR=ON is given.
if(KVARIS_FUZZ)
  option(KVARIS_WERROR "Treat warnings in our own code as errors" OFF)
else()
  option(KVARIS_WERROR "Treat warnings in our own code as errors" ON)
endif()

function(kv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KVARIS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# kv_precompiled(TARGET [HEADER ...]): most files include QString and its
# neighbours, and parsing them again for each file is a good part of a clean
# build; each target parses them once. The fuzz build (clang's, with its own
# cache rules for such headers) parses them as before.
set(KV_COMMON_HEADERS <QByteArray> <QDate> <QString> <QStringList> <QVariant> <functional> <memory> <vector>)
function(kv_precompiled target)
  if(NOT KVARIS_FUZZ)
    target_precompile_headers(${target} PRIVATE ${KV_COMMON_HEADERS} ${ARGN})
  endif()
endfunction()

# kv_layer(NAME DIR [RECURSE] DEPS ...)
function(kv_layer name dir)
  cmake_parse_arguments(L "RECURSE" "" "DEPS" ${ARGN})
  if(L_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  if(NOT srcs)
    # A layer with no code yet still carries its include path and links.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  kv_warnings(${name})
  kv_precompiled(${name})
endfunction()

# kv_tests(DIR LIBS ...): every *_test.cpp below tests/DIR becomes one program.
function(kv_tests dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tname "test_${dir}")
  add_executable(${tname} ${srcs})
  target_link_libraries(${tname} PRIVATE ${ARGN} kv_testsupport GTest::gtest GTest::gtest_main)
  kv_warnings(${tname})
  # Every test file includes gtest and most the same Qt headers besides. The
  # test code itself needs no heavy optimisation (the code under test keeps
  # its own).
  if("${dir}" STREQUAL "ui")
    kv_precompiled(${tname} <gtest/gtest.h> <QDir> <QFile> <QFileInfo> <QTemporaryDir> <QTest> <QWidget> <QLineEdit>
                   <QPushButton> <QAction>)
  else()
    kv_precompiled(${tname} <gtest/gtest.h> <QDir> <QFile> <QFileInfo> <QTemporaryDir>)
  endif()
  target_compile_options(${tname} PRIVATE -O1)
  # Kept inputs are found from the source tree, not from __FILE__ (a compiler
  # cache may hand the compiler relative paths).
  target_compile_definitions(${tname} PRIVATE KVARIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${tname}
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
    DISCOVERY_TIMEOUT 60)
endfunction()
