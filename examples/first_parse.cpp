// A first parse through the C++ interface: fields, modifiers, specs, reports.
#include <iostream>
#include <vel_format.hpp>

int main() {
    vel::options opts;
    opts.check = true;        // run the field checks
    vel::parser parser(opts); // owns the handle and frees it
    const std::string fmt = "{T:Name}{cw:name/%-8s}\n";
    vel::result r = parser.parse(fmt); // valid until the parser's next parse
    for (vel::record rec : r.records()) {
        if (!rec.is_field())
            continue;
        std::cout << rec.role_name() << " '" << rec.content() << "' format '" << rec.format()
                  << "'";
        for (std::string_view name : rec.modifiers().names())
            std::cout << ' ' << name;
        for (vel::spec s : rec.specs()) // conversions and literal runs
            if (auto w = s.width())
                std::cout << " width " << *w;
        std::cout << '\n';
    }
    const std::string bad = "{:name/%-8s"; // no closing brace
    vel::result failed = parser.parse(bad);
    for (const vel::diagnostic &d : failed.diagnostics()) // errors and warnings, in order
        std::cerr << (d.severity == vel::severity::error ? "error: " : "warning: ") << d.message
                  << '\n';
    return failed.ok() ? 1 : 0;
}
