// The C++ header compiles as C++17 without exceptions or RTTI, and its calls
// link and run there.
#include "vel_format.hpp"

#include <cstdio>
#include <string>

namespace {

int fail(const char *what) {
    std::fprintf(stderr, "cpp17_header: %s\n", what);
    return 1;
}

} // namespace

int main() {
    vel::options opts;
    opts.check = true;
    vel::parser p(opts);
    const std::string input = "{T:Name}{cw:name/%-8s}\n";
    const vel::result r = p.parse(input);
    // The string gives three records, the title, the field and the newline, so the field under
    // test is records()[1]. Its letters c and w give the colon and white modifiers, and %-8s gives
    // width 8.
    if (!r || !r.diagnostics().empty() || r.records().size() != 3)
        return fail("parse");
    const vel::record name = r.records()[1];
    if (name.content() != "name" || name.role_name() != "value" ||
        name.modifiers() != (vel::modifier::colon | vel::modifier::white) ||
        name.specs()[0].width() != 8)
        return fail("records");
    vel::parser moved(std::move(p));
    // An unclosed field fails with one report, and the second parse must again count one, not two.
    if (moved.parse("{:a").ok() || moved.parse("{:a").diagnostics().size() != 1)
        return fail("diagnostics");
    if (vel::role_from_name("label") != 'L' ||
        vel::modifier_from_name("hn") != vel::modifier::humanize)
        return fail("lookups");
    return 0;
}
