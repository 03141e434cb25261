// Literals that a checked format string must refuse at compile time: the
// build compiles this file once for each case (VEL_REFUSED_CASE) and expects
// the compiler to fail, naming the problem (see tests/CMakeLists.txt).
#include "vel_format_check.hpp"

#include <string>

namespace {

template <class... Args> int emit(vel::checked fmt, Args &&...) {
    return static_cast<int>(fmt.view().size());
}

template <class... Args>
int emit_styled(vel::basic_checked<VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE> fmt, Args &&...) {
    return static_cast<int>(fmt.view().size());
}

} // namespace

int main() {
#if VEL_REFUSED_CASE == 1
    return emit("{:name/%-8s\n", 1); // missing_closing_brace
#elif VEL_REFUSED_CASE == 2
    return emit("{i:count/%s}", 1); // int_group_invalid_type
#elif VEL_REFUSED_CASE == 3
    return emit_styled("{:Name}", 1); // name_not_lower_case: a warning, refused with style
#elif VEL_REFUSED_CASE == 4
    return emit(vel::runtime(std::string("{:n}"))); // a temporary would dangle
#else
#error "no such case"
#endif
}
