// The rule that each report of the library's parse takes in vel-format and
// the compiler plugins (tools/core/rules.cpp): the rule of the kind of the
// problem it pairs with, from the table of problems, whatever its message
// says; "limit" for the library's out-of-memory report, which is about no
// problem of the string even when one pairs with it; "other" for a report
// that pairs with none.
#include "rules.hpp"

#include <gtest/gtest.h>

namespace {

using kind = vel::problem_kind;

// A message of the rule "syntax", which no rule is found from.
constexpr const char *kSyntaxMessage = "missing closing '}': {:x";

TEST(ReportRules, OutOfMemoryIsALimitAndAReportWithoutAProblemIsOther) {
    for (const kind k : {kind::none, kind::humanize_without_format, kind::missing_closing_brace}) {
        SCOPED_TRACE(vel::problem_name(k));
        EXPECT_STREQ("limit", vel_tool::rule_of_report(k, vel::out_of_memory_message).id);
    }
    EXPECT_STREQ("other", vel_tool::rule_of_report(kind::none, kSyntaxMessage).id);
    EXPECT_STREQ("humanize",
                 vel_tool::rule_of_report(kind::humanize_without_format, kSyntaxMessage).id);
}

} // namespace
