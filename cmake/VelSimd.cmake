# VEL_FORMAT_SIMD chooses the library's scanning kernels.  "auto" takes the
# vector kernels of the target: SSE2 on x86-64, with the size count of long
# strings in AVX2 where the processor has it (chosen at run time), and NEON on
# aarch64.  "scalar" compiles no vector code at all: the kernels then work a
# 64-bit word at a time, and the compiler is kept from vectorising the rest.
set(VEL_FORMAT_SIMD "auto" CACHE STRING
    "Scanning kernels of the library: auto (the target's vector kernels) or scalar (no vector code)")
set_property(CACHE VEL_FORMAT_SIMD PROPERTY STRINGS auto scalar)
if(NOT VEL_FORMAT_SIMD MATCHES "^(auto|scalar)$")
  message(FATAL_ERROR "VEL_FORMAT_SIMD must be auto or scalar, not '${VEL_FORMAT_SIMD}'")
endif()

# Gives `target`, which compiles src/vel_format.cpp, the chosen kernels.
function(vel_format_simd target)
  if(VEL_FORMAT_SIMD STREQUAL "scalar")
    target_compile_definitions(${target} PRIVATE VEL_FORMAT_SIMD_SCALAR=1)
    target_compile_options(${target} PRIVATE -fno-tree-vectorize -fno-tree-slp-vectorize)
  endif()
endfunction()
