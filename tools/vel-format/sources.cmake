# The sources of vel-format but its main(), for the tool and for the fuzz
# harnesses that drive its parts (fuzz/fuzz_tool_*.cpp), with the shared
# core of tools/core; vel_tool_include_dirs holds the directories of both.
# vel_scanner_sources is the source scanner alone (scan_source() and its
# parts), which tests/tool/test_scan_generated compiles into itself.
include(${CMAKE_CURRENT_LIST_DIR}/../core/sources.cmake)
set(vel_tool_include_dirs ${CMAKE_CURRENT_LIST_DIR} ${vel_core_dir})
set(vel_scanner_sources
  ${CMAKE_CURRENT_LIST_DIR}/argument_strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/call_tracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/literal_objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logical_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan_reports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source_lexer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source_scanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watched_functions.cpp)
set(vel_tool_sources
  ${vel_core_sources}
  ${vel_scanner_sources}
  ${CMAKE_CURRENT_LIST_DIR}/arguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/escapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gcc_printer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inspect_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_printers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parsed_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_members.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_printer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sarif_printer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/suppressions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vocabulary.cpp)
