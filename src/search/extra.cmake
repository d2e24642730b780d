# The word index's core (splitter, tokenizer, statement helper and the rules of tblWords) is plain
# C++ on SQLite without Qt: the library vellumix_words, shared by this folder's library and by the
# command-line tool's front, which must start without loading Qt. Its upper-case table is made at
# build time from the code page's and Qt's rule by vellumix-wordfoldgen.
add_executable(vellumix-wordfoldgen ${CMAKE_CURRENT_SOURCE_DIR}/words/gen/wordfoldgen.cpp)
target_link_libraries(vellumix-wordfoldgen PRIVATE vellumix_options vellumix_platform Qt6::Core)
set(wordfold_inc ${CMAKE_CURRENT_BINARY_DIR}/words/wordfold.inc)
add_custom_command(OUTPUT ${wordfold_inc}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/words
  COMMAND vellumix-wordfoldgen ${wordfold_inc}
  DEPENDS vellumix-wordfoldgen
  COMMENT "Generating the word folding table")

file(GLOB words_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/words/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/words/*.h)
add_library(vellumix_words STATIC ${words_srcs} ${wordfold_inc})
set_target_properties(vellumix_words PROPERTIES AUTOMOC OFF)
target_include_directories(vellumix_words PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/words)
# vellumix_options brings the build's settings only (standard, warnings, sanitizers), no Qt.
target_link_libraries(vellumix_words PUBLIC vellumix_options SQLiteCpp SQLite::SQLite3)
target_link_libraries(vellumix_search PUBLIC vellumix_words)

# The command-line tool's "search" and "reindex" commands use the word index of this library.
vellumix_tool_libs(vellumix_search)
