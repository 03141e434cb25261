// The fast paths of the conversion lists against the general path, on the same
// input.  The library's source is compiled into this harness, so that it can
// call both.  Input: the spec array's capacity, the cursor, how the text ends
// (at its string's zero byte, at a '}' or '/' that follows it, or at any byte
// inside the input), then the text.  The general path is the scan with every
// fast path off: each conversion read by the general parser alone, every
// place tested against `end`, every record under the room test.  It must
// agree, in result, records, cursor and messages, with:
//   - the common-shape reader (parse_plain_spec) on a fresh slot, against the
//     general parser on a fresh slot plus the completion, at every '%';
//   - vel_parse_fspecs (the leading conversion read whole, the scans that
//     trust a stop byte at `end`, the ample-room scan), with room and without;
//   - the splitter's list of a field (the grammar's field_spec_list), with the text
//     ending at the '}' or '/' after it, and every list that vel_parse_fields
//     writes when the input is taken as a whole string.
// All of it runs twice: with the string's zero byte the last byte before an
// inaccessible page, and with its first byte the first after one.
#include "vel_format.cpp"

#include "fuzz_support.hpp"

using namespace vel_fuzz;

namespace {

constexpr uint32_t kMaxSlots = 40;

struct ListRun {
    int rc = 0;
    long cursor = 0;
    std::vector<vel_spec_rec> slots; // the array after the call
    std::vector<std::string> messages;
};

// Runs `parse` over a spec array of `cap` slots, full of garbage, with the
// cursor at `cursor`.
template <class Parse> ListRun run_list(uint32_t cap, uint32_t cursor, Parse parse) {
    auto *array = static_cast<vel_spec_rec *>(malloc((cap == 0 ? 1 : cap) * sizeof(vel_spec_rec)));
    auto *bytes = reinterpret_cast<unsigned char *>(array);
    for (size_t i = 0; i < cap * sizeof(vel_spec_rec); i++)
        bytes[i] = static_cast<unsigned char>(0x5a + i * 151);
    vel_parse_handle h{};
    Reports reports;
    reports.attach(h);
    h.specs = array;
    h.spec_count = cap;
    h.spec_next = array + cursor;
    ListRun run;
    run.rc = parse(h);
    run.cursor = h.spec_next - array;
    run.slots.assign(array, array + cap);
    run.messages = reports.lines;
    free(array);
    return run;
}

int general_list(vel_parse_handle &h, const char *text, const char *end) {
    vel_spec_rec *const array_end = h.specs + h.spec_count;
    if (!(text < end))
        return write_empty_list(&h, array_end);
    return scan_spec_list<false, false, false>(&h, text, end, text, array_end, nullptr);
}

// The same result, cursor, messages and list records.  On -2 the slots hold
// no list, and what the two paths left there may differ.
void expect_same(const ListRun &fast, const ListRun &general, uint32_t cursor) {
    FUZZ_CHECK(fast.rc == general.rc);
    FUZZ_CHECK(fast.cursor == general.cursor);
    FUZZ_CHECK(fast.messages == general.messages);
    for (long i = cursor; fast.rc >= 0 && i < fast.cursor; i++)
        FUZZ_CHECK(
            same_spec(fast.slots[static_cast<size_t>(i)], general.slots[static_cast<size_t>(i)]));
}

// The common-shape reader against the general parser at the '%' at `p`.
template <bool kEndStops>
void compare_conversion(const char *text, const char *p, const char *end) {
    vel_spec_rec plain = vel::grammar::fresh_spec;
    const char *r = vel::grammar::parse_plain_spec<kEndStops>(plain, p, end);
    if (r == nullptr)
        return; // refused: the general parser reads it
    plain.offset = static_cast<int16_t>(p - text);
    plain.length = static_cast<int16_t>(r + 1 - p);
    vel_spec_rec general = vel::grammar::fresh_spec;
    vel_parse_handle h{};
    Reports reports;
    reports.attach(h);
    bool ends_list = false;
    SpecListSink sink{&h};
    FUZZ_CHECK(vel::grammar::read_conversion(sink, general, text, p, end, ends_list) == r);
    FUZZ_CHECK(!ends_list && reports.lines.empty());
    FUZZ_CHECK(same_spec(plain, general));
}

void run(const char *text, size_t text_len, uint32_t cap, uint32_t cursor) {
    const char *end = text + text_len;
    const bool stop_at_end = ends_at_stop_byte(end);

    for (const char *p = text; p < end; p++) {
        if (*p != '%')
            continue;
        compare_conversion<false>(text, p, end);
        if (stop_at_end)
            compare_conversion<true>(text, p, end);
    }

    // With the room the input asks for, and with room for every record.
    const uint32_t ample = static_cast<uint32_t>(text_len) + 2;
    for (const auto &[c, at] : {std::pair{cap, cursor}, std::pair{ample, 0u}}) {
        const ListRun general =
            run_list(c, at, [&](vel_parse_handle &h) { return general_list(h, text, end); });
        FUZZ_CHECK(general.rc >= -2);
        const ListRun caller =
            run_list(c, at, [&](vel_parse_handle &h) { return vel_parse_fspecs(&h, text, end); });
        expect_same(caller, general, at);
        if (stop_at_end && *end != '\0') {
            const ListRun field = run_list(c, at, [&](vel_parse_handle &h) {
                SpecListSink sink{&h};
                return vel::grammar::field_spec_list<LibraryScan>(sink, h.spec_next, text, end,
                                                                  text, h.specs + h.spec_count);
            });
            expect_same(field, general, at);
        }
    }

    // The input as a whole string through the splitter: every list it
    // writes for a field's format text is the general path's list of that
    // text.
    if (*end == '\0' && text_len > 0) {
        std::vector<vel_field_rec> fields(text_len + 1);
        std::vector<vel_spec_rec> specs(2 * text_len + 2);
        vel_parse_handle h{};
        h.fields = h.field_next = fields.data();
        h.field_count = static_cast<uint32_t>(fields.size());
        h.specs = h.spec_next = specs.data();
        h.spec_count = static_cast<uint32_t>(specs.size());
        if (vel_parse_fields(&h, text, text_len) == 0) {
            for (const vel_field_rec *r = fields.data(); r != h.field_next; r++) {
                if (r->format < 0 || r->specs == nullptr)
                    continue;
                const char *ftext = text + r->format;
                const ListRun general = run_list(r->spec_count + 1u, 0, [&](vel_parse_handle &g) {
                    return general_list(g, ftext, ftext + r->format_len);
                });
                FUZZ_CHECK(general.rc == r->spec_count);
                for (int i = 0; i <= general.rc; i++)
                    FUZZ_CHECK(same_spec(r->specs[i], general.slots[static_cast<size_t>(i)]));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3)
        return 0;
    const uint32_t cap = data[0] % (kMaxSlots + 1);
    const uint32_t cursor = data[1] % (cap + 1);
    const uint8_t ending = data[2];
    // The text, then the byte that ends it and the zero byte that ends the
    // string (the messages print the text to it).
    std::vector<char> buffer(data + 3, data + size);
    size_t text_len = buffer.size();
    switch (ending % 4) {
    case 0: // the string's zero byte
        buffer.push_back('\0');
        break;
    case 1: // a field's format text, closed by '}'
        buffer.push_back('}');
        buffer.push_back('\0');
        break;
    case 2: // closed by '/'
        buffer.push_back('/');
        buffer.push_back('\0');
        break;
    default: // any byte of the input, and the zero byte after them
        text_len = buffer.empty() ? 0 : (ending / 4u) % buffer.size();
        buffer.push_back('\0');
        break;
    }
    for (const Edge edge : kEdges)
        run(guarded_input().place(buffer.data(), buffer.size(), edge), text_len, cap, cursor);
    return 0;
}
