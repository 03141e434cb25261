# Runs the render example over strings that show every kind of record and
# compares what it prints with render.expected, and its reports with
# render.expected-stderr.
#   cmake -DRENDER=path -P render_test.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${RENDER}"
          "Host {T:Name}{{x}} {:name/%-8s} load {:load/%5.2f%%/%e}\n{C:red}{[:10}{L:}{:n//x}"
          "{:list/%-*.*s; items %3lu}{a:}\n\n{{a}b}}"
          "{:bad/%n}"
          "{2:b}{1:a}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)

set(failed FALSE)
foreach(stream out err)
  if(stream STREQUAL "out")
    set(expected_file "${CMAKE_CURRENT_LIST_DIR}/render.expected")
  else()
    set(expected_file "${CMAKE_CURRENT_LIST_DIR}/render.expected-stderr")
  endif()
  file(READ "${expected_file}" expected)
  if(NOT "${${stream}}" STREQUAL "${expected}")
    message("std${stream} differs from ${expected_file}; got:\n${${stream}}")
    set(failed TRUE)
  endif()
endforeach()
# One of the strings fails to parse.
if(NOT rc EQUAL 1)
  message("exit status ${rc}, expected 1")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "render output is not as expected")
endif()
