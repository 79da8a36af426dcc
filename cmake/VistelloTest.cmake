# vistello_add_test(NAME <program> SOURCES <file>... [NATIVE_SOURCES <file>...]
#                   [LIBS <target>...] LABEL <label> [ENVIRONMENT <VAR=value>]
#                   [PORTABLE | WINDOWS_ONLY] [OWN_MAIN])
#
# A GoogleTest program, written down once for every build that runs it.
# Natively each case is a ctest entry labelled LABEL (gtest_discover_tests
# cannot give the cases a list of labels; a folder adds its own through its
# LABELS directory property). A PORTABLE program is also built in the Windows
# cross build, from SOURCES only (NATIVE_SOURCES need POSIX or the native
# tools), and runs under Wine as one entry, win32_<program>, labelled wine as
# well: Wine starts slowly, so once per program rather than once per case.
# WINDOWS_ONLY programs exist in the cross build alone. OWN_MAIN: the sources
# bring their own main().
function(vistello_add_test)
  cmake_parse_arguments(arg "PORTABLE;WINDOWS_ONLY;OWN_MAIN" "NAME;LABEL;ENVIRONMENT"
                        "SOURCES;NATIVE_SOURCES;LIBS" ${ARGN})
  if(NOT arg_NAME OR NOT arg_SOURCES OR NOT arg_LABEL)
    message(FATAL_ERROR "vistello_add_test: NAME, SOURCES and LABEL are required")
  endif()
  set(sources ${arg_SOURCES})
  if(CMAKE_CROSSCOMPILING)
    if(NOT arg_PORTABLE AND NOT arg_WINDOWS_ONLY)
      return()
    endif()
  elseif(arg_WINDOWS_ONLY)
    return()
  else()
    list(APPEND sources ${arg_NATIVE_SOURCES})
  endif()

  add_executable(${arg_NAME} ${sources})
  set(main GTest::gtest_main)
  if(arg_OWN_MAIN)
    set(main GTest::gtest)
  endif()
  target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS} ${main})
  target_compile_definitions(${arg_NAME} PRIVATE VISTELLO_TEST_TMP="${CMAKE_CURRENT_BINARY_DIR}/tmp")

  if(CMAKE_CROSSCOMPILING)
    # The toolchain file makes Wine the emulator.
    set(name win32_${arg_NAME})
    add_test(NAME ${name} COMMAND ${arg_NAME} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "wine;${arg_LABEL}")
    if(arg_ENVIRONMENT)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    return()
  endif()

  set(properties LABELS ${arg_LABEL})
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${arg_NAME} PROPERTIES ${properties})
endfunction()
