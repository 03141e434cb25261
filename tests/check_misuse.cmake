# Builds cpp_misuse.cpp once per case and expects every case but the control
# to fail, with its own message; and compiles the C++ header below C++17,
# where it must stop at once with an error that names C++17.
#   cmake -DCXX=compiler -DSOURCE=cpp_misuse.cpp "-DINCLUDES=dir;dir" -P check_misuse.cmake
cmake_minimum_required(VERSION 3.25)

set(flags -fsyntax-only -Werror)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags "-I${dir}")
endforeach()

# case | language level | what the compiler must say
set(cases
  "NONE|c++17|"
  "DISCARD_PARSE|c++17|nodiscard"
  "DISCARD_OK|c++17|nodiscard"
  "DISCARD_LOOKUP|c++17|nodiscard"
  "DISCARD_MODIFIER_LOOKUP|c++17|nodiscard"
  "TEMPORARY_PARSER|c++17|deleted"
  "NONE|c++14|vel_format.hpp needs C\\+\\+17 or later"
  "NONE|c++11|vel_format.hpp needs C\\+\\+17 or later")

set(failed FALSE)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 std)
  list(LENGTH parts n)
  set(expect "")
  if(n GREATER 2)
    list(GET parts 2 expect)
  endif()
  execute_process(COMMAND "${CXX}" -std=${std} ${flags} -DVEL_MISUSE_${name} "${SOURCE}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "")
    if(NOT rc EQUAL 0)
      message("${name} (-std=${std}) should compile, but:\n${out}")
      set(failed TRUE)
    endif()
  elseif(rc EQUAL 0)
    message("${name} (-std=${std}) compiled, but must fail with '${expect}'")
    set(failed TRUE)
  elseif(NOT out MATCHES "${expect}")
    message("${name} (-std=${std}) failed without '${expect}':\n${out}")
    set(failed TRUE)
  elseif(std STREQUAL "c++14" OR std STREQUAL "c++11")
    # The #error leaves out the rest of the header: nothing in it can
    # complain besides (the program's own uses of it may).
    string(REGEX MATCHALL "vel_format.hpp:[0-9]+:[0-9]+: error:" errors "${out}")
    list(LENGTH errors n_errors)
    if(NOT n_errors EQUAL 1)
      message("${name} (-std=${std}) gave ${n_errors} errors in the header, not just the one:\n${out}")
      set(failed TRUE)
    endif()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "misuses of the C++ interface are not refused as they should be")
endif()
