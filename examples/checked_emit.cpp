// A wrapper whose format the compiler checks: a bad literal does not build.
#include <cstdio>
#include <string>
#include <vel_format.h>
#include <vel_format_check.hpp>

static int emit(vel::checked fmt) { // a formatter would render its arguments by the records
    vel_parse_handle h = {};
    h.flags = vel::checked::flags; // VEL_PARSE_CHECK, as the compiler checked it
    const int rc = vel_parse_format(&h, fmt.c_str());
    std::printf("%s: %u records\n", fmt.c_str(), rc == 0 ? h.field_count : 0);
    vel_parse_release(&h);
    return rc;
}

int main() {
    emit("{:name/%s}{:count/%u}");                // emit("{:name/%s}{:count/%u") would not compile
    const std::string user_format = "{:count/%u"; // read at run time: not checked
    return emit(vel::runtime(user_format)) == -1 ? 0 : 1;
}
