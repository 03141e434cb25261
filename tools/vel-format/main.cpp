// vel-format: inspect and check format strings of the vel format language.
#include "arguments.hpp"
#include "commands.hpp"
#include "output.hpp"
#include "terminal_text.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vel_format.h>

// The version text, from the version macros of the library's header.
#define VEL_TOOL_STR_(x) #x
#define VEL_TOOL_STR(x) VEL_TOOL_STR_(x)
#define VEL_TOOL_VERSION                                                                           \
    VEL_TOOL_STR(VEL_FORMAT_VERSION_MAJOR)                                                         \
    "." VEL_TOOL_STR(VEL_FORMAT_VERSION_MINOR) "." VEL_TOOL_STR(VEL_FORMAT_VERSION_PATCH)

namespace {

// Runs the command that the arguments name and returns its exit status.
int run(const vel_tool::Options &o) {
    using namespace vel_tool;
    if (o.help) {
        write_output(o.command == Command::inspect ? inspect_help()
                     : o.command == Command::check ? check_help()
                                                   : main_help());
        return 0;
    }
    if (o.version) {
        write_output("vel-format " VEL_TOOL_VERSION "\n");
        return 0;
    }
    if (o.command == Command::inspect)
        return run_inspect(o);
    return run_check(o, VEL_TOOL_VERSION);
}

} // namespace

int main(int argc, char **argv) {
    using namespace vel_tool;
    std::set_new_handler(out_of_memory);
    Options o;
    std::string error;
    if (!parse_arguments(argc, argv, o, error)) {
        std::fprintf(stderr, "vel-format: %s\n", terminal_text(error).c_str());
        std::fprintf(stderr, "Try 'vel-format%s --help'.\n",
                     o.command == Command::inspect ? " inspect"
                     : o.command == Command::check ? " check"
                                                   : "");
        return 2;
    }
    return finish_output(run(o));
}
