// Whole strings through vel_parse_format.  The first byte is the handle's
// flags; the rest is the string.  It is parsed twice on one handle (the second
// call gives the first results back) and once on a fresh handle that holds only
// the two flag bits the parser reads; all three must agree, and each result
// must be complete and consistent, or leave the handle empty.  All of it runs
// twice: with the string's zero byte the last byte before an inaccessible
// page, and with its first byte the first after one.
#include "fuzz_support.hpp"

using namespace vel_fuzz;

namespace {

struct Outcome {
    int rc = 0;
    std::vector<std::string> messages;
    std::vector<vel_field_rec> fields; // spec pointers cleared...
    std::vector<long> spec_index;      // ...and kept as indexes here
    std::vector<vel_spec_rec> specs;
};

// Members that a kind of record does not write read 0: the arrays start
// cleared.
void check_unwritten_members(const vel_field_rec &r) {
    if (r.role == VEL_REC_TEXT)
        FUZZ_CHECK(r.text_len == 0);
    if (r.role == VEL_REC_NEWLINE || r.role == VEL_REC_BRACES)
        FUZZ_CHECK(r.content_len == 0);
    if (r.role == VEL_REC_TEXT || r.role == VEL_REC_NEWLINE || r.role == VEL_REC_BRACES)
        FUZZ_CHECK(r.format_len == 0 && r.encoding_len == 0 && r.specs == nullptr &&
                   r.spec_count == 0);
}

// Either no record carries a number, or the numbering pass gave every record
// one between 1 and the record count, with no repeat up to 64.
void check_numbers(const vel_field_rec *fields, uint32_t count) {
    uint32_t numbered = 0;
    uint64_t used = 0;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t n = fields[i].number;
        if (n == 0)
            continue;
        numbered++;
        FUZZ_CHECK(n <= count);
        if (n <= 64) {
            FUZZ_CHECK((used & (uint64_t{1} << (n - 1))) == 0);
            used |= uint64_t{1} << (n - 1);
        }
    }
    FUZZ_CHECK(numbered == 0 || numbered == count);
}

void check_success(const vel_parse_handle &h, const Heap &heap, const char *format, long len) {
    FUZZ_CHECK(h.fields != nullptr && h.specs != nullptr);
    uint32_t field_slots = 0;
    uint32_t spec_slots = 0;
    vel_count_fields(nullptr, format, nullptr, &field_slots, &spec_slots);
    FUZZ_CHECK(heap.size_of(h.fields) == field_slots * sizeof(vel_field_rec));
    FUZZ_CHECK(heap.size_of(h.specs) == spec_slots * sizeof(vel_spec_rec));
    FUZZ_CHECK(h.field_count <= field_slots && h.spec_count <= spec_slots);
    FUZZ_CHECK(h.field_next == h.fields + h.field_count);
    FUZZ_CHECK(h.spec_next == h.specs + h.spec_count);

    // The records cover the whole string: nothing is dropped.
    FUZZ_CHECK(check_records(format, len, h.fields, h.field_count, h.specs,
                             h.specs + h.spec_count) == len);
    if (h.field_count < field_slots)
        FUZZ_CHECK(is_terminator(h.fields[h.field_count]));
    check_numbers(h.fields, h.field_count);

    // Every field with a format text has its spec list, laid out one after
    // the other, each with its terminator, filling exactly the used slots.
    const vel_spec_rec *cursor = h.specs;
    for (uint32_t i = 0; i < h.field_count; i++) {
        const vel_field_rec &r = h.fields[i];
        check_unwritten_members(r);
        if (r.format == VEL_OFF_NONE)
            continue;
        FUZZ_CHECK(r.specs == cursor);
        cursor += r.spec_count + 1;
    }
    FUZZ_CHECK(cursor == h.spec_next);
}

void check_empty(const vel_parse_handle &h) {
    FUZZ_CHECK(h.fields == nullptr && h.specs == nullptr);
    FUZZ_CHECK(h.field_next == nullptr && h.spec_next == nullptr);
    FUZZ_CHECK(h.field_count == 0 && h.spec_count == 0);
}

// Parses on `h` and checks the result.  `others` is the number of blocks that
// other handles hold at the call.
Outcome parse(vel_parse_handle &h, Heap &heap, Reports &reports, const char *format,
              size_t others) {
    reports.lines.clear();
    Outcome out;
    out.rc = vel_parse_format(&h, format);
    out.messages = reports.lines;
    if (out.rc == 0) {
        // Only this call's two arrays are alive: earlier results were freed.
        FUZZ_CHECK(heap.live.size() == others + 2);
        check_success(h, heap, format, static_cast<long>(strlen(format)));
        for (uint32_t i = 0; i < h.field_count; i++) {
            vel_field_rec r = h.fields[i];
            out.spec_index.push_back(r.specs == nullptr ? -1 : r.specs - h.specs);
            r.specs = nullptr;
            out.fields.push_back(r);
        }
        out.specs.assign(h.specs, h.specs + h.spec_count);
    } else {
        FUZZ_CHECK(out.rc == -1);
        check_empty(h);
        FUZZ_CHECK(heap.live.size() == others);
        // A failure is always explained, and by an error.
        FUZZ_CHECK(!out.messages.empty() && out.messages.back()[0] == 'E');
    }
    return out;
}

void check_same(const Outcome &a, const Outcome &b) {
    FUZZ_CHECK(a.rc == b.rc);
    FUZZ_CHECK(a.messages == b.messages);
    FUZZ_CHECK(a.spec_index == b.spec_index);
    FUZZ_CHECK(a.fields.size() == b.fields.size() && a.specs.size() == b.specs.size());
    for (size_t i = 0; i < a.fields.size(); i++)
        FUZZ_CHECK(same_field(a.fields[i], nullptr, b.fields[i], nullptr));
    for (size_t i = 0; i < a.specs.size(); i++)
        FUZZ_CHECK(same_spec(a.specs[i], b.specs[i]));
}

void run(const char *format, uint8_t flags) {
    Heap heap;
    Reports reports;
    vel_parse_handle h{};
    heap.attach(h);
    reports.attach(h);
    h.flags = flags;

    const Outcome first = parse(h, heap, reports, format, 0);
    const Outcome again = parse(h, heap, reports, format, 0);
    check_same(first, again);

    vel_parse_handle fresh{};
    heap.attach(fresh);
    reports.attach(fresh);
    fresh.flags = flags & (VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE);
    check_same(first, parse(fresh, heap, reports, format, heap.live.size()));

    vel_parse_release(&h);
    vel_parse_release(&fresh);
    vel_parse_release(&fresh); // twice is harmless
    check_empty(h);
    FUZZ_CHECK(heap.live.empty() && heap.allocs == heap.frees);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    for (const Edge edge : kEdges)
        run(guarded_input().place_string(data + 1, size - 1, edge), data[0]);
    return 0;
}
