# vistello_add_fuzz_target(NAME <target> SOURCES <file>... [LIBS <target>...]
#                          [INSTRUMENT <library>...])
#
# A libFuzzer program (clang). Coverage feedback needs the code under test
# instrumented, not just the harness: INSTRUMENT names the libraries it
# exercises. Configure with VISTELLO_SANITIZE=ON (the fuzz preset) to run it
# under ASan and UBSan.
function(vistello_add_fuzz_target)
  cmake_parse_arguments(arg "" "NAME" "SOURCES;LIBS;INSTRUMENT" ${ARGN})
  if(NOT arg_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "vistello_add_fuzz_target: NAME and SOURCES are required")
  endif()
  add_executable(${arg_NAME} ${arg_SOURCES})
  target_compile_options(${arg_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${arg_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS})
  foreach(lib ${arg_INSTRUMENT})
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
endfunction()
