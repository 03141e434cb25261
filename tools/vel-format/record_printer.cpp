#include "record_printer.hpp"

#include "counted.hpp"
#include "record_members.hpp"
#include "vocabulary.hpp"

#include <array>
#include <cstdio>

namespace vel_tool {

namespace {

constexpr size_t columns = 8;
using Row = std::array<std::string, columns>;

std::string quoted_or_dash(std::optional<std::string_view> text) {
    return text ? c_quote(*text) : std::string("-");
}

Row record_row(const std::string &text, const vel_field_rec &r, size_t index) {
    Row row;
    row[0] = std::to_string(index + 1);
    row[1] = record_kind(r.role);
    row[4] = std::to_string(r.number);
    if (!is_field_role(r.role)) {
        row[2] = row[3] = row[6] = row[7] = "-";
        row[5] = r.role == VEL_REC_NEWLINE ? std::string("-") : c_quote(record_text(text, r));
        return row;
    }
    row[2] = role_label(r.role);
    row[3] = r.flags == 0 ? std::string("-") : modifier_names(r.flags, ",");
    row[5] = quoted_or_dash(resolve(text, r.content, r.content_len));
    if (r.format == VEL_OFF_DEFAULT)
        row[6] = "default " + c_quote(vel_default_format);
    else
        row[6] = quoted_or_dash(resolve(text, r.format, r.format_len));
    row[7] = quoted_or_dash(resolve(text, r.encoding, r.encoding_len));
    return row;
}

std::string spec_line(const vel_spec_rec &s) {
    std::string out =
        s.conv == '+' ? std::string("text") : std::string(1, static_cast<char>(s.conv));
    if (s.conv != '+' && (s.conv < 0x21 || s.conv > 0x7E))
        out = s.conv == 0 ? "(none)" : c_quote(std::string(1, static_cast<char>(s.conv)));
    out += ' ' + std::to_string(s.offset) + '/' + std::to_string(s.length);
    for (const Member &m : spec_members(s)) {
        if (m.value == m.fresh || std::string_view(m.name) == "offset" ||
            std::string_view(m.name) == "length")
            continue;
        out += ' ';
        out += m.name;
        out += '=';
        out += std::to_string(m.value);
    }
    return out;
}

void append_row(std::string &out, const Row &row, const std::array<size_t, columns> &width) {
    std::string line = "  ";
    for (size_t c = 0; c < columns; c++) {
        line += row[c];
        if (c + 1 < columns)
            line.append(width[c] - row[c].size() + 2, ' ');
    }
    out += line + '\n';
}

} // namespace

std::string print_records(const std::string &text, const ParsedString &parsed) {
    std::string out = c_quote(text) + ": ";
    if (!parsed.ok)
        return out + "failed\n";
    size_t slots = parsed.specs.size();
    out += counted(parsed.records.size(), "record") + ", " + counted(slots, "spec slot") + "\n";
    if (parsed.records.empty())
        return out;

    const Row header = {"#",      "kind",    "role",   "modifiers",
                        "number", "content", "format", "encoding"};
    std::vector<Row> rows;
    for (size_t i = 0; i < parsed.records.size(); i++)
        rows.push_back(record_row(text, parsed.records[i], i));
    std::array<size_t, columns> width{};
    for (size_t c = 0; c < columns; c++) {
        width[c] = header[c].size();
        for (const Row &row : rows)
            width[c] = std::max(width[c], row[c].size());
    }
    append_row(out, header, width);
    // Spec lines start under the record's kind.
    const std::string indent(2 + width[0] + 2 + 2, ' ');
    for (size_t i = 0; i < rows.size(); i++) {
        append_row(out, rows[i], width);
        const vel_field_rec &r = parsed.records[i];
        if (parsed.spec_first[i] < 0)
            continue;
        for (uint16_t k = 0; k < r.spec_count; k++)
            out += indent + "spec " +
                   spec_line(parsed.specs[static_cast<size_t>(parsed.spec_first[i]) + k]) + '\n';
    }
    return out;
}

} // namespace vel_tool
