#include "field_locator.hpp"

#include "vel_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vel_tool {

namespace {

struct Locator {
    vel_parse_handle handle{};
    const std::string *text = nullptr;
    size_t cursor = 0; // last record seen prepared
    Located out;
};

bool is_field(uint32_t role) {
    return role != 0 && role != VEL_REC_TEXT && role != VEL_REC_NEWLINE && role != VEL_REC_BRACES;
}

long record_offset(const std::string &text, const vel_field_rec &rec) {
    const long start = rec.start;
    // Fields and doubled braces start after a '{'; point at that brace.
    if (rec.role != VEL_REC_TEXT && rec.role != VEL_REC_NEWLINE && start > 0 &&
        static_cast<size_t>(start) <= text.size() && text[static_cast<size_t>(start) - 1] == '{')
        return start - 1;
    return start;
}

// The first record that the numbering pass rejects: a given number above the
// record count, or a number up to 64 that an earlier record holds.
long numbering_fault(const Locator &l) {
    const vel_field_rec *recs = l.handle.fields;
    const size_t count = static_cast<size_t>(l.handle.field_next - recs);
    bool used[65] = {};
    for (size_t j = 0; j < count; j++) {
        const uint32_t given = recs[j].number;
        const uint64_t n = given == 0 ? j + 1 : given;
        if (given != 0 && given > count)
            return record_offset(*l.text, recs[j]);
        if (n <= 64) {
            if (used[n])
                return record_offset(*l.text, recs[j]);
            used[n] = true;
        }
    }
    return -1;
}

long current_record(Locator &l) {
    if (l.handle.field_next != l.handle.fields)
        return numbering_fault(l);
    const vel_field_rec *recs = l.handle.fields;
    const size_t cap = l.handle.field_count;
    if (cap == 0 || recs[l.cursor].format == 0)
        return -1;
    while (l.cursor + 1 < cap && recs[l.cursor + 1].format != 0)
        l.cursor++;
    return record_offset(*l.text, recs[l.cursor]);
}

VEL_PRINTF_LIKE(3, 0) void add(Locator &l, Severity s, const char *format, va_list args) {
    char buf[VEL_MSG_MAX];
    vsnprintf(buf, sizeof buf, format, args);
    l.out.reports.push_back(Diagnostic{s, buf, current_record(l)});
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
    h.fields = h.field_next = fields.data();
    h.field_count = field_slots;
    h.specs = h.spec_next = specs.data();
    h.spec_count = spec_slots;
    if (vel_parse_fields(&h, text.c_str(), length) == 0) {
        for (vel_field_rec *r = h.fields; r != h.field_next; r++) {
            if (is_field(r->role) && r->format != VEL_OFF_NONE && r->specs == nullptr) {
                l.out.specless_field = record_offset(text, *r);
                break;
            }
        }
    }
    return std::move(l.out);
}

} // namespace vel_tool
