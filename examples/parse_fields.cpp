// Parses a format string (the first argument, or a sample) and prints its
// fields through the C++ interface.
#include "vel_format.hpp"

#include <iostream>

int main(int argc, char **argv) {
    // Only argc is tested, so an empty argument is parsed as given and does not bring back the
    // sample.
    const char *format = argc > 1 ? argv[1] : "{T:Name}{:name/%-8s}{dk,white:size/%6d}\n";

    vel::options opts;
    opts.check = true;
    vel::parser parser(opts);
    const vel::result result = parser.parse(format);
    // Printed before the result is tested, so warnings show after a successful parse too, and
    // errors come out before the exit with 1.
    for (const vel::diagnostic &d : result.diagnostics())
        std::cerr << (d.severity == vel::severity::error ? "error: " : "warning: ") << d.message
                  << '\n';
    if (!result)
        return 1;

    for (vel::record rec : result.records()) {
        if (!rec.is_field())
            continue;
        std::cout << "field " << rec.start() << ": role " << rec.role();
        if (!rec.role_name().empty())
            std::cout << " (" << rec.role_name() << ')';
        std::cout << ", content '" << rec.content() << "'";
        if (rec.has_format())
            std::cout << ", format '" << rec.format() << "'"
                      << (rec.has_default_format() ? " (default)" : "");
        if (rec.has_encoding())
            std::cout << ", encoding '" << rec.encoding() << "'";
        // The first name follows ", modifiers " and later ones a comma, so two names a and b print
        // ", modifiers a,b"; with no names nothing is printed.
        const char *separator = ", modifiers ";
        for (std::string_view name : rec.modifiers().names()) {
            std::cout << separator << name;
            separator = ",";
        }
        std::cout << '\n';
        for (vel::spec spec : rec.specs()) {
            if (spec.is_literal())
                continue;
            std::cout << "  '" << spec.text() << "': conversion " << spec.conv();
            // The width is optional and must be tested before it is dereferenced; for the sample's
            // "%-8s" it is 8, and the left flag is set.
            if (spec.width())
                std::cout << ", width " << *spec.width();
            if (spec.left())
                std::cout << ", left-aligned";
            std::cout << '\n';
        }
    }
    return 0;
}
