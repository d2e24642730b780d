# The differential test against Free Pascal, and a short libFuzzer run of the script engine.

add_test(NAME script_differential
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/differential.sh $<TARGET_FILE:vellumix-tool>
          ${CMAKE_CURRENT_SOURCE_DIR}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/fpcshim
          ${CMAKE_CURRENT_BINARY_DIR}/differential)
set_tests_properties(script_differential PROPERTIES TIMEOUT 300 ENVIRONMENT "LC_ALL=C.UTF-8")

# The fuzzer is built with clang beside the normal build (which may use g++), straight from the
# engine's sources, when clang++ and its libFuzzer runtime are installed.
find_program(VELLUMIX_CLANGXX NAMES clang++ clang++-14)
set(fuzz_ok OFF)
if(VELLUMIX_CLANGXX)
  execute_process(COMMAND ${VELLUMIX_CLANGXX} -print-resource-dir OUTPUT_VARIABLE clang_resource
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(GLOB fuzz_runtime "${clang_resource}/lib/linux/libclang_rt.fuzzer-*.a"
                         "${clang_resource}/lib/*/libclang_rt.fuzzer.a")
  if(fuzz_runtime)
    set(fuzz_ok ON)
  endif()
endif()
if(fuzz_ok)
  file(GLOB script_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/script/*.cpp ${PROJECT_SOURCE_DIR}/src/script/*.h)
  list(FILTER script_sources INCLUDE REGEX "\\.cpp$")
  set(fuzz_binary ${CMAKE_CURRENT_BINARY_DIR}/fuzz_script)
  add_custom_command(OUTPUT ${fuzz_binary}
    COMMAND ${VELLUMIX_CLANGXX} -std=c++20 -g -O1 -fPIC
            -fsanitize=fuzzer,address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
            -DQT_NO_CAST_FROM_ASCII -DQT_USE_QSTRINGBUILDER -DQT_NO_KEYWORDS
            -DVELLUMIX_VERSION="${PROJECT_VERSION}"
            -I${PROJECT_SOURCE_DIR}/src
            "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
            ${script_sources} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_script.cpp
            $<TARGET_FILE:Qt6::Core> -o ${fuzz_binary}
    DEPENDS ${script_sources} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_script.cpp
    COMMAND_EXPAND_LISTS VERBATIM
    COMMENT "Building the script engine fuzzer with clang")
  add_custom_target(script_fuzzer ALL DEPENDS ${fuzz_binary})
  add_test(NAME script_fuzz
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
            bash -c "rm -rf \"$1\" && mkdir -p \"$1\" && exec \"$0\" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -max_len=4096 -dict=\"$4\" -print_final_stats=1 \"$1\" \"$2\" \"$3\""
            ${fuzz_binary} ${CMAKE_CURRENT_BINARY_DIR}/fuzz_work ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds
            ${CMAKE_CURRENT_SOURCE_DIR}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/pascal.dict)
  set_tests_properties(script_fuzz PROPERTIES TIMEOUT 180)
endif()

add_test(NAME script_tool_cli
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tool_cli.sh $<TARGET_FILE:vellumix-tool> ${CMAKE_CURRENT_BINARY_DIR}/tool_cli)
set_tests_properties(script_tool_cli PROPERTIES TIMEOUT 60 ENVIRONMENT "LC_ALL=C.UTF-8")
