/*
 * Parses a format string with its own callbacks to find the piece of text each report is about.
 * locate_reports sizes the record arrays with a counting pass and then runs the parser. Whenever
 * the parser reports something, add() reads the half-filled handle to tell which record and
 * conversion were in work. This depends on the arrays starting out zeroed, as a zero marks what
 * the parser has not reached.
 */
#include "field_locator.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vel_tool {

namespace {

struct Locator {
    vel_parse_handle handle{};
    const std::string *text = nullptr;
    // Moves forward only, so the search for the current record stays linear over the whole parse.
    size_t cursor = 0; // last record seen prepared
    Located out;
    std::vector<long> report_records; // per report: `start` of its record, or -1
};

bool is_field(uint32_t role) {
    return role != 0 && role != VEL_REC_TEXT && role != VEL_REC_NEWLINE && role != VEL_REC_BRACES;
}

// The first record that the numbering pass rejects: a given number above the
// record count, or a number up to 64 that an earlier record holds.
const vel_field_rec *numbering_fault(const Locator &l) {
    const vel_field_rec *recs = l.handle.fields;
    const size_t count = static_cast<size_t>(l.handle.field_next - recs);
    // Indexed by number from 1 to 64; entry 0 is not used.
    bool used[65] = {};
    for (size_t j = 0; j < count; j++) {
        const uint32_t given = recs[j].number;
        // A record without a number takes its position. If the first record is given 2 and the
        // second has none, the second also comes to 2 and is the one returned.
        const uint64_t n = given == 0 ? j + 1 : given;
        if (given != 0 && given > count)
            return &recs[j];
        if (n <= 64) {
            if (used[n])
                return &recs[j];
            used[n] = true;
        }
    }
    return nullptr;
}

const vel_field_rec *current_record(Locator &l) {
    // Once field_next has moved off the start, the report is taken to come from the numbering
    // pass; until then the last record with a format is the one in work.
    if (l.handle.field_next != l.handle.fields)
        return numbering_fault(l);
    const vel_field_rec *recs = l.handle.fields;
    const size_t cap = l.handle.field_count;
    // The test for no records must come first, as there is then no element to read.
    if (cap == 0 || recs[l.cursor].format == 0)
        return nullptr;
    while (l.cursor + 1 < cap && recs[l.cursor + 1].format != 0)
        l.cursor++;
    return &recs[l.cursor];
}

bool is_cleared(const vel_spec_rec &slot) {
    static const vel_spec_rec zero{};
    return std::memcmp(&slot, &zero, sizeof slot) == 0;
}

// The offset in its format text of the '%' of the conversion being parsed,
// or -1 when no spec list is being written.
long current_conversion(const vel_parse_handle &h) {
    const vel_spec_rec *end = h.specs + h.spec_count;
    const vel_spec_rec *slot = h.spec_next;
    // Slots filled since spec_next belong to the list being written, and the last of them is the
    // conversion in work.
    while (slot < end && !is_cleared(*slot))
        slot++;
    if (slot == h.spec_next)
        return -1;
    if (slot - 1 == h.spec_next)
        return 0;
    // The conversion starts where the one before it ended: after one at offset 0 with length 4,
    // the result is 4. The very first starts at 0.
    const vel_spec_rec &before = slot[-2];
    return static_cast<long>(before.offset) + before.length;
}

VEL_PRINTF_LIKE(3, 0) void add(Locator &l, Severity s, const char *format, va_list args) {
    char buf[VEL_MSG_MAX];
    vsnprintf(buf, sizeof buf, format, args);
    ReportContext at;
    if (const vel_field_rec *rec = current_record(l); rec != nullptr) {
        at.in_record = true;
        at.record = *rec;
        at.conversion = current_conversion(l.handle);
        // Only a keyword is found again by its text, so only its reports
        // are counted (and the count stays linear in the field's reports).
        if (std::strncmp(buf, "unknown keyword", 15) == 0) {
            // Walks back over the reports of this record. The third report with the same text gets
            // same_before 2, which tells its keyword from the two earlier ones.
            for (size_t k = l.out.reports.size(); k-- > 0 && l.report_records[k] == rec->start;) {
                if (l.out.reports[k].message == buf)
                    at.same_before++;
            }
        }
    }
    l.out.reports.push_back(Report{s, buf, piece_of_report(*l.text, at, buf)});
    // Pushed together with the report, since the loop above uses one index for both vectors.
    l.report_records.push_back(at.in_record ? at.record.start : -1);
}

VEL_PRINTF_LIKE(2, 3) int on_error(void *opaque, const char *format, ...) {
    va_list args;
    va_start(args, format);
    add(*static_cast<Locator *>(opaque), Severity::error, format, args);
    va_end(args);
    return 0;
}

VEL_PRINTF_LIKE(2, 3) int on_warning(void *opaque, const char *format, ...) {
    va_list args;
    va_start(args, format);
    add(*static_cast<Locator *>(opaque), Severity::warning, format, args);
    va_end(args);
    return 0;
}

} // namespace

Located locate_reports(const std::string &text, uint32_t flags) {
    // The handle keeps this object's address for the callbacks, so it must stay in place until the
    // parse is over.
    Locator l;
    l.text = &text;
    size_t length = 0;
    uint32_t field_slots = 0;
    uint32_t spec_slots = 0;
    vel_count_fields(nullptr, text.c_str(), &length, &field_slots, &spec_slots);
    std::vector<vel_field_rec> fields(field_slots);
    std::vector<vel_spec_rec> specs(spec_slots);
    vel_parse_handle &h = l.handle;
    h.error_fn = on_error;
    h.error_opaque = &l;
    h.warn_fn = on_warning;
    h.warn_opaque = &l;
    h.flags = flags;
    // The handle points into the vectors, so they must not be resized from here on.
    h.fields = h.field_next = fields.data();
    h.field_count = field_slots;
    h.specs = h.spec_next = specs.data();
    h.spec_count = spec_slots;
    // Looked for after a successful parse only; the first field that has a format but no spec list
    // is recorded.
    if (vel_parse_fields(&h, text.c_str(), length) == 0) {
        for (vel_field_rec *r = h.fields; r != h.field_next; r++) {
            if (is_field(r->role) && r->format != VEL_OFF_NONE && r->specs == nullptr) {
                ReportContext at;
                at.in_record = true;
                at.record = *r;
                l.out.specless_field = piece_of_report(text, at, "");
                break;
            }
        }
    }
    // out is a member, not a local of its own, so it would be copied without the move.
    return std::move(l.out);
}

} // namespace vel_tool
