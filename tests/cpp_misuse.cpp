// Uses of the C++ interface that must not compile; check_misuse.cmake builds
// this file once per case and expects each build to fail with its message.
// VEL_MISUSE_NONE builds the correct uses, so that the other failures are
// the case's own and not the set-up's.
#include "vel_format.hpp"

#include <string>

int main() {
    vel::parser p;
    const std::string text = "{:name/%-8s}";
#if defined(VEL_MISUSE_NONE)
    const vel::result r = p.parse(text);
    return r.ok() && vel::role_name('V') == "value" ? 0 : 1;
#elif defined(VEL_MISUSE_DISCARD_PARSE)
    p.parse(text); // the result, its diagnostics included, would be lost
#elif defined(VEL_MISUSE_DISCARD_OK)
    p.parse(text).ok();
#elif defined(VEL_MISUSE_DISCARD_LOOKUP)
    vel::role_from_name("value");
#elif defined(VEL_MISUSE_DISCARD_MODIFIER_LOOKUP)
    vel::modifier_from_name("colon");
#elif defined(VEL_MISUSE_TEMPORARY_PARSER)
    const vel::result r = vel::parser().parse(text); // would view freed arrays
    return r.ok() ? 0 : 1;
#endif
    return 0;
}
