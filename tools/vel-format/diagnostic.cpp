/*
 * Gives the word printed for a severity: "error" or else "warning".
 */
#include "diagnostic.hpp"

namespace vel_tool {

const char *severity_name(Severity s) {
    return s == Severity::error ? "error" : "warning";
}

} // namespace vel_tool
