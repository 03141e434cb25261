// vel-format: inspect and check format strings of the vel format language.
#include "arguments.hpp"
#include "check_command.hpp"
#include "inspect_command.hpp"

#include <cstdio>
#include <string>

#ifndef VEL_FORMAT_VERSION
#define VEL_FORMAT_VERSION "unknown"
#endif

int main(int argc, char **argv) {
    using namespace vel_tool;
    Options o;
    std::string error;
    if (!parse_arguments(argc, argv, o, error)) {
        std::fprintf(stderr, "vel-format: %s\n", error.c_str());
        std::fprintf(stderr, "Try 'vel-format%s --help'.\n",
                     o.command == Command::inspect ? " inspect"
                     : o.command == Command::check ? " check"
                                                   : "");
        return 2;
    }
    if (o.help) {
        std::fputs(o.command == Command::inspect ? inspect_help()
                   : o.command == Command::check ? check_help()
                                                 : main_help(),
                   stdout);
        return 0;
    }
    if (o.version) {
        std::printf("vel-format %s\n", VEL_FORMAT_VERSION);
        return 0;
    }
    if (o.command == Command::inspect)
        return run_inspect(o);
    return run_check(o, VEL_FORMAT_VERSION);
}
