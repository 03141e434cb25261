/*
 * Writes one parsed string and its diagnostics through a single JsonWriter that every helper
 * appends to. print_string_json writes the outer object and calls write_record for each record,
 * which in turn calls write_spec for each spec slot the record owns. Members appear in the order
 * of the calls, and each key needs its value written before the next key. Text members are cut
 * from found.text by the offsets in the records, so both must belong to the same string.
 */
#include "string_json.hpp"

#include "json_writer.hpp"
#include "record_members.hpp"
#include "vocabulary.hpp"

namespace vel_tool {

namespace {

// A missing text becomes null while an empty one becomes "", so a reader can tell the two apart.
void text_member(JsonWriter &w, const char *name, std::optional<std::string_view> text) {
    w.key(name);
    if (text)
        w.string(*text);
    else
        w.null();
}

void write_spec(JsonWriter &w, const vel_spec_rec &s, size_t slot) {
    w.begin_object();
    w.key("slot").number(static_cast<long long>(slot));
    // A zero conv gives an empty string instead of a NUL character; otherwise the view covers just
    // that one byte.
    w.key("conv").string(std::string_view(reinterpret_cast<const char *>(&s.conv), s.conv ? 1 : 0));
    for (const Member &m : spec_members(s))
        w.key(m.name).number(m.value);
    w.end_object();
}

void write_record(JsonWriter &w, const std::string &text, const ParsedString &p, size_t i) {
    const vel_field_rec &r = p.records[i];
    w.begin_object();
    w.key("kind").string(record_kind(r.role));
    w.key("role").number(r.role);
    // Other records leave out role_char and role_name altogether; null is kept for a field role
    // that has no long name.
    if (is_field_role(r.role)) {
        w.key("role_char").string(std::string(1, static_cast<char>(r.role)));
        const std::string label = role_label(r.role);
        w.key("role_name");
        // The label is the role character, a space and the name: "T title" gives "title", while a
        // bare "G" has length 1 and gives null.
        if (label.size() > 2)
            w.string(std::string_view(label).substr(2));
        else
            w.null();
    }
    w.key("flags").number(static_cast<long long>(r.flags));
    w.key("modifiers").begin_array();
    // Names come out from the lowest bit up: flags of 5 give the names of bits 1 and 4. The mask
    // must be 64 bits wide, since shifting an int this far is undefined.
    for (int k = 0; k < 64; k++) {
        const uint64_t bit = uint64_t{1} << k;
        if ((r.flags & bit) != 0)
            w.string(modifier_name(bit));
    }
    w.end_array();
    w.key("number").number(r.number);
    w.key("start").number(r.start);
    w.key("text_len").number(r.text_len);
    w.key("end").number(r.end);
    w.key("text").string(record_text(text, r));
    w.key("content").number(r.content);
    w.key("content_len").number(r.content_len);
    text_member(w, "content_text", resolve(text, r.content, r.content_len));
    w.key("format").number(r.format);
    w.key("format_len").number(r.format_len);
    text_member(w, "format_text", resolve(text, r.format, r.format_len));
    w.key("encoding").number(r.encoding);
    w.key("encoding_len").number(r.encoding_len);
    text_member(w, "encoding_text", resolve(text, r.encoding, r.encoding_len));
    w.key("spec_count").number(r.spec_count);
    w.key("specs_slot");
    // spec_first runs parallel to records, and a negative entry means that this record has no
    // slots.
    if (p.spec_first[i] >= 0)
        w.number(p.spec_first[i]);
    else
        w.null();
    w.key("specs").begin_array();
    if (p.spec_first[i] >= 0) {
        for (size_t k = 0; k < r.spec_count; k++) {
            // Slots index the one specs array of the whole string: a first slot of 3 with a
            // spec_count of 2 writes slots 3 and 4.
            const size_t slot = static_cast<size_t>(p.spec_first[i]) + k;
            write_spec(w, p.specs[slot], slot);
        }
    }
    w.end_array();
    w.end_object();
}

} // namespace

std::string print_string_json(const Input &input, const FoundString &found,
                              const ParsedString &parsed,
                              const std::vector<LocatedDiagnostic> &diagnostics) {
    JsonWriter w;
    const Position at = input.position(found.start);
    w.begin_object();
    w.key("path").string(input.path());
    w.key("line").number(static_cast<long long>(at.line));
    w.key("column").number(static_cast<long long>(at.column));
    w.key("input").string(found.text);
    w.key("ok").boolean(parsed.ok);
    w.key("field_count").number(static_cast<long long>(parsed.records.size()));
    w.key("spec_slots").number(static_cast<long long>(parsed.specs.size()));
    w.key("records").begin_array();
    for (size_t i = 0; i < parsed.records.size(); i++)
        write_record(w, found.text, parsed, i);
    w.end_array();
    w.key("diagnostics").begin_array();
    for (const LocatedDiagnostic &d : diagnostics) {
        w.begin_object();
        w.key("severity").string(severity_name(d.severity));
        w.key("rule").string(d.rule->id);
        w.key("message").string(d.message);
        // The path comes from the diagnostic's own input, not from the `input` argument; d.input
        // and d.rule must both be non-null.
        w.key("path").string(d.input->path());
        w.key("line").number(static_cast<long long>(d.position.line));
        w.key("column").number(static_cast<long long>(d.position.column));
        w.key("end_line").number(static_cast<long long>(d.end_position.line));
        w.key("end_column").number(static_cast<long long>(d.end_position.column));
        w.key("offset");
        if (d.piece.begin >= 0)
            w.number(d.piece.begin);
        else
            w.null();
        w.key("end_offset");
        // Tests begin, not end, so that the two offsets are either both numbers or both null.
        if (d.piece.begin >= 0)
            w.number(d.piece.end);
        else
            w.null();
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return w.str() + '\n';
}

} // namespace vel_tool
