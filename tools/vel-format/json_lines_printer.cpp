/*
 * Builds one JSON object with a fixed set of keys from a diagnostic that already has its
 * positions, and ends it with a newline.
 */
#include "json_lines_printer.hpp"

#include "json_writer.hpp"

namespace vel_tool {

// The input and the rule are read without a test, so both must be set; only `string` may be null.
std::string print_json_line(const LocatedDiagnostic &d) {
    JsonWriter w;
    w.begin_object();
    w.key("path").string(d.input->path());
    w.key("line").number(static_cast<long long>(d.position.line));
    w.key("column").number(static_cast<long long>(d.position.column));
    w.key("end_line").number(static_cast<long long>(d.end_position.line));
    w.key("end_column").number(static_cast<long long>(d.end_position.column));
    w.key("severity").string(severity_name(d.severity));
    w.key("rule").string(d.rule->id);
    w.key("message").string(d.message);
    if (d.string != nullptr)
        w.key("string").string(d.string->text);
    else
        w.key("string").null();
    w.end_object();
    return w.str() + '\n';
}

} // namespace vel_tool
