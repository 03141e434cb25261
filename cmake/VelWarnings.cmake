# Warnings are errors in the project's own code (never in third-party code).
function(vel_format_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror -Wshadow -Wformat=2 -Wundef
    $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes>)
  # gcc 12 reports -Wrestrict inside libstdc++'s own std::string code at -O3
  # (a known false positive of that release), so it is silenced there only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
  endif()
endfunction()

# The library itself also keeps every narrowing explicit.
function(vel_format_strict_warnings target)
  vel_format_warnings(${target})
  target_compile_options(${target} PRIVATE
    -Wconversion -Wsign-conversion -Wcast-qual
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
endfunction()
