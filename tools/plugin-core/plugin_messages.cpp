/*
 * Builds the texts of the plugins' own messages and returns them, leaving it to the caller to
 * report them.
 */
#include "plugin_messages.hpp"

namespace vel_plugin {

std::string attribute_problem(long long n, unsigned parameters, bool char_pointer) {
    // The range comes first, since char_pointer means nothing without an N-th parameter. The count
    // is widened to signed so that a negative n stays negative in the comparison; with no
    // parameters, even 1 is refused.
    if (n < 1 || n > static_cast<long long>(parameters))
        return "'vel_format' argument " + std::to_string(n) +
               " is not a parameter of the function, which has " + std::to_string(parameters) +
               " (counted from 1, an object's 'this' not counted)";
    if (!char_pointer)
        return "'vel_format' argument " + std::to_string(n) +
               " names a parameter that is not a pointer to char";
    return {};
}

std::string attribute_not_constant() {
    return "'vel_format' takes the position of the format parameter, an integer constant";
}

std::string version_refusal(std::string_view built_for, std::string_view running) {
    return "the vel_format plugin was built for " + std::string(built_for) + " and cannot run in " +
           std::string(running) + "; load the plugin built for this compiler";
}

} // namespace vel_plugin
