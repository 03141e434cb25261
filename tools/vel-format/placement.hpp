// Where in a format string each report of its parse stands: the piece of
// the string that the message is about.
#pragma once

#include "vel_format.h"

#include <string_view>

namespace vel_tool {

// Bytes [begin, end) of a format string; begin -1 for the whole string.
struct ByteRange {
    long begin = -1;
    long end = -1;
};

// What the parse had reached when it made a report.
struct ReportContext {
    bool in_record = false;
    vel_field_rec record{}; // the record being parsed, as far as it is filled
    long conversion = -1;   // offset in the format text of the '%' being parsed
    int same_before = 0;    // earlier reports of the same text in this record
};

// The piece a report is about:
// - a message on a conversion spec: from its '%' through its conversion
//   character (or to the end of the format text when it has none);
// - a field-name check, and "anchor content must be a decimal width": the
//   field's content;
// - the int-group checks and the anchor format checks: the field's format
//   text (empty when it is an empty explicit one);
// - "unknown keyword ignored": the word, found by its text among the
//   descriptor's long words (the `same_before`-th of its kind);
// - any other message on a record: from the field's '{' through its '}',
//   or the '{' alone when the field was not closed;
// - a message outside any record: the whole string.
// This is the one place that decides placement; a parse that knows the
// offsets itself can replace it.
ByteRange piece_of_report(std::string_view text, const ReportContext &at, std::string_view message);

} // namespace vel_tool
