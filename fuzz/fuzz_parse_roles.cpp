// vel_parse_roles on its own.  Input: where the descriptor starts, then the
// whole string.  An accepted descriptor writes only flags, role and number,
// with a role and modifier bits from the vocabulary, and stops at an end byte;
// a rejected one leaves the record exactly as it was.  The record's earlier
// contents never change the outcome.  All of it runs twice: with the string's
// zero byte the last byte before an inaccessible page, and with its first
// byte the first after one.
#include "fuzz_support.hpp"

#include <cstddef>

using namespace vel_fuzz;

namespace {

struct Call {
    const char *stop;
    vel_field_rec rec;
    std::vector<std::string> messages;
};

Call call(const char *format, const char *descriptor, uint8_t seed, Reports &reports) {
    vel_parse_handle h{};
    reports.attach(h);
    reports.lines.clear();
    Call c;
    unsigned char *b = reinterpret_cast<unsigned char *>(&c.rec);
    for (size_t i = 0; i < sizeof c.rec; i++)
        b[i] = seed == 0 ? 0 : static_cast<unsigned char>(seed + i * 151);
    unsigned char old[sizeof c.rec];
    memcpy(old, b, sizeof old);
    c.stop = vel_parse_roles(&h, format, descriptor, &c.rec);
    c.messages = reports.lines;

    // Bytes from `start` up to `number`, and from `specs` on, are not the
    // parser's to write.
    const size_t from = offsetof(vel_field_rec, start);
    const size_t to = offsetof(vel_field_rec, number);
    const size_t tail = offsetof(vel_field_rec, specs);
    FUZZ_CHECK(memcmp(b + from, old + from, to - from) == 0);
    FUZZ_CHECK(memcmp(b + tail, old + tail, sizeof old - tail) == 0);
    if (c.stop == nullptr) {
        FUZZ_CHECK(memcmp(b, old, sizeof old) == 0);
        FUZZ_CHECK(!c.messages.empty());
        const std::string &last = c.messages.back();
        FUZZ_CHECK(is_report_of(last, vel::problem_kind::descriptor_backslash_at_end) ||
                   is_report_of(last, vel::problem_kind::multiple_types));
    } else {
        const size_t len = strlen(format);
        FUZZ_CHECK(c.stop >= descriptor && c.stop <= format + len);
        FUZZ_CHECK(strchr("/:}", *c.stop) != nullptr); // also the zero byte
        FUZZ_CHECK(is_role(c.rec.role));
        FUZZ_CHECK((c.rec.flags & ~kAllModifiers) == 0);
        FUZZ_CHECK(c.rec.number <= 255);
    }
    return c;
}

void run(const char *format, uint8_t at, uint8_t seed) {
    const char *descriptor = format + at % (strlen(format) + 1);
    Reports reports;
    const Call dirty = call(format, descriptor, seed, reports);
    const Call clean = call(format, descriptor, 0, reports);
    FUZZ_CHECK(dirty.stop == clean.stop && dirty.messages == clean.messages);
    if (dirty.stop != nullptr)
        FUZZ_CHECK(dirty.rec.flags == clean.rec.flags && dirty.rec.role == clean.rec.role &&
                   dirty.rec.number == clean.rec.number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    for (const Edge edge : kEdges)
        run(guarded_input().place_string(data + 2, size - 2, edge), data[0], data[1] | 1);
    return 0;
}
