# Compares the shared library's ABI with the committed baseline; any change
# fails.  Prints "ABI check skipped: ..." when the comparison cannot be made.
#   cmake -DABIDIFF=path -DLIBRARY=path -DBASELINE=path [-DSKIP=reason] -P check.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT "${SKIP}" STREQUAL "")
  message("ABI check skipped: ${SKIP}")
  return()
endif()
if(NOT ABIDIFF OR NOT EXISTS "${ABIDIFF}")
  # CI installs abigail-tools, so there a missing abidiff is a fault, not a skip.
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "abidiff not found on CI (Debian package abigail-tools)")
  endif()
  message("ABI check skipped: abidiff not found (Debian package abigail-tools)")
  return()
endif()

# Without debug info abidiff sees only symbol names and would pass any change
# of a structure; the exported_symbols test covers the names already.
execute_process(COMMAND readelf -S --wide "${LIBRARY}" OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
if(NOT sections MATCHES "\\.debug_info")
  message("ABI check skipped: ${LIBRARY} has no debug info; build with -g (the dev preset does)")
  return()
endif()

if(NOT EXISTS "${BASELINE}")
  message(FATAL_ERROR "no ABI baseline at ${BASELINE}; make one with the abi-baseline target")
endif()
execute_process(COMMAND "${ABIDIFF}" "${BASELINE}" "${LIBRARY}"
  OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the ABI differs from ${BASELINE} (abidiff status ${rc}):\n${report}\n"
    "If the change is intended, refresh the baseline:\n"
    "  cmake --build --preset dev --target abi-baseline\n"
    "and commit abi/libvel_format.abi with it.")
endif()
message(STATUS "ABI unchanged against ${BASELINE}")
