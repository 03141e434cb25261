// Literals that a checked format string must refuse at compile time: the
// build compiles this file once for each case (VEL_REFUSED_CASE) and expects
// the compiler to fail, naming the problem and the offset and length of the
// piece at fault (see tests/CMakeLists.txt).
#include "vel_format_check.hpp"

#include <string>
#include <string_view>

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
#elif VEL_REFUSED_CASE == 5
    constexpr std::string_view units = "{T:Size}{Uc:kB}"; // colon_on_note_or_units, the 'c'
    return emit(units, 1);
#elif VEL_REFUSED_CASE == 6
    constexpr std::string_view both = "{T:Size}{U:kB}";
    return emit(both.substr(0, 8), 1); // no zero byte after "{T:Size}"
#elif VEL_REFUSED_CASE == 7
    static constexpr char fmt[] = "{:used/%1.2.3.4d}"; // too_many_dots, the conversion
    return emit(fmt, 1);
#elif VEL_REFUSED_CASE == 8
    return emit_styled("{T:Name}{:name/%-8s}{:sum/%u}{:ab}", 1); // name_too_short, "ab"
#elif VEL_REFUSED_CASE == 9
    return emit("{:n/%d/}", 1); // empty_encoding: an error that only reports, at the second '/'
#else
#error "no such case"
#endif
}
