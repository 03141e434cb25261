// The problem and the piece of a format string that each report of its
// parse is about, as the tool and the compiler plugins place it: from the
// problems that vel::check_all finds, which come in the library's order of
// reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vel_format_problems.hpp"

namespace vel {
struct problem;
struct options;
} // namespace vel

namespace vel_tool {

// Bytes [begin, end) of a format string; begin -1 for the whole string.
struct ByteRange {
    long begin = -1;
    long end = -1;
};

// The piece a report is about, from the problem that vel::check_all finds
// for it (the report of the same place in the library's order), which
// holds the bytes at fault and where the record being read begins:
// - a message on a conversion spec: from its '%' through its conversion
//   character, or to the end of the format text when it has none;
// - a field-name check, and anchor_content_not_width: the field's content;
// - the int-group checks and the anchor format checks: the field's format
//   text (empty when it is an empty explicit one), else the field;
// - a message on a field's descriptor: the byte it is about, the backslash
//   that ends the string, the second role, the unknown modifier letter, or
//   the letter that joined the colon modifier to an 'N' or 'U' field ('c',
//   'N' or 'U'); unknown_keyword: the word;
// - a refused field number: the record that holds it, from its first byte
//   (a field's '{') through its last;
// - humanize without a format, and the first field whose spec list found
//   no room: from the field's '{' through its '}';
// - any other message on a record: its first byte, the field's '{' (the
//   checker reports these before the field's end is known);
// - a message outside any record (the length and record limits): the
//   whole string.
// This is the one place that decides placement.
ByteRange piece_of_problem(std::string_view text, const vel::problem &problem);

// What a report of the library is about: the kind of the problem it pairs
// with and that problem's piece; kind none, and the whole string, for a
// report past the problems the checker finds.
struct ReportPiece {
    vel::problem_kind kind = vel::problem_kind::none;
    ByteRange piece;
};

// What each of the first `count` reports of the library's parse of `text`
// with `flags` (the VEL_PARSE_* bits) is about, one per report in the
// library's order: the checker finds the library's reports in that order
// (fuzz_format_check holds it to that), so the k-th problem is what the
// k-th report is about.
std::vector<ReportPiece> pieces_of_reports(std::string_view text, uint32_t flags, size_t count);

// The C++ parser's options for `flags`, so that the parse whose reports
// pieces_of_reports places runs with the same checks as the checker.
vel::options parser_options(uint32_t flags);

} // namespace vel_tool
