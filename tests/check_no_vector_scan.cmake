# Fails when the library's code holds a byte mask move (pmovmskb, vpmovmskb),
# the instruction that every SSE2 or AVX2 scan of the library ends with.
#   cmake -DOBJDUMP=path -DLIBRARY=path -P check_no_vector_scan.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT OBJDUMP)
  message(FATAL_ERROR "objdump not found")
endif()
execute_process(COMMAND ${OBJDUMP} -d ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR listing STREQUAL "")
  message(FATAL_ERROR "objdump -d failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*pmovmskb[^\n]*" found "${listing}")
if(found)
  list(LENGTH found n)
  list(GET found 0 first)
  message(FATAL_ERROR "${n} byte mask moves in ${LIBRARY}, the first: ${first}")
endif()
message(STATUS "no byte mask move in ${LIBRARY}")
