/*
 * Writes a parsed format string, or a single diagnostic, as one line of JSON. print_string_json
 * opens the object, has write_record add each record, which in turn has write_spec add each of its
 * specs, and then lists the diagnostics. All of them append to one JsonWriter, so the order of
 * calls is the order of the output, and each key must be followed by exactly one value.
 * Diagnostics must have been through place(), because their rule and input are read without a
 * test.
 */
#include "json_printers.hpp"

#include "json_writer.hpp"
#include "record_members.hpp"
#include "vocabulary.hpp"

namespace vel_tool {

namespace {

// Keeps a part that is absent (null) apart from one that is present but empty ("").
void text_member(JsonWriter &w, const char *name, bool present, std::string_view text) {
    w.key(name);
    if (present)
        w.string(text);
    else
        w.null();
}

void write_spec(JsonWriter &w, const vel::spec &s, size_t slot) {
    const vel_spec_rec &raw = s.raw();
    w.begin_object();
    w.key("slot").number(static_cast<long long>(slot));
    // The view covers the conversion byte where it lies in the record; a conv of 0 gives length 0
    // and so an empty string rather than a zero character.
    w.key("conv").string(
        std::string_view(reinterpret_cast<const char *>(&raw.conv), raw.conv ? 1 : 0));
    for (const Member &m : spec_members(raw))
        w.key(m.name).number(m.value);
    w.end_object();
}

// Gives the raw offsets and lengths next to the text they stand for, so a reader can compare the
// two. The raw role number is written for every record, but role_char and role_name only for
// fields, so a consumer must expect those two keys to be missing.
void write_record(JsonWriter &w, const ParsedString &p, const vel::record &r) {
    const vel_field_rec &raw = r.raw();
    w.begin_object();
    w.key("kind").string(kind_name(r.kind()));
    w.key("role").number(raw.role);
    if (r.is_field()) {
        w.key("role_char").string(std::string(1, r.role()));
        w.key("role_name");
        if (!r.role_name().empty())
            w.string(r.role_name());
        else
            w.null();
    }
    w.key("flags").number(static_cast<long long>(r.modifiers().bits()));
    w.key("modifiers").begin_array();
    for (const std::string_view name : r.modifiers().names())
        w.string(name);
    w.end_array();
    w.key("number").number(r.number());
    w.key("start").number(raw.start);
    w.key("text_len").number(raw.text_len);
    w.key("end").number(raw.end);
    w.key("text").string(r.text());
    w.key("content").number(raw.content);
    w.key("content_len").number(raw.content_len);
    text_member(w, "content_text", r.has_content(), r.content());
    w.key("format").number(raw.format);
    w.key("format_len").number(raw.format_len);
    text_member(w, "format_text", r.has_format(), r.format());
    w.key("encoding").number(raw.encoding);
    w.key("encoding_len").number(raw.encoding_len);
    text_member(w, "encoding_text", r.has_encoding(), r.encoding());
    w.key("spec_count").number(raw.spec_count);
    w.key("specs_slot");
    // The pointer is written as an index into the parse's spec slots, which means the same in
    // every run, as an address would not. A record without a spec list gets null.
    if (raw.specs != nullptr)
        w.number(static_cast<long long>(p.slot_of(raw.specs)));
    else
        w.null();
    w.key("specs").begin_array();
    // slot_of works from the address, so raw() has to refer to the spec in its slot and not to a
    // copy.
    for (const vel::spec s : r.specs())
        write_spec(w, s, p.slot_of(&s.raw()));
    w.end_array();
    w.end_object();
}

} // namespace

std::string print_string_json(const Input &input, const FoundString &found,
                              const ParsedString &parsed,
                              const std::vector<Diagnostic> &diagnostics) {
    // The reservation below is an estimate: a string of 1000 bytes with 3 records and 1 diagnostic
    // reserves 2000 + 1024 * 5 = 7120 bytes.
    JsonWriter w;
    // The string, and then its records and diagnostics, which quote it in
    // pieces of at most its size.
    w.reserve(2 * found.text.size() + 1024 * (parsed.records().size() + diagnostics.size() + 1));
    const Position at = input.position(found.start);
    w.begin_object();
    w.key("path").string(input.path());
    w.key("line").number(static_cast<long long>(at.line));
    w.key("column").number(static_cast<long long>(at.column));
    w.key("input").string(found.text);
    w.key("ok").boolean(parsed.ok());
    w.key("field_count").number(static_cast<long long>(parsed.records().size()));
    w.key("spec_slots").number(static_cast<long long>(parsed.spec_slots()));
    w.key("records").begin_array();
    for (const vel::record r : parsed.records())
        write_record(w, parsed, r);
    w.end_array();
    w.key("diagnostics").begin_array();
    for (const Diagnostic &d : diagnostics) {
        w.begin_object();
        w.key("severity").string(severity_name(d.severity));
        w.key("rule").string(d.rule->id);
        w.key("message").string(d.message);
        w.key("path").string(d.input->path());
        w.key("line").number(static_cast<long long>(d.position.line));
        w.key("column").number(static_cast<long long>(d.position.column));
        w.key("end_line").number(static_cast<long long>(d.end_position.line));
        w.key("end_column").number(static_cast<long long>(d.end_position.column));
        w.key("offset");
        // These offsets count bytes of the format string, while the line and column above are
        // those of the input. A begin of -1 means no particular piece, and then both offsets are
        // null.
        if (d.piece.begin >= 0)
            w.number(d.piece.begin);
        else
            w.null();
        w.key("end_offset");
        if (d.piece.begin >= 0)
            w.number(d.piece.end);
        else
            w.null();
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return w.take_line();
}

// Stands alone, without the records: the whole format string is repeated in each line, or null is
// written when the problem is in the input itself.
std::string print_json_line(const Diagnostic &d) {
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
    return w.take_line();
}

} // namespace vel_tool
