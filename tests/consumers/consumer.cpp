// An installed-library consumer in C++: parses one string through the C++
// interface and checks its records.
#include <vel_format.hpp>

#include <cstdio>
#include <string>

// Joins role, content and format of the field records into one string, so a single comparison
// covers their values, number and order.
int main() {
    vel::options opts;
    opts.check = true;
    vel::parser p(opts);
    const std::string fmt = "{T:Name}{:name/%-8s}\n";
    vel::result r = p.parse(fmt);
    if (!r.ok() || !r.diagnostics().empty()) {
        std::fputs("consumer++: parse failed\n", stderr);
        return 1;
    }
    std::string seen;
    for (vel::record rec : r.records()) {
        if (rec.is_field()) {
            seen += std::string(1, rec.role()) + " " + std::string(rec.content()) + " " +
                    std::string(rec.format()) + ";";
        }
    }
    // The trailing newline must add nothing here, and the title, which gives no format, must
    // report %s.
    if (seen != "T Name %s;V name %-8s;") {
        std::fprintf(stderr, "consumer++: unexpected fields '%s'\n", seen.c_str());
        return 1;
    }
    std::puts("consumer++: ok");
    return 0;
}
