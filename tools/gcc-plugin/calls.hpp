// The checks of one unit: each call of a function that has vel_format(N) or
// is named by function=NAME[:N], in every function body GCC hands over, and
// a diagnostic for each report of the library on its format strings.
#pragma once

#include "gcc_headers.hpp"

#include "format_strings.hpp"
#include "options.hpp"
#include "string_checks.hpp"

#include <set>
#include <utility>

namespace vel_gcc {

class CallChecker {
  public:
    explicit CallChecker(const vel_plugin::Options &options);

    // Checks the calls in the body of `function` (from PLUGIN_PRE_GENERICIZE).
    void check_function(tree function);

  private:
    static tree visit(tree *node, int *walk_subtrees, void *self);
    void check_call(tree call);
    void check_string(const FormatString &s, location_t argument_place);
    bool first_time(const FormatString &s);

    const vel_plugin::Options &options_;
    vel_plugin::StringChecker strings_;
    FormatStrings finder_;
    // What was checked: a template's calls come once per instantiation, and
    // an object's initializer once however many calls name it.
    std::set<location_t> literals_;
    std::set<std::pair<tree, long>> objects_;
};

} // namespace vel_gcc
