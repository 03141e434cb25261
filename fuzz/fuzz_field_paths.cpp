// The fast paths of the splitter against its general paths, on the same
// input.  The library's source is compiled into this harness, so that it can
// call both.  Input: flags, then the format string.  Each pair must agree in
// results, records and messages:
//   - the descriptor parser with a descriptor of letters alone taken whole,
//     and without (the loop over its bytes);
//   - the pass over the parse entry's arrays, which opens every record from
//     a template and leaves the clearing of unused members to the entry, and
//     the pass over cleared arrays that writes only each kind's members;
//   - for a string without '{' and newline, the pass told so by the size
//     count, which takes the literal text whole, and the pass that scans it;
//   - the name check without the style checks, which only looks for a
//     percent sign, and the walk of the style checks, less their own
//     warnings.
// All of it runs twice: with the string's zero byte the last byte before an
// inaccessible page, and with its first byte the first after one.
#include "vel_format.cpp"

#include "fuzz_support.hpp"

using namespace vel_fuzz;

namespace {

struct Split {
    int rc = 0;
    std::vector<vel_field_rec> fields;
    std::vector<vel_spec_rec> specs;
    long fields_used = 0;
    long specs_used = 0;
    bool specs_lost = false;
    std::vector<std::string> messages;
};

template <bool kFresh>
Split split(const char *format, size_t length, uint32_t flags, bool no_breaks) {
    uint32_t field_slots = 0;
    uint32_t spec_slots = 0;
    vel_count_fields(nullptr, format, nullptr, &field_slots, &spec_slots);
    Split out;
    out.fields.assign(field_slots, vel_field_rec{});
    out.specs.assign(spec_slots, vel_spec_rec{});
    if constexpr (kFresh) {
        // What the parse entry's allocation may hold: anything.
        memset(out.fields.data(), 0xa5, field_slots * sizeof(vel_field_rec));
        memset(out.specs.data(), 0xa5, spec_slots * sizeof(vel_spec_rec));
    }
    vel_parse_handle h{};
    Reports reports;
    reports.attach(h);
    h.flags = flags;
    h.fields = h.field_next = out.fields.data();
    h.field_count = field_slots;
    h.specs = h.spec_next = out.specs.data();
    h.spec_count = spec_slots;
    out.rc = split_fields<kFresh>(&h, format, format + length, &out.specs_lost, no_breaks);
    out.fields_used = h.field_next - out.fields.data();
    out.specs_used = h.spec_next - out.specs.data();
    out.messages = reports.lines;
    if (out.rc >= 0 && !out.specs_lost) {
        // What the parse entry then clears.
        clear_unused(h.field_next, h.fields + field_slots, h.spec_next, h.specs + spec_slots);
    }
    return out;
}

void expect_same(const Split &a, const Split &b) {
    FUZZ_CHECK(a.rc == b.rc && a.messages == b.messages);
    FUZZ_CHECK(a.fields_used == b.fields_used && a.specs_used == b.specs_used);
    FUZZ_CHECK(a.specs_lost == b.specs_lost);
    if (a.rc < 0 || a.specs_lost)
        return; // the entry discards the arrays
    for (size_t i = 0; i < a.fields.size(); i++)
        FUZZ_CHECK(same_field(a.fields[i], a.specs.data(), b.fields[i], b.specs.data()));
    for (size_t i = 0; i < a.specs.size(); i++)
        FUZZ_CHECK(same_spec(a.specs[i], b.specs[i]));
}

struct Descriptor {
    const char *end;
    uint64_t flags;
    uint32_t role;
    uint32_t number;
    bool numbered;
    std::vector<std::string> messages;
};

template <bool kLetters> Descriptor descriptor(const char *format, const char *at) {
    vel_field_rec rec{};
    rec.flags = 0x1234;
    rec.role = 0x77;
    rec.number = 99;
    vel_parse_handle h{};
    Reports reports;
    reports.attach(h);
    Descriptor d{};
    d.end = parse_descriptor<kLetters>(&h, format, at, &rec, d.numbered);
    d.flags = rec.flags;
    d.role = rec.role;
    d.number = rec.number;
    d.messages = reports.lines;
    return d;
}

bool is_style_warning(const std::string &line) {
    return line.rfind("W:use hyphens", 0) == 0 || line.rfind("W:field name should", 0) == 0;
}

void compare_name_checks(const char *format, const vel_field_rec &rec) {
    vel_parse_handle h{};
    Reports plain;
    plain.attach(h);
    HandleSink sink{{&h}, format};
    vel::grammar::check_name<LibraryScan>(sink, format, rec, false);
    Reports walked;
    walked.attach(h);
    vel::grammar::check_name<LibraryScan>(sink, format, rec, true);
    std::vector<std::string> kept;
    for (const std::string &line : walked.lines)
        if (!is_style_warning(line))
            kept.push_back(line);
    FUZZ_CHECK(kept == plain.lines);
}

void run(const char *format, uint32_t flags) {
    const size_t length = strlen(format);
    if (length > VEL_MAX_FORMAT_LEN)
        return;

    // Every descriptor the input could open, after each '{'.
    for (const char *p = format; *p != '\0'; p++) {
        if (*p != '{')
            continue;
        const Descriptor fast = descriptor<true>(format, p + 1);
        const Descriptor general = descriptor<false>(format, p + 1);
        FUZZ_CHECK(fast.end == general.end && fast.messages == general.messages);
        FUZZ_CHECK(fast.flags == general.flags && fast.role == general.role);
        FUZZ_CHECK(fast.number == general.number && fast.numbered == general.numbered);
    }

    const Split fresh = split<true>(format, length, flags, false);
    const Split cleared = split<false>(format, length, flags, false);
    expect_same(fresh, cleared);
    if (strpbrk(format, "{\n") == nullptr)
        expect_same(split<true>(format, length, flags, true), fresh);

    if (fresh.rc >= 0) {
        for (long i = 0; i < fresh.fields_used; i++) {
            const vel_field_rec &rec = fresh.fields[static_cast<size_t>(i)];
            if (rec.role == 'V' && rec.content >= 0)
                compare_name_checks(format, rec);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const uint32_t flags = data[0] & (VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE);
    for (const Edge edge : kEdges)
        run(guarded_input().place_string(data + 1, size - 1, edge), flags);
    return 0;
}
