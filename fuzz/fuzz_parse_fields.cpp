// vel_parse_fields over small arrays that the harness sets up itself.  Input:
// flags, the field capacity, the spec array's capacity, a garbage seed, then the
// string.  The split runs twice, over arrays full of garbage and over cleared
// ones: what it writes must not depend on what the arrays held, the members a
// kind of record does not write must keep their garbage, and nothing may be
// written outside the records and spec lists it reports.  All of it runs
// twice: with the string's zero byte the last byte before an inaccessible
// page, and with its first byte the first after one.
#include "fuzz_support.hpp"

using namespace vel_fuzz;

namespace {

constexpr uint32_t kMaxFields = 24;
constexpr uint32_t kMaxSpecs = 48;

struct Arrays {
    vel_field_rec *fields;
    vel_spec_rec *specs;
    uint32_t field_cap;
    uint32_t spec_cap;

    // Blocks of exactly the capacity, so that AddressSanitizer sees a write
    // one past either end.
    Arrays(uint32_t nf, uint32_t ns, uint8_t seed)
        : fields(static_cast<vel_field_rec *>(malloc(nf * sizeof(vel_field_rec)))),
          specs(static_cast<vel_spec_rec *>(malloc(ns * sizeof(vel_spec_rec)))), field_cap(nf),
          spec_cap(ns) {
        fill(fields, nf * sizeof(vel_field_rec), seed);
        fill(specs, ns * sizeof(vel_spec_rec), seed);
    }
    ~Arrays() {
        free(fields);
        free(specs);
    }
    Arrays(const Arrays &) = delete;
    Arrays &operator=(const Arrays &) = delete;

    static void fill(void *p, size_t n, uint8_t seed) {
        unsigned char *b = static_cast<unsigned char *>(p);
        for (size_t i = 0; i < n; i++)
            b[i] = seed == 0 ? 0 : static_cast<unsigned char>(seed + i * 151);
    }
};

struct Run {
    int rc;
    std::vector<std::string> messages;
    long fields_used; // field_next - fields
    long specs_used;  // spec_next - specs
};

Run split(Arrays &a, uint32_t flags, const char *format, Reports &reports) {
    vel_parse_handle h{};
    reports.attach(h);
    reports.lines.clear();
    h.flags = flags;
    h.fields = h.field_next = a.fields;
    h.field_count = a.field_cap;
    h.specs = h.spec_next = a.specs;
    h.spec_count = a.spec_cap;
    Run run;
    run.rc = vel_parse_fields(&h, format, strlen(format));
    run.messages = reports.lines;
    FUZZ_CHECK(h.fields == a.fields && h.specs == a.specs);
    FUZZ_CHECK(h.field_count == a.field_cap && h.spec_count == a.spec_cap);
    run.fields_used = h.field_next - a.fields;
    run.specs_used = h.spec_next - a.specs;
    FUZZ_CHECK(run.fields_used >= 0 && run.fields_used <= a.field_cap);
    FUZZ_CHECK(run.specs_used >= 0 && run.specs_used <= a.spec_cap);
    return run;
}

bool is_field(const vel_field_rec &r) {
    return r.role != VEL_REC_TEXT && r.role != VEL_REC_NEWLINE && r.role != VEL_REC_BRACES;
}

// The members that a record of each kind leaves as they were.
void check_kept(const vel_field_rec &r, const vel_field_rec &old) {
    if (is_field(r))
        return;
    if (r.role == VEL_REC_TEXT)
        FUZZ_CHECK(r.text_len == old.text_len);
    else
        FUZZ_CHECK(r.content_len == old.content_len);
    FUZZ_CHECK(r.format_len == old.format_len && r.encoding_len == old.encoding_len);
    FUZZ_CHECK(r.specs == old.specs && r.spec_count == old.spec_count);
}

// The two runs agree on every member that the record's kind writes.
bool same_written(const vel_field_rec &a, const vel_spec_rec *a_specs, const vel_field_rec &b,
                  const vel_spec_rec *b_specs) {
    if (is_field(a))
        return same_field(a, a_specs, b, b_specs);
    const bool common = a.flags == b.flags && a.role == b.role && a.start == b.start &&
                        a.content == b.content && a.format == b.format &&
                        a.encoding == b.encoding && a.end == b.end && a.number == b.number &&
                        a.reserved[0] == b.reserved[0] && a.reserved[1] == b.reserved[1] &&
                        a.reserved[2] == b.reserved[2];
    if (a.role == VEL_REC_TEXT)
        return common && a.content_len == b.content_len;
    return common && a.text_len == b.text_len;
}

void run(const char *format, uint32_t flags, uint32_t field_cap, uint32_t spec_cap, uint8_t seed) {
    const long len = static_cast<long>(strlen(format));

    Reports reports;
    Arrays dirty(field_cap, spec_cap, seed);
    Arrays clean(field_cap, spec_cap, 0);
    Arrays before(field_cap, spec_cap, seed); // what `dirty` held
    const Run a = split(dirty, flags, format, reports);
    const Run b = split(clean, flags, format, reports);

    FUZZ_CHECK(a.rc == b.rc && a.messages == b.messages);
    FUZZ_CHECK(a.fields_used == b.fields_used && a.specs_used == b.specs_used);
    const uint32_t used = static_cast<uint32_t>(a.fields_used);

    if (a.rc != 0) {
        FUZZ_CHECK(a.rc == -1);
        FUZZ_CHECK(!a.messages.empty() && a.messages.back()[0] == 'E');
        // The cursor moves on a failure only when the numbering pass failed.
        if (used != 0)
            FUZZ_CHECK(is_report_of(a.messages.back(), vel::problem_kind::field_number_exceeds) ||
                       is_report_of(a.messages.back(), vel::problem_kind::field_number_reused));
        return;
    }

    for (Arrays *arr : {&dirty, &clean}) {
        const long stop =
            check_records(format, len, arr->fields, used, arr->specs, arr->specs + a.specs_used);
        // Stopping short of the string's end happens only at the capacity.
        FUZZ_CHECK(stop == len || used == field_cap);
        // Spec lists that found room follow each other from the first slot.
        const vel_spec_rec *cursor = arr->specs;
        for (uint32_t i = 0; i < used; i++) {
            const vel_field_rec &r = arr->fields[i];
            if (!is_field(r) || r.specs == nullptr)
                continue;
            FUZZ_CHECK(r.specs == cursor);
            cursor += r.spec_count + 1;
        }
        FUZZ_CHECK(cursor == arr->specs + a.specs_used);
    }
    for (uint32_t i = 0; i < used; i++) {
        FUZZ_CHECK(same_written(dirty.fields[i], dirty.specs, clean.fields[i], clean.specs));
        check_kept(dirty.fields[i], before.fields[i]);
    }
    for (long i = 0; i < a.specs_used; i++)
        FUZZ_CHECK(same_spec(dirty.specs[i], clean.specs[i]));

    // The terminator when there is room; nothing written after it.
    uint32_t next = used;
    if (used < field_cap) {
        FUZZ_CHECK(is_terminator(dirty.fields[used]));
        next++;
    }
    if (next < field_cap)
        FUZZ_CHECK(memcmp(&dirty.fields[next], &before.fields[next],
                          (field_cap - next) * sizeof(vel_field_rec)) == 0);

    // With arrays at least as large as the entry's estimate, the split gives
    // what vel_parse_format gives.
    uint32_t field_slots = 0;
    uint32_t spec_slots = 0;
    vel_count_fields(nullptr, format, nullptr, &field_slots, &spec_slots);
    if (field_cap >= field_slots && spec_cap >= spec_slots) {
        vel_parse_handle h{};
        reports.attach(h);
        reports.lines.clear();
        h.flags = flags;
        FUZZ_CHECK(vel_parse_format(&h, format) == 0);
        FUZZ_CHECK(reports.lines == a.messages);
        FUZZ_CHECK(h.field_count == used && h.spec_count == a.specs_used);
        for (uint32_t i = 0; i < used; i++)
            FUZZ_CHECK(same_field(h.fields[i], h.specs, clean.fields[i], clean.specs));
        for (long i = 0; i < a.specs_used; i++)
            FUZZ_CHECK(same_spec(h.specs[i], clean.specs[i]));
        vel_parse_release(&h);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4)
        return 0;
    const uint32_t flags = data[0];
    const uint32_t field_cap = data[1] % (kMaxFields + 1);
    const uint32_t spec_cap = data[2] % (kMaxSpecs + 1);
    const uint8_t seed = data[3] | 1; // never 0: that is the cleared run
    for (const Edge edge : kEdges)
        run(guarded_input().place_string(data + 4, size - 4, edge), flags, field_cap, spec_cap,
            seed);
    return 0;
}
