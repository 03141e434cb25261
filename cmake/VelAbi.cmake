# The ABI of the shared library is kept in abi/libvel_format.abi (an abidw
# dump).  The test abi_unchanged compares the fresh build with it and fails on
# any change; when a change is intended, refresh the baseline with
#   cmake --build --preset dev --target abi-baseline
# and commit abi/libvel_format.abi together with the change.
#
# The baseline is made from, and checked against, the dev preset's build (gcc,
# Debug): abidw needs the debug info, and the dev preset is what CI tests.
find_program(VEL_FORMAT_ABIDIFF abidiff)
find_program(VEL_FORMAT_ABIDW abidw)

set(vel_abi_baseline "${PROJECT_SOURCE_DIR}/abi/libvel_format.abi")
set(vel_abi_skip "")
if(NOT BUILD_SHARED_LIBS)
  set(vel_abi_skip "static build: there is no shared library to compare")
elseif(NOT VEL_FORMAT_SANITIZE STREQUAL "")
  set(vel_abi_skip "sanitizer build (${VEL_FORMAT_SANITIZE}): its instrumented library is not the one that ships")
elseif(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(vel_abi_skip "${CMAKE_BUILD_TYPE} build: abidiff needs the debug info of a Debug build, as the dev preset makes")
elseif(CMAKE_CROSSCOMPILING)
  set(vel_abi_skip "cross build for ${CMAKE_SYSTEM_PROCESSOR}: the baseline describes the x86-64 library")
elseif(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # clang describes the same types in other words (an exported array by its
  # definition's length, say), which abidiff would report as changes.
  set(vel_abi_skip "${CMAKE_CXX_COMPILER_ID} build: the baseline holds gcc's description of the types")
endif()

# When the check cannot run here, the test's name says why, so that the
# summary of a test run ("The following tests did not run") explains the skip
# and, for a missing abidiff, names the package that brings it.
set(vel_abi_test abi_unchanged)
if(NOT vel_abi_skip STREQUAL "")
  string(REGEX REPLACE ":.*" "" vel_abi_why "${vel_abi_skip}")
  set(vel_abi_test "abi_unchanged (not for a ${vel_abi_why})")
elseif(NOT VEL_FORMAT_ABIDIFF)
  set(vel_abi_test "abi_unchanged (needs abidiff: apt-get install abigail-tools)")
  message(NOTICE "abidiff not found: the test abi_unchanged will be skipped; "
                 "apt-get install abigail-tools, then configure again")
endif()
add_test(NAME ${vel_abi_test}
  COMMAND ${CMAKE_COMMAND}
          -DABIDIFF=${VEL_FORMAT_ABIDIFF}
          -DLIBRARY=$<TARGET_FILE:vel_format>
          -DBASELINE=${vel_abi_baseline}
          "-DSKIP=${vel_abi_skip}"
          -P ${PROJECT_SOURCE_DIR}/abi/check.cmake)
set_tests_properties(${vel_abi_test} PROPERTIES SKIP_REGULAR_EXPRESSION "ABI check skipped:")

add_custom_target(abi-baseline
  COMMAND ${CMAKE_COMMAND}
          -DABIDW=${VEL_FORMAT_ABIDW}
          -DLIBRARY=$<TARGET_FILE:vel_format>
          -DBASELINE=${vel_abi_baseline}
          -DHEADERS=${PROJECT_SOURCE_DIR}/include
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          "-DSKIP=${vel_abi_skip}"
          -P ${PROJECT_SOURCE_DIR}/abi/refresh.cmake
  DEPENDS vel_format
  COMMENT "Writing the ABI baseline abi/libvel_format.abi"
  VERBATIM)
