# Checks the shared library's dynamic symbols and run-time needs.
cmake_minimum_required(VERSION 3.25)
#   cmake -DLIBRARY=path -DSANITIZE=... -P check_symbols.cmake
set(expected
  vel_count_fields vel_default_format vel_lookup_role_name vel_name_lookup
  vel_parse_fields vel_parse_format vel_parse_format_spec vel_parse_fspecs
  vel_parse_release vel_parse_roles vel_printable vel_printable2
  vel_role_names vel_role_wants_default_format)
set(internal vel_parse_error vel_parse_warning vel_modifier_names)

execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

set(found "")
string(REPLACE "\n" ";" lines "${nm_out}")
foreach(line IN LISTS lines)
  # "0000000000001234 T vel_parse_format@@VEL_FORMAT_0"
  if(line MATCHES "^[0-9a-f]+ [A-Za-z] ([^@ ]+)(@@?([A-Z0-9_]+))?$")
    set(name "${CMAKE_MATCH_1}")
    set(node "${CMAKE_MATCH_3}")
    if(name STREQUAL "VEL_FORMAT_0")
      continue() # the version node's own definition
    endif()
    if(NOT SANITIZE STREQUAL "" AND NOT name MATCHES "^vel_")
      continue() # sanitizer runtimes add their own hooks
    endif()
    if(NOT node STREQUAL "VEL_FORMAT_0")
      message(FATAL_ERROR "symbol ${name} is not in version node VEL_FORMAT_0 ('${line}')")
    endif()
    list(APPEND found "${name}")
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ\n  expected: ${expected}\n  found:    ${found}")
endif()
foreach(name IN LISTS internal)
  if(name IN_LIST found)
    message(FATAL_ERROR "internal symbol ${name} is exported")
  endif()
endforeach()

if(SANITIZE STREQUAL "")
  execute_process(COMMAND readelf -d ${LIBRARY} OUTPUT_VARIABLE elf_out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[([^]]+)\\]" needed_lines "${elf_out}")
  foreach(line IN LISTS needed_lines)
    string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" lib "${line}")
    if(NOT lib MATCHES "^(libc\\.so\\.6|ld-linux-x86-64\\.so\\.2)$")
      message(FATAL_ERROR "library needs ${lib}; only the C library is allowed")
    endif()
  endforeach()
  if(NOT elf_out MATCHES "\\(SONAME\\)[^\n]*\\[libvel_format\\.so\\.0\\]")
    message(FATAL_ERROR "soname is not libvel_format.so.0")
  endif()
endif()
message(STATUS "exported: ${found}")
