// vel_parse_fspecs on its own.  Input: the array's capacity, the cursor, the
// text's end (two bytes), a garbage seed, then the text.  The list must stay
// inside the array with its terminator, leave everything before the cursor
// alone, move the cursor only on success, and agree with a call over an
// array with ample room: room decides whether a list is written, never what.
// All of it runs twice: with the string's zero byte the last byte before an
// inaccessible page, and with its first byte the first after one.
#include "fuzz_support.hpp"

using namespace vel_fuzz;

namespace {

constexpr uint32_t kMaxSlots = 32;

struct Call {
    int rc;
    std::vector<std::string> messages;
    long cursor; // spec_next after the call, from the array's start
};

Call call(vel_spec_rec *array, uint32_t cap, uint32_t cursor, const char *text, const char *end,
          Reports &reports) {
    vel_parse_handle h{};
    reports.attach(h);
    reports.lines.clear();
    h.specs = array;
    h.spec_count = cap;
    h.spec_next = array + cursor;
    Call c;
    c.rc = vel_parse_fspecs(&h, text, end);
    c.messages = reports.lines;
    c.cursor = h.spec_next - array;
    FUZZ_CHECK(h.specs == array && h.spec_count == cap);
    return c;
}

bool is_prefix(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void run(const char *text, size_t text_len, uint32_t cap, uint32_t cursor, uint8_t seed) {
    const char *end = text + text_len;
    const size_t bytes = cap * sizeof(vel_spec_rec);
    auto *array = static_cast<vel_spec_rec *>(malloc(bytes)); // exact, for AddressSanitizer
    auto *before = static_cast<vel_spec_rec *>(malloc(bytes));
    for (size_t i = 0; i < bytes; i++)
        reinterpret_cast<unsigned char *>(array)[i] = static_cast<unsigned char>(seed + i * 151);
    if (bytes != 0)
        memcpy(before, array, bytes);

    Reports reports;
    const Call c = call(array, cap, cursor, text, end, reports);
    FUZZ_CHECK(c.rc >= -2);
    // Slots before the cursor belong to earlier lists.
    FUZZ_CHECK(cursor == 0 || memcmp(array, before, cursor * sizeof(vel_spec_rec)) == 0);
    if (c.rc < 0) {
        FUZZ_CHECK(c.cursor == cursor);
    } else {
        FUZZ_CHECK(c.cursor == static_cast<long>(cursor) + c.rc + 1 && c.cursor <= cap);
        check_spec_list(array + cursor, c.rc, text, static_cast<int>(text_len));
    }
    if (c.rc == -1)
        FUZZ_CHECK(!c.messages.empty() &&
                   (is_report_of(c.messages.back(), vel::problem_kind::too_many_dots) ||
                    is_report_of(c.messages.back(), vel::problem_kind::unsupported_format)));

    // The same text with room for every record it can need.
    const uint32_t ample = static_cast<uint32_t>(text_len) + 2;
    std::vector<vel_spec_rec> roomy(ample);
    const Call r = call(roomy.data(), ample, 0, text, end, reports);
    FUZZ_CHECK(r.rc != -2);
    const long room = static_cast<long>(cap) - cursor;
    if (c.rc >= 0 || (r.rc >= 0 && r.rc + 1 <= room)) {
        FUZZ_CHECK(c.rc == r.rc && c.messages == r.messages);
        for (int i = 0; i <= c.rc; i++)
            FUZZ_CHECK(same_spec(array[cursor + i], roomy[i]));
    } else if (c.rc == -1) {
        FUZZ_CHECK(r.rc == -1 && c.messages == r.messages);
    } else {
        // Out of room part way: the reports so far are those of the full run.
        FUZZ_CHECK(is_prefix(c.messages, r.messages));
    }
    free(array);
    free(before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 5)
        return 0;
    const uint32_t cap = data[0] % (kMaxSlots + 1);
    const uint32_t cursor = data[1] % (cap + 1); // a slot, or just past the last
    const size_t raw_end = data[2] | static_cast<size_t>(data[3]) << 8;
    const uint8_t seed = data[4];
    // The character at `end` is read, and the reports show the text up to
    // its zero byte, so `end` stays inside the string, at worst on its zero
    // byte; the text may hold zero bytes before it.
    const size_t text_len = raw_end % (size - 5 + 1);
    for (const Edge edge : kEdges)
        run(guarded_input().place_string(data + 5, size - 5, edge), text_len, cap, cursor, seed);
    return 0;
}
