// Many threads parsing at once, each on its own handle, with checks and style
// on: every record, spec list and message must be what the same string gives
// on one thread, and printable copies, which live in each thread's own ring,
// must stay intact while other threads make theirs.  Built with the tsan
// preset, this also shows that the parser shares no writable state.
#include "capture.hpp"
#include "dump.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

using vel_test::Capture;
using vel_test::dump_field;
using vel_test::dump_specs;

constexpr unsigned kThreads = 8;
constexpr int kRounds = 20;

// Strings that take every way through the parser: records of each kind,
// spec lists, numbering, warnings, errors that go on and errors that fail.
const std::vector<std::string> kTable = {
    "{T:Name}{:name/%-8s}\n",
    "{{x}}abc{:hits/%5d}\n",
    "{2:first}{1:second}",
    "{2:a}{:b}",
    "{:n/%d/%s}{:a/b/c/d}",
    "{,label,colon,white:Total}{:total/%08.3lf}",
    "{:Bad_Name}{:1x}{:a%b}",
    "{i:count/%05d}{[:5/%s}",
    "{Vx:value}{,bogus:thing}{Nc:note}",
    "{:size/%@*@!32d}{:x/%Jd%!7u}",
    "{:val/%5.2.1.d}",
    "{h:name}",
    "{:n",
    "a\nb\n{{open",
    "{:name/%s \"quoted\"\r\n}",
    std::string(300, 'x') + "{:" + std::string(200, 'y'),
};

// Everything a parse gives that the test can compare as text.
struct Result {
    int rc = 0;
    std::vector<std::string> lines;  // messages, then one line per record
    std::vector<std::string> copies; // printable copies of each record's text
};

Result parse(vel_parse_handle &h, Capture &cap, const std::string &format) {
    cap.messages.clear();
    Result r;
    r.rc = vel_parse_format(&h, format.c_str());
    r.lines = cap.messages;
    for (uint32_t i = 0; r.rc == 0 && i < h.field_count; i++) {
        const vel_field_rec &rec = h.fields[i];
        r.lines.push_back(dump_field(rec) + " | " + dump_specs(rec));
    }
    return r;
}

// Takes up to eight printable copies (one ring's worth) of the records' texts
// and of the whole string, and returns their pointers, still alive.
std::vector<const char *> take_copies(const vel_parse_handle &h, const std::string &format) {
    std::vector<const char *> alive;
    alive.push_back(vel_printable(format.c_str()));
    for (uint32_t i = 0; i < h.field_count && alive.size() < 8; i++) {
        const vel_field_rec &rec = h.fields[i];
        alive.push_back(vel_printable2(format.c_str() + rec.start, rec.text_len, 1));
    }
    return alive;
}

std::vector<std::string> as_strings(const std::vector<const char *> &copies) {
    return std::vector<std::string>(copies.begin(), copies.end());
}

TEST(Concurrency, ThreadsAgreeWithOneThread) {
    // The single-threaded results first.
    std::vector<Result> expected;
    {
        vel_parse_handle h{};
        Capture cap;
        cap.attach(h);
        h.flags = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;
        for (const std::string &s : kTable) {
            expected.push_back(parse(h, cap, s));
            expected.back().copies = as_strings(take_copies(h, s));
        }
        vel_parse_release(&h);
    }
    // The table holds warnings, errors and failures, so the comparison sees
    // every kind of report.
    ASSERT_TRUE(
        std::any_of(expected.begin(), expected.end(), [](const Result &r) { return r.rc == -1; }));

    std::atomic<int> mismatches{0};
    std::atomic<int> parses{0};
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            vel_parse_handle h{};
            Capture cap;
            cap.attach(h);
            h.flags = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; round++) {
                for (size_t k = 0; k < kTable.size(); k++) {
                    // Each thread walks the table from its own place.
                    const size_t i = (k + t * 3) % kTable.size();
                    const Result got = parse(h, cap, kTable[i]);
                    const std::vector<const char *> alive = take_copies(h, kTable[i]);
                    std::this_thread::yield(); // let the others use their rings
                    if (got.rc != expected[i].rc || got.lines != expected[i].lines ||
                        as_strings(alive) != expected[i].copies)
                        mismatches++;
                    parses++;
                }
            }
            vel_parse_release(&h);
        });
    }
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(parses.load(), static_cast<int>(kThreads * kRounds * kTable.size()));
}

} // namespace
