/*
 * Formats a parsed string as an aligned text table. Each record becomes a row of string cells
 * first, because the column widths are known only once all the rows exist; then the header and
 * rows are padded and written, each row followed by the lines of its record's specs. A failed
 * parse yields a single line and a parse without records only the summary line.
 */
#include "record_printer.hpp"

#include "record_members.hpp"
#include "vocabulary.hpp"

#include <array>
#include <cstdio>

namespace vel_tool {

namespace {

constexpr size_t columns = 8;
using Row = std::array<std::string, columns>;

// Keeps an absent part apart from an empty one: absent prints a bare dash, empty prints a pair of
// quotes.
std::string quoted_or_dash(bool present, std::string_view text) {
    return present ? c_quote(text) : std::string("-");
}

std::string joined(vel::modifier_set modifiers) {
    std::string out;
    for (const std::string_view name : modifiers.names())
        out += (out.empty() ? "" : ",") + std::string(name);
    return out;
}

Row record_row(const vel::record &r, size_t index) {
    Row row;
    row[0] = std::to_string(index + 1);
    row[1] = kind_name(r.kind());
    row[4] = std::to_string(r.number());
    // A record that is not a field has no role, modifiers, format or encoding to show, and its
    // text takes the content column.
    if (!r.is_field()) {
        row[2] = row[3] = row[6] = row[7] = "-";
        row[5] = r.kind() == vel::record_kind::newline ? std::string("-") : c_quote(r.text());
        return row;
    }
    row[2] = role_label(static_cast<unsigned char>(r.role()));
    row[3] = r.modifiers().empty() ? std::string("-") : joined(r.modifiers());
    row[5] = quoted_or_dash(r.has_content(), r.content());
    // Tested before has_format so that a format the string did not spell out is marked as the
    // default.
    if (r.has_default_format())
        row[6] = "default " + c_quote(r.format());
    else
        row[6] = quoted_or_dash(r.has_format(), r.format());
    row[7] = quoted_or_dash(r.has_encoding(), r.encoding());
    return row;
}

// With conv 'd', offset 0, a text of 3 bytes and only width changed, to 5, the line reads "d 0/3
// width=5".
std::string spec_line(const vel::spec &s) {
    const char conv = s.conv();
    std::string out = s.is_literal() ? std::string("text") : std::string(1, conv);
    // A conversion character outside visible ASCII is quoted or named, so that it cannot break the
    // line or vanish in it.
    if (!s.is_literal() && (conv < 0x21 || conv > 0x7E))
        out = conv == 0 ? "(none)" : c_quote(std::string(1, conv));
    out += ' ' + std::to_string(s.offset()) + '/' + std::to_string(s.text().size());
    for (const Member &m : spec_members(s.raw())) {
        // Offset and length are skipped even when set, because the offset/size pair above already
        // tells where the text lies.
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
        // The last column gets no padding, which avoids trailing blanks. For the others the width
        // must be at least the cell's size, or the unsigned subtraction wraps.
        if (c + 1 < columns)
            line.append(width[c] - row[c].size() + 2, ' ');
    }
    out += line + '\n';
}

} // namespace

std::string print_records(const std::string &text, const ParsedString &parsed) {
    std::string out = c_quote(text) + ": ";
    if (!parsed.ok())
        return out + "failed\n";
    const vel::record_range records = parsed.records();
    out +=
        counted(records.size(), "record") + ", " + counted(parsed.spec_slots(), "spec slot") + "\n";
    if (records.empty())
        return out;

    const Row header = {"#",      "kind",    "role",   "modifiers",
                        "number", "content", "format", "encoding"};
    std::vector<Row> rows;
    for (size_t i = 0; i < records.size(); i++)
        rows.push_back(record_row(records[i], i));
    std::array<size_t, columns> width{};
    for (size_t c = 0; c < columns; c++) {
        // Starting from the header's size keeps a column wide enough for its title when all its
        // cells are shorter.
        width[c] = header[c].size();
        for (const Row &row : rows)
            width[c] = std::max(width[c], row[c].size());
    }
    append_row(out, header, width);
    // Spec lines start under the record's kind.
    const std::string indent(2 + width[0] + 2 + 2, ' ');
    for (size_t i = 0; i < rows.size(); i++) {
        append_row(out, rows[i], width);
        for (const vel::spec s : records[i].specs())
            out += indent + "spec " + spec_line(s) + '\n';
    }
    return out;
}

} // namespace vel_tool
