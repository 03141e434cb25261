#include "placement.hpp"

#include "rules.hpp"

#include <string>

namespace vel_tool {

namespace {

bool is_field(uint32_t role) {
    return role != 0 && role != VEL_REC_TEXT && role != VEL_REC_NEWLINE && role != VEL_REC_BRACES;
}

// A field or doubled braces from the '{' that opens it, through its end when
// the record got one.
ByteRange whole_record(std::string_view text, const vel_field_rec &rec) {
    long begin = rec.start;
    if (rec.role != VEL_REC_TEXT && rec.role != VEL_REC_NEWLINE && begin > 0 &&
        static_cast<size_t>(begin) <= text.size() && text[static_cast<size_t>(begin) - 1] == '{')
        begin--;
    const long end = rec.end > begin ? rec.end : begin + 1;
    return ByteRange{begin, end};
}

// Where the conversion spec whose '%' is at format[percent] ends: after its
// conversion character, or at the end of the format text without one.  The
// characters that end a spec are those of the conversion spec parser: its
// conversion characters, the rejected 'n' and 'v', and a zero byte; a
// leading '@' group is passed over first.
size_t conversion_end(std::string_view format, size_t percent) {
    static constexpr std::string_view enders("diouxXDOUeEfFgGaAcCsSpmnv");
    size_t k = percent + 1;
    if (k < format.size() && format[k] == '@') {
        const size_t close = format.find('@', k + 1);
        if (close == std::string_view::npos)
            return format.size();
        k = close + 1;
    }
    for (; k < format.size(); k++) {
        if (format[k] == '\0' || enders.find(format[k]) != std::string_view::npos)
            return k + 1;
    }
    return format.size();
}

// The `nth` long word (counted from 0) of the descriptor at text[from] that
// reads `word`: words follow a comma and end at ',', '/', ':', '}' or the
// string's end; before the first word a backslash hides the byte after it.
ByteRange keyword(std::string_view text, size_t from, std::string_view word, int nth) {
    size_t k = from;
    bool in_words = false;
    while (k < text.size()) {
        const char c = text[k];
        if (c == '/' || c == ':' || c == '}')
            break;
        if (c == '\\' && !in_words) {
            k += 2;
            continue;
        }
        if (c != ',') {
            k++;
            continue;
        }
        in_words = true;
        const size_t begin = k + 1;
        size_t end = begin;
        while (end < text.size() &&
               std::string_view(",/:}").find(text[end]) == std::string_view::npos)
            end++;
        if (text.substr(begin, end - begin) == word && nth-- == 0)
            return ByteRange{static_cast<long>(begin), static_cast<long>(end)};
        k = end;
    }
    return ByteRange{};
}

// The text between the first quote of `message` after its ": " and its last
// quote.
std::string_view quoted(std::string_view message) {
    const size_t colon = message.find(": '");
    if (colon == std::string_view::npos || message.size() < colon + 4 || message.back() != '\'')
        return {};
    return message.substr(colon + 3, message.size() - colon - 4);
}

} // namespace

ByteRange piece_of_report(std::string_view text, const ReportContext &at,
                          std::string_view message) {
    if (!at.in_record)
        return ByteRange{};
    const vel_field_rec &rec = at.record;
    const ByteRange record = whole_record(text, rec);
    // A field's role is stored when its descriptor has been read; before, a
    // record being prepared reads role 0.
    if (rec.role != 0 && !is_field(rec.role))
        return record;
    const std::string_view rule = rule_for_message(message).id;
    const bool has_format = rec.format >= 0 && static_cast<size_t>(rec.format) <= text.size() &&
                            static_cast<size_t>(rec.format + rec.format_len) <= text.size();
    if (rule == "conversion" && has_format && at.conversion >= 0 &&
        at.conversion < rec.format_len) {
        const std::string_view format =
            text.substr(static_cast<size_t>(rec.format), static_cast<size_t>(rec.format_len));
        const size_t end = conversion_end(format, static_cast<size_t>(at.conversion));
        return ByteRange{rec.format + at.conversion, rec.format + static_cast<long>(end)};
    }
    if ((rule == "field-name" || rule == "name-style" ||
         message.starts_with("anchor content must be a decimal width")) &&
        rec.content >= 0)
        return ByteRange{rec.content, rec.content + rec.content_len};
    if ((rule == "int-group" || message.starts_with("anchor cannot have both") ||
         message.starts_with("anchor format must")) &&
        has_format)
        return ByteRange{rec.format, rec.format + rec.format_len};
    if (message.starts_with("unknown keyword ignored")) {
        const ByteRange word =
            keyword(text, static_cast<size_t>(rec.start), quoted(message), at.same_before);
        if (word.begin >= 0)
            return word;
    }
    return record;
}

} // namespace vel_tool
