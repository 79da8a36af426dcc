# vistello_soname(OUT LIBRARY): the SONAME of the shared library LIBRARY (a
# path to libX.so), for a program that loads it at run time rather than
# linking it; empty when it has none.
function(vistello_soname out library)
  get_filename_component(real "${library}" REALPATH)
  set(name "")
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${real}" OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()
