# Warnings are errors in the project's own code (never in third-party code).
function(vel_format_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror -Wshadow -Wformat=2 -Wundef
    $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes>)
endfunction()

# The library itself also keeps every narrowing explicit.
function(vel_format_strict_warnings target)
  vel_format_warnings(${target})
  target_compile_options(${target} PRIVATE
    -Wconversion -Wsign-conversion -Wcast-qual
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
endfunction()
