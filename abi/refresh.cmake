# Writes the ABI baseline of the shared library with abidw.  Locations and
# build paths are left out, and the source path is made relative, so that the
# file does not depend on where the tree was built.
#   cmake -DABIDW=path -DLIBRARY=path -DBASELINE=path -DHEADERS=dir
#         -DSOURCE_DIR=dir [-DSKIP=reason] -P refresh.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT "${SKIP}" STREQUAL "")
  message(FATAL_ERROR "cannot write the ABI baseline from this build: ${SKIP}; use the dev preset")
endif()
if(NOT ABIDW OR NOT EXISTS "${ABIDW}")
  message(FATAL_ERROR "abidw not found: apt-get install abigail-tools, then configure again")
endif()

execute_process(COMMAND "${ABIDW}" --no-show-locs --no-corpus-path --no-comp-dir-path
                        --headers-dir "${HEADERS}" "${LIBRARY}"
  OUTPUT_VARIABLE abi RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "abidw failed on ${LIBRARY} (status ${rc})")
endif()
if(NOT abi MATCHES "<abi-instr ")
  message(FATAL_ERROR "abidw found no debug info in ${LIBRARY}; build with -g (the dev preset does)")
endif()
string(REPLACE "path='${SOURCE_DIR}/" "path='" abi "${abi}")
file(WRITE "${BASELINE}" "${abi}")
message(STATUS "wrote ${BASELINE}")
