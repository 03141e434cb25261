// Allocation failure inside vel_parse_format: for every allocation a parse
// reaches, a hook that fails exactly that one.  Whatever fails, nothing stays
// allocated, the handle is left empty, and the caller hears of it once.  And
// in the C++ interface, the failure of the operator new that stores a report.
#include "capture.hpp"
#include "failing_new.hpp"
#include "hook_log.hpp"
#include "vel_format.h"
#include "vel_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using vel_test::Capture;

using vel_test::hook_log;
using vel_test::HookLog;
using vel_test::log_alloc;
using vel_test::log_free;
using vel_test::new_calls;
using vel_test::new_fail_on;

// Starts the log afresh, with the `fail_on`-th allocation to fail (0: none).
void start_log(int fail_on = 0) {
    hook_log = HookLog{};
    hook_log.fail_on = fail_on;
}

vel_parse_handle make_handle(Capture &cap) {
    vel_parse_handle h{};
    h.alloc_fn = log_alloc;
    h.free_fn = log_free;
    h.flags = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;
    cap.attach(h);
    return h;
}

void expect_empty(const vel_parse_handle &h) {
    EXPECT_EQ(h.fields, nullptr);
    EXPECT_EQ(h.specs, nullptr);
    EXPECT_EQ(h.field_next, nullptr);
    EXPECT_EQ(h.spec_next, nullptr);
    EXPECT_EQ(h.field_count, 0u);
    EXPECT_EQ(h.spec_count, 0u);
}

// Strings that succeed, that fail in the parse itself, and that fail before
// it, so that an allocation failure meets each way through the entry.
const std::vector<std::string> kStrings = {
    "",
    "abc",
    "{T:Name}{:name/%-8s}\n",
    "{{x}}{:n/%d/%s}\n\n{L,colon:total}{:count/%u items}",
    "{2:a}{1:bbb}",
    "{:n",                   // fails in the splitter
    "{h:name}",              // fails in the checks
    std::string(8193, '\n'), // fails on the record cap
    std::string(32001, 'a'), // too long
};

TEST(AllocFailure, EveryReachedAllocationFailsCleanly) {
    for (const std::string &s : kStrings) {
        SCOPED_TRACE("'" + s.substr(0, 40) + "' (" + std::to_string(s.size()) + " bytes)");
        int reached = 0;
        for (int k = 1;; k++) {
            start_log(k);
            Capture cap;
            vel_parse_handle h = make_handle(cap);
            const int rc = vel_parse_format(&h, s.c_str());
            if (hook_log.calls() < k) {
                // The parse never reached a k-th allocation: every earlier
                // one was tried on its own.
                reached = k - 1;
                vel_parse_release(&h);
                break;
            }
            SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(hook_log.calls(), k); // nothing more is tried after a failure
            EXPECT_EQ(hook_log.frees(), static_cast<int>(hook_log.blocks.size()));
            EXPECT_EQ(hook_log.live(), 0);
            EXPECT_FALSE(hook_log.bad_request());
            expect_empty(h);
            EXPECT_EQ(cap.messages,
                      std::vector<std::string>{"error: vel_parse_format: out of memory"});
        }
        // The field array and the spec array.
        EXPECT_EQ(reached, 2);
    }
}

// A handle that holds results gives them back before it allocates, so a
// failure on the next parse still leaves nothing behind, and the handle can
// parse again afterwards.
TEST(AllocFailure, FailureOnAHandleWithResults) {
    for (int k = 1; k <= 2; k++) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " of the second parse fails");
        start_log();
        Capture cap;
        vel_parse_handle h = make_handle(cap);
        ASSERT_EQ(vel_parse_format(&h, "{:name/%d}"), 0);
        ASSERT_EQ(hook_log.live(), 2);

        hook_log.fail_on = hook_log.calls() + k;
        EXPECT_EQ(vel_parse_format(&h, "{T:Title}{:value/%s}"), -1);
        EXPECT_EQ(hook_log.live(), 0);
        EXPECT_EQ(hook_log.frees(), static_cast<int>(hook_log.blocks.size()));
        expect_empty(h);
        EXPECT_EQ(cap.messages, std::vector<std::string>{"error: vel_parse_format: out of memory"});

        cap.messages.clear();
        EXPECT_EQ(vel_parse_format(&h, "{T:Title}{:value/%s}"), 0);
        EXPECT_EQ(h.field_count, 2u);
        EXPECT_TRUE(cap.messages.empty());
        vel_parse_release(&h);
        EXPECT_EQ(hook_log.live(), 0);
        EXPECT_FALSE(hook_log.bad_request());
    }
}

// Without an error callback the failure is silent but just as clean.
TEST(AllocFailure, WithoutCallbacks) {
    for (int k = 1; k <= 2; k++) {
        SCOPED_TRACE(k);
        start_log(k);
        vel_parse_handle h{};
        h.alloc_fn = log_alloc;
        h.free_fn = log_free;
        EXPECT_EQ(vel_parse_format(&h, "{:name}"), -1);
        EXPECT_EQ(hook_log.live(), 0);
        EXPECT_EQ(hook_log.frees(), static_cast<int>(hook_log.blocks.size()));
        expect_empty(h);
    }
}

// A report that the C++ parser cannot store for lack of memory makes its
// result fail as reports_lost(), with the reports it did store, whichever of
// the allocations for a report fails; the parse that follows recovers.
TEST(AllocFailure, CppReportThatCannotBeStored) {
    using vel::severity;
    const std::string input = "{:Foo_bar/%d/}{N,bogus:x}";
    const std::vector<std::pair<severity, std::string>> all = {
        {severity::error, "zero length encoding format, ignored"},
        {severity::warning, "field name should be lower case: '{:Foo_bar/%d/}'"},
        {severity::warning, "use hyphens, not underscores, in field name: '{:Foo_bar/%d/}'"},
        {severity::error, "unknown keyword ignored: 'bogus'"},
    };
    vel::options opts;
    opts.check = opts.check_style = true;
    vel::parser p(opts);
    for (int k = 1;; k++) {
        new_calls = 0;
        new_fail_on = k;
        const vel::result r = p.parse(input);
        const int calls = new_calls;
        new_fail_on = 0;
        std::vector<std::pair<severity, std::string>> got;
        for (const vel::diagnostic &d : r.diagnostics())
            got.emplace_back(d.severity, d.message);
        if (calls < k) {
            // Every allocation of the parse was failed once: this run had none fail.
            EXPECT_GT(k, static_cast<int>(all.size()));
            EXPECT_TRUE(r.ok());
            EXPECT_FALSE(r.reports_lost());
            EXPECT_EQ(got, all);
            EXPECT_EQ(r.records().size(), 2u);
            break;
        }
        SCOPED_TRACE("operator new " + std::to_string(k) + " fails");
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.reports_lost());
        EXPECT_FALSE(r.refused());
        EXPECT_TRUE(r.records().empty());
        EXPECT_EQ(p.raw().fields, nullptr);
        EXPECT_EQ(got.size(), all.size() - 1);
        for (const auto &d : got)
            EXPECT_NE(std::find(all.begin(), all.end(), d), all.end()) << d.second;
    }
    // A parse whose reports are stored succeeds again.
    const vel::result again = p.parse(input);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.diagnostics().size(), all.size());
}

} // namespace
