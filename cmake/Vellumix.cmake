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
  # Each test gets a home and a temp folder of its own: tests run in parallel, and anything that
  # writes to the user's folders (test-mode standard paths, the .vlx association, locks) must not
  # meet another test's files.
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
  file(MAKE_DIRECTORY ${home}/tmp)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ASAN_OPTIONS=detect_leaks=0;HOME=${home};TMPDIR=${home}/tmp;XDG_RUNTIME_DIR=${home}/tmp;XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share")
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

# vellumix_folder(NAME LIBS ... UI_LIBS ...): the libraries of one source folder.
#   vellumix_NAME     every *.cpp directly in the folder: GUI-free (Qt Core/Gui/Xml, SQLite only)
#   vellumix_NAME_ui  every *.cpp in ui/: windows and dialogs (only with VELLUMIX_GUI)
# Sources are found by glob, so adding a file needs no edit here. A folder may add its own
# targets (fuzzers, generated files) in an extra.cmake beside its sources.
function(vellumix_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS;UI_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(lib vellumix_${name})
  if(srcs)
    add_library(${lib} STATIC ${srcs})
    target_link_libraries(${lib} PUBLIC vellumix_options ${ARG_LIBS})
  else()
    add_library(${lib} INTERFACE)
    target_link_libraries(${lib} INTERFACE vellumix_options ${ARG_LIBS})
  endif()
  if(VELLUMIX_GUI)
    file(GLOB ui_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)
    if(ui_srcs)
      add_library(${lib}_ui STATIC ${ui_srcs})
      target_link_libraries(${lib}_ui PUBLIC ${lib} Qt6::Widgets Qt6::PrintSupport ${ARG_UI_LIBS})
    else()
      add_library(${lib}_ui INTERFACE)
      target_link_libraries(${lib}_ui INTERFACE ${lib} Qt6::Widgets ${ARG_UI_LIBS})
    endif()
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/extra.cmake)
    include(${CMAKE_CURRENT_SOURCE_DIR}/extra.cmake)
  endif()
endfunction()

# vellumix_folder_tests(NAME [LIBS ...]): in tests/NAME, every tst_*.cpp is one test linking
# vellumix_NAME; every ui/tst_*.cpp is a GUI test linking vellumix_NAME_ui. Other *.cpp files of
# the same folder are shared helpers compiled into each of its tests. Fixtures live in data/.
function(vellumix_folder_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  foreach(kind domain ui)
    if(kind STREQUAL domain)
      set(dir ${CMAKE_CURRENT_SOURCE_DIR})
      set(link vellumix_${name})
      set(gui "")
    else()
      set(dir ${CMAKE_CURRENT_SOURCE_DIR}/ui)
      set(link vellumix_${name}_ui)
      set(gui GUI)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    file(GLOB helpers CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(FILTER helpers EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
    foreach(t ${tests})
      get_filename_component(base ${t} NAME_WE)
      if(kind STREQUAL ui)
        set(tname ${name}_ui_${base})
      else()
        set(tname ${name}_${base})
      endif()
      vellumix_test(${tname} SOURCES ${t} ${helpers} LIBS ${link} ${ARG_LIBS} ${gui})
    endforeach()
  endforeach()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/extra.cmake)
    include(${CMAKE_CURRENT_SOURCE_DIR}/extra.cmake)
  endif()
endfunction()
