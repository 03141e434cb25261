// Finds, for each report of a parse, the piece of the string it is about.
#pragma once

#include "input.hpp"
#include "placement.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vel_tool {

// A report of the parser with the bytes of the string it is about.
struct Report {
    Severity severity = Severity::error;
    std::string message;
    ByteRange piece;
};

// Runs the field splitter over arrays of its own, cleared and sized as the
// parse entry sizes them, and returns its reports in order, each placed by
// piece_of_report from what the splitter had reached when it reported.  The
// splitter prepares each record (its `start` and `format` set) before it
// parses anything of it, and a cleared record has `format` 0, which no
// prepared record has; a spec list is written slot by slot from the spec
// cursor, which moves only when the list is done, so the last written slot
// from there is the conversion being parsed, and the slot before it ends
// where that conversion's '%' stands.  After the pass, when `field_next` has
// moved, a report comes from the numbering, whose first offending record is
// found again.  A report the entry adds after the pass is not among these;
// `specless_field` gives the first field whose spec list found no room.
struct Located {
    std::vector<Report> reports;
    ByteRange specless_field;
};

Located locate_reports(const std::string &text, uint32_t flags);

} // namespace vel_tool
