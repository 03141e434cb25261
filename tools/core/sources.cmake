# The core that vel-format and the compiler plugins share: the rule of each
# report of the library (by its problem's kind), the piece of a format string
# each report of its parse is about, the printable form of the text that
# messages quote, and the syntax of watched function names.  Compiled into
# each program that uses it, with that program's flags (the plugins build it
# without sanitizers).
set(vel_core_dir ${CMAKE_CURRENT_LIST_DIR})
set(vel_core_sources
  ${CMAKE_CURRENT_LIST_DIR}/function_specs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pieces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rules.cpp)
