# The libFuzzer target for the RTF reader of catalog descriptions (fuzz/rtf), and its short CTest
# run. libFuzzer needs clang while the project may be built with gcc, so the target is compiled by
# clang++ directly, one object per source (Ninja runs them in parallel), and only when a probe
# shows that clang++ can link -fsanitize=fuzzer here.

find_program(VELLUMIX_CLANGXX NAMES clang++ clang++-14)
if(VELLUMIX_CLANGXX AND NOT DEFINED VELLUMIX_LIBFUZZER_WORKS)
  set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.cpp
    "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
  execute_process(
    COMMAND ${VELLUMIX_CLANGXX} -fsanitize=fuzzer,address ${probe_dir}/probe.cpp -o ${probe_dir}/probe
    RESULT_VARIABLE probe_rc OUTPUT_QUIET ERROR_QUIET)
  if(probe_rc EQUAL 0)
    set(VELLUMIX_LIBFUZZER_WORKS ON CACHE INTERNAL "clang++ links libFuzzer targets")
  else()
    set(VELLUMIX_LIBFUZZER_WORKS OFF CACHE INTERNAL "clang++ links libFuzzer targets")
  endif()
endif()

if(VELLUMIX_CLANGXX AND VELLUMIX_LIBFUZZER_WORKS)
  set(fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz_rtf)
  file(MAKE_DIRECTORY ${fuzz_dir}/corpus)
  file(GLOB fuzz_rtf_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/rtf*.cpp)
  list(APPEND fuzz_rtf_sources ${PROJECT_SOURCE_DIR}/src/platform/cp1251.cpp
       ${PROJECT_SOURCE_DIR}/fuzz/rtf/fuzz_rtf.cpp)

  set(fuzz_flags -std=c++20 -fPIC -O1 -g -fno-omit-frame-pointer
      -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -DQT_NO_CAST_FROM_ASCII -DQT_USE_QSTRINGBUILDER -DQT_NO_KEYWORDS -DQT_CORE_LIB -DQT_GUI_LIB
      -I${PROJECT_SOURCE_DIR}/src)
  foreach(qt_target Qt6::Core Qt6::Gui)
    get_target_property(qt_includes ${qt_target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(inc ${qt_includes})
      list(APPEND fuzz_flags -I${inc})
    endforeach()
  endforeach()

  set(fuzz_objects "")
  foreach(src ${fuzz_rtf_sources})
    get_filename_component(base ${src} NAME_WE)
    set(obj ${fuzz_dir}/${base}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${VELLUMIX_CLANGXX} ${fuzz_flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src} DEPFILE ${obj}.d
      COMMENT "clang++ (libFuzzer) ${base}.cpp" VERBATIM)
    list(APPEND fuzz_objects ${obj})
  endforeach()
  add_custom_command(OUTPUT ${fuzz_dir}/fuzz_rtf
    COMMAND ${VELLUMIX_CLANGXX} -fsanitize=fuzzer,address,undefined ${fuzz_objects}
            $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Core> -o ${fuzz_dir}/fuzz_rtf
    DEPENDS ${fuzz_objects}
    COMMENT "Linking the RTF fuzz target" VERBATIM)
  add_custom_target(fuzz_rtf ALL DEPENDS ${fuzz_dir}/fuzz_rtf)

  # A short run from the fixtures: new inputs go to the build folder, never into the sources.
  add_test(NAME fuzz_rtf
    COMMAND ${fuzz_dir}/fuzz_rtf -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -max_len=65536
            -dict=${PROJECT_SOURCE_DIR}/fuzz/rtf/rtf.dict -artifact_prefix=${fuzz_dir}/
            ${fuzz_dir}/corpus ${PROJECT_SOURCE_DIR}/tests/platform/data/rtf)
  set_tests_properties(fuzz_rtf PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
