# Settings shared by every target, and the helpers that keep the folder CMakeLists short.

add_library(vellumix_options INTERFACE)
target_compile_features(vellumix_options INTERFACE cxx_std_20)
target_compile_definitions(vellumix_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS
  VELLUMIX_VERSION="${PROJECT_VERSION}")
target_compile_options(vellumix_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_include_directories(vellumix_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(VELLUMIX_SANITIZE)
  target_compile_options(vellumix_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(vellumix_options INTERFACE -fsanitize=address,undefined)
endif()

# vellumix_library(NAME SOURCES ... LIBS ...): a static library of one folder.
function(vellumix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC vellumix_options ${ARG_LIBS})
endfunction()

# vellumix_test(NAME SOURCES ... LIBS ... [GUI]): one QtTest executable registered with CTest.
# Every test runs on the offscreen platform with QStandardPaths test mode, away from user files.
function(vellumix_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(ARG_GUI AND NOT VELLUMIX_GUI)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vellumix_options Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    VELLUMIX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VELLUMIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELLUMIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ASAN_OPTIONS=detect_leaks=0")
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt.
function(vellumix_add_present_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# vellumix_tool_libs(lib ...): libraries the command-line tool links for this folder's commands.
function(vellumix_tool_libs)
  set_property(GLOBAL APPEND PROPERTY VELLUMIX_TOOL_LIBS ${ARGN})
endfunction()
